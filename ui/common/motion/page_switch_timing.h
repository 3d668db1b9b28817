#pragma once
// Telling a rapid page switch from an ordinary one: a switch less than
// 320 ms after the previous switch is rapid, and a burst lasts until 360 ms
// after the last rapid switch. Process-wide; main thread only.
#include <cstdint>

namespace zevo::ui {

inline constexpr std::int64_t kRapidSwitchMs = 320;
inline constexpr std::int64_t kRapidBurstMs = 360;

struct PageSwitchTiming {
  // Milliseconds on the switch clock, which starts at its first read.
  static std::int64_t clockMs();
  static inline std::int64_t lastSwitchMs = -10000;
  static inline bool lastSwitchRapid = false;

  // Records a switch (callers skip updates that bring an equal value);
  // returns whether it was rapid.
  static bool recordSwitch();
  // Tests: forget the clock and the last switch.
  static void resetForTest();
};

// True while the last switch was rapid and less than 360 ms ago. Reads the
// clock only after a rapid switch; stores nothing.
bool isInRapidSwitchBurst();

// Set by the start-up while the program's first frame is being made: the
// window is shown only after that frame, so the first page's sections come
// up at rest instead of starting an entrance nobody sees (and paying for a
// faded, scaled copy of the whole page in the frame that gates the window).
void setFirstFramePending(bool pending);
bool firstFramePending();

}  // namespace zevo::ui
