// The own profile page's editor: pictures take effect at once (shown,
// uploaded, the banner also kept as a local file), the three fields are
// saved together, the bio only locally (the page publishes it).
#include <any>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "toolkit/async/completer.h"
#include "toolkit/async/listenable.h"
#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/private_file.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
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
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_answer.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/profile/profile_edit_dialog.h"
#include "ui/profile/profile_pictures.h"
#include "ui/service/api_client.h"
#include "ui/service/api_exception.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// Decides whether a stored banner value names a file this editor made, since callers delete the
// file when it returns true. The value must be an absolute path directly inside the support folder
// with a file name starting with "banner_". With support /a/s, /a/s/banner_17.jpg passes, while
// /a/s/sub/banner_17.jpg and /a/s/cover.jpg do not.
bool isLocalBannerFile(const std::string& value, const std::filesystem::path& supportDir) {
  // "removed" is the marker removeBanner stores while its deletion runs, so it is a state and not
  // a path.
  if (value.empty() || value == "removed") return false;
  const std::filesystem::path p(value);
  if (!p.is_absolute()) return false;
  std::error_code ec;
  // Both folders are canonicalised before the comparison, so symlinks or ".." in either spelling
  // do not matter. An error in either step counts as not ours, and then nothing is deleted.
  const auto parent = std::filesystem::weakly_canonical(p.parent_path(), ec);
  if (ec) return false;
  const auto support = std::filesystem::weakly_canonical(supportDir, ec);
  if (ec) return false;
  return parent == support && p.filename().string().rfind("banner_", 0) == 0;
}

// Stores the bio, then sends only the names that changed. The result is true only when the service
// was asked to update a name and did; a bio-only save gives false. An exception from updateAccount
// reaches the caller.
kit::Task<bool> saveProfilePageEdits(ProfileEditDeps deps, std::string name, std::string handle,
                                     std::string bio) {
  try {
    co_await deps.settings->set("profile_bio_v1", trimText(bio));
  } catch (...) {
    // The bio is local; the names still go to the service.
  }
  ApiClient* api = deps.api;
  if (!api || !api->token()) co_return false;
  const auto& user = api->currentUser().value();
  // The shown names are copied into strings here, before the next suspension, so the later steps
  // do not depend on the user value staying unchanged.
  const std::string shownName = user ? trimText(user->displayName().value_or("")) : std::string();
  const std::string shownHandle = user ? trimText(user->username().value_or("")) : std::string();
  const std::string newName = trimText(name), newHandle = trimText(handle);
  std::optional<std::string> sendName, sendHandle;
  // A blank field is never sent, so a name cannot be cleared from here. With "Anna" shown, typing
  // " Anna " trims to the same text and sends nothing, while "Ann" is sent.
  if (!newName.empty() && newName != shownName) sendName = newName;
  if (!newHandle.empty() && newHandle != shownHandle) sendHandle = newHandle;
  if (!sendName && !sendHandle) co_return false;
  co_await updateAccount(*api, sendName, sendHandle);
  // The update has already succeeded at this point, so a failed reload of the user is swallowed
  // and does not turn the save into an error.
  try {
    (void)co_await api->fetchMe(true);
  } catch (...) {
  }
  co_return true;
}

