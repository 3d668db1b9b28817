/*
 * Turns InnerTube answers into plain values: joined texts, thumbnail URLs, durations and track
 * records. The readers are templates over an accessor type, so one algorithm serves both nlohmann
 * values and AnswerDoc values, and the public overloads only pick the accessor. parse_yt_item
 * walks the whole tree and hands each matching row to list_item, which combines the smaller
 * readers into one record. The caller's `items` and `seen` travel through the recursion, so
 * reusing the same pair over several answers keeps ids unique across them.
 */
#include "core/components/provider-youtube/yt_json.h"

#include <array>
#include <charconv>

#include "core/components/provider-youtube/json_access.h"
#include "core/components/provider-youtube/youtube_endpoints.h"

namespace zevo::core::youtube {

using detail::AnswerAccess;
using detail::NlohmannAccess;
using nlohmann::json;

namespace {

std::string_view trim(std::string_view s) {
  // ASCII white space and whole no-break spaces (two bytes in UTF-8).
  for (;;) {
    size_t before = s.size();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
      s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
      s.remove_suffix(1);
    // Both bytes are compared before cutting, so a letter that merely ends in the same byte, such
    // as "à" (C3 A0 against C2 A0), stays whole.
    if (s.starts_with("\u00a0")) s.remove_prefix(2);
    if (s.ends_with("\u00a0")) s.remove_suffix(2);
    // Removing a no-break space can uncover more blanks, so rounds repeat until one removes
    // nothing.
    if (s.size() == before) return s;
  }
}

// Splits a byline at "•" and "·" into its non-empty trimmed parts.
std::vector<std::string_view> byline_parts(std::string_view text) {
  // The parts are views into `text`, so the caller's string must outlive them.
  std::vector<std::string_view> parts;
  static constexpr std::array<std::string_view, 2> separators{"\u2022", "\u00b7"};
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    // The two separators differ in length (three and two bytes in UTF-8), so the matched length
    // decides how far to skip.
    size_t sep_len = 0;
    for (auto sep : separators) {
      if (text.substr(i, sep.size()) == sep) sep_len = sep.size();
    }
    if (sep_len == 0) {
      ++i;
      continue;
    }
    if (auto part = trim(text.substr(start, i - start)); !part.empty()) parts.push_back(part);
    i += sep_len;
    start = i;
  }
  // The text after the last separator has no separator behind it to trigger the loop's push; a
  // byline without separators comes out here as one part.
  if (auto part = trim(text.substr(start)); !part.empty()) parts.push_back(part);
  return parts;
}

// The item-type word that leads a song row's byline.
bool is_song_word(std::string_view part) {
  return part == "Song" || part == "Songs" || part == "Песня" || part == "Трек";
}

// The first member `key` that is a string, depth-first.
template <class A>
std::optional<std::string_view> find_text_key(typename A::H v, std::string_view key) {
  using H = typename A::H;
  std::optional<std::string_view> found;
  // A true answer has to end the walk, because visiting another child would overwrite `found`.
  auto visit = [&](H child) {
    if (!A::is_structured(child)) return false;
    found = find_text_key<A>(child, key);
    return found.has_value();
  };
  if (A::is_object(v)) {
    // This object's own member wins over nested ones. If it is there but not a string, the search
    // goes on into the children.
    if (auto t = A::text(A::find(v, key))) return t;
    A::each_member(v, [&](std::string_view, H member) { return visit(member); });
  } else if (A::is_array(v)) {
    A::each_element(v, visit);
  }
  return found;
}

template <class A>
typename A::H at_path(typename A::H v, std::initializer_list<std::string_view> path) {
  for (auto name : path) {
    v = A::find(v, name);
    // Stops at the first missing step and returns that "not found" handle, so callers need just
    // one presence test.
    if (!A::present(v)) return v;
  }
  return v;
}

template <class A>
std::optional<std::string> text_of(typename A::H v) {
  using H = typename A::H;
  if (!A::is_object(v)) return std::nullopt;
  if (auto simple = A::text(A::find(v, "simpleText"))) return std::string(*simple);
  H runs = at_path<A>(v, {"runs"});
  if (!A::present(runs)) runs = at_path<A>(v, {"text", "runs"});
  if (!A::present(runs)) runs = at_path<A>(v, {"musicResponsiveListItemFlexColumnRenderer", "text", "runs"});
  // An empty runs array still gives an empty string, while a missing one gives nothing. list_item
  // depends on the difference when it picks fallbacks.
  if (!A::is_array(runs)) return std::nullopt;
  std::string out;
  A::each_element(runs, [&](H run) {
    if (auto t = A::text(A::find(run, "text"))) out += *t;
    return false;
  });
  return out;
}

template <class A>
std::optional<std::string> thumbnail_of(typename A::H v) {
  using H = typename A::H;
  auto thumbs = detail::find_key<A>(v, "thumbnails");
  if (!A::is_array(thumbs)) return std::nullopt;
  // Forward: simdjson reaches an element only by walking up to it.
  std::optional<std::string_view> last;
  A::each_element(thumbs, [&](H thumb) {
    auto url = A::text(A::find(thumb, "url"));
    // Entries without a usable URL are skipped, so a blank last entry does not hide the one before
    // it.
    if (url && !url->empty()) last = url;
    return false;
  });
  if (!last) return std::nullopt;
  std::string out(*last);
  // A URL without a scheme would not work outside a web page, so https is put in front.
  if (out.starts_with("//")) out.insert(0, "https:");
  return out;
}

template <class A>
std::optional<ProviderTrack> list_item(typename A::H item) {
  using H = typename A::H;
  // The id may sit anywhere inside the row, and the first string "videoId" in walk order is taken.
  // Without one there is no track.
  auto video_id = find_text_key<A>(item, "videoId");
  if (!video_id || video_id->empty()) return std::nullopt;
  ProviderTrack t;
  t.provider_id = "youtube";
  t.external_id = std::string(*video_id);

  H columns = A::find(item, "flexColumns");
  size_t column_count = A::is_array(columns) ? A::size(columns) : 0;
  if (column_count > 0) {
    if (auto title = text_of<A>(A::element(columns, 0))) t.title = std::move(*title);
  }
  // Tests for empty rather than absent, so a first column with blank text also falls back to
  // "title".
  if (t.title.empty()) {
    if (auto title = text_of<A>(A::find(item, "title"))) t.title = std::move(*title);
  }

  std::optional<std::string> byline;
  if (column_count > 1) byline = text_of<A>(A::element(columns, 1));
  // The fallbacks run only while no byline was found; a second column that yields an empty text
  // counts as found.
  if (!byline) byline = text_of<A>(A::find(item, "longBylineText"));
  if (!byline) byline = text_of<A>(A::find(item, "shortBylineText"));
  if (byline) {
    auto parts = byline_parts(*byline);
    // For "Song • Ann • Blue • 3:21" the type word is skipped, "Ann" becomes the artist, "Blue" is
    // ignored and the duration is 201.
    size_t first = (!parts.empty() && is_song_word(parts.front())) ? 1 : 0;
    for (size_t i = first; i < parts.size(); ++i) {
      if (auto d = parse_duration_text(parts[i])) {
        // The first duration wins, and a later one is dropped instead of being mistaken for the
        // artist.
        if (!t.duration_sec) t.duration_sec = *d;
      } else if (!t.artist) {
        t.artist = std::string(parts[i]);
      }
    }
  }
  if (!t.duration_sec) {
    if (auto text = text_of<A>(A::find(item, "lengthText"))) t.duration_sec = parse_duration_text(*text);
  }

  t.artwork_url = thumbnail_of<A>(item);
  // Only an id of the accepted shape is built into URLs. A row with another id is still returned,
  // without a permalink and with whatever artwork it carried.
  if (is_valid_video_id(t.external_id)) {
    const auto& ep = youtube_endpoints();
    if (!t.artwork_url) t.artwork_url = ep.image_base + "/vi/" + t.external_id + "/hqdefault.jpg";
    t.permalink_url = ep.music_base + "/watch?v=" + t.external_id;
  }
  return t;
}

template <class A>
void walk_items(typename A::H v, std::vector<ProviderTrack>& items, std::unordered_set<std::string>& seen) {
  using H = typename A::H;
  if (A::is_object(v)) {
    A::each_member(v, [&](std::string_view name, H member) {
      if (!A::is_structured(member)) return false;
      if ((name == "musicResponsiveListItemRenderer" || name == "playlistPanelVideoRenderer") &&
          A::is_object(member)) {
        if (auto track = list_item<A>(member)) {
          // The set decides first: a repeated id is dropped, and the earlier row keeps its place
          // in the list.
          if (seen.insert(track->external_id).second) items.push_back(std::move(*track));
          // A row that gave a track is not searched further. One without a video id falls through
          // to the walk below, since rows may be nested in it.
          return false;
        }
      }
      walk_items<A>(member, items, seen);
      return false;
    });
  } else if (A::is_array(v)) {
    A::each_element(v, [&](H element) {
      if (A::is_structured(element)) walk_items<A>(element, items, seen);
      return false;
    });
  }
}

}  // namespace

