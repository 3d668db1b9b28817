// The LRC time reader on arbitrary bytes: never crashes; a time it gives is
// finite and within range, and is_time_tag agrees with it on what it accepts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/components/lyrics/lrc.h"
#include "core/components/lyrics/lrc_time.h"

using namespace zevo::core::lyrics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool hours : {false, true}) {
    if (auto t = parse_lrc_time(text, hours))
      if (!std::isfinite(*t) || *t < 0 || *t > kMaxLrcTimeSec) std::abort();
  }
  if (is_time_tag(text) && !parse_lrc_time(text, false)) std::abort();
  (void)clean_lyric_text(text);
  return 0;
}