namespace {

std::filesystem::path supportDirOf(const ProfileEditDeps& deps) {
  return deps.supportDir.empty() ? kit::AppDirs::support() : deps.supportDir;
}

std::filesystem::path cropDirOf(const ProfileEditDeps& deps) {
  if (!deps.cropDir.empty()) return deps.cropDir;
  return kit::AppDirs::ensure_private(kit::AppDirs::cache() / "crops");
}

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string fileUri(const std::filesystem::path& p) {
  return "file://" + p.string();
}

// A failed read looks the same as a missing value. The callers in this file turn both into "",
// which isLocalBannerFile rejects, so no file is deleted on the strength of a failed read.
kit::Task<std::optional<std::string>> readBannerSetting(SettingsStore& settings) {
  try {
    co_return co_await settings.get("profile_banner_v1");
  } catch (...) {
  }
  co_return std::nullopt;
}

// Swallows errors because it serves rollback and cleanup, where a second failure has nowhere to
// go. The forward steps in changeBanner and removeBanner call settings.set directly, so that their
// failures start the rollback.
kit::Task<void> writeBannerSetting(SettingsStore& settings, std::string value) {
  try {
    co_await settings.set("profile_banner_v1", std::move(value));
  } catch (...) {
  }
}

// State of one open dialog, shared by its builder, the route's completion callback and the running
// steps. A step holds it by shared_ptr and may outlive the dialog, so it has to check open before
// touching anything shown.
struct PageEditState {
  ProfileEditDeps deps;
  std::shared_ptr<kit::TextEditingController> name, handle, bio;
  std::shared_ptr<kit::FocusNode> nameFocus = std::make_shared<kit::FocusNode>(),
                                  handleFocus = std::make_shared<kit::FocusNode>(),
                                  bioFocus = std::make_shared<kit::FocusNode>();
  std::string banner;  // the header's banner: an address or a file URI
  // The dialog's content is built under this notifier; a change to the other fields becomes
  // visible once refresh raises it.
  kit::ValueNotifier<int> revision{0};
  bool saving = false;
  // One flag covers both the avatar and the banner, so an upload of one disables the picture
  // buttons of the other. Saving the text fields has its own flag and can run alongside.
  bool imageBusy = false;
  // Cleared by the route's completion callback and never set again; from then on refresh does
  // nothing and errors are dropped.
  bool open = true;
  kit::Subscription userSub;
  std::optional<std::string> error;
  DialogHandle dialog;
  kit::BuildContext* ctx = nullptr;  // the dialog's, while it is open
  void refresh() {
    if (open) revision.set(revision.value() + 1);
  }
};

// Rethrows the exception to find its type: a service error gives its own message, anything else
// the translated fallback. The pointer must not be null, which holds for the callers, as they pass
// a caught exception.
std::string errorTextOf(std::exception_ptr e, const char* otherwise) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& a) {
    return apiErrorMessage(a);
  } catch (...) {
  }
  return translate(otherwise);
}

// Runs the save and closes the dialog with true on success, even if no field differed. On failure
// the dialog stays open with the typed text and an error line, so the user can try again.
kit::Task<void> save(std::shared_ptr<PageEditState> s) {
  // A second tap while the first save is running ends here, before a second request can be sent.
  if (s->saving) co_return;
  s->saving = true;
  s->error.reset();
  s->refresh();
  try {
    (void)co_await saveProfilePageEdits(s->deps, s->name->text(), s->handle->text(),
                                        s->bio->text());
    if (s->open) closeDialog(s->dialog, true);
  } catch (...) {
    if (s->open) s->error = errorTextOf(std::current_exception(), "Не удалось сохранить");
  }
  s->saving = false;
  s->refresh();
}

// Gives the cropped picture's bytes, or none if nothing was picked. The state is taken by
// reference, which a coroutine does not copy, so the caller must await this at once while holding
// its own shared_ptr, as both callers do.
kit::Task<std::optional<std::string>> pick(const std::shared_ptr<PageEditState>& s,
                                           ProfilePicture kind) {
  if (s->deps.pickPicture) co_return co_await s->deps.pickPicture(kind);
  std::weak_ptr<PageEditState> weak = s;
  // The picker asks for the context through this function instead of keeping a pointer. It yields
  // null once the dialog has closed or its state is gone, so a slow file choice cannot end in a
  // dead context.
  auto where = [weak]() -> kit::BuildContext* {
    auto st = weak.lock();
    return st && st->open ? st->ctx : nullptr;
  };
  co_return co_await pickAndCropPicture(std::move(where), kind);
}

// Shows the new avatar first and uploads it afterwards, undoing the local change if the upload
// fails. Closing the dialog during the upload does not stop it: the undo still runs, and only the
// error text is skipped.
kit::Task<void> changeAvatar(std::shared_ptr<PageEditState> s) {
  if (s->imageBusy || !s->deps.api) co_return;
  s->imageBusy = true;
  s->error.reset();
  s->refresh();
  std::function<void()> restore;
  try {
    std::optional<std::string> bytes = co_await pick(s, ProfilePicture::avatar);
    // A picture chosen after the dialog closed is not used.
    if (bytes && s->open) {
      // The crop is written and shown before the bytes are moved into the request body below;
      // reversing the two would write an emptied string.
      restore = showCropAsAvatar(s->deps, *bytes);
      std::string body = std::move(*bytes);
      co_await uploadPicture(*s->deps.api, ProfilePicture::avatar, std::move(body));
      bump(profileRevision());
    }
  } catch (...) {
    // Empty when the failure came before the crop was shown, for example from the picker itself;
    // there is nothing to undo then.
    if (restore) restore();
    if (s->open) s->error = errorTextOf(std::current_exception(), "Не получилось открыть картинку");
  }
  s->imageBusy = false;
  s->refresh();
}

