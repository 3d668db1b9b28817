/*
 * Runs the avatar change from the choice sheet to the service call. editAvatar shows the new state
 * locally before the upload or removal is sent, and keeps a function that undoes it should the
 * call fail. The page can close during any wait, so its context is fetched again through page()
 * instead of being kept. Failures of picking, storing and sending all meet in one handler, which
 * turns them into a snack bar.
 */
#include "ui/account/avatar_menu.h"

#include <glib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/private_file.h"
#include "ui/account/account_calls.h"
#include "ui/account/account_views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/library/tile_cover.h"
#include "ui/service/api_client.h"
#include "ui/service/api_exception.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

using i18n::translate;

AvatarCalls& accountAvatarCalls() {
  // Allocated once and never deleted, so the calls remain usable while other static objects are
  // destroyed at exit.
  static auto* calls = new AvatarCalls();
  return *calls;
}

std::string avatarFailureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    if (e.code() == "network") return translate("Не получилось — проверь интернет");
    return apiErrorMessage(e);
  } catch (...) {
  }
  return translate("Не получилось открыть картинку");
}

namespace {

std::string fileUri(const std::filesystem::path& file) {
  // GLib returns null when the path is not absolute, for instance, so a relative cropDir ends in
  // the exception below.
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  if (!uri) throw std::runtime_error("no file URI");
  std::string out(uri);
  g_free(uri);
  return out;
}

std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("unreadable crop");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file counts as a failure, so no upload goes out without image bytes.
  if (bytes.empty()) throw std::runtime_error("empty crop");
  return bytes;
}

// The crop as a private file: the local picture shows from it until the
// app ends.
std::filesystem::path keepCrop(const AvatarMenuDeps& deps, const std::string& png) {
  const std::filesystem::path dir =
      deps.cropDir.empty() ? kit::AppDirs::ensure_private(kit::AppDirs::cache() / "crops")
                           : deps.cropDir;
  // The time in microseconds gives each crop its own name, so a new picture gets a new URI and
  // does not overwrite the file behind the previous one.
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const std::filesystem::path file = dir / ("zevo_crop_" + std::to_string(us) + ".png");
  kit::write_private_file(file, png);
  return file;
}

kit::Task<bool> confirmRemoval(kit::BuildContext& ctx) {
  ConfirmDialogRequest ask;
  ask.title = translate("Убрать фото профиля?");
  ask.message = translate("Текущий аватар будет удалён.");
  ask.confirmLabel = "Да";
  co_return co_await showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)),
                                       layoutMetricsOf(ctx), std::move(ask));
}

}  // namespace

kit::Task<void> editAvatar(ShownContext page, AvatarMenuDeps deps) {
  kit::BuildContext* ctx = page ? page() : nullptr;
  if (!ctx || !deps.api) co_return;
  ApiClient& api = *deps.api;
  // If either call is missing, both are replaced by the process-wide pair; a caller supplying its
  // own has to set both.
  if (!deps.calls.upload || !deps.calls.remove) deps.calls = accountAvatarCalls();
  const auto& user = api.currentUser().value();
  const bool hasPicture = user && user->avatarUrl(api.config().base_url).has_value();
  std::vector<PictureChoice> choices{{"photo_library", "Выбрать фото", nullptr, "pick"}};
  if (hasPicture) choices.push_back({"delete", "Убрать фото", nullptr, "remove"});
  kit::Future<std::optional<std::string>> chosen = showPictureChoiceSheet(*ctx, std::move(choices));
  const std::optional<std::string> choice = co_await std::move(chosen);
  // No choice means the sheet was dismissed, and nothing has changed yet.
  if (!choice) co_return;

  // Stays empty until the local picture changes, which tells the handler below whether there is
  // anything to undo.
  std::function<void()> restore;
  try {
    if (*choice == "remove") {
      ctx = page();
      if (!ctx || !deps.calls.remove) co_return;
      const bool confirmed = co_await confirmRemoval(*ctx);
      if (!confirmed) co_return;
      // The page may have gone while the question was open; then even a confirmed removal is
      // dropped.
      if (!page()) co_return;
      restore = setLocalAvatar(api, std::nullopt);
      co_await deps.calls.remove(api);
    } else {
      if (!page() || !deps.calls.upload) co_return;
      std::optional<std::string> png = co_await pickAndCropImage(page, 512, 512, CropShape::circle);
      if (!png || !page()) co_return;
      const std::filesystem::path file = keepCrop(deps, *png);
      // Read back before the local picture is set, so an unreadable or empty crop fails while the
      // old avatar is still showing.
      std::string bytes = readWhole(file);
      restore = setLocalAvatar(api, fileUri(file));
      co_await deps.calls.upload(api, std::move(bytes));
    }
  } catch (...) {
    const std::string text = avatarFailureText(std::current_exception());
    // The undo does not depend on the page: a failed call puts the former picture back even when
    // no context is left to show the text.
    if (restore) restore();
    if (kit::BuildContext* at = page()) showAccountSnack(*at, text);
  }
}

}  // namespace zevo::ui
