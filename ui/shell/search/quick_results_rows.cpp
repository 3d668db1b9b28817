/*
 * Builds the dropdown's rows from a state snapshot and adds up their height along the way, so the
 * caller gets the column and its height together. Suggestions come first, then tracks, and the sum
 * relies on each row being given exactly its height constant. The bold prefix is found on folded
 * copies of the texts but cut from the shown text, which is why lengths pass between the helpers
 * as characters and not bytes. Taps reach the owner through callbacks copied out of the input.
 */
#include "ui/shell/search/quick_results_rows.h"

#include <glib.h>

#include <memory>

#include "toolkit/async/gobject_ref.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/shell/search/quick_search_ranking.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

constexpr double kPanelPadding = 8;
// The line of 1 plus 4 of padding above and below. It must match the divider built in
// quickResultRows, or the reported height is wrong.
constexpr double kDividerHeight = 9;
const kit::Color kLikedGreen = kit::Color::fromARGB(0xFF3DDC84);


// Lower case with "ё" read as "е", for the bold-prefix test.
std::string foldForPrefix(std::string_view s) {
  // A string_view need not end in a zero byte, so the length is passed; the repaired copy is
  // terminated, which the loop below relies on.
  kit::GCharPtr valid(g_utf8_make_valid(s.data(), static_cast<gssize>(s.size())));
  kit::GCharPtr lower(g_utf8_strdown(valid.get(), -1));
  std::string out;
  for (const gchar* p = lower.get(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    // One letter replaces one letter, so this step leaves the character count as it was.
    if (c == 0x0451) c = 0x0435;
    // g_unichar_to_utf8 writes up to six bytes without a terminator and returns how many, hence
    // the append with a length.
    char buf[6];
    out.append(buf, static_cast<std::size_t>(g_unichar_to_utf8(c, buf)));
  }
  return out;
}

// The first `chars` characters of valid UTF-8 text, and the rest.
std::pair<std::string, std::string> splitChars(const std::string& s, std::size_t chars) {
  // `chars` must not exceed the text's length, as GLib does not check for the end here. For
  // "привет" and 3 the pointer lands on byte 6, giving "при" and "вет".
  const gchar* end = g_utf8_offset_to_pointer(s.c_str(), static_cast<glong>(chars));
  const auto at = static_cast<std::size_t>(end - s.c_str());
  return {s.substr(0, at), s.substr(at)};
}

ViewPtr tappable(std::function<void()> onTap, ViewPtr child) {
  kit::Gestures g;
  // Lets the gaps between icon, text and edge take the tap too, not just what is painted.
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"},
                          kit::gestureDetector(std::move(g), std::move(child)));
}

