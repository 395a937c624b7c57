/*
 * Builds the start-up strings and documents the tests start from. StartupString joins a line's
 * fields with commas in a fixed order, puts a fixed 0 after the online flag, and ends with six
 * object ids. The two overloads change only some fields of the StartupLine defaults, and the one
 * without a project sets every id to 0. OpenDocument parses such a string into a new document.
 * DefaultSetFor and DefaultRecord give the default set and the record filled with it for a module
 * type and protocol.
 */
#include "tests/support/module_factory.h"

#include <gtest/gtest.h>

namespace support {

std::string StartupString(const StartupLine& l) {
    // The token order here is the order a document parses, so a change must be matched there.
    std::string s = l.file + "," + l.model + "," + std::to_string(l.interfaceCode) + "," +
                    std::to_string(l.interfaceNo) + "," + l.name + "," + l.orderNo + "," + l.station + "," +
                    std::to_string(l.rack) + "," + std::to_string(l.slot) + "," + std::to_string(l.online) +
                    ",0," + std::to_string(l.address);
    // The ids follow in the order object type, object id, unit type, unit id, environment type and
    // environment id.
    for (long id : {l.ids.objType, l.ids.objId, l.ids.unitType, l.ids.unitId, l.ids.envType, l.ids.envId})
        s += "," + std::to_string(id);
    return s;
}

std::string StartupString(const std::string& file, const std::string& model, int interfaceCode,
                          const std::string& orderNo, int online) {
    StartupLine l;
    l.file = file;
    l.model = model;
    l.interfaceCode = interfaceCode;
    l.orderNo = orderNo;
    l.online = online;
    return StartupString(l);
}

std::string StartupStringWithoutProject(const std::string& file, const std::string& model, int interfaceCode,
                                        const std::string& orderNo) {
    StartupLine l;
    l.file = file;
    l.model = model;
    l.interfaceCode = interfaceCode;
    l.orderNo = orderNo;
    l.ids = {0, 0, 0, 0, 0, 0};
    return StartupString(l);
}

std::unique_ptr<CPtpDoc> OpenDocument(AppSettings& app, const std::string& line) {
    auto d = std::make_unique<CPtpDoc>(app);
    // EXPECT rather than ASSERT: a refused string marks the test failed but still returns the
    // document, so the caller goes on.
    EXPECT_EQ(d->ParseStartupString(line), 0) << line;
    return d;
}

DefaultSet DefaultSetFor(int moduleType, int protocol) {
    // CP 730 gives A for 3964, B for ASCII and C for every other protocol.
    if (moduleType == kCP730)
        return protocol == kProt3964 ? DefaultSet::A : protocol == kProtAscii ? DefaultSet::B : DefaultSet::C;
    if (moduleType == kCP830) return protocol == kProtAscii ? DefaultSet::I : DefaultSet::H;
    // Every other module type is chosen by protocol alone, and any protocol not named here falls
    // to G.
    switch (protocol) {
    case kProt3964: return DefaultSet::D3964;
    case kProtRk512: return DefaultSet::DRk512;
    case kProtAscii: return DefaultSet::E;
    default: return DefaultSet::G;
    }
}

CDb DefaultRecord(int moduleType, int protocol) {
    CDb db{};
    // The CP831 flag is passed in as well, so the same set can fill differently for CP 831
    // modules.
    SetDbDefaults(db, DefaultSetFor(moduleType, protocol), isCP831(moduleType));
    return db;
}

// Sets the module fields directly, with no start-up string to parse.
ModuleDocument::ModuleDocument(int moduleType, int protocol, int interfaceCode, unsigned productVersion) {
    doc.m_nModuleType = moduleType;
    doc.m_nProtocol = protocol;
    doc.m_nInterfaceCode = interfaceCode;
    doc.m_nProductVersion = productVersion;
}

}  // namespace support
