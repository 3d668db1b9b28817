#pragma once
// Credit lines of Chinese releases ("作词: name" and the like), which are
// not sung and are left out of synced lyrics.

#include <cstddef>
#include <string_view>

namespace zevo::core::lyrics {

// Only lines near the start count: index below 15 or time up to 25 s.
bool is_credit_line(std::string_view text, std::size_t line_index, double time_sec);

}  // namespace zevo::core::lyrics
