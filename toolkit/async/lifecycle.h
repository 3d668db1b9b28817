#pragma once
// Application lifecycle: the window and session state, as seen by the UI.
//
// States, from most to least active: resumed (visible and focused), inactive
// (visible, not focused), hidden (not visible), paused (not visible and not
// expected to be seen soon), detached (ending). A change runs through the
// states in between, so observers see resumed → inactive → hidden → paused,
// never a jump. "detached" is delivered synchronously by notify_detached(),
// which the engine calls before the process ends; it is final.

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include "toolkit/async/subscription.h"

namespace zevo::kit {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

std::string_view to_string(AppLifecycleState s);

// What the window and the desktop session say, as the engine sees them.
struct WindowFacts {
  bool visible = true;         // mapped and not hidden to the tray
  bool focused = true;         // has the keyboard focus
  bool minimized = false;      // iconified
  bool session_locked = false; // screen locked / session inactive
};

// resumed: visible and focused; inactive: visible without focus; hidden:
// minimized or not visible; paused: the session is locked (nobody can see
// the window at all).
AppLifecycleState lifecycle_state_for(const WindowFacts& facts);

class Lifecycle {
 public:
  // The process-wide instance. Main thread only.
  static Lifecycle& instance();

  AppLifecycleState state() const { return state_; }

  // `fn` gets every state entered from now on.
  [[nodiscard]] Subscription observe(std::function<void(AppLifecycleState)> fn);

  // Moves to `target` (not detached) through the states in between. Ignored
  // once detached.
  void set_state(AppLifecycleState target);
  // Delivers "detached" once, synchronously, then ignores further changes.
  void notify_detached();

  // Tests: back to resumed with no observers.
  void reset_for_test();

 private:
  void enter(AppLifecycleState s);
  AppLifecycleState state_ = AppLifecycleState::resumed;
  std::map<std::uint64_t, std::function<void(AppLifecycleState)>> observers_;
  std::uint64_t next_ = 0;
};

}  // namespace zevo::kit
