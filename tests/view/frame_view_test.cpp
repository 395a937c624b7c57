// The module properties dialog's content and the child frame's command rules, from the document.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "document/codes.h"
#include "tests/support/memory_project.h"
#include "tests/support/module_factory.h"
#include "view/frame_commands.h"
#include "view/module_properties.h"

namespace {

// The value combines a high byte of 1 with a low byte of 255, and is passed as the protocol
// wherever a case needs the driver protocol.
constexpr int kDriver = (1 << 8) | 255;  // a loadable driver's protocol code

// Flattens every group's lines into one label-to-value map, so lookups need not know which group
// holds a label; a label in two groups keeps the later group's value.
std::map<std::string, std::string> valuesOf(const ModuleProperties& p) {
    std::map<std::string, std::string> values;
    for (const auto& g : p.groups)
        for (const auto& l : g.lines) values[l.label] = l.value;
    return values;
}

// Sets the fields the identification lines read; the interface number 2 and the name "V.24" are
// what the interface form's last two lines are expected to show.
void identify(CPtpDoc& doc) {
    doc.m_szModuleName = "CP 731";
    doc.m_szOrderNo = "9QX4 731-1L";
    doc.m_szStationName = "S1";
    doc.m_strRack = "0";
    doc.m_strSlot = "5";
    doc.m_nInterfaceNo = 2;
    doc.m_szInterfaceName = "V.24";
}

}  // namespace

// The three CP 730/731/830 types share help topic 0x20000+177 and the module form; both CP 831
// types share 0x20000+183 and the interface form; an unknown module gets form None, topic 0 and no
// groups at all.
TEST(ModuleProperties, FormFollowsTheModuleType) {
    const struct {
        int module;
        ModuleProperties::Form form;
        int helpTopic;
    } cases[] = {
        {kCP730, ModuleProperties::Form::Module, 0x20000 + 177},
        {kCP731, ModuleProperties::Form::Module, 0x20000 + 177},
        {kCP830, ModuleProperties::Form::Module, 0x20000 + 177},
        {kCP8311, ModuleProperties::Form::Interface, 0x20000 + 183},
        {kCP8312, ModuleProperties::Form::Interface, 0x20000 + 183},
        {kModuleUnknown, ModuleProperties::Form::None, 0},
    };
    for (const auto& c : cases) {
        // A fresh document per case, so no field set for one module carries into the next.
        support::ModuleDocument m(c.module, kProt3964, kIfRs232);
        const ModuleProperties p = DescribeModuleProperties(m.doc);
        EXPECT_EQ(p.form, c.form) << c.module;
        EXPECT_EQ(p.helpTopic, c.helpTopic) << c.module;
        if (c.form == ModuleProperties::Form::None) {
            EXPECT_TRUE(p.groups.empty());
        }
    }
}

// CP 730/731/830: the module group and the alarm line of the basic parameters; no interface.
TEST(ModuleProperties, ModuleFormShowsIdentificationAndAlarm) {
    // Only the first header byte decides the alarm line: 1 gives "ja", 0 gives "nein", and other
    // values such as 2 or 255 give an empty value while the line itself stays present.
    const struct {
        uint8_t first;
        const char* alarm;
    } cases[] = {{1, "ja"}, {0, "nein"}, {2, ""}, {255, ""}};
    for (const auto& c : cases) {
        support::ModuleDocument m(kCP731, kProt3964, kIfRs232);
        identify(m.doc);
        m.doc.m_HeaderRecord.bytes[0] = c.first;
        const ModuleProperties p = DescribeModuleProperties(m.doc);
        // The module form has exactly two groups, in this order, and lacks the interface and
        // module lines the interface form adds.
        ASSERT_EQ(p.groups.size(), 2u);
        EXPECT_EQ(p.groups[0].title, "Baugruppe");
        EXPECT_EQ(p.groups[1].title, "Grundparameter");
        const auto values = valuesOf(p);
        EXPECT_EQ(values.at("Kurzbezeichnung:"), "CP 731");
        EXPECT_EQ(values.at("Bestellnummer:"), "9QX4 731-1L");
        EXPECT_EQ(values.at("Station:"), "S1");
        EXPECT_EQ(values.at("Baugruppenträger:"), "0");
        EXPECT_EQ(values.at("Steckplatz (S):"), "5");
        EXPECT_EQ(values.at("Alarmgenerierung:"), c.alarm) << int(c.first);
        EXPECT_FALSE(values.count("Schnittstelle:"));
        EXPECT_FALSE(values.count("Modul:"));
    }
}