// Asks a yes or no question over the dialog. A yes counts only if the editor is still open when
// the answer arrives, so a removal never starts from a closed editor.
kit::Task<bool> confirm(const std::shared_ptr<PageEditState>& s, const char* title,
                        const char* message) {
  kit::BuildContext* ctx = s->ctx;
  if (!ctx || !s->open) co_return false;
  ConfirmDialogRequest ask;
  ask.title = translate(title);
  ask.message = translate(message);
  auto answer = showConfirmDialog(*ctx, dialogPalette(themeContextOf(*ctx)), layoutMetricsOf(*ctx),
                                  std::move(ask));
  const bool yes = co_await std::move(answer);
  co_return yes && s->open;
}

kit::Task<void> removeAvatar(std::shared_ptr<PageEditState> s) {
  if (s->imageBusy || !s->deps.api) co_return;
  const bool confirmed =
      co_await confirm(s, "Убрать фото профиля?", "Текущий аватар будет удалён.");
  if (!confirmed) co_return;
  s->imageBusy = true;
  s->error.reset();
  s->refresh();
  // Clears the shown avatar at once and returns the step that puts the old one back, which the
  // handler below calls if the service fails to delete the picture.
  std::function<void()> restore = setLocalAvatar(*s->deps.api, std::nullopt);
  try {
    co_await deletePicture(*s->deps.api, ProfilePicture::avatar);
    bump(profileRevision());
  } catch (...) {
    restore();
    if (s->open)
      s->error = errorTextOf(std::current_exception(), "Не получилось — проверь интернет");
  }
  s->imageBusy = false;
  s->refresh();
}

