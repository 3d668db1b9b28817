#include "ui/library/tile_cover.h"

#include <chrono>
#include <filesystem>

#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/private_file.h"
#include "ui/service/api_client.h"
#include "ui/service/image_upload.h"
#include "ui/service/service_context.h"

namespace zevo::ui {

namespace {

std::string fileUri(const std::filesystem::path& path) {
  std::string out = "file://";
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
  for (int n = 1; std::filesystem::exists(target); ++n)
    target = folder / ("tile_cover_" + std::to_string(ms + n) + ".jpg");
  kit::write_private_file(target, image);
  return fileUri(target);
}

}  // namespace

kit::Task<std::string> uploadTileCover(ApiClient& api, std::string image) {
  std::string path = "/api/me/cover", type = "image/png";
  const Json answer =
      co_await putServiceBytes(api, std::move(path), std::move(image), std::move(type));
  const auto url = answer.find("url");
  if (url == answer.end() || !url->is_string() || url->get<std::string>().empty())
    throw ApiException("bad_image", answer);
  std::string address = url->get<std::string>();
  if (address.starts_with("/")) address = api.config().base_url + address;
  co_return address;
}

kit::Task<std::optional<std::string>> pickTileCover(ShownContext where) {
  std::optional<std::string> image =
      co_await pickAndCropImage(std::move(where), 512, 512, CropShape::rectangle, 1.0);
  if (!image) co_return std::nullopt;
  ApiClient& api = apiClient();
  if (api.isConfigured() && api.token()) co_return co_await uploadTileCover(api, std::move(*image));
  co_return keepLocalCover(*image);
}

}  // namespace zevo::ui
