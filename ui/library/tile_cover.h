#pragma once
// A cover picture of the user's own for a library tile: chosen and cropped
// to 512 × 512, then uploaded to the service while signed in (the service's
// absolute address is the cover) or kept as "tile_cover_<ms>.jpg" in the
// app's support folder otherwise (its "file://" URI is the cover, which
// stays on this device). Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/dialogs/image_crop.h"

namespace zevo::ui {

class ApiClient;

// PUT "/api/me/cover" with the picture as the body: the absolute address the
// service answers ("/…" is joined to the service's address). Fails with
// ApiException: "bad_image" for an answer without an address, "network" for
// one that is no JSON object or none at all, the service's code otherwise.
kit::Task<std::string> uploadTileCover(ApiClient& api, std::string image);

// The new cover, or none when the user cancelled. Fails when the upload or
// the copy fails.
kit::Task<std::optional<std::string>> pickTileCover(ShownContext where);

// Picks a cover and stores it for the playlist (none: the favourites tile),
// raising the library and profile revisions (and the favourites one), then
// says "Обложка обновлена" where the caller still is; a failure says "Не
// удалось загрузить обложку" and changes nothing; a cancel says nothing.
// True when a cover was stored.
kit::Task<bool> changeTileCover(ShownContext where, std::optional<std::string> playlistId);
// Asks "Сбросить обложку?" for the playlist named `name`; when confirmed the
// custom cover goes (the revisions are raised) and, while the caller is
// shown, it says "Обложка сброшена".
kit::Task<void> resetPlaylistCover(ShownContext where, std::string playlistId, std::string name);

// A bottom sheet (at most 480 wide) of picture actions, one row each: an
// icon, the title and an optional second line (Russian, translated here).
// A row answers its `answer`; dismissed, none.
struct PictureChoice {
  const char* icon;
  const char* title;
  const char* subtitle;  // may be null
  std::string answer;
};
kit::ViewPtr pictureChoiceSheet(std::vector<PictureChoice> choices,
                                std::function<void(std::string)> choose);
kit::Future<std::optional<std::string>> showPictureChoiceSheet(kit::BuildContext& ctx,
                                                               std::vector<PictureChoice> choices);

// The playlist page's cover sheet (at most 480 wide): "Загрузить из
// галереи" answers "pick", "Сбросить обложку" (with `hasOwnCover`) "reset";
// dismissed, none.
kit::ViewPtr playlistCoverSheet(bool hasOwnCover, std::function<void(std::string)> choose);
kit::Future<std::optional<std::string>> showPlaylistCoverSheet(kit::BuildContext& ctx,
                                                               bool hasOwnCover);

}  // namespace zevo::ui
