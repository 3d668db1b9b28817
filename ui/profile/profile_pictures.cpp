/*
 * Turns a picked image file into a JPEG of a fixed size, uploads it and can remove it from the
 * service. Preparation runs synchronously: byte size and pixel geometry are checked before
 * anything is decoded, then the picture is flattened, cut and scaled. Upload and removal are
 * coroutines that note the session's token before they suspend and compare it afterwards, so an
 * answer arriving after a change of session does not replace the current user. The upload builds
 * its own request on an HTTP client, while the removal goes through the API client.
 */
#include "ui/profile/profile_pictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "toolkit/json/bounded_json.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/dialogs/image_crop.h"
#include "ui/common/theme_colors/artwork_accent.h"
#include "ui/service/api_client.h"
#include "ui/service/api_exception.h"
#include "ui/service/client_id.h"

namespace zevo::ui {

using i18n::translate;

const char* picturePath(ProfilePicture kind) {
  return kind == ProfilePicture::avatar ? "/api/me/avatar" : "/api/me/banner";
}

namespace {

struct Shape {
  int width, height;
};
Shape shapeOf(ProfilePicture kind) {
  return kind == ProfilePicture::avatar ? Shape{512, 512} : Shape{1024, 341};
}

[[noreturn]] void unreadable() {
  throw std::runtime_error(translate("Не удалось открыть изображение"));
}

// Made on the first call and shared by later uploads. The heap-held pointer is never deleted, so
// no destructor runs for it at exit.
std::shared_ptr<kit::net::HttpClient> pictureHttpClient() {
  static auto* client =
      new std::shared_ptr<kit::net::HttpClient>(std::make_shared<kit::net::HttpClient>());
  return *client;
}

}  // namespace

std::string preparePicture(const std::filesystem::path& file, ProfilePicture kind) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // The error_code overload reports a missing file through ec instead of throwing, so the caller
  // gets the translated error here too.
  if (ec || size == 0 || size > kMaxArtworkBytes) unreadable();
  int w = 0, h = 0;
  // Reads the dimensions without decoding the pixels, so a refused geometry costs no pixel memory.
  if (!gdk_pixbuf_get_file_info(file.c_str(), &w, &h) || !artworkGeometryAcceptable(w, h))
    unreadable();
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) unreadable();
  const std::string bytes(contents, length);
  g_free(contents);

  // Decoded just large enough for the cut: its shorter side reaches the
  // target's (the decoder's own limits keep it bounded).
  const Shape out = shapeOf(kind);
  // The larger ratio wins, so neither side falls short. An avatar from 2000 × 1000 gives
  // max(0.256, 0.512) = 0.512 and a decode width of 1024, hence a height of about 512.
  const double k = std::max(double(out.width) / w, double(out.height) / h);
  const int decodeWidth = std::clamp(int(std::lround(w * k)), 1, kMaxArtworkDecodeSize);
  std::optional<DecodedPicture> pic = decodePictureAtWidth(bytes, decodeWidth);
  if (!pic || pic->width <= 0 || pic->height <= 0) unreadable();

  GdkPixbuf* full = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, pic->width, pic->height);
  if (!full) unreadable();
  guchar* px = gdk_pixbuf_get_pixels(full);
  // Rows of a GdkPixbuf may be padded, so each starts at y * stride, while the decoded pixels are
  // packed at y * width.
  const int stride = gdk_pixbuf_get_rowstride(full);
  for (int y = 0; y < pic->height; ++y)
    for (int x = 0; x < pic->width; ++x) {
      const std::uint32_t p = pic->pixels[std::size_t(y) * pic->width + x];
      // Transparent parts land on black, as the service shows them.
      const unsigned a = p >> 24;
      guchar* o = px + std::size_t(y) * stride + std::size_t(x) * 3;
      // Scaling by alpha equals blending over black: 200 at alpha 128 becomes 200 * 128 / 255 =
      // 100.
      o[0] = guchar(((p >> 16) & 0xFF) * a / 255);
      o[1] = guchar(((p >> 8) & 0xFF) * a / 255);
      o[2] = guchar((p & 0xFF) * a / 255);
    }
  // The centred cut of the target's proportions.
  const double aspect = double(out.width) / out.height;
  // Tries the full width first and falls back to the full height. For an avatar decoded to 1024 ×
  // 512, ch = 1024 is too tall, so the cut becomes 512 × 512 at x = 256.
  int cw = pic->width, ch = int(std::lround(pic->width / aspect));
  if (ch > pic->height) {
    ch = pic->height;
    cw = std::max(1, int(std::lround(pic->height * aspect)));
  }
  ch = std::max(1, std::min(ch, pic->height));
  cw = std::max(1, std::min(cw, pic->width));
  // The cut shares the pixels of full instead of copying them.
  GdkPixbuf* cut =
      gdk_pixbuf_new_subpixbuf(full, (pic->width - cw) / 2, (pic->height - ch) / 2, cw, ch);
  GdkPixbuf* scaled =
      cut ? gdk_pixbuf_scale_simple(cut, out.width, out.height, GDK_INTERP_BILINEAR) : nullptr;
  gchar* encoded = nullptr;
  gsize encodedLength = 0;
  const bool saved = scaled && gdk_pixbuf_save_to_buffer(scaled, &encoded, &encodedLength, "jpeg",
                                                         nullptr, "quality", "90", nullptr);
  // Copied before the buffer is freed. Failure shows as an empty string and is thrown only after
  // the pixbufs are released.
  std::string result = saved ? std::string(encoded, encodedLength) : std::string();
  g_free(encoded);
  if (scaled) g_object_unref(scaled);
  if (cut) g_object_unref(cut);
  g_object_unref(full);
  if (result.empty()) unreadable();
  return result;
}

