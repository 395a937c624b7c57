#pragma once
// The frames' rules that depend on the document or the string table: when the child frame's
// commands are enabled, what the firmware update does for a module, the main window's title and
// its status bar's texts.
#include <string>

class CPtpDoc;

// "Gehe zu <Treiber laden>": offline CP 731 with a loadable driver configured.
bool GoToDriverLoadEnabled(const CPtpDoc& doc);
// "Gehe zu <Treiber info>": offline CP 831-2 with a loadable driver configured.
bool GoToDriverInfoEnabled(const CPtpDoc& doc);
// "Firmware Update...": offline CP 731, CP 830, or a CP 831-1/-2 that is an extended module.
bool FirmwareUpdateEnabled(const CPtpDoc& doc);
// The message that refuses the firmware update (615, under title 614, for a CP 731 of product
// version 2 or later); 0 when the update may go ahead.
int FirmwareUpdateRefusal(const CPtpDoc& doc);

// The interface number beside the protocol list: shown for the CP 831-2 only, left-aligned in
// four places; empty for the other modules.
bool ShowsInterfaceNumber(const CPtpDoc& doc);
std::string InterfaceNumberText(const CPtpDoc& doc);

// The help topic of a menu command (F1 on the item): the command's number + 0x10000; 0 for the
// window's system commands, which have no topic.
int CommandHelpTopic(int command);

// The main window's title: the program's title (string 128 of the language in use) with the
// module family "CP730/731/831", where it names it, replaced by the document's module name, and
// the document's title added; "(Online)" behind it while the module is online. Before a module
// is known it is the program's title alone.
std::string MainFrameTitle(const std::string& programTitle, const CPtpDoc* doc);
std::string MainFrameTitle(const CPtpDoc* doc);

// A command's fly-by help from the string table: the text the status bar shows while the
// command is highlighted, and its tool tip. Empty for a command without one.
struct CommandPrompt {
    std::string statusTip, toolTip;
};
CommandPrompt CommandPromptOf(int command);
// What the status bar's message pane shows while nothing else is said.
std::string IdleMessage();

// "Speichern" and what it did, for the status bar.
enum class StoreOutcome { Stored, NothingToStore, NotStored, Online };
// Stores a modified document (nothing online or when unchanged) and says what came of it: a
// store that failed or that the user declined leaves the document modified.
StoreOutcome StoreDocument(CPtpDoc& doc);
std::string StoreOutcomeText(StoreOutcome outcome);
