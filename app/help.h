#pragma once
// Opening a topic of the module's help file: an HTML page, shown in the program's own help
// window at the anchor of the topic's number. Nothing outside the program is needed.
#include <string>

class QTextBrowser;

// Says so in a message when the file is missing.
void OpenHelpTopic(const std::string& helpFile, int topic);
// The help file from its start: the list of its topics.
void OpenHelpContents(const std::string& helpFile);
// The help window while it is open (tests look at what it shows); null otherwise.
QTextBrowser* HelpWindow();
