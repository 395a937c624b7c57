#pragma once
// What stood between the program and a station, in plain words for the user: no station at the
// endpoint, an endpoint that is no endpoint, a station that stopped answering. The library's
// codes and the module messages say that something failed; this says where and what to check.
// The transport notes each trouble as it happens; a job watches for news while it runs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace online {

// The troubles, each noted with the station ("host:port") it concerns.
void NoteNoStation(const std::string& station, const std::string& accessPoint);
void NoteConnectTimeout(const std::string& station, const std::string& accessPoint, int timeoutMs);
void NoteBadEndpoint(const std::string& accessPoint);
void NoteSilentStation(const std::string& station, int timeoutMs);
void NoteStationGone(const std::string& station);

// The troubles noted since it was made: the last one's text, or nullopt.
class StationTroubleWatch {
public:
    StationTroubleWatch();
    std::optional<std::string> News() const;

private:
    std::uint64_t start_;
};

// Told when an exchange or a connect has waited kSlowStationMs without an answer (waiting true,
// once per wait) and again when that wait has ended, answered or not (false): the window shows
// the wait cursor, ptpcfg a line. Empty: nobody is told.
constexpr int kSlowStationMs = 1000;
using SlowStationNotice = std::function<void(bool waiting, const std::string& station, int timeoutMs)>;
void SetSlowStationNotice(SlowStationNotice notice);
void TellSlowStation(bool waiting, const std::string& station, int timeoutMs);

}  // namespace online
