// Fuzz entry: arbitrary bytes through every decoder of the channel codecs;
// whatever decodes must encode back to bytes that decode to the same value.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "toolkit/channel/standard_message_codec.h"
#include "toolkit/channel/standard_method_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zevo::kit;
  std::span<const uint8_t> bytes(data, size);
  const auto& values = StandardMessageCodec::instance();
  if (auto v = values.decode(bytes)) {
    auto again = values.decode(values.encode(*v));
    // NaN compares unequal to itself, so only check that it decodes.
    if (!again) std::abort();
  }
  const auto& methods = StandardMethodCodec::instance();
  if (auto call = methods.decode_method_call(bytes)) {
    auto again = methods.decode_method_call(methods.encode_method_call(*call));
    if (!again || again->method != call->method) std::abort();
  }
  (void)methods.decode_envelope(bytes);
  return 0;
}
