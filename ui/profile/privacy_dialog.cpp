/*
 * Builds the privacy dialog and moves its data from storage and the service to the screen and
 * back. openPrivacyDialog collects the dependencies, showPrivacyDialog opens the route and waits
 * for it to end, and the dialog's state loads the data, edits its own copies and saves them.
 * Loading must finish before saving is allowed, and saving stores the privacy first, then sends
 * the invitation preferences, then closes. Closing can start from a button, from a finished save
 * or from the route itself, so both the state and the opener keep a flag that lets it count once.
 */
#include "ui/profile/privacy_dialog.h"

#include <algorithm>
#include <any>
#include <memory>

#include "toolkit/async/completer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/profile_data/profile_service.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/settings_store.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/dialog_answer.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/service/api_client.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/friends_service.h"

namespace zevo::ui {

using i18n::translate;

// The list is a function-local static, built on the first call, so the returned reference and the
// items' addresses stay valid for the whole run. Labels are kept untranslated here and go through
// translate() on each build of the rows. The key also names the selector's widget key, for example
// "privacy_stats".
const std::vector<PrivacyItem>& privacyItems() {
  static const std::vector<PrivacyItem> items{
      {"activity", "Статус активности", &ProfilePrivacy::activity},
      {"stats", "Статистика", &ProfilePrivacy::stats},
      {"showcase", "Витрина", &ProfilePrivacy::showcase},
      {"playlists", "Плейлисты", &ProfilePrivacy::playlists},
      {"social", "Друзья и подписки", &ProfilePrivacy::social},
      {"follows", "Подписки на артистов", &ProfilePrivacy::follows},
      {"comments", "Комментарии", &ProfilePrivacy::comments},
      {"joined", "Дата регистрации", &ProfilePrivacy::joined},
  };
  return items;
}

// A username that is present but empty counts as missing. With no name, username "ann" gives
// "@ann", and an empty username with id 42 gives "@42", so a chip never has a blank label.
std::string inviteChipLabel(const UserSummary& f) {
  if (!f.name.empty()) return f.name;
  if (f.username && !f.username->empty()) return "@" + *f.username;
  return "@" + std::to_string(f.id);
}

// Works on the order of insertion: toggling 8 in {5, 8} leaves {5}, and toggling it again gives
// {5, 8}. A list that starts without duplicates stays without them, because an id is appended only
// when the search has not found it.
void toggleInviteException(InviteExceptions& e, long long id) {
  auto it = std::find(e.userIds.begin(), e.userIds.end(), id);
  if (it != e.userIds.end())
    e.userIds.erase(it);
  else
    e.userIds.push_back(id);
}

// Both parameters are taken by value so that the coroutine owns them across its suspension; the
// caller's dialog may be gone by the time the write completes. Without a settings store the write
// is skipped, but the revision and afterSave still run.
kit::Task<void> savePrivacy(PrivacyDialogDeps deps, ProfilePrivacy privacy) {
  if (deps.settings) {
    try {
      co_await deps.settings->set("profile_privacy_v1", privacy.toJson().dump());
    } catch (...) {
    }
  }
  // Raised after the awaited write, so that whoever rereads the privacy because of the new
  // revision does not do it before the write was tried. It is raised after a failed write too.
  bump(profileRevision());
  // Last, so that the work it starts comes after the write. Its exceptions are swallowed here,
  // which keeps them from being reported by save() as a failed save.
  if (deps.afterSave) {
    try {
      deps.afterSave();
    } catch (...) {
    }
  }
}

// The stored privacy is read before the service is considered, so it is returned even when there
// is no client, the client is not configured or there is no token. In those cases prefs stays
// empty, and that is what later hides the invitation section and skips sending preferences.
kit::Task<PrivacyDialogData> loadPrivacyDialogData(PrivacyDialogDeps deps) {
  PrivacyDialogData d;
  d.privacy = co_await loadProfilePrivacy();
  if (!deps.api || !deps.api->isConfigured() || !deps.api->token()) co_return d;
  // The two requests run one after the other in separate try blocks. If the preferences fail, the
  // friends are still fetched; if the friends fail, the preferences already in d are kept.
  try {
    d.prefs = co_await fetchNotificationPrefs(*deps.api);
  } catch (...) {
  }
  try {
    FriendLists lists = co_await loadFriendLists(*deps.api);
    d.friends = std::move(lists.friends);
  } catch (...) {
  }
  co_return d;
}

namespace {

using kit::ViewPtr;

// One friend's chip in the exceptions list. It holds no state: the caller passes the selection on
// each build, and a tap only runs onTap, which has to cause the rebuild that shows the change.
kit::ViewPtr chip(const AccountColors& c, std::string label, bool selected,
                  std::function<void()> onTap) {
  kit::BoxDecoration d;
  d.borderRadius = kit::BorderRadius::circular(10);
  d.color = selected ? c.secondaryContainer : kit::kTransparent;
  // The border is one unit wide in both states and takes the fill's colour when selected, so
  // selecting a chip does not change its height.
  d.border = kit::BorderSide{selected ? c.secondaryContainer : c.outlineVariant, 1, {}};
  const kit::Color fg = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
  kit::Children parts;
  if (selected) {
    parts.push_back(shellIcon("check", 16, fg));
    parts.push_back(kit::sizedBox(6, 0));
  }
  parts.push_back(kit::text(std::move(label), accountText(13, 600, fg), {.maxLines = 1}));
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion(
      {.cursor = "pointer"},
      kit::gestureDetector(
          std::move(g),
          kit::decorated(
              d, kit::padding(kit::EdgeInsets::symmetric(12, 7),
                              kit::row(std::move(parts),
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                        .mainAxisSize = kit::MainAxisSize::min})))));
}

// Carries the dependencies and the close callback; everything that changes while the dialog is
// open lives in PrivacyDialogState.
class PrivacyDialogView : public kit::StatefulView {
 public:
  PrivacyDialogView(PrivacyDialogDeps d, std::function<void()> close)
      : deps(std::move(d)), onClose(std::move(close)) {}
  PrivacyDialogDeps deps;
  std::function<void()> onClose;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds the working copies of the settings and runs the load and the save. Three flags steer it:
// loading_ picks the spinner or the rows, saving_ blocks a second save, and closed_ makes closing
// a one-time step.
class PrivacyDialogState : public kit::State<PrivacyDialogView> {
 public:
  // The load starts with the state, so the first build already shows the spinner because loading_
  // begins as true.
  void initState() override { scope_.spawn(load()); }
  // Cancels the load and any save started from the button, as both are spawned in scope_.
  void dispose() override { scope_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const SettingsPalette sp = settingsPalette(themeContextOf(ctx));
    // Callbacks hold a weak reference, so a button that outlives the state neither keeps it alive
    // nor reaches a destroyed object.
    auto weak = weakThis<PrivacyDialogState>();
    kit::Gestures closeTap;
    closeTap.behavior = kit::HitBehavior::opaque;
    closeTap.onTap = [weak] {
      if (auto s = weak.lock()) s->close();
    };
    ViewPtr header = kit::row(
        {shellIcon("lock", 22, c.primary), kit::sizedBox(10, 0),
         kit::expanded(
             kit::text(translate("Настройки приватности"), accountText(18, 800, c.onSurface))),
         kit::keyed(
             kit::Key("privacy_close"),
             kit::mouseRegion({.cursor = "pointer"},
                              kit::gestureDetector(
                                  std::move(closeTap),
                                  kit::padding(6, shellIcon("close", 20, c.onSurfaceVariant)))))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});

    ViewPtr middle;
    if (loading_) {
      middle =
          kit::padding(kit::EdgeInsets::symmetric(0, 40), kit::center(ringSpinner(c.primary, 28)));
    } else {
      // The scrolling part is flexible inside a column limited to 596 in height. With many friends
      // or a long list of items only this part scrolls, while the header and the buttons stay in
      // view.
      middle = kit::flexible(kit::scrollView(
          kit::column(rows(c, sp), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                    .mainAxisSize = kit::MainAxisSize::min})));
    }
    // Saving is off while loading, since privacy_ still holds its initial values then and storing
    // them would replace the user's choices.
    const bool canSave = !loading_ && !saving_;
    ViewPtr buttons = kit::row(
        {kit::spacer(),
         kit::keyed(kit::Key("privacy_cancel"), accountButton(c, {.kind = AccountButtonKind::text,
                                                                  .label = translate("Отмена"),
                                                                  .height = 40,
                                                                  .onTap =
                                                                      [weak] {
                                                                        if (auto s = weak.lock())
                                                                          s->close();
                                                                      }})),
         kit::sizedBox(8, 0),
         kit::keyed(kit::Key("privacy_save"),
                    accountButton(c, {.label = translate(saving_ ? "Сохранение..." : "Сохранить"),
                                      .enabled = canSave,
                                      .height = 40,
                                      .onTap = [weak] {
                                        // Spawned in the state's scope rather than awaited, so the
                                        // tap returns at once and dispose() can cancel the work.
                                        if (auto s = weak.lock()) s->scope_.spawn(s->save());
                                      }}))});
    return accountDialogFrame(
        ctx,
        kit::constrained({0, 560, 0, 640 - 44},
                         kit::column({header, kit::sizedBox(std::nullopt, 14), middle,
                                      kit::sizedBox(std::nullopt, 16), buttons},
                                     {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min})),
        560);
  }

