#pragma once
// Small text rules of the listening statistics.

#include <string>
#include <string_view>

namespace zevo::ui {

// Whether the interface speaks Russian now.
bool statsInRussian();
// Surrounding white space removed (ASCII and Unicode spaces).
std::string trimmedStatsText(std::string_view s);
// Unicode lower case (bytes that are not UTF-8 count as U+FFFD).
std::string loweredStatsText(std::string_view s);
// A name that never counts as an artist: empty, a source's name, or the
// placeholder of a downloaded track (trimmed, any letter case).
bool isPseudoArtist(std::string_view name);

}  // namespace zevo::ui
