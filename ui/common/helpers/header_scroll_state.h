#pragma once
// The home page's header rectangle, published for the window's backdrop
// glow, and its clearing. Both writers share one generation counter so a
// deferred clear that a newer publication overtook does nothing.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/key.h"

namespace zevo::ui {

struct HeaderRect {
  double top = 0, height = 0, left = 0, right = 0;  // content-area pixels
  double opacity = 1;                               // 0..1
  bool full = false;                                // the wave itself plays
  // Edges and height within 0.75 px, opacity within 0.015, same flag.
  bool operator==(const HeaderRect& o) const;
};

// Where the frame currently is, so a clear never lands mid-frame.
struct FramePhaseHooks {
  // True while frame callbacks run (building, layout, mid-frame tasks).
  std::function<bool()> inFrame;
  // Runs the callback once after the current frame.
  std::function<void(std::function<void()>)> addPostFrameCallback;
};

class HeaderScrollState {
 public:
  const kit::ValueNotifier<std::optional<HeaderRect>>& rect() const { return rect_; }
  std::uint64_t generation() const { return generation_; }

  // Raises the generation; stores the rect unless an equal one is held.
  void publishHeaderRect(const HeaderRect& rect);
  // Nothing when empty. During a frame the clear waits for the frame's end
  // and is dropped if anything was published or cleared in between.
  void clearHeaderScrollState(const FramePhaseHooks& hooks);

 private:
  kit::ValueNotifier<std::optional<HeaderRect>> rect_;
  std::uint64_t generation_ = 0;
};

// The process-wide state the home page and the backdrop share.
HeaderScrollState& headerScrollState();

// The main shell's content area (its page column): the published
// rectangle is in its coordinates. Unattached while no shell is mounted.
const kit::GlobalKey& shellContentAreaKey();

}  // namespace zevo::ui