// The bytes and the client are taken by value, so the coroutine owns them while suspended; api is
// a reference and must outlive the task.
kit::Task<void> uploadPicture(ApiClient& api, ProfilePicture kind, std::string bytes,
                              std::shared_ptr<kit::net::HttpClient> http) {
  if (!api.isConfigured()) throw ApiException(kNotConfigured);
  const std::optional<std::string> token = api.token();
  if (!token) throw ApiException("unauthorized");
  if (!http) http = pictureHttpClient();
  kit::net::HttpRequest req;
  req.method = "PUT";
  req.url = api.config().base_url + picturePath(kind);
  req.headers.emplace_back("Authorization", "Bearer " + *token);
  req.headers.emplace_back("X-Zevo-Client", clientId());
  req.body = std::move(bytes);
  req.content_type.reset();  // the two headers above are all it sends
  req.head_timeout =
      kind == ProfilePicture::avatar ? std::chrono::seconds(30) : std::chrono::seconds(60);
  // The token goes to the service's own address only, and the answer is
  // read within bounds.
  req.follow_redirects = false;
  req.max_body_bytes = kPictureAnswerLimit;
  kit::net::HttpResponse resp;
  try {
    resp = co_await http->send(std::move(req));
  } catch (...) {
    throw ApiException("network", Json{{"detail", classifyNetworkError(std::current_exception())}});
  }
  Json body = Json::object();
  // An empty body counts as an empty object, so a bare 204 succeeds and leaves the user unchanged.
  bool isObject = true;
  if (!resp.body.empty()) {
    auto parsed = kit::parse_bounded_json(resp.body, kPictureAnswerLimit, 32);
    isObject = parsed && parsed->is_object();
    if (isObject) body = std::move(*parsed);
  }
  // A refusal of an old token must not sign out a session begun during the upload.
  const bool sameSession = api.token() == token;
  if (resp.status == 401 && sameSession) co_await api.logout(SignOutCause::refused);
  // Checked before isObject, so a 502 with an HTML body reports "http_502" and not "network".
  // Redirects land here as well, since they are not followed.
  if (resp.status >= 300) {
    std::string code = "http_" + std::to_string(resp.status);
    if (auto e = body.find("error");
        e != body.end() && e->is_string() && !e->get<std::string>().empty())
      code = e->get<std::string>();
    throw ApiException(code, body);
  }
  if (!isObject) throw ApiException("network");
  if (auto u = body.find("user"); u != body.end() && u->is_object() && api.token() == token)
    api.setUser(*u);
}

kit::Task<void> deletePicture(ApiClient& api, ProfilePicture kind) {
  // Taken before the request suspends, for the same comparison as in uploadPicture.
  const std::optional<std::string> token = api.token();
  Json answer = co_await api.request("DELETE", picturePath(kind));
  if (auto u = answer.find("user"); u != answer.end() && u->is_object() && api.token() == token)
    api.setUser(*u);
}

kit::Task<std::optional<std::string>> pickAndCropPicture(std::function<kit::BuildContext*()> where,
                                                         ProfilePicture kind) {
  if (kind == ProfilePicture::avatar)
    co_return co_await pickAndCropImage(std::move(where), 512, 512, CropShape::circle);
  co_return co_await pickAndCropImage(std::move(where), 1024, 1024, CropShape::rectangle, 3.0);
}

}  // namespace zevo::ui
