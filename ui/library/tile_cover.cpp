/*
 * Lets the user give a playlist tile or the favourites tile a cover of its own, or take it away
 * again. A change runs from picking and cropping, through an upload or a private local copy, to an
 * address stored in the shared TilesLayout; the revision counters are bumped after that, so
 * listeners find the new state. The sheets only ask: they answer with a word such as "pick" or
 * "reset" and change nothing themselves. The screen may go away during a wait, so code that runs
 * after one asks the ShownContext again and accepts null.
 */
#include "ui/library/tile_cover.h"

#include <any>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/private_file.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/library/library_tiles.h"
#include "ui/library/tiles_layout.h"
#include "ui/service/api_client.h"
#include "ui/service/image_upload.h"
#include "ui/service/service_context.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

namespace {

// Percent-encodes every byte outside the plain set, so a space becomes %20 and a Cyrillic letter
// two such groups. The slash stays as it is, because it separates the folders.
std::string fileUri(const std::filesystem::path& path) {
  std::string out = "file://";
  // The bytes must be unsigned: a negative char would make the index ch >> 4 below negative. For
  // 0xD1 the two halves are 13 and 1, which gives %D1.
  for (unsigned char ch : path.string()) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '/' || ch == '-' || ch == '_' ||
                       ch == '.' || ch == '~';
    if (plain) {
      out += char(ch);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// The copy of a guest's cover: a new private file in the support folder.
std::string keepLocalCover(const std::string& image) {
  const std::filesystem::path folder = kit::AppDirs::ensure_private(kit::AppDirs::support());
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::filesystem::path target = folder / ("tile_cover_" + std::to_string(ms) + ".jpg");
  // Two covers can fall into the same millisecond, so the number grows until the name is free. An
  // existing cover is never overwritten, and an address stored earlier keeps its picture.
  for (int n = 1; std::filesystem::exists(target); ++n)
    target = folder / ("tile_cover_" + std::to_string(ms + n) + ".jpg");
  kit::write_private_file(target, image);
  return fileUri(target);
}

}  // namespace

// Returns the address to store for the picture. Every failure is an exception, also an answer that
// arrived well but has no usable address.
kit::Task<std::string> uploadTileCover(ApiClient& api, std::string image) {
  std::string path = "/api/me/cover";
  const Json answer = co_await putServiceBytes(api, std::move(path), std::move(image));
  const auto url = answer.find("url");
  // The order matters: the member must exist and be text before it can be read as a string.
  if (url == answer.end() || !url->is_string() || url->get<std::string>().empty())
    throw ApiException("bad_image", answer);
  std::string address = url->get<std::string>();
  // "/covers/2.png" gets the service's address in front, so what is stored can be used without
  // knowing the service.
  if (address.starts_with("/")) address = api.config().base_url + address;
  co_return address;
}

kit::Task<std::optional<std::string>> pickTileCover(ShownContext where) {
  std::optional<std::string> image =
      co_await pickAndCropImage(std::move(where), 512, 512, CropShape::rectangle, 1.0);
  // An empty result means that no picture was chosen, which callers must keep apart from a
  // failure, as that throws.
  if (!image) co_return std::nullopt;
  ApiClient& api = apiClient();
  // The upload needs both a configured service and a token; otherwise the picture stays on this
  // device. A failed upload throws and doesn't fall back to a local copy.
  if (api.isConfigured() && api.token()) co_return co_await uploadTileCover(api, std::move(*image));
  co_return keepLocalCover(*image);
}

namespace {

void tell(const ShownContext& where, const char* russian) {
  // Both an empty function and a null context are accepted; the message is then dropped.
  if (kit::BuildContext* ctx = where ? where() : nullptr)
    showAppSnackBar(*ctx, i18n::translate(russian));
}

kit::ViewPtr sheetEntry(const ShellColors& c, const char* icon, const char* title,
                        const char* subtitle, std::function<void()> onTap) {
  // Reserved first: g++ 12 sees a grown one-element list as out of bounds.
  kit::Children lines;
  lines.reserve(2);
  lines.push_back(libraryLine(i18n::translate(title), libraryText(15, 700, argb(c.onSurface))));
  // A null subtitle leaves the entry with its title line alone.
  if (subtitle)
    lines.push_back(
        libraryLine(i18n::translate(subtitle), libraryText(12.5, 500, argb(c.onSurfaceVariant))));
  kit::Gestures g;
  // Makes the whole row take the tap, with its padding and the gap beside the icon, not just the
  // painted parts.
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion(
      {.cursor = "pointer"},
      kit::gestureDetector(
          std::move(g),
          kit::padding(
              kit::EdgeInsets::symmetric(20, 12),
              kit::row(
                  {shellIcon(icon, 22, argb(c.onSurfaceVariant)), kit::sizedBox(16, std::nullopt),
                   kit::expanded(kit::column(std::move(lines),
                                             {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                              .mainAxisSize = kit::MainAxisSize::min}))},
                  {.crossAxisAlignment = kit::CrossAxisAlignment::center}))));
}

}  // namespace

// Without a playlist id the favourites tile is meant. The result is true only once the cover is
// stored: giving up returns false without a word, while a failure returns false after a message.
kit::Task<bool> changeTileCover(ShownContext where, std::optional<std::string> playlistId) {
  bool stored = false;
  try {
    std::optional<std::string> cover = co_await pickTileCover(where);
    if (!cover) co_return false;
    if (playlistId) {
      // setCover takes an optional because an empty one removes the cover, as resetPlaylistCover
      // does.
      std::optional<std::string> chosen = *cover;
      co_await TilesLayout::shared().setCover(*playlistId, std::move(chosen));
    } else {
      TilesLayout::FavouriteTile look;
      // Only the cover is filled in; the icon and the style are left unset, as this call is not
      // meant to change them.
      look.cover = *cover;
      co_await TilesLayout::shared().setFavouriteTile(std::move(look));
      bump(favouritesRevision());
    }
    bump(libraryRevision());
    bump(profileRevision());
    // Set last, so an exception from any step above leads to the failure message.
    stored = true;
  } catch (...) {
  }
  tell(where, stored ? "Обложка обновлена" : "Не удалось загрузить обложку");
  co_return stored;
}

kit::Task<void> resetPlaylistCover(ShownContext where, std::string playlistId, std::string name) {
  kit::BuildContext* ctx = where ? where() : nullptr;
  // The question can't be shown without a screen, and nothing is removed without an answer.
  if (!ctx) co_return;
  LayoutMetrics metrics;
  metrics.size = kit::mediaOf(*ctx).size;
  ConfirmDialogRequest question;
  question.title = i18n::translate("Сбросить обложку?");
  question.message = i18n::fillPlaceholder(
      i18n::translate("Своя обложка плейлиста «{n}» будет удалена."), "n", name);
  kit::Future<bool> answer =
      showConfirmDialog(*ctx, dialogPalette(themeContextOf(*ctx)), metrics, std::move(question));
  const bool yes = co_await std::move(answer);
  if (!yes) co_return;
  std::optional<std::string> none;
  // Nothing is caught here: if storing fails, the exception goes to the awaiting caller, and
  // neither the bumps nor the message follow.
  co_await TilesLayout::shared().setCover(playlistId, std::move(none));
  bump(libraryRevision());
  bump(profileRevision());
  tell(where, "Обложка сброшена");
}

kit::ViewPtr pictureChoiceSheet(std::vector<PictureChoice> choices,
                                std::function<void(std::string)> choose) {
  // Built inside a builder so that the colours come from the place where the sheet is shown. The
  // closure holds copies, as it runs after this function has returned.
  return kit::builder([choices, choose](kit::BuildContext& ctx) -> kit::ViewPtr {
    const ShellColors& c = shellColorsOf(ctx);
    kit::Children rows;
    for (const PictureChoice& choice : choices)
      rows.push_back(kit::keyed(kit::Key("picture_choice_" + choice.answer),
                                sheetEntry(c, choice.icon, choice.title, choice.subtitle,
                                           [choose, answer = choice.answer] { choose(answer); })));
    kit::BoxDecoration d;
    d.color = argb(c.surfaceContainerHigh);
    // Only the top corners are rounded, because the sheet stands on the bottom edge.
    d.borderRadius = kit::BorderRadius::only(24, 24, 0, 0);
    return kit::decorated(
        d, kit::padding(
               kit::EdgeInsets::only(0, 12, 0, 16),
               kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min})));
  });
}