 private:
  // Builds the content from top to bottom and returns early where the remaining parts do not
  // apply: no preferences means no invitation section, an audience other than "exceptions" means
  // no mode selector, and no friends means no chips.
  kit::Children rows(const AccountColors& c, const SettingsPalette& sp) {
    auto weak = weakThis<PrivacyDialogState>();
    kit::Children out;
    const std::vector<SelectorOption<Vis>> visOptions{{{}, translate("Все"), Vis::everyone},
                                                      {{}, translate("Друзья"), Vis::friends},
                                                      {{}, translate("Никто"), Vis::nobody}};
    for (const PrivacyItem& item : privacyItems()) {
      // The pointer to member says which field of ProfilePrivacy this row edits. It is captured by
      // value, so one handler body serves all the items and reads nothing from the loop variable
      // later.
      Vis ProfilePrivacy::*field = item.field;
      out.push_back(kit::padding(
          kit::EdgeInsets::symmetric(0, 6),
          kit::column({kit::text(translate(item.label), accountText(14, 700, c.onSurface)),
                       kit::sizedBox(std::nullopt, 8),
                       kit::keyed(kit::Key(std::string("privacy_") + item.key),
                                  optionSelector<Vis>(sp, privacy_.*field, visOptions,
                                                      [weak, field](const Vis& v) {
                                                        auto s = weak.lock();
                                                        // mounted() is checked as well as the lock, because
                                                        // the state may still exist after it has left the
                                                        // tree, when setState must not be called.
                                                        if (!s || !s->mounted()) return;
                                                        s->setState(
                                                            [&] { s->privacy_.*field = v; });
                                                      }))},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                       .mainAxisSize = kit::MainAxisSize::min})));
    }
    // An empty prefs_ means there is nothing real to edit, so the rows end after the profile
    // items.
    if (!prefs_) return out;
    out.push_back(
        kit::padding(kit::EdgeInsets::symmetric(0, 10),
                     kit::sizedBox(std::nullopt, 1, kit::colored(kit::kWhite.withOpacity(0.08)))));
    out.push_back(kit::text(translate("Приглашения в совместное прослушивание"),
                            accountText(14, 700, c.onSurface)));
    out.push_back(kit::sizedBox(std::nullopt, 8));
    const std::vector<SelectorOption<std::string>> inviteOptions{
        {{}, translate("Друзья"), "friends"},
        {{}, translate("Исключения"), "exceptions"},
        {{}, translate("Никто"), "nobody"}};
    out.push_back(
        kit::keyed(kit::Key("privacy_invites"),
                   optionSelector<std::string>(
                       sp, prefs_->lobbyInvitePrivacy, inviteOptions, [weak](const std::string& v) {
                         auto s = weak.lock();
                         // prefs_ is tested again at the time of the tap, because the handler
                         // dereferences it long after the check made while building.
                         if (!s || !s->mounted() || !s->prefs_) return;
                         s->setState([&] { s->prefs_->lobbyInvitePrivacy = v; });
                       })));
    // The mode and the list of people matter only for "exceptions". They stay in prefs_ when
    // another audience is picked, so switching back shows the same selection.
    if (prefs_->lobbyInvitePrivacy != "exceptions") return out;
    const std::vector<SelectorOption<std::string>> modeOptions{
        {{}, translate("Все, кроме"), "disallow"}, {{}, translate("Только выбранные"), "allow"}};
    out.push_back(kit::sizedBox(std::nullopt, 10));
    out.push_back(kit::keyed(
        kit::Key("privacy_invite_mode"),
        optionSelector<std::string>(
            sp, prefs_->lobbyInviteExceptions.mode, modeOptions, [weak](const std::string& v) {
              auto s = weak.lock();
              if (!s || !s->mounted() || !s->prefs_) return;
              s->setState([&] { s->prefs_->lobbyInviteExceptions.mode = v; });
            })));
    if (friends_.empty()) return out;
    kit::Children chips;
    // The reference is used only during this build. The tap handlers reach the list through the
    // state instead, where it may have changed by then.
    const auto& ids = prefs_->lobbyInviteExceptions.userIds;
    for (const UserSummary& f : friends_) {
      const long long id = f.id;
      // An id in the list is drawn as selected in both modes. With id 7 listed, "disallow" reads
      // as everyone except 7 and "allow" as only 7; the chip looks the same.
      const bool selected = std::find(ids.begin(), ids.end(), id) != ids.end();
      // The key is made from the friend's id, so a chip keeps its identity when the order of the
      // friends changes.
      chips.push_back(kit::keyed(kit::Key("privacy_friend_" + std::to_string(id)),
                                 chip(c, inviteChipLabel(f), selected, [weak, id] {
                                   auto s = weak.lock();
                                   if (!s || !s->mounted() || !s->prefs_) return;
                                   s->setState([&] {
                                     toggleInviteException(s->prefs_->lobbyInviteExceptions, id);
                                   });
                                 })));
    }
    out.push_back(kit::sizedBox(std::nullopt, 10));
    out.push_back(kit::wrap(std::move(chips), {.spacing = 8, .runSpacing = 8}));
    return out;
  }

