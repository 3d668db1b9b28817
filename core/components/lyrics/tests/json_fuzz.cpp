// The strict JSON readers (LRCLIB answers, cache files) on arbitrary bytes:
// never crash; a cache entry that reads back encodes to a text that reads
// back to the same entry.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/components/lyrics/records.h"

using namespace zevo::core::lyrics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)decode_record(text);
  (void)decode_records(text);
  if (auto e = decode_cache_entry(text)) {
    auto again = decode_cache_entry(encode_cache_entry(*e));
    if (!again || !(*again == *e)) std::abort();
  }
  return 0;
}
