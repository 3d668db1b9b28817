/*
 * Turns YouTube Music answers into plain values: texts, artist names, album ids, artwork urls and
 * durations. An answer enters through parseMusicAnswer, which refuses oversized, badly encoded or
 * too deeply nested bodies before a tree is built; the readers then work on any node of that tree.
 * Small helpers that answer null or none for a missing or wrong-typed field let the readers chain
 * lookups without checking each step. The recursive searches carry their depth as an argument and
 * start at 0. No state is shared, but pointers handed out point into the caller's tree, so it must
 * outlive them and stay unchanged.
 */
#include "ui/catalogue/readers/music_json.h"

#include <glib.h>

#include <algorithm>
#include <charconv>

#include "toolkit/json/bounded_json.h"
#include "ui/catalogue/readers/artwork_urls.h"
#include "ui/common/matching/text_match.h"

namespace zevo::ui {
namespace {

// A node's own key is tested before its children are entered, so for "x" the tree
// {"a":{"x":1},"x":2} gives 2, although the 1 was written first. A key whose value is JSON null
// counts as found: the pointer is then not null, but the value it points to is.
template <class J>
const J* findKeyAt(const J& node, std::string_view key, int depth) {
  if (depth > kMaxMusicJsonDepth) return nullptr;
  if (node.is_object()) {
    if (auto it = node.find(key); it != node.end()) return &*it;
    for (const auto& [k, v] : node.items())
      if (const J* found = findKeyAt(v, key, depth + 1)) return found;
  } else if (node.is_array()) {
    for (const J& v : node)
      if (const J* found = findKeyAt(v, key, depth + 1)) return found;
  }
  return nullptr;
}

// Unlike findKeyAt this does not stop at a match: the matched value is walked too, so
// {"x":{"x":1}} gives two pointers for "x", the outer one first. Matches are appended; what `out`
// already held stays.
template <class J>
void collectAt(const J& node, std::string_view key, std::vector<const J*>& out, int depth) {
  if (depth > kMaxMusicJsonDepth) return;
  if (node.is_object()) {
    if (auto it = node.find(key); it != node.end()) out.push_back(&*it);
    for (const auto& [k, v] : node.items()) collectAt(v, key, out, depth + 1);
  } else if (node.is_array()) {
    for (const J& v : node) collectAt(v, key, out, depth + 1);
  }
}

// Tests string values, not keys. The first match is returned whole, with whatever follows the
// prefix, so a caller that needs a well-formed id must still check it.
template <class J>
std::optional<std::string> prefixAt(const J& node, std::string_view prefix, int depth) {
  if (depth > kMaxMusicJsonDepth) return std::nullopt;
  if (node.is_string()) {
    const auto& s = node.template get_ref<const std::string&>();
    if (s.starts_with(prefix)) return s;
    return std::nullopt;
  }
  if (node.is_object()) {
    for (const auto& [k, v] : node.items())
      if (auto found = prefixAt(v, prefix, depth + 1)) return found;
  } else if (node.is_array()) {
    for (const J& v : node)
      if (auto found = prefixAt(v, prefix, depth + 1)) return found;
  }
  return std::nullopt;
}

// `best` and `bestWidth` are carried through the whole walk, so every "thumbnails" list in the
// tree competes, not just the nearest one.
template <class J>
void thumbnailsAt(const J& node, int depth, std::string& best, int64_t& bestWidth) {
  if (depth > kMaxMusicJsonDepth) return;
  if (node.is_object()) {
    if (const J* list = listField(node, "thumbnails")) {
      for (const J& t : *list) {
        const J* u = fieldOf(t, "url");
        if (!u || !u->is_string()) continue;
        const std::string url = trimText(u->template get<std::string>());
        const int64_t width = integerField(t, "width").value_or(0);
        // With >= the later of equal widths wins: widths 60, 120, 120 leave the third url. A
        // missing width counts as 0, so such a url loses to any that states a positive width.
        if (url.starts_with("https://") && width >= bestWidth) {
          best = url;
          bestWidth = width;
        }
      }
    }
    for (const auto& [k, v] : node.items()) thumbnailsAt(v, depth + 1, best, bestWidth);
  } else if (node.is_array()) {
    for (const J& v : node) thumbnailsAt(v, depth + 1, best, bestWidth);
  }
}

// object.a.b... with every step an object.
template <class J>
const J* pathOf(const J& node, std::initializer_list<std::string_view> keys) {
  // A step that is missing or not an object ends the path with null, which stringAt accepts, so
  // the two can be nested without a check between them.
  const J* at = &node;
  for (std::string_view k : keys) {
    at = objectField(*at, k);
    if (!at) return nullptr;
  }
  return at;
}

// Strict where textField is tolerant: a number or an object gives none here instead of its JSON
// text, so ids and labels come only from real strings.
template <class J>
std::optional<std::string> stringAt(const J* object, std::string_view key) {
  if (!object) return std::nullopt;
  const J* v = fieldOf(*object, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->template get<std::string>();
}

// An empty text passes, so callers test the length themselves.
bool idChars(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// Gives at least one part, even for an empty subtitle, and keeps empty parts: "A • • B" becomes
// "A", "", "B". Callers must expect them.
std::vector<std::string> subtitleParts(std::string_view subtitle) {
  std::vector<std::string> parts;
  std::string current;
  auto flush = [&] {
    parts.push_back(trimText(current));
    current.clear();
  };
  for (size_t i = 0; i < subtitle.size();) {
    // The separators are compared as UTF-8 bytes, three for the bullet and two for the middle dot,
    // and `i` skips exactly that many. Other characters are copied byte by byte, which keeps
    // multi-byte letters whole.
    if (subtitle.substr(i).starts_with("\xE2\x80\xA2")) {  // •
      flush();
      i += 3;
    } else if (subtitle.substr(i).starts_with("\xC2\xB7")) {  // ·
      flush();
      i += 2;
    } else {
      current.push_back(subtitle[i++]);
    }
  }
  flush();
  return parts;
}

std::optional<int64_t> wholeNumber(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be digits: from_chars stops quietly at the first other character, hence
  // the test of `p`. It also reads a minus sign, hence v < 0. A number too large for int64_t sets
  // `ec` and gives none.
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

}  // namespace

std::optional<OrderedJson> parseMusicAnswer(std::string_view body, size_t maxBytes) {
  if (body.size() > maxBytes) return std::nullopt;
  if (!g_utf8_validate_len(body.data(), body.size(), nullptr)) return std::nullopt;
  // Nesting is measured on the raw bytes, before the parser builds a tree from them.
  if (kit::json_nesting_depth(body, kit::kMaxOutsideJsonDepth) < 0) return std::nullopt;
  // With exceptions off, a syntax error yields a discarded value, which the next line turns into
  // none.
  OrderedJson parsed = OrderedJson::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

// The forms are tried in a fixed order: simpleText, runs, a nested text object, then a list
// column. An empty simpleText falls through to the next form, but a runs list decides the result
// even when it holds no text.
template <class J>
std::optional<std::string> musicText(const J& node) {
  if (!node.is_object()) return std::nullopt;
  if (auto s = stringAt(&node, "simpleText"); s && !s->empty()) return s;
  if (const J* runs = listField(node, "runs")) {
    std::string joined;
    // Runs are joined without a separator because they carry their own spacing: "Nova", " & ",
    // "Fields" gives "Nova & Fields".
    for (const J& r : *runs)
      if (auto t = stringAt(&r, "text")) joined += *t;
    if (joined.empty()) return std::nullopt;
    return joined;
  }
  if (const J* t = objectField(node, "text")) return musicText(*t);
  const J* column = objectField(node, "musicResponsiveListItemFlexColumnRenderer");
  if (!column) column = objectField(node, "musicResponsiveListItemFixedColumnRenderer");
  if (!column) return std::nullopt;
  const J* text = fieldOf(*column, "text");
  return text ? musicText(*text) : std::nullopt;
}

template <class J>
const J* findJsonKey(const J& node, std::string_view key) {
  return findKeyAt(node, key, 0);
}

template <class J>
void collectJsonKey(const J& node, std::string_view key, std::vector<const J*>& out) {
  collectAt(node, key, out, 0);
}

template <class J>
std::optional<std::string> findTextWithPrefix(const J& node, std::string_view prefix) {
  return prefixAt(node, prefix, 0);
}

template <class J>
std::optional<std::string> bestThumbnailUrl(const J& node) {
  std::string best;
  // Starts below 0 so that a url without a width, counted as 0, can still be chosen.
  int64_t width = -1;
  thumbnailsAt(node, 0, best, width);
  if (best.empty()) return std::nullopt;
  return normaliseArtworkUrl(best);
}

// True for parts that do not name an artist. An empty part counts as metadata, as do a clock time
// such as "3:33" and a four-digit year from 1900 to 2099.
bool isSubtitleMetaPart(std::string_view part) {
  const std::string p = foldYo(lowerText(trimText(part)));
  if (p.empty()) return true;
  if (parseClockDuration(p)) return true;
  if (p.size() == 4 && (p.starts_with("19") || p.starts_with("20")) && wholeNumber(p)) return true;
  // The words are looked for anywhere in the part, so a stem such as "прослушиван" covers its
  // different endings.
  for (std::string_view w :
       {"song", "video", "album", "ep", "single", "песня", "трек", "видео", "альбом", "сингл",
        "мини-альбом", "прослушиван", "просмотр", "views", "plays"})
    if (p.find(w) != std::string::npos) return true;
  return false;
}

// "Song • Nova Fields • 3:33" gives "Nova Fields": the first part holds a metadata word and the
// last is a clock time. When nothing is left the result is "".
std::string artistFromSubtitle(std::string_view subtitle) {
  std::string out;
  for (const std::string& part : subtitleParts(subtitle)) {
    if (part.empty() || isSubtitleMetaPart(part)) continue;
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

std::optional<double> durationFromSubtitle(std::string_view subtitle) {
  for (const std::string& part : subtitleParts(subtitle))
    if (auto d = parseClockDuration(part)) return d;
  return std::nullopt;
}

// Three sources in falling order of preference: the strapline, the subtitle runs that link to an
// artist, and the subtitle text with its metadata parts removed. Gives "" when none has a name.
template <class J>
std::string headerArtist(const J& header) {
  if (const J* strap = fieldOf(header, "straplineTextOne")) {
    if (auto t = musicText(*strap)) {
      std::string s = trimText(*t);
      if (!s.empty()) return s;
    }
  }
  const J* subtitle = objectField(header, "subtitle");
  if (const J* runs = subtitle ? listField(*subtitle, "runs") : nullptr) {
    std::vector<std::string> names;
    for (const J& run : *runs) {
      const J* endpoint = pathOf(run, {"navigationEndpoint", "browseEndpoint"});
      if (!endpoint) continue;
      const auto browseId = stringAt(endpoint, "browseId");
      const auto pageType = stringAt(pathOf(*endpoint, {"browseEndpointContextSupportedConfigs",
                                                        "browseEndpointContextMusicConfig"}),
                                     "pageType");
      // Either sign is enough: a browse id starting with "UC" or the artist page type. A missing
      // page type is an empty optional and compares unequal.
      const bool artistLink = (browseId && browseId->starts_with("UC")) ||
                              pageType == std::optional<std::string>("MUSIC_PAGE_TYPE_ARTIST");
      if (!artistLink) continue;
      std::string name = trimText(stringAt(&run, "text").value_or(""));
      // Keeps names in order of first appearance and drops exact repeats.
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
    if (!names.empty()) {
      std::string joined;
      for (const auto& n : names) joined += (joined.empty() ? "" : ", ") + n;
      return joined;
    }
  }
  // Also reached when the subtitle has runs but none of them links to an artist.
  if (subtitle) {
    if (auto t = musicText(*subtitle)) return artistFromSubtitle(*t);
  }
  return "";
}

template <class J>
std::string entryArtist(const J& entry) {
  return trimText(textField(entry, "artist"));
}

bool isAlbumBrowseId(const std::optional<std::string>& text) {
  if (!text) return false;
  const std::string& s = *text;
  // The prefix has 6 characters, so a size of at least 7 demands something after it. The text is
  // not trimmed: surrounding spaces make it fail.
  return s.starts_with("MPREb_") && s.size() >= 7 && s.size() <= 128 && idChars(s);
}

bool isYoutubeVideoId(const std::optional<std::string>& text) {
  if (!text) return false;
  const std::string s = trimText(*text);
  return s.size() == 11 && idChars(s);
}

template <class J>
std::optional<std::string> albumBrowseIdInRuns(const J& runs) {
  if (!runs.is_array()) return std::nullopt;
  for (const J& run : runs) {
    auto id = stringAt(pathOf(run, {"navigationEndpoint", "browseEndpoint"}), "browseId");
    if (isAlbumBrowseId(id)) return id;
  }
  return std::nullopt;
}

// Goes from the most specific place to the least: byline, columns, menu, the item's own link, then
// any string in the item. Each id is tested before it is returned, so a link to something else,
// such as an artist, does not end the search.
template <class J>
std::optional<std::string> albumBrowseIdOf(const J& item) {
  if (!item.is_object()) return std::nullopt;
  if (const J* byline = objectField(item, "longBylineText")) {
    if (const J* runs = listField(*byline, "runs"))
      if (auto id = albumBrowseIdInRuns(*runs)) return id;
  }
  if (const J* columns = listField(item, "flexColumns")) {
    for (const J& c : *columns) {
      const J* text = pathOf(c, {"musicResponsiveListItemFlexColumnRenderer", "text"});
      if (const J* runs = text ? listField(*text, "runs") : nullptr)
        if (auto id = albumBrowseIdInRuns(*runs)) return id;
    }
  }
  if (const J* menu = pathOf(item, {"menu", "menuRenderer"})) {
    if (const J* items = listField(*menu, "items")) {
      for (const J& e : *items) {
        auto id = stringAt(
            pathOf(e, {"menuNavigationItemRenderer", "navigationEndpoint", "browseEndpoint"}),
            "browseId");
        if (isAlbumBrowseId(id)) return id;
      }
    }
  }
  if (auto id = stringAt(pathOf(item, {"navigationEndpoint", "browseEndpoint"}), "browseId");
      isAlbumBrowseId(id))
    return id;
  // Only the first string with the prefix is tested; if it fails, the result is none.
  if (auto id = findTextWithPrefix(item, "MPREb_"); isAlbumBrowseId(id)) return id;
  return std::nullopt;
}

// Accepts m:ss and h:mm:ss and returns seconds: "3:33" is 3 * 60 + 33 = 213 and "1:02:03" is 3723.
// A lone number, an empty piece as in "3:", or seconds of 60 and more give none. In the two-part
// form minutes may pass 59, so "75:10" is 4510.
std::optional<double> parseClockDuration(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string t = trimText(*text);
  std::vector<std::string_view> parts;
  // The pieces are views into `t`, so `t` has to stay alive until they are read.
  std::string_view rest = t;
  for (;;) {
    const size_t colon = rest.find(':');
    parts.push_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  std::vector<int64_t> n;
  for (auto p : parts) {
    auto v = wholeNumber(p);
    if (!v) return std::nullopt;
    n.push_back(*v);
  }
  if (n.size() == 2 && n[1] < 60) return double(n[0] * 60 + n[1]);
  if (n.size() == 3 && n[1] < 60 && n[2] < 60) return double(n[0] * 3600 + n[1] * 60 + n[2]);
  return std::nullopt;
}

// The template bodies live in this .cpp, so other sources can link only to the instantiations made
// here. A new reader template declared in the header needs a line in this list, which serves both
// tree types.
#define ZEVO_MUSIC_JSON_READERS(J)                                                    \
  template std::optional<std::string> musicText(const J&);                            \
  template const J* findJsonKey(const J&, std::string_view);                          \
  template void collectJsonKey(const J&, std::string_view, std::vector<const J*>&);   \
  template std::optional<std::string> findTextWithPrefix(const J&, std::string_view); \
  template std::optional<std::string> bestThumbnailUrl(const J&);                     \
  template std::string headerArtist(const J&);                                        \
  template std::string entryArtist(const J&);                                         \
  template std::optional<std::string> albumBrowseIdOf(const J&);                      \
  template std::optional<std::string> albumBrowseIdInRuns(const J&);
ZEVO_MUSIC_JSON_READERS(Json)
ZEVO_MUSIC_JSON_READERS(OrderedJson)
#undef ZEVO_MUSIC_JSON_READERS

}  // namespace zevo::ui
