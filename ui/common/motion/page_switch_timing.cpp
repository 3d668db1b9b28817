/*
 * Keeps the last switch and its clock in process-wide statics without locks. recordSwitch writes
 * them, and isInRapidSwitchBurst compares against the same clock.
 */
#include "ui/common/motion/page_switch_timing.h"

#include <memory>

#include "toolkit/async/timer.h"

namespace zevo::ui {

namespace {
std::unique_ptr<kit::Stopwatch>& switchClock() {
  static std::unique_ptr<kit::Stopwatch> clock;
  return clock;
}
}  // namespace

std::int64_t PageSwitchTiming::clockMs() {
  auto& c = switchClock();
  if (!c) c = std::make_unique<kit::Stopwatch>();
  return c->elapsed_ms();
}

bool PageSwitchTiming::recordSwitch() {
  const std::int64_t now = clockMs();
  // The first switch, near 0 ms, is about 10000 ms after the initial -10000 and so ordinary. One
  // at 200 ms after it is rapid, one at exactly 320 is not.
  const bool rapid = now - lastSwitchMs < kRapidSwitchMs;
  lastSwitchMs = now;
  lastSwitchRapid = rapid;
  return rapid;
}

void PageSwitchTiming::resetForTest() {
  switchClock().reset();
  // The new clock restarts at 0; an old, larger time would give a negative gap and count as rapid.
  lastSwitchMs = -10000;
  lastSwitchRapid = false;
}

namespace {
bool gFirstFramePending = false;
}  // namespace

void setFirstFramePending(bool pending) {
  gFirstFramePending = pending;
}

bool firstFramePending() {
  return gFirstFramePending;
}

bool isInRapidSwitchBurst() {
  if (!PageSwitchTiming::lastSwitchRapid) return false;
  return PageSwitchTiming::clockMs() - PageSwitchTiming::lastSwitchMs < kRapidBurstMs;
}

}  // namespace zevo::ui
