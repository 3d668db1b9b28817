// The LRC reader on arbitrary bytes: never crashes, and its lines are always
// sorted, finite, not negative and valid UTF-8; in a text of fewer than 15
// lines no row is a credit line (the credit test ran on every one of them).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/components/lyrics/credit.h"
#include "core/components/lyrics/lrc.h"
#include "core/components/lyrics/lrc_time.h"
#include "core/components/lyrics/text.h"

using namespace zevo::core::lyrics;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t line_count = 1;
  for (char c : text) line_count += c == '\n';
  for (bool hours : {false, true}) {
    const auto lines = parse_synced_lyrics(text, hours);
    double prev = 0;
    for (const auto& l : lines) {
      check(std::isfinite(l.time_sec) && l.time_sec >= 0 && l.time_sec <= kMaxLrcTimeSec + 15);
      check(l.time_sec >= prev);
      prev = l.time_sec;
      check(make_valid_utf8(l.text) == l.text);
      if (line_count < 15) {
        std::size_t start = 0;
        for (;;) {
          const std::size_t at = l.text.find('\n', start);
          const std::string_view row =
              std::string_view(l.text).substr(start, at == std::string::npos ? at : at - start);
          check(!is_credit_line(row, 0, 0.0));
          if (at == std::string::npos) break;
          start = at + 1;
        }
      }
    }
  }
  return 0;
}