// The future gives the chosen entry's answer, or nothing when the sheet closes without a choice.
kit::Future<std::optional<std::string>> showPictureChoiceSheet(kit::BuildContext& ctx,
                                                               std::vector<PictureChoice> choices) {
  struct Outcome {
    kit::Completer<std::optional<std::string>> done;
    bool finished = false;
    void finish(const std::string* answer) {
      // A tap and the closing of the route both end here. The first one counts, and the completer
      // is completed only once.
      if (finished) return;
      finished = true;
      done.complete(answer ? std::optional<std::string>(*answer) : std::optional<std::string>());
    }
  };
  // Shared, because the tap handler and the route's callback need it after this function has
  // returned.
  auto outcome = std::make_shared<Outcome>();
  kit::Future<std::optional<std::string>> answer = outcome->done.future();
  kit::SheetOptions o;
  o.maxWidth = 480;
  kit::RoutePtr route = kit::showBottomSheet(
      ctx,
      [choices, outcome](kit::BuildContext& at) {
        kit::NavigatorState* nav = kit::navigatorOf(at);
        return pictureChoiceSheet(choices, [nav, outcome](std::string choice) {
          // Must come before pop: closing the route runs onComplete, which finishes with no
          // answer, and the choice would be lost.
          outcome->finish(&choice);
          if (nav) nav->pop();
        });
      },
      o);
  if (route) route->onComplete = [outcome](const std::any&) { outcome->finish(nullptr); };
  // Without a route onComplete never runs, so the future is completed here; otherwise the caller
  // would wait forever.
  if (!route) outcome->finish(nullptr);
  return answer;
}

namespace {

std::vector<PictureChoice> coverChoices(bool hasOwnCover) {
  std::vector<PictureChoice> out{{"photo_library", "Загрузить из галереи",
                                  "Синхронизируется между телефоном и сайтом", "pick"}};
  // Resetting is offered only if there is a cover to remove.
  if (hasOwnCover) out.push_back({"delete", "Сбросить обложку", nullptr, "reset"});
  return out;
}

}  // namespace

// The sheet's content alone, for a caller that shows it and handles the answer itself;
// showPlaylistCoverSheet offers the same choices in a route of its own.
kit::ViewPtr playlistCoverSheet(bool hasOwnCover, std::function<void(std::string)> choose) {
  return pictureChoiceSheet(coverChoices(hasOwnCover), std::move(choose));
}

kit::Future<std::optional<std::string>> showPlaylistCoverSheet(kit::BuildContext& ctx,
                                                               bool hasOwnCover) {
  return showPictureChoiceSheet(ctx, coverChoices(hasOwnCover));
}

}  // namespace zevo::ui