// A new document carries a header record of zero bytes: "nein".
TEST(ModuleProperties, NewDocumentSaysNoAlarm) {
    support::ModuleDocument m(kCP830, kProtAscii, kIfRs232);
    EXPECT_EQ(valuesOf(DescribeModuleProperties(m.doc)).at("Alarmgenerierung:"), "nein");
}

// Setting the header byte to 1 shows that the alarm line is left out of the interface form
// altogether, not just left blank.
TEST(ModuleProperties, InterfaceFormShowsInterfaceAndNoAlarm) {
    support::ModuleDocument m(kCP8312, kProt3964, kIfHostRs232);
    identify(m.doc);
    m.doc.m_HeaderRecord.bytes[0] = 1;
    const ModuleProperties p = DescribeModuleProperties(m.doc);
    ASSERT_EQ(p.groups.size(), 1u);
    // The interface and module lines must be the sixth and seventh, after the five identification
    // lines.
    const auto& lines = p.groups[0].lines;
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5].label, "Schnittstelle:");
    EXPECT_EQ(lines[5].value, "2");
    EXPECT_EQ(lines[6].label, "Modul:");
    EXPECT_EQ(lines[6].value, "V.24");
    EXPECT_FALSE(valuesOf(p).count("Alarmgenerierung:"));
}

// Driver load is only on for CP 731 with the driver protocol, and driver info only for CP 831-2
// with it. Firmware update is on for CP 731 and 830 with any protocol. CP 831 gets it only when
// extended, and the CP 730 case stays off even when extended. Online turns all three off.
TEST(FrameCommands, EnablingFollowsModuleProtocolAndOnline) {
    const struct {
        int module, protocol, online, extended;
        bool driverLoad, driverInfo, firmware;
    } cases[] = {
        {kCP731, kDriver, 0, 0, true, false, true},
        {kCP731, kDriver, 1, 0, false, false, false},     // online: none of the three
        {kCP731, kProt3964, 0, 0, false, false, true},    // no driver configured
        {kCP8312, kDriver, 0, 0, false, true, false},     // not extended: no firmware update
        {kCP8312, kDriver, 0, 1, false, true, true},
        {kCP8312, kDriver, 1, 1, false, false, false},
        {kCP8311, kProt3964, 0, 0, false, false, false},
        {kCP8311, kProt3964, 0, 1, false, false, true},
        {kCP830, kProtAscii, 0, 0, false, false, true},
        {kCP730, kProt3964, 0, 1, false, false, false},
    };
    for (const auto& c : cases) {
        support::ModuleDocument m(c.module, c.protocol, kIfRs232);
        // Online and extended are set after construction, overriding whatever the factory document
        // holds.
        m.doc.m_bOnline = c.online;
        m.doc.m_bExtendedModule = c.extended;
        SCOPED_TRACE(testing::Message() << c.module << " protocol " << c.protocol << " online " << c.online
                                        << " extended " << c.extended);
        EXPECT_EQ(GoToDriverLoadEnabled(m.doc), c.driverLoad);
        EXPECT_EQ(GoToDriverInfoEnabled(m.doc), c.driverInfo);
        EXPECT_EQ(FirmwareUpdateEnabled(m.doc), c.firmware);
    }
}

// Only a CP 731 at version 2 or 3 yields refusal code 615; versions 0 and 1, and the other modules
// at version 2, give 0.
TEST(FrameCommands, NewerCp731RefusesTheFirmwareUpdate) {
    const struct {
        int module;
        unsigned version;
        int refusal;
    } cases[] = {{kCP731, 0, 0}, {kCP731, 1, 0}, {kCP731, 2, 615}, {kCP731, 3, 615}, {kCP830, 2, 0}, {kCP8312, 2, 0}};
    for (const auto& c : cases) {
        // The fourth argument gives the document its version.
        support::ModuleDocument m(c.module, kProt3964, kIfRs232, c.version);
        EXPECT_EQ(FirmwareUpdateRefusal(m.doc), c.refusal) << c.module << " version " << c.version;
    }
}

