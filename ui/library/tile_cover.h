#pragma once
// A cover picture of the user's own for a library tile: chosen and cropped
// to 512 × 512, then uploaded to the service while signed in (the service's
// absolute address is the cover) or kept as "tile_cover_<ms>.jpg" in the
// app's support folder otherwise (its "file://" URI is the cover, which
// stays on this device). Main thread only.

#include <optional>
#include <string>

#include "toolkit/async/task.h"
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

}  // namespace zevo::ui
