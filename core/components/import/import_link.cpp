/*
 * Finds one link in pasted text, sorts it by host and path into a LinkKind, and reads ids out of
 * it. extract_import_link comes first: it leaves an https link, the form url_path_segments
 * expects, and the other functions take that string. Nothing is percent-decoded, so an id
 * containing an escape fails is_plain_id. No state is kept between calls.
 */
#include "core/components/import/import_link.h"

#include <algorithm>

#include "core/components/import/utf8_text.h"
#include "core/components/tracks/normalize_track.h"

namespace zevo::core::import {

namespace {

bool is_plain_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool one_of(std::string_view v, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

template <size_t N>
bool in_hosts(std::string_view host, const std::string_view (&hosts)[N]) {
  return std::find(std::begin(hosts), std::end(hosts), host) != std::end(hosts);
}

template <size_t N>
bool matches_any(std::string_view host, const std::string_view (&domains)[N]) {
  return std::any_of(std::begin(domains), std::end(domains), [&](std::string_view d) { return host_is(host, d); });
}

// Turns "spotify:album:abc" into kSpotifyWebBase followed by "album/abc". Exactly three parts are
// accepted, so "spotify:user:x:playlist:y" gives nothing and the caller goes on to look for a web
// link.
std::optional<std::string> spotify_link_from_uri(std::string_view text) {
  size_t at = text.find("spotify:");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view piece = up_to_white_space(text.substr(at));
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The loop runs one step past the end so that the last part, which no colon closes, is stored
  // too.
  for (size_t i = 0; i <= piece.size(); ++i) {
    if (i == piece.size() || piece[i] == ':') {
      parts.push_back(piece.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() != 3 || parts[0] != "spotify" || !one_of(parts[1], {"album", "track", "playlist"}) ||
      !is_plain_id(parts[2]))
    return std::nullopt;
  return std::string(kSpotifyWebBase) + std::string(parts[1]) + "/" + std::string(parts[2]);
}

}  // namespace

// The allowed characters exclude '/', '?', '&', '#' and '%', so an accepted id stays one path
// segment or query value without encoding.
bool is_plain_id(std::string_view text) {
  return !text.empty() && text.size() <= 100 && std::all_of(text.begin(), text.end(), is_plain_char);
}

// "." and ".." consist of plain characters, but as path segments they mean the current and the
// parent directory.
bool is_path_safe_id(std::string_view text) { return is_plain_id(text) && text != "." && text != ".."; }

std::vector<std::string> url_path_segments(std::string_view link) {
  if (link.size() >= 8 && link.starts_with("https://")) link.remove_prefix(8);
  size_t slash = link.find('/');
  if (slash == std::string_view::npos) return {};
  link.remove_prefix(slash + 1);
  // A missing mark gives npos, the largest size_t, so min picks whichever mark comes first, or
  // keeps the whole text when there is neither.
  link = link.substr(0, std::min(link.find('?'), link.find('#')));
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= link.size(); ++i) {
    if (i == link.size() || link[i] == '/') {
      // Empty segments are dropped: "/a//b/" gives "a" and "b".
      if (i > start) out.emplace_back(link.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// A spotify: URI wins over a web link, and an https link wins over an http one even when it stands
// later in the text.
Result<std::string> extract_import_link(std::string_view raw) {
  const std::string text = remove_invisible_marks(raw);
  if (auto uri = spotify_link_from_uri(text)) return *uri;
  size_t at = text.find("https://");
  if (at == std::string::npos) at = text.find("http://");
  if (at == std::string::npos) return fail(kPasteALink);
  std::string piece(up_to_white_space(std::string_view(text).substr(at)));
  for (;;) {
    if (piece.empty()) break;
    // This mark takes several bytes in UTF-8, so it is compared and removed whole; the single-char
    // test below could not match it. The loop repeats because marks stack up: "a»." loses the dot,
    // then the quote.
    if (piece.ends_with("»")) {
      piece.resize(piece.size() - std::string_view("»").size());
      continue;
    }
    const char last = piece.back();
    if (last == ',' || last == '.' || last == '"' || last == '\'' || last == ')' || last == ';' || last == '>' ||
        last == ']') {
      piece.pop_back();
      continue;
    }
    break;
  }
  std::string out;
  for (size_t i = 0; i < piece.size();) {
    if (piece.compare(i, 7, "http://") == 0) {
      out += "https://";
      i += 7;
    } else {
      out += piece[i++];
    }
  }
  return out;
}

// The first "list" pair decides. If its value is empty or not a plain id the answer is nullopt,
// and later pairs are not tried.
std::optional<std::string> youtube_list_id(std::string_view link) {
  size_t q = link.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = link.substr(q + 1);
  query = query.substr(0, query.find('#'));
  size_t start = 0;
  for (size_t i = 0; i <= query.size(); ++i) {
    if (i != query.size() && query[i] != '&') continue;
    std::string_view pair = query.substr(start, i - start);
    start = i + 1;
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (pair.substr(0, eq) != "list") continue;
    std::string_view value = pair.substr(eq + 1);
    if (!is_plain_id(value)) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> spotify_kind_and_id(std::string_view link) {
  std::vector<std::string> segs;
  for (auto& s : url_path_segments(link)) {
    // Dropping these prefixes lets "/intl-de/track/abc" and "/embed/track/abc" both read as
    // "track", "abc".
    if (s.starts_with("intl-") || s == "embed" || s == "embed-legacy") continue;
    segs.push_back(std::move(s));
  }
  auto kind_ok = [](std::string_view k) { return one_of(k, {"album", "track", "playlist"}); };
  if (segs.size() >= 2 && kind_ok(segs[0]) && is_plain_id(segs[1])) return std::pair{segs[0], segs[1]};
  // The longer form "/user/name/playlist/abc" gives "playlist" and "abc"; the user's name is not
  // returned.
  if (segs.size() >= 4 && segs[0] == "user" && kind_ok(segs[2]) && is_plain_id(segs[3]))
    return std::pair{segs[2], segs[3]};
  return std::nullopt;
}

// The first matching test wins, so the short SoundCloud host is compared before the wider host_is
// test on the site.
Result<LinkKind> classify_import_link(std::string_view link) {
  auto host_opt = url_host(link);
  if (!host_opt) return fail(kNotALink);
  const std::string& host = *host_opt;
  if (host_is(host, kYoutubeDomain) || host == kYoutubeShortHost) return LinkKind::youtube;
  if (host == kSoundcloudShortHost) return LinkKind::soundcloud_short;
  if (host_is(host, kSoundcloudSite)) return LinkKind::soundcloud;
  if (in_hosts(host, kSpotifyWebHosts)) return LinkKind::spotify_web;
  if (in_hosts(host, kSpotifyShortHosts)) return LinkKind::spotify_short;
  if (matches_any(host, kYandexMusicDomains)) return LinkKind::yandex_music;
  // On these domains the host alone is not enough: the path must begin with "music", otherwise the
  // link ends as unsupported.
  if (matches_any(host, kYandexMainDomains)) {
    auto segs = url_path_segments(link);
    if (!segs.empty() && segs[0] == "music") return LinkKind::yandex_main;
  }
  return fail(kUnsupported);
}

// Gives both Yandex link forms the same shape: "/music/album/1" and "/album/1" each yield "album",
// "1".
std::vector<std::string> yandex_segments(std::string_view link) {
  auto segs = url_path_segments(link);
  if (!segs.empty() && segs[0] == "music") segs.erase(segs.begin());
  return segs;
}

// One control character other than tab, or one byte outside ASCII, rejects the whole value, so no
// line break gets through. An empty value is returned as an empty string, not as nullopt.
std::optional<std::string> usable_location(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  for (char c : *value) {
    const auto u = static_cast<unsigned char>(c);
    if (!(c == '\t' || (u >= 0x20 && u < 0x7F))) return std::nullopt;
  }
  return std::string(*value);
}

}  // namespace zevo::core::import
