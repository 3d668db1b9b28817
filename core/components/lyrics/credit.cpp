/*
 * Recognises a credit line by its place near the start and by a credit word in front of its first
 * colon, ASCII or fullwidth.
 */
#include "core/components/lyrics/credit.h"

#include "core/components/lyrics/text.h"

namespace zevo::core::lyrics {

bool is_credit_line(std::string_view text, std::size_t line_index, double time_sec) {
  if (line_index >= 15 && time_sec > 25.0) return false;
  const std::size_t ascii = text.find(':');
  const std::size_t wide = text.find("\xEF\xBC\x9A");  // U+FF1A fullwidth colon
  // npos is the largest value, so the smaller position is the first colon present, and npos only
  // when there is neither.
  const std::size_t sep = ascii < wide ? ascii : wide;
  if (sep == std::string_view::npos) return false;
  const std::string_view key = trim(text.substr(0, sep));
  static constexpr std::string_view kWords[] = {"作词", "作曲", "编曲", "制作人", "录音", "混音",
                                                "母带", "监制", "演唱", "词",     "曲",   "和声"};
  for (auto w : kWords)
    if (key.find(w) != std::string_view::npos) return true;
  return false;
}

}  // namespace zevo::core::lyrics
