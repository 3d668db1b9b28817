#pragma once
// How long ago something happened, as the lists of people, comments and
// notifications say it, and the service's timestamps (seconds or
// milliseconds since the epoch). The current time comes from a
// process-wide clock function that tests replace. Main thread only.

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zevo::ui {

using WallTime = std::chrono::system_clock::time_point;

// The clock formatRelativeTime reads; the system clock by default.
std::function<WallTime()>& relativeTimeClock();

// "только что" under 60 s (and for a time ahead of now), "{n} мин назад"
// under an hour, "{n} ч назад" under a day, "{n} дн назад" up to 6 days,
// else the local date as dd.mm.yyyy; translated, {n} filled in after.
std::string formatRelativeTime(WallTime at);

// A number of at least 1: above 99999999999 milliseconds, else seconds.
// Anything else (absent, text, below 1, past the clock's last time in the
// year 2262): none.
std::optional<WallTime> parseTimestamp(const nlohmann::json& value);

}  // namespace zevo::ui
