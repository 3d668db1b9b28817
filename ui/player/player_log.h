#pragma once
// The player's short in-memory log: redacted one-line messages with the local
// time of day, the newest 25 kept. Main thread only.

#include <deque>
#include <string>
#include <string_view>

namespace zevo::ui {

// Web addresses, bearer tokens and credential query values removed, line
// breaks folded, cut to 140 characters plus "…". Never fails.
std::string redactLogLine(std::string_view message);

class PlayerLog {
 public:
  static constexpr std::size_t kMaxLines = 25;

  // Appends "HH:MM:SS <redacted message>" (local time).
  void log(std::string_view message);
  const std::deque<std::string>& lines() const { return lines_; }

 private:
  std::deque<std::string> lines_;
};

// "--:--" for a negative value, else minutes (at least two digits) ":" seconds.
std::string formatLogTime(double seconds, bool known);

}  // namespace zevo::ui
