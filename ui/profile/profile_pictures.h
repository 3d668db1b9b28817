#pragma once
// The profile's pictures on the service: a picked file checked and brought
// to its upload size (the avatar a 512 px square, the banner 1024 × 341),
// the direct upload of the picture's bytes (PUT /api/me/avatar or
// /api/me/banner) and the removal. The upload sends the session's token to
// the service's own address only: no redirect is followed and at most
// kPictureAnswerLimit of the answer is read. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/net/http_client.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class ApiClient;

enum class ProfilePicture { avatar, banner };

inline constexpr std::size_t kPictureAnswerLimit = std::size_t(1) << 20;

// "/api/me/avatar" or "/api/me/banner".
const char* picturePath(ProfilePicture kind);

// The picked file decoded (at most the artwork limits in bytes and pixels),
// cut to the kind's shape around its centre, scaled and encoded as JPEG.
// Throws std::runtime_error with a translated text for a file that cannot
// be read or is no picture.
std::string preparePicture(const std::filesystem::path& file, ProfilePicture kind);

// The upload: 30 s for the avatar, 60 s for the banner until the answer's
// head. ApiException "network" for a transport failure or an answer that
// is no JSON object; "http_<status>" (or the answer's "error") from 300 on;
// a 401 of the same session ends it. The answer's "user" becomes the
// current user.
kit::Task<void> uploadPicture(ApiClient& api, ProfilePicture kind, std::string bytes,
                              std::shared_ptr<kit::net::HttpClient> http = nullptr);
// DELETE of the picture; the answer's "user" becomes the current user.
kit::Task<void> deletePicture(ApiClient& api, ProfilePicture kind);

// The file chooser, then the crop dialog over `where` (the avatar under a
// circle, 512 px; the banner under a 3:1 frame, 1024 × 341): the framed
// picture, none when cancelled or the caller is gone.
kit::Task<std::optional<std::string>> pickAndCropPicture(std::function<kit::BuildContext*()> where,
                                                         ProfilePicture kind);

}  // namespace zevo::ui
