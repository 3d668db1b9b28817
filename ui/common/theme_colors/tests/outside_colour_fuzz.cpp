// Outside bytes through the colour paths: encoded pictures (covers, avatars)
// into the artwork accent, and colour texts (settings, profiles) into the
// app theme. Every result must be a defined colour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/base/theme/accent.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/common/theme_colors/artwork_accent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zevo::ui;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto pixels = decodeArtworkBytes(bytes, 48)) {
    if (pixels->empty() || pixels->size() > 48u * 48u) std::abort();
    (void)artworkAccentFromPixels(*pixels);
  }
  const std::string_view text = bytes.substr(0, 64);
  if (auto c = parseHexColor(text); c && c->alpha() != 255) std::abort();
  const AppTheme t = selectAppTheme(text, text, std::nullopt);
  if (t.colors.primary.alpha() != 255) std::abort();
  return 0;
}
