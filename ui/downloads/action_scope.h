#pragma once
// Where an action started from a screen shows its messages and questions,
// taken when the action starts: the screen's navigator (the root one, which
// outlives pages) and, when the screen gave one, its liveness token; once
// the token has expired the action shows nothing more. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {
class NavigatorState;
}

namespace zevo::ui {

class ActionScope {
 public:
  // No screen: shows nothing, asks nothing (answers no).
  ActionScope() = default;
  // The screen of `ctx`; `alive` expires when the screen is gone (empty:
  // as long as its navigator lives).
  static ActionScope of(kit::BuildContext& ctx, std::weak_ptr<const void> alive = {});
  // The app's own notices (the root view's snack bar), with no screen that
  // could go away.
  static ActionScope root();

  bool shown() const;
  // A snack bar of 4 s with the text (already translated).
  void show(const std::string& text) const;
  // The yes/no question (texts translated); false when not shown.
  kit::Task<bool> confirm(std::string title, std::string message) const;
  // A context under the navigator for dialogs; null when not shown.
  kit::BuildContext* dialogContext() const;

 private:
  kit::NavigatorState* navigator_ = nullptr;
  std::weak_ptr<const void> alive_;
  bool tracked_ = false, screen_ = false;
};

// Tests: replaces the snack bar and the question of every scope.
struct ActionScopeHooks {
  std::function<void(const std::string&)> show;
  std::function<kit::Task<bool>(std::string title, std::string message)> confirm;
};
ActionScopeHooks& actionScopeHooks();

}  // namespace zevo::ui
