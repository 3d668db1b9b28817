// Any bytes through the QR encoder: a text up to 271 bytes becomes a square
// symbol of a version 1 to 10 that zbar reads back byte for byte; a longer
// one is refused with the payload error and nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/common/qr/qr_encoder.h"
#include "ui/common/qr/tests/qr_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zevo::ui;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  QrSymbol s;
  try {
    s = encodeQrSymbol(text);
  } catch (const QrPayloadError& e) {
    if (size <= kQrMaxBytes || e.value() != size) std::abort();
    return 0;
  }
  if (size > kQrMaxBytes) std::abort();
  if (s.version < kQrMinVersion || s.version > kQrMaxVersion) std::abort();
  const std::size_t side = static_cast<std::size_t>(4 * s.version + 17);
  if (s.modules.size() != side) std::abort();
  for (const auto& row : s.modules)
    if (row.size() != side) std::abort();
  const auto back = testing::scanQr(s.modules, 2);
  if (!back || *back != text) std::abort();
  return 0;
}