  // Fills the working copies from loadPrivacyDialogData. If that throws, d keeps its default
  // values and loading_ still turns false, so the spinner always gives way to the rows while the
  // dialog is open.
  kit::Task<void> load() {
    auto weak = weakThis<PrivacyDialogState>();
    PrivacyDialogData d;
    try {
      d = co_await loadPrivacyDialogData(view().deps);
    } catch (...) {
    }
    auto s = weak.lock();
    // The order matters: when the lock fails the state is gone, and mounted() must not be called
    // on it. Once s is held, the object lives until the coroutine ends.
    if (!s || !mounted()) co_return;
    setState([&] {
      privacy_ = d.privacy;
      prefs_ = std::move(d.prefs);
      friends_ = std::move(d.friends);
      loading_ = false;
    });
  }

  // Stores both parts and closes on success; on failure the dialog stays open with the user's
  // choices intact, so Save can be pressed again. The guard repeats the button's enabled state,
  // because a second tap may arrive before the rebuild that disables the button.
  kit::Task<void> save() {
    if (saving_ || loading_) co_return;
    auto weak = weakThis<PrivacyDialogState>();
    setState([this] { saving_ = true; });
    // A copy in the coroutine's frame, so the awaits below do not depend on the view staying in
    // place.
    const PrivacyDialogDeps deps = view().deps;
    std::optional<std::string> failure;
    try {
      co_await savePrivacy(deps, privacy_);
      // Preferences are sent only if loading returned some. As savePrivacy swallows its storage
      // and afterSave errors, a message shown below normally concerns this request, and by then
      // the privacy step has already run.
      if (prefs_ && deps.api) (void)co_await saveNotificationPrefs(*deps.api, *prefs_);
    } catch (...) {
      failure = failureText(std::current_exception());
    }
    auto s = weak.lock();
    if (!s || !mounted()) co_return;
    if (!failure) {
      // Set without setState, because close() follows at once and no further build needs the
      // value.
      saving_ = false;
      close();
      co_return;
    }
    showAppSnackBar(context(), translate("Ошибка") + ": " + *failure);
    setState([this] { saving_ = false; });
  }