// Replaces the banner in a fixed order: write the new file, store its path, show it, upload it,
// and only then delete the old file. Until the upload succeeds the previous file stays on disk, so
// the stored setting can be put back.
kit::Task<void> changeBanner(std::shared_ptr<PageEditState> s) {
  if (s->imageBusy || !s->deps.api || !s->deps.settings) co_return;
  s->imageBusy = true;
  s->error.reset();
  s->refresh();
  SettingsStore& settings = *s->deps.settings;
  // Read before anything is written, because this value is both what a failure restores and what
  // names the old file to delete.
  const std::string previous = (co_await readBannerSetting(settings)).value_or("");
  const std::filesystem::path support = supportDirOf(s->deps);
  std::filesystem::path made;
  std::exception_ptr failure;
  try {
    std::optional<std::string> bytes = co_await pick(s, ProfilePicture::banner);
    if (bytes && s->open) {
      // The time in milliseconds gives the new picture its own name beside the old one: with
      // banner_100.jpg stored, a change at time 250 writes banner_250.jpg. The "banner_" prefix is
      // what isLocalBannerFile later recognises.
      made = support / ("banner_" + std::to_string(nowMs()) + ".jpg");
      std::filesystem::create_directories(support);
      kit::write_private_file(made, *bytes);
      co_await settings.set("profile_banner_v1", made.string());
      s->banner = fileUri(made);
      s->refresh();
      std::string body = std::move(*bytes);
      co_await uploadPicture(*s->deps.api, ProfilePicture::banner, std::move(body));
      bump(profileRevision());
      // The old value may also be empty, "removed" or an address; only a file of ours is deleted.
      // The error code overload keeps a failed deletion from turning a finished upload into a
      // failure.
      if (isLocalBannerFile(previous, support)) {
        std::error_code ec;
        std::filesystem::remove(previous, ec);
      }
    }
  } catch (const ApiException&) {
    failure = std::current_exception();
    // The service refused the copy: it goes.
    if (!made.empty()) {
      std::error_code ec;
      std::filesystem::remove(made, ec);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The rollback stands outside the handlers because C++ does not allow co_await inside a catch
  // block; the handlers therefore only keep the exception.
  if (failure) {
    co_await writeBannerSetting(settings, previous);
    if (s->open) s->error = errorTextOf(failure, "Не получилось открыть картинку");
  }
  s->imageBusy = false;
  s->refresh();
}

// Removes the banner in two stages: the setting holds "removed" while the service deletes its
// copy, and becomes empty once that has succeeded. If any step fails, the previous value is
// written back.
kit::Task<void> removeBanner(std::shared_ptr<PageEditState> s) {
  if (s->imageBusy || !s->deps.api || !s->deps.settings) co_return;
  const bool confirmed =
      co_await confirm(s, "Убрать обложку профиля?", "Текущая обложка профиля будет удалена.");
  if (!confirmed) co_return;
  s->imageBusy = true;
  s->error.reset();
  s->refresh();
  SettingsStore& settings = *s->deps.settings;
  const std::string previous = (co_await readBannerSetting(settings)).value_or("");
  std::exception_ptr failure;
  try {
    co_await settings.set("profile_banner_v1", "removed");
    s->banner.clear();
    s->refresh();
    co_await deletePicture(*s->deps.api, ProfilePicture::banner);
    // Replaces the marker only after the service has confirmed the deletion, and before the
    // revision is raised, so listeners that read the setting then find the final value.
    co_await settings.set("profile_banner_v1", "");
    bump(profileRevision());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await writeBannerSetting(settings, previous);
    if (s->open) s->error = errorTextOf(failure, "Не получилось — проверь интернет");
  }
  s->imageBusy = false;
  s->refresh();
}

// A disabled area is drawn at half opacity with no gesture or pointer cursor at all, so the tap
// callback is simply dropped.
ViewPtr tapArea(bool enabled, std::function<void()> onTap, ViewPtr child) {
  if (!enabled) return kit::opacity(0.5, std::move(child));
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"},
                          kit::gestureDetector(std::move(g), std::move(child)));
}

ViewPtr smallButton(const AccountColors& c, const char* key, const char* label, bool enabled,
                    std::function<void()> onTap) {
  kit::BoxDecoration d;
  d.color = kit::kBlack.withOpacity(0.45);
  d.borderRadius = kit::BorderRadius::circular(14);
  d.border = kit::BorderSide{kit::kWhite.withOpacity(0.16), 1, {}};
  return kit::keyed(
      kit::Key(key),
      tapArea(enabled, std::move(onTap),
              kit::decorated(d, kit::padding(kit::EdgeInsets{12, 6, 12, 6},
                                             kit::text(translate(label),
                                                       accountText(12.5, 700, c.onSurface))))));
}

// Draws the strip with the banner, the avatar and their buttons. It is rebuilt from the state and
// the current user on each refresh, and keeps nothing of its own.
ViewPtr header(kit::BuildContext& ctx, const AccountColors& c,
               const std::shared_ptr<PageEditState>& s) {
  std::weak_ptr<PageEditState> weak = s;
  // Turns one of the picture steps into a tap callback. The callback holds the state weakly, while
  // the started step receives a shared_ptr and so keeps the state alive until it ends.
  auto run = [weak](kit::Task<void> (*step)(std::shared_ptr<PageEditState>)) {
    return [weak, step] {
      if (auto st = weak.lock()) kit::spawn(step(st));
    };
  };
  std::optional<SessionUser> user;
  if (s->deps.api) user = s->deps.api->currentUser().value();
  const std::string base = s->deps.api ? s->deps.api->config().base_url : std::string();
  std::optional<std::string> avatar = user ? user->avatarUrl(base) : std::nullopt;
  const bool hasAvatar = avatar && !avatar->empty();
  // The address is dropped here only for drawing, so that the initial is shown instead. hasAvatar
  // was taken before this, and the remove button therefore still appears for a picture that cannot
  // be displayed.
  if (!isUsableImageUrl(avatar) || isTestBinding()) avatar.reset();
  const std::string label = user ? user->label() : std::string();
  const bool hasBanner = !s->banner.empty();
  const bool enabled = !s->imageBusy;

  // Layers are painted in the order they are added: the background, then the avatar and buttons,
  // then the veil while a picture step is running.
  kit::Children layers;
  kit::LinearGradient g;
  g.begin = kit::Alignment::topLeft();
  g.end = kit::Alignment::bottomRight();
  const ThemeContext& theme = themeContextOf(ctx);
  const kit::Color container = kit::Color::fromARGB(theme.theme.colors.primaryContainer.argb);
  g.colors = {container, kit::Color::fromARGB(0xFF2B292F)};
  kit::BoxDecoration gradient;
  gradient.gradient = g;
  // A flat colour lies under the banner picture and is also its error view, so a slow or broken
  // picture leaves a plain strip. The gradient is used only when there is no banner.
  if (hasBanner) {
    kit::BoxDecoration plain;
    plain.color = container;
    layers.push_back(kit::decorated(plain));
    if (!isTestBinding() && isUsableImageUrl(s->banner))
      layers.push_back(
          networkArtwork(s->banner, {.size = 600, .errorView = kit::decorated(plain)}));
  } else {
    layers.push_back(kit::decorated(gradient));
  }

  const SettingsPalette sp = settingsPalette(theme);
  kit::BoxDecoration camDisc;
  camDisc.color = c.primary;
  camDisc.shape = kit::BoxShape::circle;
  camDisc.border = kit::BorderSide{kit::kBlack.withOpacity(0.5), 2, {}};
  ViewPtr camera = kit::keyed(
      kit::Key("edit_avatar"),
      tapArea(enabled, run(&changeAvatar),
              kit::decorated(
                  camDisc,
                  kit::sizedBox(26, 26, kit::center(shellIcon("photo_camera", 15, c.onPrimary))))));
  ViewPtr picture = kit::sizedBox(
      76, 76,
      kit::stack(
          {kit::positioned({.left = 0, .top = 0},
                           initialAvatar(sp, avatar, label.empty() ? std::string("?") : label, 72)),
           kit::positioned({.right = 0, .bottom = 0}, camera)}));

  kit::Children buttons;
  buttons.push_back(smallButton(c, "edit_banner",
                                hasBanner ? "Сменить обложку" : "Добавить обложку", enabled,
                                run(&changeBanner)));
  if (hasBanner)
    buttons.push_back(
        smallButton(c, "edit_banner_remove", "Убрать обложку", enabled, run(&removeBanner)));
  if (hasAvatar)
    buttons.push_back(
        smallButton(c, "edit_avatar_remove", "Убрать аватар", enabled, run(&removeAvatar)));

  layers.push_back(kit::padding(
      kit::EdgeInsets{16, 0, 16, 0},
      kit::row({picture, kit::sizedBox(14, 0),
                kit::expanded(kit::wrap(std::move(buttons), {.spacing = 6, .runSpacing = 6}))},
               {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  // Added last so that it covers the whole strip. The buttons below are already disabled by the
  // same flag.
  if (s->imageBusy) {
    kit::BoxDecoration veil;
    veil.color = kit::kBlack.withOpacity(0.45);
    layers.push_back(kit::decorated(veil, kit::center(ringSpinner(c.primary, 26))));
  }
  return kit::clipRRect(kit::BorderRadius::circular(18),
                        kit::sizedBox(std::nullopt, 124,
                                      kit::stack(std::move(layers), kit::Alignment::centerLeft(),
                                                 kit::StackFit::expand)));
}

// The form's field, with an optional prefix text and trailing button.
ViewPtr field(const AccountColors& c, std::shared_ptr<kit::TextEditingController> controller,
              std::shared_ptr<kit::FocusNode> focus, const std::string& hint, std::size_t limit,
              const char* prefix = nullptr, ViewPtr suffix = nullptr) {
  kit::TextFieldOptions o;
  o.controller = std::move(controller);
  o.focusNode = focus;
  o.style = accountText(15, 500, c.onSurface);
  o.hint = hint;
  o.hintStyle = accountText(15, 400, c.onSurfaceVariant);
  o.caretColor = c.primary;
  o.selectionColor = c.primary.withOpacity(0.35);
  o.maxLength = limit;
  if (prefix) o.prefix = kit::text(prefix, accountText(15, 600, c.onSurfaceVariant));
  o.suffix = std::move(suffix);
  // Focus changes only the border: 1.6 wide in the primary colour with focus, 1.0 in the outline
  // colour without.
  const bool focused = focus && focus->hasFocus();
  kit::BoxDecoration d;
  d.color = c.surfaceContainerHigh.withOpacity(0.72);
  d.borderRadius = kit::BorderRadius::circular(14);
  d.border = kit::BorderSide{
      focused ? c.primary : c.outlineVariant.withOpacity(0.7), focused ? 1.6 : 1.0, {}};
  return kit::decorated(
      d, kit::sizedBox(
             std::nullopt, 52,
             kit::padding(kit::EdgeInsets{16, 0, o.suffix ? 6.0 : 16.0, 0},
                          kit::align(kit::Alignment::centerLeft(), kit::textField(std::move(o))))));
}

ViewPtr labelled(const AccountColors& c, const char* label, ViewPtr child) {
  return kit::column(
      {kit::padding(kit::EdgeInsets{4, 0, 0, 6},
                    kit::text(translate(label), accountText(12.5, 700, c.onSurfaceVariant))),
       std::move(child)},
      {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
       .mainAxisSize = kit::MainAxisSize::min});
}

// Builds the whole form anew on each revision. The callbacks it creates hold the state weakly, so
// a view that lingers does not prolong the state's life.
ViewPtr body(kit::BuildContext& ctx, const std::shared_ptr<PageEditState>& s) {
  // Renewed on each build, so that the confirmation and the picker open from the current context;
  // completion of the route sets it back to null.
  s->ctx = &ctx;
  const AccountColors c = accountColorsOf(ctx);
  std::weak_ptr<PageEditState> weak = s;
  // Closes with false, which the completion callback reports as not saved. Picture changes already
  // made stay in effect.
  auto close = [weak] {
    if (auto st = weak.lock()) closeDialog(st->dialog, false);
  };
  kit::Gestures closeTap;
  closeTap.behavior = kit::HitBehavior::opaque;
  closeTap.onTap = close;
  ViewPtr closeButton = kit::tooltip(
      translate("Закрыть"),
      kit::mouseRegion(
          {.cursor = "pointer"},
          kit::gestureDetector(std::move(closeTap),
                               kit::padding(6, shellIcon("close", 20, c.onSurfaceVariant)))));
  kit::Children col{
      kit::row({kit::expanded(kit::text(translate("Редактировать профиль"),
                                        accountText(18, 800, c.onSurface))),
                closeButton},
               {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
      kit::sizedBox(std::nullopt, 14),
      header(ctx, c, s),
      kit::sizedBox(std::nullopt, 16),
      labelled(c, "Имя", field(c, s->name, s->nameFocus, "", 0)),
      kit::sizedBox(std::nullopt, 12),
      labelled(c, "Имя пользователя",
               field(c, s->handle, s->handleFocus, "", 0, "@", textFieldSuffixButton(s->handle))),
      kit::sizedBox(std::nullopt, 12),
      labelled(c, "О себе",
               profileBioField(c, s->bio, s->bioFocus, translate("Пара слов о себе и своей музыке"),
                               2, 4)),
  };
  if (s->error) {
    col.push_back(kit::sizedBox(std::nullopt, 10));
    col.push_back(kit::text(*s->error, accountText(13, 600, c.error)));
  }
  col.push_back(kit::sizedBox(std::nullopt, 18));
  AccountButtonOptions saveButton;
  saveButton.label = translate("Сохранить");
  saveButton.busy = s->saving;
  saveButton.height = 40;
  saveButton.onTap = [weak] {
    if (auto st = weak.lock()) kit::spawn(save(st));
  };
  // The cancel button is disabled while a save runs; that save closes the dialog itself when it
  // succeeds.
  col.push_back(kit::row({kit::spacer(),
                          accountButton(c, {.kind = AccountButtonKind::text,
                                            .label = translate("Отмена"),
                                            .enabled = !s->saving,
                                            .height = 40,
                                            .onTap = close}),
                          kit::sizedBox(8, 0), accountButton(c, std::move(saveButton))}));
  return accountDialogFrame(
      ctx,
      kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                   .mainAxisSize = kit::MainAxisSize::min}),
      480);
}

}  // namespace

// Writes the crop to a file of its own and shows it as the avatar without contacting the service.
// The returned function puts the former avatar back; without a client it does nothing, so callers
// can call it either way.
std::function<void()> showCropAsAvatar(const ProfileEditDeps& deps, const std::string& bytes) {
  if (!deps.api) return [] {};
  // The millisecond time is multiplied by 1000 to form the name: 1700000000000 gives
  // zevo_crop_1700000000000000.jpg.
  const auto file = cropDirOf(deps) / ("zevo_crop_" + std::to_string(nowMs() * 1000) + ".jpg");
  // The file has to exist before its address is handed out on the next line, as the avatar is
  // drawn from it.
  kit::write_private_file(file, bytes);
  return setLocalAvatar(*deps.api, fileUri(file));
}

// Empties the stored banner value, whether a path, an address or the "removed" marker, and deletes
// the file behind it only if isLocalBannerFile accepts it. An already empty value ends the step
// without a write.
kit::Task<void> forgetLocalBanner(const ProfileEditDeps& deps) {
  if (!deps.settings) co_return;
  SettingsStore& settings = *deps.settings;
  const std::string previous = (co_await readBannerSetting(settings)).value_or("");
  if (previous.empty()) co_return;
  co_await writeBannerSetting(settings, "");
  const std::filesystem::path support = supportDirOf(deps);
  if (isLocalBannerFile(previous, support)) {
    std::error_code ec;
    std::filesystem::remove(previous, ec);
  }
}

// Opens the editor and waits for it to close. The answer is true only after a successful save;
// cancelling, dismissing or failing to open gives false, even if a picture was changed meanwhile.
kit::Task<bool> showProfileEditDialog(kit::BuildContext& ctx, ProfileEditDeps deps, std::string bio,
                                      std::optional<std::string> banner) {
  auto s = std::make_shared<PageEditState>();
  s->deps = std::move(deps);
  std::optional<SessionUser> user;
  if (s->deps.api) user = s->deps.api->currentUser().value();
  s->name = std::make_shared<kit::TextEditingController>(user ? user->displayName().value_or("")
                                                              : std::string());
  s->handle = std::make_shared<kit::TextEditingController>(user ? user->username().value_or("")
                                                                : std::string());
  s->bio = std::make_shared<kit::TextEditingController>(std::move(bio));
  // Sets the bio's limit on the controller itself, whereas the name and handle fields have their
  // limit passed through field.
  s->bio->setMaxLength(kProfileBioLimit);
  s->banner = banner.value_or("");
  kit::Completer<bool> result;
  kit::DialogOptions options;
  options.maxWidth = 480;
  s->dialog = showAccountDialog(
      ctx,
      [s](kit::BuildContext&) -> ViewPtr {
        return kit::listenableBuilder(s->revision,
                                      [s](kit::BuildContext& inner) { return body(inner, s); });
      },
      options);
  auto route = s->dialog.route.lock();
  // The route is held weakly by the handle; if it is already gone, no completion would ever
  // arrive, so the answer is given at once.
  if (!route) co_return false;
  std::weak_ptr<PageEditState> weak = s;
  if (s->deps.api)
    s->userSub = s->deps.api->currentUser().listen([weak] {
      if (auto st = weak.lock()) st->refresh();
    });
  // The single end point for every way of closing. It marks the state closed before completing the
  // answer, so steps still running see open as false and no longer use the context.
  route->onComplete = [result, s](const std::any& r) mutable {
    s->open = false;
    s->ctx = nullptr;
    s->userSub.cancel();
    // The pointer form of any_cast gives null instead of throwing when the route ends with no
    // value or one of another type; that counts as not saved.
    const bool* saved = std::any_cast<bool>(&r);
    result.complete(saved && *saved);
  };
  // Only the route holds the answer's side while it is open.
  kit::Future<bool> answer = result.future();
  // The suspended coroutine would otherwise keep its own references to the route and the completer
  // for as long as it waits.
  route.reset();
  result = {};
  co_return co_await dialogAnswer(std::move(answer), false);
}

}  // namespace zevo::ui
