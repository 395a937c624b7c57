/*
 * Turns the state of a CPtpDoc into what the main frame shows and allows: which commands are
 * enabled, the message that refuses a firmware update, the interface number and window title, and
 * the prompt for a command. It also stores the document and words the outcome. Every function
 * reads the document anew on each call and keeps no state of its own.
 */
#include "view/frame_commands.h"

#include <cstdio>
#include <string_view>

#include "document/codes.h"
#include "document/ptp_doc.h"
#include "resources/strings.h"

namespace {
constexpr int kFirmwareUpdateRefused = 615;
constexpr int kProgramTitle = 128, kIdleMessage = 57345;
constexpr const char* kModuleFamily = "CP730/731/831";
}

bool GoToDriverLoadEnabled(const CPtpDoc& doc) {
    return !doc.m_bOnline && doc.m_nModuleType == kCP731 && isLoadableDriver(doc.m_nProtocol);
}

bool GoToDriverInfoEnabled(const CPtpDoc& doc) {
    return !doc.m_bOnline && doc.m_nModuleType == kCP8312 && isLoadableDriver(doc.m_nProtocol);
}

// Online documents never allow it. CP 731 and CP 830 always do, and CP 831 modules do only when
// extended.
bool FirmwareUpdateEnabled(const CPtpDoc& doc) {
    if (doc.m_bOnline) return false;
    if (doc.m_nModuleType == kCP731 || doc.m_nModuleType == kCP830) return true;
    return isCP831(doc.m_nModuleType) && doc.m_bExtendedModule;
}

// Returns 0 when nothing refuses, else the message id. A CP 731 with product version 2 is refused
// while version 1 is not, even though FirmwareUpdateEnabled is true for both.
int FirmwareUpdateRefusal(const CPtpDoc& doc) {
    return doc.m_nModuleType == kCP731 && doc.m_nProductVersion > 1 ? kFirmwareUpdateRefused : 0;
}

bool ShowsInterfaceNumber(const CPtpDoc& doc) { return doc.m_nModuleType == kCP8312; }

std::string InterfaceNumberText(const CPtpDoc& doc) {
    if (!ShowsInterfaceNumber(doc)) return {};
    char text[16];
    // The number is left-justified in four columns, so interface 2 gives "2   ".
    std::snprintf(text, sizeof text, "%-4d", doc.m_nInterfaceNo);
    return text;
}

int CommandHelpTopic(int command) {
    constexpr int kSystemFirst = 61184, kSystemLast = 61190, kSystemOther = 61202;
    // The listed system commands, and ids of zero or below, have no help topic. Every other id is
    // offset by 0x10000, so command 100 gives 65636.
    if ((command >= kSystemFirst && command <= kSystemLast) || command == kSystemOther || command <= 0) return 0;
    return command + 0x10000;
}

std::string MainFrameTitle(const CPtpDoc* doc) { return MainFrameTitle(res::text(kProgramTitle), doc); }

std::string MainFrameTitle(const std::string& programTitle, const CPtpDoc* doc) {
    std::string title = programTitle;
    if (!doc) return title;
    // Only the first occurrence of the family text is replaced, and only when the module has a
    // name.
    const size_t family = title.find(kModuleFamily);
    if (family != std::string::npos && !doc->m_szModuleName.empty())
        title.replace(family, std::string_view(kModuleFamily).size(), doc->m_szModuleName);
    if (!doc->GetTitle().empty()) title += " - " + doc->GetTitle();
    if (doc->m_bOnline) title += " (Online)";
    return title;
}

CommandPrompt CommandPromptOf(int command) {
    const std::string text = res::text(command);
    const size_t lineBreak = text.find('\n');
    // Text without a line break is all prompt, with an empty second part.
    if (lineBreak == std::string::npos) return {text, {}};
    return {text.substr(0, lineBreak), text.substr(lineBreak + 1)};
}

std::string IdleMessage() { return res::text(kIdleMessage); }

StoreOutcome StoreDocument(CPtpDoc& doc) {
    if (doc.m_bOnline) return StoreOutcome::Online;
    if (!doc.IsModified()) return StoreOutcome::NothingToStore;
    doc.Store();
    // The document is still modified after Store only when storing failed.
    return doc.IsModified() ? StoreOutcome::NotStored : StoreOutcome::Stored;
}

std::string StoreOutcomeText(StoreOutcome outcome) {
    switch (outcome) {
    case StoreOutcome::Stored: return "Die Parameter wurden gespeichert.";
    case StoreOutcome::NothingToStore: return "Es gibt keine Änderungen zu speichern.";
    case StoreOutcome::NotStored: return "Die Parameter wurden nicht gespeichert.";
    case StoreOutcome::Online: return "Online werden die Parameter nicht gespeichert.";
    }
    return {};
}