  // Reached from the cancel button, the close icon and a finished save. onClose pops the
  // navigator, so a second call could pop whatever lies beneath the dialog; closed_ is set before
  // the callback to stop that even on re-entry.
  void close() {
    if (closed_) return;
    closed_ = true;
    if (view().onClose) view().onClose();
  }

  // The edited copy. Changes stay here until save() and are dropped with the state when the dialog
  // is cancelled.
  ProfilePrivacy privacy_;
  std::optional<NotificationPrefs> prefs_;
  std::vector<UserSummary> friends_;
  bool loading_ = true;
  bool saving_ = false;
  bool closed_ = false;
  kit::TaskScope scope_;
};

// Defined after PrivacyDialogState because make_unique needs the complete type.
std::unique_ptr<kit::StateBase> PrivacyDialogView::createState() const {
  return std::make_unique<PrivacyDialogState>();
}

}  // namespace

kit::ViewPtr privacyDialog(PrivacyDialogDeps deps, std::function<void()> onClose) {
  return std::make_shared<PrivacyDialogView>(std::move(deps), std::move(onClose));
}

// Turns the route's life into something that can be awaited. The dialog's close callback and the
// route's completion both lead to finish, which completes the future waited for at the end.
kit::Task<void> showPrivacyDialog(kit::BuildContext& ctx, PrivacyDialogDeps deps) {
  // Only the route holds the answer's side while it is open.
  kit::Future<bool> answer;
  {
    kit::Completer<bool> done;
    answer = done.future();
    // finish is copied into several callbacks, so the flag is shared through a pointer; a plain
    // captured bool would differ in each copy, and the completer could be completed twice.
    auto finished = std::make_shared<bool>(false);
    auto finish = [done, finished]() mutable {
      if (*finished) return;
      *finished = true;
      done.complete(true);
    };
    kit::RoutePtr route = kit::showDialog(ctx,
                                          [deps, finish](kit::BuildContext& at) mutable -> ViewPtr {
                                            kit::NavigatorState* nav = kit::navigatorOf(at);
                                            return privacyDialog(deps, [nav, finish]() mutable {
                                              // The answer is completed before the pop, so when
                                              // the pop makes the route report its own completion,
                                              // finish finds the flag set and returns.
                                              finish();
                                              if (nav) nav->pop();
                                            });
                                          },
                                          {.maxWidth = 560});
    // If no route was opened there will be no callback, so waiting would have no purpose.
    if (!route) co_return;
    // Covers the ways of closing that do not go through the dialog's own buttons.
    route->onComplete = [finish](const std::any&) mutable { finish(); };
  }
  co_await dialogAnswer(std::move(answer), false);
}

kit::Task<void> openPrivacyDialog(kit::BuildContext& ctx) {
  const ProfileEnv& env = profileEnv();
  PrivacyDialogDeps deps;
  // A null client makes loadPrivacyDialogData stop after the stored privacy, and save() then has
  // no preferences to send.
  if (!isTestBinding()) deps.api = env.api;
  deps.settings = env.settings;
  deps.afterSave = env.startSync;
  co_await showPrivacyDialog(ctx, std::move(deps));
}

}  // namespace zevo::ui
