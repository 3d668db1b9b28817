/*
 * Runs the profile editor dialog around one shared state object, whose body is built anew each
 * time its revision counter moves. Typed text is sent by one coroutine and picture changes by
 * another, each with its own busy flag, so an upload does not block a save. Both coroutines own
 * the state and may finish after the dialog has closed, so they look at the open flag before they
 * touch the dialog or its error line. The route's completion handler clears that flag, ends the
 * subscription to the current user and gives the caller its answer.
 */
#include "ui/profile/profile_edit_dialog.h"

#include <any>
#include <memory>

#include "toolkit/async/completer.h"
#include "toolkit/async/listenable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_area.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_calls.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/country_flag_picker.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/settings_store.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/dialogs/dialog_answer.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/profile/profile_pictures.h"
#include "ui/service/api_client.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

using i18n::translate;

// The arguments are taken by value because the coroutine suspends and still needs the handle and
// bio copies when it resumes.
kit::Task<void> saveProfileEdits(ProfileEditDeps deps, std::string displayName, std::string handle,
                                 std::string bio) {
  const std::string name = trimText(displayName);
  const std::string nick = trimText(handle);
  std::optional<std::string> nickArg;
  // A handle of only blanks trims to nothing and is passed as no value, not as an empty string.
  // The display name has no such step and is passed on even when empty.
  if (!nick.empty()) nickArg = nick;
  co_await updateAccount(*deps.api, name, nickArg);
  // If this write throws, the names have already reached the service. The dialog stays open with
  // the error, and another press sends both parts again.
  co_await deps.settings->set("profile_bio_v1", trimText(bio));
}

kit::ViewPtr profileBioField(const AccountColors& c,
                             std::shared_ptr<kit::TextEditingController> controller,
                             std::shared_ptr<kit::FocusNode> focus, std::string hint, int minLines,
                             int maxLines) {
  kit::TextAreaOptions o;
  o.controller = std::move(controller);
  // Copied, not moved like the controller, because focus is asked for its state again below.
  o.focusNode = focus;
  o.style = accountText(15, 500, c.onSurface);
  o.hint = std::move(hint);
  o.hintStyle = accountText(15, 400, c.onSurfaceVariant);
  o.caretColor = c.primary;
  o.selectionColor = c.primary.withOpacity(0.35);
  o.maxLength = kProfileBioLimit;
  o.minLines = minLines;
  o.maxLines = maxLines;
  const bool focused = focus && focus->hasFocus();
  kit::BoxDecoration d;
  d.color = c.surfaceContainerHigh.withOpacity(0.72);
  d.borderRadius = kit::BorderRadius::circular(14);
  d.border = kit::BorderSide{
      focused ? c.primary : c.outlineVariant.withOpacity(0.7), focused ? 1.6 : 1.0, {}};
  return kit::decorated(
      d, kit::padding(kit::EdgeInsets::symmetric(16, 14), kit::textArea(std::move(o))));
}

