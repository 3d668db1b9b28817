#pragma once
// Reads a module matrix back with zbar, as a camera would see a printed
// code: 4 light modules of quiet zone, `scale` pixels a module, 8-bit grey.
// Binary mode, so the bytes come back as they were encoded.

#include <zbar.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/common/qr/qr_encoder.h"

namespace zevo::ui::testing {

inline std::optional<std::string> scanQr(const QrMatrix& m, int scale = 3) {
  using namespace zbar;  // zbar.h declares its C API in this namespace for C++
  const int n = static_cast<int>(m.size()), side = (n + 8) * scale;
  std::vector<unsigned char> grey(static_cast<std::size_t>(side * side), 255);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (m[r][c])
        for (int y = 0; y < scale; ++y)
          for (int x = 0; x < scale; ++x)
            grey[((r + 4) * scale + y) * side + (c + 4) * scale + x] = 0;
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, static_cast<unsigned>(side), static_cast<unsigned>(side));
  zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
  std::optional<std::string> out;
  if (zbar_scan_image(scanner, image) > 0)
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
      if (zbar_symbol_get_type(s) == ZBAR_QRCODE) {
        out = std::string(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
        break;
      }
  zbar_image_destroy(image);
  zbar_image_scanner_destroy(scanner);
  return out;
}

}  // namespace zevo::ui::testing
