#pragma once
// LogLimiter: a line that repeats within a window (10 s from the first line
// after a quiet spell) is written the first time, then counted; when the
// window closes one line says how many were held back. Lines count as
// repeats when they differ only in their numbers ("rev=12" and "rev=13"),
// so a flood of messages writes a few lines, not one each. Main thread
// only; the window is real time on the main context, whatever clock the
// app's timers follow.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zevo::ui {

inline constexpr std::chrono::milliseconds kLogRepeatWindow{10'000};

class LogLimiter {
 public:
  using Write = std::function<void(const std::string&)>;
  explicit LogLimiter(std::chrono::milliseconds window = kLogRepeatWindow) : window_(window) {}
  ~LogLimiter();
  LogLimiter(const LogLimiter&) = delete;
  LogLimiter& operator=(const LogLimiter&) = delete;

  // Writes `line` through `write` unless it repeats one written in the
  // window. The count is written through the newest `write` given.
  void line(std::string_view line, const Write& write);

 private:
  void closeWindow();

  const std::chrono::milliseconds window_;
  // Repeats held back in this window, by the line with its digits folded.
  std::map<std::string, std::size_t> seen_;
  Write write_;
  unsigned source_ = 0;  // the window's end on the main context
};

// "rev=12 at 3" -> "rev=# at #": the shape two repeats share.
std::string foldDigits(std::string_view line);

}  // namespace zevo::ui