namespace {

// Everything one open dialog shares. The builder and the route's handler own it; button callbacks
// and the user listener hold it weakly, since the state itself owns the subscription and the tree
// should not keep it alive through its buttons.
struct EditState {
  ProfileEditDeps deps;
  std::shared_ptr<kit::TextEditingController> name, handle, bio;
  std::shared_ptr<kit::FocusNode> nameFocus = std::make_shared<kit::FocusNode>(),
                                  handleFocus = std::make_shared<kit::FocusNode>(),
                                  bioFocus = std::make_shared<kit::FocusNode>();
  // The number itself means nothing. A step adds one to it so that the listenable builder redraws
  // the body with the flags and error set just before.
  kit::ValueNotifier<int> revision{0};
  bool saving = false;
  bool imageBusy = false;
  // Cleared in one place, the route's completion handler. The coroutines test it again after they
  // resume, because the user can close the dialog during a wait.
  bool open = true;
  kit::Subscription userSub;
  std::optional<std::string> error;
  DialogHandle dialog;
  // Set on each build and emptied on close, so a picker that asks late gets null instead of a
  // context that is gone.
  kit::BuildContext* ctx = nullptr;  // the dialog's, while it is open
};

// The shared pointer is a by-value parameter, so the state lives until the coroutine ends, even if
// the dialog has been closed meanwhile.
kit::Task<void> save(std::shared_ptr<EditState> s) {
  // Stops a second tap that arrives before the redraw has disabled the button.
  if (s->saving) co_return;
  s->saving = true;
  s->error.reset();
  s->revision.set(s->revision.value() + 1);
  try {
    co_await saveProfileEdits(s->deps, s->name->text(), s->handle->text(), s->bio->text());
    if (s->deps.afterSave) s->deps.afterSave();
    // Done whether or not the dialog is still open: the data has changed, so views that follow
    // this revision must refresh.
    bump(profileRevision());
    // The true given here is what the completion handler reads as "saved"; the close and cancel
    // buttons give false.
    if (s->open) closeDialog(s->dialog, true);
  } catch (...) {
    if (s->open) s->error = failureText(std::current_exception());
  }
  // Reached after success and failure alike, since the catch above swallows the exception;
  // otherwise the save button would stay disabled.
  s->saving = false;
  if (s->open) s->revision.set(s->revision.value() + 1);
}

// A picture change or removal; the stored user, and with it this dialog,
// changes when the service answers.
kit::Task<void> changePicture(std::shared_ptr<EditState> s, ProfilePicture kind, bool remove) {
  if (s->imageBusy || !s->deps.api) co_return;
  s->imageBusy = true;
  s->error.reset();
  s->revision.set(s->revision.value() + 1);
  // Stays empty unless an avatar crop was put on show, so the handler below can tell whether there
  // is something to undo.
  std::function<void()> restore;
  try {
    if (remove) {
      bool removed = false;
      try {
        co_await deletePicture(*s->deps.api, kind);
        removed = true;
      } catch (...) {
        // A failed removal shows nothing and leaves the user as it was.
      }
      // Only the banner has a local copy to let go, and a removal that failed must not drop it.
      if (removed && kind == ProfilePicture::banner) {
        co_await forgetLocalBanner(s->deps);
        bump(profileRevision());
      }
    } else {
      std::weak_ptr<EditState> weak = s;
      std::optional<std::string> bytes;
      if (s->deps.pickPicture) {
        bytes = co_await s->deps.pickPicture(kind);
      } else {
        // Looks the context up when the picker asks for it. A pointer captured here could outlive
        // the dialog while the file chooser is open.
        auto where = [weak]() -> kit::BuildContext* {
          auto st = weak.lock();
          return st && st->open ? st->ctx : nullptr;
        };
        bytes = co_await pickAndCropPicture(std::move(where), kind);
      }
      // A cancelled choice gives no bytes: nothing is uploaded, and control goes on to clear the
      // busy flag.
      if (bytes) {
        // Shown at once, and over any local picture an earlier change left.
        if (kind == ProfilePicture::avatar) restore = showCropAsAvatar(s->deps, *bytes);
        // Must come after the crop has been shown, because the move leaves the optional holding a
        // string that can no longer be relied on.
        std::string body = std::move(*bytes);
        co_await uploadPicture(*s->deps.api, kind, std::move(body));
        // Waits for the upload to succeed. If that throws, this line is skipped and the local
        // banner stays.
        if (kind == ProfilePicture::banner) co_await forgetLocalBanner(s->deps);
        bump(profileRevision());
      }
    }
  } catch (...) {
    // Runs even when the dialog is closed, because the crop was shown on the current user, beyond
    // this dialog.
    if (restore) restore();
    if (s->open) s->error = failureText(std::current_exception());
  }
  s->imageBusy = false;
  if (s->open) s->revision.set(s->revision.value() + 1);
}

kit::ViewPtr closeButton(const AccountColors& c, std::function<void()> onTap) {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion(
      {.cursor = "pointer"},
      kit::gestureDetector(std::move(g),
                           kit::padding(6, shellIcon("close", 20, c.onSurfaceVariant))));
}

// Reads the current user afresh on each build, so the removal buttons come and go as soon as the
// stored user changes.
kit::ViewPtr pictureRow(kit::BuildContext& ctx, const AccountColors& c,
                        const std::shared_ptr<EditState>& s) {
  std::weak_ptr<EditState> weak = s;
  std::optional<SessionUser> user;
  if (s->deps.api) user = s->deps.api->currentUser().value();
  const std::string base = s->deps.api ? s->deps.api->config().base_url : std::string();
  std::optional<std::string> avatar = user ? user->avatarUrl(base) : std::nullopt;
  const std::optional<std::string> banner = user ? user->bannerUrl(base) : std::nullopt;
  const bool hasAvatar = avatar && !avatar->empty();
  const bool hasBanner = banner && !banner->empty();
  // Placed after hasAvatar is worked out: an avatar that cannot be shown here still gets its
  // removal button.
  if (!isUsableImageUrl(avatar) || isTestBinding()) avatar.reset();
  const std::string label = user ? user->label() : std::string();
  // Capturing by reference is fine for the lambda itself, which runs only inside this function.
  // The tap handler outlives it and therefore copies what it needs.
  auto action = [&](const char* key, const char* text, const char* icon, ProfilePicture kind,
                    bool remove) {
    AccountButtonOptions b;
    b.kind = remove ? AccountButtonKind::text : AccountButtonKind::tonal;
    b.label = translate(text);
    if (icon) b.leading = shellIcon(icon, 18, c.onSecondaryContainer);
    // One flag disables all the picture buttons, as only one picture change runs at a time.
    b.enabled = !s->imageBusy;
    b.height = 36;
    b.onTap = [weak, kind, remove] {
      if (auto st = weak.lock()) kit::spawn(changePicture(st, kind, remove));
    };
    // Side by side while they fit, like a wrapping row of buttons.
    return kit::keyed(kit::Key(key),
                      kit::constrained({0, 210, 0, kit::kInfinity}, accountButton(c, b)));
  };
  kit::Children buttons;
  buttons.push_back(
      action("edit_avatar", "Сменить аватар", "photo_camera", ProfilePicture::avatar, false));
  if (hasAvatar)
    buttons.push_back(
        action("edit_avatar_remove", "Удалить", nullptr, ProfilePicture::avatar, true));
  buttons.push_back(action("edit_banner", "Баннер", "panorama", ProfilePicture::banner, false));
  if (hasBanner)
    buttons.push_back(
        action("edit_banner_remove", "Убрать баннер", nullptr, ProfilePicture::banner, true));
  const SettingsPalette sp = settingsPalette(themeContextOf(ctx));
  return kit::row({initialAvatar(sp, avatar, label.empty() ? std::string("?") : label, 56),
                   kit::sizedBox(14, 0),
                   kit::expanded(kit::wrap(std::move(buttons), {.spacing = 6, .runSpacing = 6}))},
                  {.crossAxisAlignment = kit::CrossAxisAlignment::center});
}

kit::ViewPtr editBody(kit::BuildContext& ctx, const std::shared_ptr<EditState>& s) {
  s->ctx = &ctx;
  const AccountColors c = accountColorsOf(ctx);
  std::weak_ptr<EditState> weak = s;
  auto field = [&](std::shared_ptr<kit::TextEditingController> ctl,
                   std::shared_ptr<kit::FocusNode> focus, const char* label, std::size_t limit) {
    AccountFieldOptions f;
    f.controller = std::move(ctl);
    f.focus = std::move(focus);
    f.label = translate(label);
    f.maxLength = limit;
    // Compares the field's own pointer because ctl was moved from above. Only the handle gets the
    // "@" and the suffix button.
    if (f.controller == s->handle) {
      f.prefix.push_back('@');
      f.suffix = textFieldSuffixButton(f.controller);
    }
    return accountField(c, f);
  };
  kit::Children col{
      kit::row({shellIcon("edit", 22, c.primary), kit::sizedBox(10, 0),
                kit::expanded(kit::text(translate("Редактировать профиль"),
                                        accountText(18, 800, c.onSurface))),
                closeButton(c,
                            [weak] {
                              if (auto st = weak.lock()) closeDialog(st->dialog, false);
                            })},
               {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
      kit::sizedBox(std::nullopt, 16),
      pictureRow(ctx, c, s),
      kit::sizedBox(std::nullopt, 14),
      field(s->name, s->nameFocus, "Отображаемое имя", 0),
      kit::sizedBox(std::nullopt, 12),
      field(s->handle, s->handleFocus, "Короткое имя (@handle)", 0),
      kit::sizedBox(std::nullopt, 12),
      profileBioField(c, s->bio, s->bioFocus, translate("О себе"), 3, 3),
  };
  // The message stays until the next save or picture change resets it.
  if (s->error) {
    col.push_back(kit::sizedBox(std::nullopt, 10));
    col.push_back(kit::text(*s->error, accountText(13, 600, kit::Color::fromARGB(0xFFFFB4AB))));
  }
  col.push_back(kit::sizedBox(std::nullopt, 18));
  col.push_back(
      kit::row({kit::spacer(),
                accountButton(c, {.kind = AccountButtonKind::text,
                                  .label = translate("Отмена"),
                                  .height = 40,
                                  .onTap =
                                      [weak] {
                                        if (auto st = weak.lock()) closeDialog(st->dialog, false);
                                      }}),
                kit::sizedBox(8, 0),
                accountButton(c, {.label = translate(s->saving ? "Сохранение..." : "Сохранить"),
                                  .enabled = !s->saving,
                                  .height = 40,
                                  .onTap = [weak] {
                                    if (auto st = weak.lock()) kit::spawn(save(st));
                                  }})}));
  return accountDialogFrame(
      ctx,
      kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                   .mainAxisSize = kit::MainAxisSize::min}),
      480);
}

}  // namespace