// Only CP 831-2 shows the number, as the digit followed by three spaces, e.g. 2 gives "2   "; CP
// 831-1 and CP 731 give an empty text even with a number set.
TEST(FrameCommands, InterfaceNumberOnlyForCp8312) {
    const struct {
        int module, interfaceNo;
        const char* text;
    } cases[] = {{kCP8312, 2, "2   "}, {kCP8312, 1, "1   "}, {kCP8311, 1, ""}, {kCP731, 1, ""}};
    for (const auto& c : cases) {
        support::ModuleDocument m(c.module, kProt3964, kIfHostRs232);
        m.doc.m_nInterfaceNo = c.interfaceNo;
        EXPECT_EQ(ShowsInterfaceNumber(m.doc), c.module == kCP8312) << c.module;
        EXPECT_EQ(InterfaceNumberText(m.doc), c.text) << c.module;
    }
}

// A command maps to its id plus 65536, except 61184, 61190 and 61202, which give 0; 61191 lies
// between them yet still maps, so the exclusions are single ids.
TEST(FrameCommands, CommandHelpTopic) {
    const struct {
        int command, topic;
    } cases[] = {{32773, 32773 + 65536}, {57603, 57603 + 65536}, {61184, 0}, {61190, 0}, {61202, 0}, {61191, 61191 + 65536}};
    for (const auto& c : cases) EXPECT_EQ(CommandHelpTopic(c.command), c.topic) << c.command;
}

// The program's title with the document's title added, and online mode; a title that names
// the module family (a language's own title may) names the module instead. A document that
// knows no module yet (an embedded start) leaves the title alone.
TEST(FrameCommands, MainFrameTitle) {
    // The factory document counts as knowing no module here even though it was built for CP 731,
    // so both overloads return the title they start from.
    const std::string program = "Punkt-zu-Punkt-Kopplung parametrieren";
    const std::string family = "Punkt-zu-Punkt-Kopplung CP730/731/831 parametrieren";
    EXPECT_EQ(MainFrameTitle(nullptr), program);
    support::ModuleDocument unknown(kCP731, kProt3964, kIfRs232);
    EXPECT_EQ(MainFrameTitle(&unknown.doc), program);
    EXPECT_EQ(MainFrameTitle(family, &unknown.doc), family);

    support::MessageRecorder messages;
    support::MemoryProject project;
    AppSettings app;
    // Expected layout: title, " - ", module name, two spaces, "(R" rack "/S" slot ")", two spaces,
    // "-- ", project and station joined by a backslash, then " (Online)" when online; in the
    // family title "CP730/731/831" becomes "CP 731".
    const struct {
        // A reference member: it binds to program and family, which outlive the loop.
        const std::string& programTitle;
        int online;
        const char* title;
    } cases[] = {
        {program, 0, "Punkt-zu-Punkt-Kopplung parametrieren - CP 731  (R0/S5)  -- P1\\S1"},
        {program, 1, "Punkt-zu-Punkt-Kopplung parametrieren - CP 731  (R0/S5)  -- P1\\S1 (Online)"},
        {family, 0, "Punkt-zu-Punkt-Kopplung CP 731 parametrieren - CP 731  (R0/S5)  -- P1\\S1"},
    };
    for (const auto& c : cases) {
        support::StartupLine line;
        line.name = "CP 731";
        line.online = c.online;
        // Opening from a startup string gives the document the module name, rack, slot, project
        // and station that the title is built from.
        const auto doc = support::OpenDocument(app, support::StartupString(line));
        EXPECT_EQ(MainFrameTitle(c.programTitle, doc.get()), c.title) << c.programTitle << " online " << c.online;
    }
}

// Online, or without a change, nothing is stored and the document stays as it was.
TEST(FrameCommands, StoreThatStoresNothing) {
    // Online takes precedence over modified: both online cases return Online, and only offline and
    // unmodified returns NothingToStore; no case clears the modified flag or shows a message.
    const struct {
        int online;
        bool modified;
        StoreOutcome outcome;
    } cases[] = {{1, true, StoreOutcome::Online}, {1, false, StoreOutcome::Online}, {0, false, StoreOutcome::NothingToStore}};
    for (const auto& c : cases) {
        support::ModuleDocument m(kCP731, kProt3964, kIfRs232);
        m.doc.m_bOnline = c.online;
        m.doc.SetModifiedFlag(c.modified);
        // Cleared so that only messages shown by StoreDocument itself are counted.
        m.messages.shown.clear();
        EXPECT_EQ(StoreDocument(m.doc), c.outcome);
        EXPECT_EQ(m.doc.IsModified(), c.modified);
        EXPECT_TRUE(m.messages.shown.empty());
    }
    // The two outcomes need texts that differ, so the user can tell them apart.
    EXPECT_NE(StoreOutcomeText(StoreOutcome::Online), StoreOutcomeText(StoreOutcome::NothingToStore));
}
