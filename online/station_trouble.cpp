/*
 * Keeps one process-wide record of connection troubles. Each Note function builds a German message
 * that names the station and where its endpoint is set, stores it as the latest text and raises a
 * counter. A StationTroubleWatch remembers that counter when it is made, so News reports only
 * troubles noted after it. The slow-station callback is held in the same mutex-guarded record.
 */
#include "online/station_trouble.h"

#include <mutex>

#include "online/y5lib.h"

namespace online {
namespace {

struct Troubles {
    std::mutex mutex;
    std::uint64_t count = 0;
    std::string last;
    SlowStationNotice slow;
};

// A function-local static, so the record is built on first use, whatever order other statics start
// in.
Troubles& troubles() {
    static Troubles t;
    return t;
}

// The count only grows and watches compare against it, so the same text noted twice in a row still
// counts as news.
void note(std::string text) {
    Troubles& t = troubles();
    std::lock_guard lock(t.mutex);
    ++t.count;
    t.last = std::move(text);
}

// Where a user changes the station the programs reach.
std::string endpointPlace(const std::string& accessPoint) {
    return "der Wert Endpoint unter " + std::string(kAccessPointKey) + accessPoint + " in hklm.ini";
}

// Rounds up to whole seconds: 1500 ms gives "2 s", 1 ms gives "1 s", 0 gives "0 s".
std::string seconds(int ms) { return std::to_string((ms + 999) / 1000) + " s"; }

}  // namespace

void NoteNoStation(const std::string& station, const std::string& accessPoint) {
    note("Keine Verbindung zur Station: unter " + station + " (Zugangspunkt " + accessPoint +
         ") nimmt keine Station Verbindungen an. Prüfen Sie, ob die Station läuft und ob " + endpointPlace(accessPoint) +
         " auf sie zeigt.");
}

void NoteConnectTimeout(const std::string& station, const std::string& accessPoint, int timeoutMs) {
    note("Keine Verbindung zur Station: " + station + " (Zugangspunkt " + accessPoint + ") hat in " + seconds(timeoutMs) +
         " keine Verbindung angenommen. Prüfen Sie, ob der Rechner erreichbar ist, ob die Station läuft und ob " +
         endpointPlace(accessPoint) + " auf sie zeigt.");
}

void NoteBadEndpoint(const std::string& accessPoint) {
    note("Keine Verbindung zur Station: " + endpointPlace(accessPoint) +
         " ist kein gültiger Endpunkt (erwartet wird Rechner:Port, etwa 127.0.0.1:41102) oder eine Zeitgrenze dort ist "
         "keine positive Zahl.");
}

void NoteSilentStation(const std::string& station, int timeoutMs) {
    note("Die Station unter " + station + " hat " + seconds(timeoutMs) +
         " lang nicht geantwortet; die Verbindung wurde beendet. Prüfen Sie, ob die Station noch läuft und "
         "erreichbar ist.");
}

void NoteStationGone(const std::string& station) {
    note("Die Station unter " + station + " hat die Verbindung beendet. Prüfen Sie, ob die Station noch läuft.");
}

StationTroubleWatch::StationTroubleWatch() {
    std::lock_guard lock(troubles().mutex);
    start_ = troubles().count;
}

// Only the last text is returned, so earlier troubles since the watch began are not reported.
std::optional<std::string> StationTroubleWatch::News() const {
    std::lock_guard lock(troubles().mutex);
    if (troubles().count == start_) return std::nullopt;
    return troubles().last;
}

void SetSlowStationNotice(SlowStationNotice notice) {
    std::lock_guard lock(troubles().mutex);
    troubles().slow = std::move(notice);
}

// The callback is copied under the lock and called outside it, so a callback that notes a trouble
// or sets a notice does not deadlock on the non-recursive mutex.
void TellSlowStation(bool waiting, const std::string& station, int timeoutMs) {
    SlowStationNotice notice;
    {
        std::lock_guard lock(troubles().mutex);
        notice = troubles().slow;
    }
    if (notice) notice(waiting, station, timeoutMs);
}

}  // namespace online