ViewPtr suggestionRow(const std::string& text, const std::string& query, const QuickRowsInput& in,
                      const SearchPalette& p) {
  kit::BoxDecoration badge;
  badge.color = p.container;
  badge.shape = kit::BoxShape::circle;
  kit::TextStyle style;
  style.size = 14;
  style.color = p.onSurface;
  ViewPtr label;
  kit::GCharPtr valid(
      g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  // The prefix is measured and cut on this repaired text, as splitChars needs valid UTF-8; a tap
  // still hands on `text` as it came.
  const std::string shown = valid.get();
  // For the query "ёл" and the suggestion "Елка" both fold to a common "ел", so the length is 2:
  // "Ел" is bold and "ка" regular.
  if (auto bold = boldPrefixLength(shown, query)) {
    auto [head, tail] = splitChars(shown, *bold);
    label = kit::richText({{.text = head, .weight = 700}, {.text = tail, .weight = 400}}, style,
                          {.maxLines = 2});
  } else {
    label = kit::text(shown, style.withWeight(500), {.maxLines = 2});
  }
  // Copied because the tap comes after this function has returned, when `in` may be gone.
  auto onSuggestion = in.onSuggestion;
  return tappable(
      [onSuggestion, text] {
        if (onSuggestion) onSuggestion(text);
      },
      kit::sizedBox(
          std::nullopt, kSuggestionRowHeight,
          kit::padding(kit::EdgeInsets::symmetric(10, 0),
                       kit::row({kit::decorated(badge, kit::sizedBox(32, 32,
                                                                     kit::center(searchGlyph(
                                                                         SearchGlyph::search, 18,
                                                                         p.onSurfaceVariant)))),
                                 kit::sizedBox(12, std::nullopt), kit::expanded(label)}))));
}

ViewPtr cover(const core::Track& t, const QuickRowsInput& in, const SearchPalette& p) {
  kit::BoxDecoration tile;
  tile.color = p.primaryContainer;
  // The note stays behind the picture: a missing or failing artwork shows it.
  kit::Children layers{kit::decorated(
      tile,
      kit::sizedBox(kQuickCoverSize, kQuickCoverSize,
                    kit::center(searchGlyph(SearchGlyph::musicNote, 22, p.onPrimaryContainer))))};
  // The dereference below relies on showsArtwork refusing an absent artwork.
  if (showsArtwork(t.artwork))
    layers.push_back(kit::fill(networkArtwork(*t.artwork, {.size = kQuickCoverSize})));
  // Pushed last, so the shade and glyph lie over the picture. The glyph names what a tap will do:
  // pause while playing, play while paused.
  if (in.current && in.current->source == t.source && in.current->id == t.id) {
    layers.push_back(kit::fill(
        kit::colored(kit::Color::fromARGB(0x8C000000),
                     kit::center(searchGlyph(in.playing ? SearchGlyph::pause : SearchGlyph::play,
                                             24, kit::kWhite)))));
  }
  return kit::clipRRect(
      kit::BorderRadius::circular(10),
      kit::sizedBox(kQuickCoverSize, kQuickCoverSize, kit::stack(std::move(layers))));
}

ViewPtr heart(const core::Track& t, bool liked, const QuickRowsInput& in, const SearchPalette& p) {
  auto onHeart = in.onHeart;
  // The glyph shows the present state while the tooltip names the action a tap takes. The tap
  // carries its own copy of the track.
  ViewPtr glyph = liked ? searchGlyph(SearchGlyph::check, 22, kLikedGreen)
                        : searchGlyph(SearchGlyph::add, 22, p.onSurfaceVariant);
  return kit::tooltip(i18n::translate(liked ? "Убрать из любимого" : "В любимые"),
                      tappable(
                          [onHeart, t] {
                            if (onHeart) onHeart(t);
                          },
                          kit::sizedBox(40, 40, kit::center(glyph))));
}

ViewPtr trackRow(const core::Track& t, const QuickRowsInput& in, const SearchPalette& p) {
  kit::TextStyle title;
  title.size = 14;
  title.weight = 700;
  title.color = p.onSurface;
  kit::TextStyle meta = title.withWeight(400).withSize(12).withColor(p.onSurfaceVariant);
  std::string subtitle = i18n::translate("Трек");
  if (!t.artist.empty()) subtitle += " • " + t.artist;
  kit::Children parts{
      cover(t, in, p), kit::sizedBox(12, std::nullopt),
      kit::expanded(kit::column(
          {kit::text(t.title, title, {.maxLines = 2}), kit::text(subtitle, meta, {.maxLines = 1})},
          {.direction = kit::Axis::vertical,
           .mainAxisAlignment = kit::MainAxisAlignment::center,
           .crossAxisAlignment = kit::CrossAxisAlignment::start}))};
  const std::string duration = formatTrackDuration(t.duration_sec);
  // An empty duration text leaves out its padding as well, so no gap remains before the heart.
  if (!duration.empty()) {
    parts.push_back(kit::padding(kit::EdgeInsets::only(8, 0, 0, 0),
                                 kit::text(duration, meta, {.maxLines = 1})));
  }
  // The liked state comes from the snapshot's keys, so a heart changes only when rows are built
  // from a newly published state.
  parts.push_back(heart(t, in.state.favouriteKeys.contains(t.key()), in, p));
  auto onPlay = in.onPlay;
  return tappable(
      [onPlay, t] {
        if (onPlay) onPlay(t);
      },
      kit::sizedBox(std::nullopt, kTrackRowHeight,
                    kit::padding(kit::EdgeInsets::symmetric(8, 0), kit::row(std::move(parts)))));
}

}  // namespace

std::optional<std::size_t> boldPrefixLength(std::string_view suggestion, std::string_view query) {
  const std::string q = foldForPrefix(query);
  // Without this, an empty query would count as a prefix of everything and give a bold part of
  // length 0.
  if (q.empty()) return std::nullopt;
  // rfind with position 0 tests the start only and does not search the rest of the text.
  if (foldForPrefix(suggestion).rfind(q, 0) != 0) return std::nullopt;
  return static_cast<std::size_t>(g_utf8_strlen(q.c_str(), -1));
}

bool showsArtwork(const std::optional<std::string>& artwork) {
  return isUsableImageUrl(artwork);
}

QuickRows quickResultRows(const QuickRowsInput& in, const SearchPalette& p) {
  kit::Children rows;
  // Top and bottom padding. With two suggestions and three tracks the sum is 16 + 2 * 48 + 9 + 3 *
  // 60 = 301.
  double height = 2 * kPanelPadding;
  for (const auto& s : in.state.suggestions) {
    rows.push_back(suggestionRow(s, in.query, in, p));
    height += kSuggestionRowHeight;
  }
  // The divider separates the two lists, so it and its height are counted only when both have
  // rows.
  if (!in.state.suggestions.empty() && !in.state.tracks.empty()) {
    rows.push_back(kit::padding(kit::EdgeInsets::symmetric(10, 4),
                                kit::sizedBox(std::nullopt, 1, kit::colored(p.outlineVariant))));
    height += kDividerHeight;
  }
  for (const auto& t : in.state.tracks) {
    rows.push_back(trackRow(t, in, p));
    height += kTrackRowHeight;
  }
  ViewPtr column = kit::padding(
      kPanelPadding,
      kit::column(std::move(rows), {.direction = kit::Axis::vertical,
                                    .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                    .mainAxisSize = kit::MainAxisSize::min}));
  return {column, height};
}

}  // namespace zevo::ui
