/*
 * Calls the subscribed callbacks from one of two drivers, a one-shot frame callback that is
 * requested again after each tick, or a periodic timer. Changes of quality, pause state, scheduler
 * or subscribers end in reschedule(), which compares the wanted state with what is running and
 * starts, swaps or stops a driver. Both drivers, frameTick() and timerTick(), first update dt_ and
 * time_ and then call notify(), so callbacks read values that already belong to the current tick.
 * Callbacks may subscribe, unsubscribe, pause or reconfigure from inside a tick.
 */
#include "toolkit/ui/scheduler/animation_clock.h"

#include <algorithm>
#include <string_view>

namespace zevo::kit {
namespace {

// The result points into the caller's text and lives no longer than it. For " reduced\n", b is 1
// and the last kept index is 7, which gives 7 characters. Blank input returns early, because npos
// is not a usable start for substr().
std::string_view trim(std::string_view s) {
  const auto ws = " \t\r\n\v\f";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

constexpr Duration kNormalInterval = std::chrono::milliseconds(160);
constexpr Duration kFastInterval = std::chrono::milliseconds(85);

double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

AnimationQuality parseAnimationQuality(std::string_view stored) {
  const auto t = trim(stored);
  if (t == "reduced") return AnimationQuality::reduced;
  if (t == "off") return AnimationQuality::off;
  return AnimationQuality::smooth;
}

AnimPausePolicy parseAnimPausePolicy(std::string_view stored) {
  const auto t = trim(stored);
  if (t == "minimized") return AnimPausePolicy::minimized;
  if (t == "never") return AnimPausePolicy::never;
  return AnimPausePolicy::unfocused;
}

const char* toString(AnimationQuality q) {
  switch (q) {
    case AnimationQuality::smooth: return "smooth";
    case AnimationQuality::reduced: return "reduced";
    case AnimationQuality::off: return "off";
  }
  return "smooth";
}

const char* toString(AnimPausePolicy p) {
  switch (p) {
    case AnimPausePolicy::unfocused: return "unfocused";
    case AnimPausePolicy::minimized: return "minimized";
    case AnimPausePolicy::never: return "never";
  }
  return "unfocused";
}

// The window flags are tested separately: a minimized window whose focused flag is still true must
// not animate under the unfocused policy.
bool animationsAllowed(AnimPausePolicy policy, const WindowActivity& w) {
  switch (policy) {
    case AnimPausePolicy::never: return true;
    case AnimPausePolicy::unfocused: return !w.hiddenToTray && !w.minimized && w.focused;
    case AnimPausePolicy::minimized: return !w.hiddenToTray && !w.minimized;
  }
  return true;
}

AnimationClock& AnimationClock::instance() {
  // Never deleted, so the destructor does not run at exit, when the scheduler it points to may
  // already be gone.
  static AnimationClock* clock = new AnimationClock();  // lives for the process
  return *clock;
}

AnimationClock::~AnimationClock() {
  if (scheduler_ && frameRequest_) scheduler_->cancelFrameCallback(frameRequest_);
}

// The request id means something only to the scheduler that issued it, so it is cancelled there
// before the pointer changes; the old scheduler must still be alive. Clearing framePending_ lets
// reschedule() ask the new one, even if the flag was set while there was no scheduler.
void AnimationClock::setScheduler(FrameScheduler* scheduler) {
  if (scheduler_ && frameRequest_) scheduler_->cancelFrameCallback(frameRequest_);
  frameRequest_ = 0;
  framePending_ = false;
  scheduler_ = scheduler;
  reschedule();
}

void AnimationClock::configure(AnimationQuality q) {
  switch (q) {
    case AnimationQuality::smooth:
      frameMode_ = true;
      normalInterval_ = fastInterval_ = Duration{0};
      disabled_ = false;
      break;
    case AnimationQuality::reduced:
      frameMode_ = false;
      fastInterval_ = kFastInterval;
      normalInterval_ = kNormalInterval;
      disabled_ = false;
      break;
    case AnimationQuality::off:
      frameMode_ = false;
      disabled_ = true;
      break;
  }
  reschedule();
}

bool AnimationClock::contains(Owner o) const {
  auto has = [o](const std::vector<Entry>& v) {
    return std::any_of(v.begin(), v.end(), [o](const Entry& e) { return e.first == o; });
  };
  return has(normal_) || has(fast_);
}

// An owner is removed from the other set first, so it is never in both and gets one call per tick.
// Subscribing again in the same set replaces the callback but keeps its place in the order.
void AnimationClock::subscribe(Owner owner, std::function<void()> callback, bool fast) {
  if (testBinding_) return;
  auto& from = fast ? normal_ : fast_;
  auto& to = fast ? fast_ : normal_;
  std::erase_if(from, [owner](const Entry& e) { return e.first == owner; });
  auto it = std::find_if(to.begin(), to.end(), [owner](const Entry& e) { return e.first == owner; });
  if (it == to.end())
    to.emplace_back(owner, std::move(callback));
  else
    it->second = std::move(callback);
  reschedule();
}

void AnimationClock::unsubscribe(Owner owner) {
  const size_t before = normal_.size() + fast_.size();
  std::erase_if(normal_, [owner](const Entry& e) { return e.first == owner; });
  std::erase_if(fast_, [owner](const Entry& e) { return e.first == owner; });
  if (normal_.size() + fast_.size() != before) reschedule();
}

void AnimationClock::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  reschedule();
}

// Forgetting lastTick_ keeps a pause out of the next dt: the next timer measures from its own
// start.
void AnimationClock::cancelTimer() {
  timer_.cancel();
  timerInterval_.reset();
  lastTick_.reset();
}

// Can be called at any time: a driver that already fits the state is left running, so repeated
// calls neither delay a tick nor add a second request.
void AnimationClock::reschedule() {
  if (!paused_ && !disabled_ && !testBinding_ && hasSubscribers()) {
    if (frameMode_) {
      cancelTimer();
      if (!framePending_) requestFrame();
      return;
    }
    lastFrame_.reset();
    const Duration wanted = fast_.empty() ? normalInterval_ : fastInterval_;
    if (timer_.active() && timerInterval_ == wanted) return;
    // Only the timer is cancelled here, not lastTick_, so a change of interval loses no time. With
    // a tick at 480 ms and a switch to 85 ms at 540 ms, the next tick comes at 625 ms with a dt of
    // 0.145.
    timer_.cancel();
    timerInterval_ = wanted;
    if (!lastTick_) lastTick_ = clock().now();
    timer_ = Timer::periodic(wanted, [this](std::int64_t) { timerTick(); });
    return;
  }
  cancelTimer();
  lastFrame_.reset();
  // A request already made still arrives; it finds the clock idle.
  framePending_ = false;
}

// The state is checked twice: on entry because the clock may have been paused since the request,
// and after notify() because a callback may have paused it or removed the last subscriber.
void AnimationClock::frameTick(FrameTime timestamp) {
  framePending_ = false;
  auto active = [this] { return !paused_ && !disabled_ && frameMode_ && !testBinding_ && hasSubscribers(); };
  if (!active()) {
    lastFrame_.reset();
    return;
  }
  const auto previous = lastFrame_;
  lastFrame_ = timestamp;
  dt_ = previous ? std::chrono::duration<double>(timestamp - *previous).count() : 1.0 / 120;
  dt_ = std::clamp(dt_, 0.001, 0.1);
  time_ += dt_;
  notify();
  // A callback that subscribed during notify() has already requested the next frame through
  // reschedule().
  if (active() && !framePending_) requestFrame();
}

// framePending_ says a tick is wanted, frameRequest_ that the scheduler holds a callback. A pause
// clears only the first, so resuming before the frame arrives reuses the held callback instead of
// ticking twice in one frame.
void AnimationClock::requestFrame() {
  framePending_ = true;
  // A request made before a pause may still be on its way; it serves.
  if (frameRequest_ || !scheduler_) return;
  frameRequest_ = scheduler_->scheduleFrameCallback([this](FrameTime t) {
    // Cleared before the tick, or requestFrame() would take this spent request for a live one and
    // the animation would stop.
    frameRequest_ = 0;
    frameTick(t);
  });
}

void AnimationClock::timerTick() {
  const Duration now = clock().now();
  const auto last = std::exchange(lastTick_, now);
  double dt = last ? seconds(now - *last) : seconds(timerInterval_.value_or(kFastInterval));
  // A normal 160 ms tick passes as 0.16; one that arrives a second late counts as 0.18, so
  // decorations do not jump.
  dt_ = std::clamp(dt, 0.005, 0.18);
  time_ += dt_;
  if (!hasSubscribers()) {
    reschedule();
    return;
  }
  notify();
}

// Owners are copied, not callbacks, and each is looked up again just before its call. This honours
// removals and replaced callbacks within the pass, while new owners wait for the next tick. The
// function is copied into fn because a callback may unsubscribe itself and so destroy the stored
// one while it runs.
void AnimationClock::notify() {
  std::vector<Owner> snapshot;
  for (const auto& e : fast_) snapshot.push_back(e.first);
  for (const auto& e : normal_) snapshot.push_back(e.first);
  for (Owner o : snapshot) {
    std::function<void()> fn;
    for (auto* list : {&fast_, &normal_})
      for (const auto& e : *list)
        if (e.first == o) fn = e.second;
    if (fn) fn();  // skipped when removed earlier in this pass
  }
}

}  // namespace zevo::kit
