#pragma once
// Waits `milliseconds` while the event loop runs: timers, progress bars and repainting of the
// online dialogs go on during a record job.
void PumpMessages(int milliseconds);

#include <string>

namespace online {
class StationTroubleWatch;
}

// Makes the online connection show the wait cursor while it opens a connection, and while a
// station keeps it waiting for an answer.
void InstallWaitCursor();

// After a job's own messages: what stood between the program and the station, in plain words
// under `caption`, when the watch saw anything.
void ShowStationTrouble(const online::StationTroubleWatch& watch, const std::string& caption);
