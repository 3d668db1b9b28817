#pragma once
// The rows of the quick-results dropdown: suggestions with the typed prefix
// in bold, a divider, and track rows with cover, title, "Трек • artist",
// duration and heart. Built from a snapshot of the state; main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/shell/search/quick_search.h"
#include "ui/shell/search/search_glyphs.h"

namespace zevo::ui {

inline constexpr double kQuickPanelTop = 70;
inline constexpr double kQuickPanelMinWidth = 260;
inline constexpr double kQuickPanelMaxHeight = 460;
inline constexpr double kSuggestionRowHeight = 48;
inline constexpr double kTrackRowHeight = 60;
inline constexpr double kQuickCoverSize = 42;

struct QuickRowsInput {
  QuickSearchState state;
  std::string query;                   // the trimmed field text
  std::optional<core::Track> current;  // the player's current track
  bool playing = false;
  std::function<void(const std::string&)> onSuggestion;
  std::function<void(const core::Track&)> onPlay, onHeart;
};

struct QuickRows {
  kit::ViewPtr column;
  double height = 0;  // of the column, padding included
};
QuickRows quickResultRows(const QuickRowsInput& in, const SearchPalette& p);

// How a suggestion is drawn: the number of leading characters in bold, or
// none when it does not start with the query (the whole text medium).
std::optional<std::size_t> boldPrefixLength(std::string_view suggestion, std::string_view query);

// Whether the cover shows the artwork (an http(s) or file URL, or a path of
// the service's avatars) rather than the music-note tile.
bool showsArtwork(const std::optional<std::string>& artwork);

}  // namespace zevo::ui