const json* find_json_key(const json& value, std::string_view key) {
  return detail::find_key<NlohmannAccess>(&value, key);
}
AnswerValue find_json_key(AnswerValue value, std::string_view key) {
  return detail::find_key<AnswerAccess>(value, key);
}

std::optional<std::string> yt_text(const json& value) {
  return text_of<NlohmannAccess>(&value);
}
std::optional<std::string> yt_text(AnswerValue value) { return text_of<AnswerAccess>(value); }

std::optional<std::string> last_thumbnail_url(const json& value) {
  return thumbnail_of<NlohmannAccess>(&value);
}
std::optional<std::string> last_thumbnail_url(AnswerValue value) {
  return thumbnail_of<AnswerAccess>(value);
}

std::optional<ProviderTrack> track_from_list_item(const json& item) {
  return list_item<NlohmannAccess>(&item);
}
std::optional<ProviderTrack> track_from_list_item(AnswerValue item) {
  return list_item<AnswerAccess>(item);
}

void parse_yt_item(const json& answer, std::vector<ProviderTrack>& items, std::unordered_set<std::string>& seen) {
  walk_items<NlohmannAccess>(&answer, items, seen);
}
void parse_yt_item(AnswerValue answer, std::vector<ProviderTrack>& items,
                   std::unordered_set<std::string>& seen) {
  walk_items<AnswerAccess>(answer, items, seen);
}

