/*
 * Lets an action that outlasts its screen still report and ask, or fall silent once the screen has
 * gone. Each output checks shown() first and prefers a hook; messages then go to the notice port,
 * or failing that to a snack bar under the navigator.
 */
#include "ui/downloads/action_scope.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/media.h"
#include "ui/base/app_ports.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

ActionScopeHooks& actionScopeHooks() {
  static ActionScopeHooks h;
  return h;
}

ActionScope ActionScope::of(kit::BuildContext& ctx, std::weak_ptr<const void> alive) {
  ActionScope s;
  s.screen_ = true;
  s.navigator_ = kit::navigatorOf(ctx);
  // Read before the move empties `alive`. An empty token leaves the scope untracked, so its later
  // expiry check is skipped.
  s.tracked_ = !alive.expired();
  s.alive_ = std::move(alive);
  return s;
}

ActionScope ActionScope::root() {
  ActionScope s;
  s.screen_ = true;
  return s;
}

bool ActionScope::shown() const {
  if (!screen_) return false;
  if (tracked_ && alive_.expired()) return false;
  return true;
}

kit::BuildContext* ActionScope::dialogContext() const {
  if (!shown() || !navigator_) return nullptr;
  kit::BuildContext& c = navigator_->context();
  return c.mounted() ? &c : nullptr;
}

void ActionScope::show(const std::string& text) const {
  if (!shown()) return;
  if (const auto& hook = actionScopeHooks().show) return hook(text);
  if (NoticePort* notices = appPorts().notices) return notices->showNotice(text, 4);
  if (kit::BuildContext* c = dialogContext()) showAppSnackBar(*c, text);
}

kit::Task<bool> ActionScope::confirm(std::string title, std::string message) const {
  if (!shown()) co_return false;
  if (const auto& hook = actionScopeHooks().confirm)
    co_return co_await hook(std::move(title), std::move(message));
  // A root() scope has no navigator, so without a hook its questions are answered no.
  kit::BuildContext* c = dialogContext();
  if (!c) co_return false;
  LayoutMetrics metrics;
  metrics.size = kit::mediaOf(*c).size;
  ConfirmDialogRequest question;
  question.title = std::move(title);
  question.message = std::move(message);
  question.destructive = true;
  const bool yes = co_await showConfirmDialog(*c, dialogPalette(themeContextOf(*c)), metrics,
                                              std::move(question));
  // The screen can go away while the question is open; a yes given then counts as no.
  co_return yes&& shown();
}

}  // namespace zevo::ui