// deps.api must be set, as the user is read through it at once. The route, if one was created,
// decides the answer.
kit::Task<bool> showDesktopProfileEditDialog(kit::BuildContext& ctx, ProfileEditDeps deps,
                                             std::string bio) {
  auto s = std::make_shared<EditState>();
  s->deps = std::move(deps);
  const auto& user = s->deps.api->currentUser().value();
  // The texts are filled in once. Later changes of the user redraw the dialog but do not overwrite
  // what has been typed.
  s->name = std::make_shared<kit::TextEditingController>(user ? user->displayName().value_or("")
                                                              : std::string());
  s->handle = std::make_shared<kit::TextEditingController>(user ? user->username().value_or("")
                                                                : std::string());
  s->bio = std::make_shared<kit::TextEditingController>(std::move(bio));
  kit::Completer<bool> result;
  kit::DialogOptions options;
  options.maxWidth = 480;
  s->dialog = showAccountDialog(
      ctx,
      [s](kit::BuildContext&) -> kit::ViewPtr {
        return kit::listenableBuilder(s->revision,
                                      [s](kit::BuildContext& inner) { return editBody(inner, s); });
      },
      options);
  auto route = s->dialog.route.lock();
  // Without a route no handler would ever complete the result, so the answer is given here.
  if (!route) co_return false;
  std::weak_ptr<EditState> weak = s;
  s->userSub = s->deps.api->currentUser().listen([weak] {
    if (auto st = weak.lock(); st && st->open) st->revision.set(st->revision.value() + 1);
  });
  // Owns the state until the route ends. The pointer form of any_cast gives null when the answer
  // is not a bool, so such a close counts as not saved.
  route->onComplete = [result, s](const std::any& r) mutable {
    s->open = false;
    s->ctx = nullptr;
    s->userSub.cancel();
    const bool* saved = std::any_cast<bool>(&r);
    result.complete(saved && *saved);
  };
  // Only the route holds the answer's side while it is open.
  kit::Future<bool> answer = result.future();
  // Both local holders are dropped before the wait. Kept in this coroutine's frame, they would
  // hold the route and the answer's completer for as long as it waits.
  route.reset();
  result = {};
  co_return co_await dialogAnswer(std::move(answer), false);
}

}  // namespace zevo::ui