std::optional<double> parse_duration_text(std::string_view text) {
  text = trim(text);
  // The longest accepted form, "hh:mm:ss", has 8 characters, so the cap just turns away long texts
  // early.
  if (text.empty() || text.size() > 12) return std::nullopt;
  double total = 0;
  int fields = 0;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    std::string_view field = text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    // An empty field refuses "3:" and ":21", and two digits at most keep n below 100.
    if (field.empty() || field.size() > 2) return std::nullopt;
    unsigned n = 0;
    auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
    if (ec != std::errc{} || ptr != field.data() + field.size()) return std::nullopt;
    // Fields after the first must be two digits below 60, so "3:5" and "3:75" are refused; the
    // first may go higher, and "75:00" gives 4500.
    if (fields > 0 && (n >= 60 || field.size() != 2)) return std::nullopt;
    // Each field shifts the sum by 60: "1:02:03" goes 1, 62, 3723.
    total = total * 60 + n;
    ++fields;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // A bare number such as "45" is not a duration; at least one colon is needed.
  if (fields < 2 || fields > 3) return std::nullopt;
  return total;
}

// The accepted characters need no escaping in a URL path or query, which list_item relies on when
// it appends the id unchanged.
bool is_valid_video_id(std::string_view id) {
  if (id.size() < 6 || id.size() > 20) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace zevo::core::youtube
