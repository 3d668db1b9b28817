/*
 * Publishing and clearing both go through one notifier and one counter, and a clear requested
 * during a frame is queued.
 */
#include "ui/common/helpers/header_scroll_state.h"

#include <cmath>

namespace zevo::ui {

bool HeaderRect::operator==(const HeaderRect& o) const {
  // Small drifts add up against the held rect: two moves of 0.5 px make 1.0, which is stored.
  auto near = [](double a, double b, double tol) { return std::fabs(a - b) < tol; };
  return near(top, o.top, 0.75) && near(height, o.height, 0.75) && near(left, o.left, 0.75) &&
         near(right, o.right, 0.75) && near(opacity, o.opacity, 0.015) && full == o.full;
}

void HeaderScrollState::publishHeaderRect(const HeaderRect& rect) {
  // Raised even for an equal rect, so republishing still cancels a queued clear.
  ++generation_;
  rect_.set(rect);  // set() keeps an equal rect and stays silent
}

void HeaderScrollState::clearHeaderScrollState(const FramePhaseHooks& hooks) {
  if (!rect_.value()) return;
  std::uint64_t g = ++generation_;
  if (hooks.inFrame && hooks.inFrame() && hooks.addPostFrameCallback) {
    // Captures this, so the state must outlive the frame.
    hooks.addPostFrameCallback([this, g] {
      if (generation_ == g && rect_.value()) rect_.set(std::nullopt);
    });
    return;
  }
  rect_.set(std::nullopt);
}

HeaderScrollState& headerScrollState() {
  static HeaderScrollState state;
  return state;
}

const kit::GlobalKey& shellContentAreaKey() {
  static const kit::GlobalKey key;
  return key;
}

}  // namespace zevo::ui
