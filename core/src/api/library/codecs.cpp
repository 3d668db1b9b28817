/*
 * Turns tracks, playlists and favourite rows into their stored forms and back. The text forms
 * nest: unit separators divide the fields of a track, record separators divide a playlist's id,
 * name and tracks, and LF divides playlists. Track fields and playlist names go through
 * sanitize_field on writing, so a separator inside them cannot shift the layout. Readers split in
 * the opposite order, and both directions of reading end in normalize_track. Split pieces and
 * PlaylistLine are views into the caller's text, which must outlive them.
 */
#include "core/src/api/library/codecs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/components/tracks/normalize_track.h"

namespace zevo::core::lists {

// The replacement is one way: a title "A\nB" is read back as "A B". All four replaced bytes are
// ASCII, so multi-byte UTF-8 characters stay whole.
std::string sanitize_field(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == kUnit || c == kRecord || c == '\n' || c == '\r') c = ' ';
  return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // No LF follows the last piece, so a CR at its end stays: "a\r\nb\r" gives "a" and "b\r".
    if (end == std::string_view::npos) {
      out.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

// Gives one piece more than there are separators, empty ones included: "" gives one empty piece
// and "a," split at ',' gives "a" and "". Callers can therefore read the first piece unchecked.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string format_real(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Fixed notation can be long: the largest doubles have 309 digits before the point, and the
  // smallest need over 320 after it.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::optional<double> parse_real(std::string_view text) {
  if (text.starts_with('+')) {
    // from_chars takes no leading "+", so it is removed here. The second sign check keeps "+-5"
    // from being read as -5.
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // Trailing text is refused before the range is looked at: "1e999" goes on to strtod and gives
  // infinity, while "1e999x" gives nothing.
  if (r.ptr != text.data() + text.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, like other decimal readers.
    return std::strtod(std::string(text).c_str(), nullptr);
  }
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<uint32_t> parse_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  uint32_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // 4294967295 is the largest value accepted; 4294967296 sets the range error and gives nothing.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string encode_track_line(const Track& t) {
  static const std::string kNone;
  // Missing artwork becomes an empty field, so the duration stays sixth; decoding turns the empty
  // field back into no artwork.
  const std::string& artwork = t.artwork ? *t.artwork : kNone;
  std::string out = sanitize_field(t.source);
  for (const std::string* f : {&t.id, &t.title, &t.artist, &artwork}) {
    out += kUnit;
    out += sanitize_field(*f);
  }
  out += kUnit;
  out += format_real(t.duration_sec);
  return out;
}

std::optional<Track> decode_track_line(std::string_view line) {
  auto f = split(line, kUnit);
  if (f.size() < 6) return std::nullopt;
  RawTrack raw{std::string(f[0]), std::string(f[1]), std::string(f[2]),
               std::nullopt,      std::nullopt,      std::nullopt};
  if (!f[3].empty()) raw.artist = std::string(f[3]);
  if (!f[4].empty()) raw.artwork = std::string(f[4]);
  // An unreadable, zero, negative or NaN duration is left out, and the track is still returned.
  if (auto d = parse_real(f[5]); d && *d > 0) raw.duration_sec = *d;
  return normalize_track(std::move(raw));
}

std::string encode_playlists(const std::vector<Playlist>& lists) {
  std::string out;
  for (size_t i = 0; i < lists.size(); ++i) {
    if (i) out += '\n';
    out += lists[i].id;
    out += kRecord;
    out += sanitize_field(lists[i].name);
    for (const Track& t : lists[i].tracks) {
      out += kRecord;
      out += encode_track_line(t);
    }
  }
  return out;
}

bool is_whole_track_line(std::string_view line) {
  auto f = split(line, kUnit);
  return f.size() >= 6 && parse_real(f[5]).has_value();
}

std::vector<Playlist> decode_playlists(std::string_view text, TrackParts keep) {
  std::vector<Playlist> out;
  for (std::string_view line : split_lines(text)) {
    // A line with a separator splits into at least two parts, so parts[0] and parts[1] exist
    // below.
    if (line.find(kRecord) == std::string_view::npos) continue;
    auto parts = split(line, kRecord);
    Playlist p{std::string(parts[0]), std::string(parts[1]), {}};
    for (size_t i = 2; i < parts.size(); ++i) {
      // Needed as a separate test because decode_track_line accepts a part whose duration does not
      // read.
      if (keep == TrackParts::whole && !is_whole_track_line(parts[i])) continue;
      if (auto t = decode_track_line(parts[i])) p.tracks.push_back(std::move(*t));
    }
    out.push_back(std::move(p));
  }
  return out;
}

std::optional<PlaylistLine> PlaylistLine::of(std::string_view line) {
  const size_t first = line.find(kRecord);
  if (first == std::string_view::npos) return std::nullopt;
  PlaylistLine l;
  l.line_ = line;
  l.id_ = line.substr(0, first);
  l.at_ = line.find(kRecord, first + 1);
  // For id "p1" and name "Mix", first is 2 and at_ is 6, so the name has 6 - 2 - 1 = 3 characters.
  // Without tracks it runs to the end of the line.
  l.name_ = line.substr(
      first + 1, l.at_ == std::string_view::npos ? std::string_view::npos : l.at_ - first - 1);
  return l;
}

// Moves at_ on to the next separator before cutting the part. An empty part comes back as an empty
// view, not as none, so a loop over the parts does not stop early.
std::optional<std::string_view> PlaylistLine::next_part() {
  if (at_ == std::string_view::npos) return std::nullopt;
  const size_t from = at_ + 1;
  at_ = line_.find(kRecord, from);
  return line_.substr(from, at_ == std::string_view::npos ? std::string_view::npos : at_ - from);
}

// The line is taken by value, so the caller's own position does not move. No LF is written;
// separating lines is left to the caller.
void append_playlist_line(std::string& out, PlaylistLine line, TrackParts keep) {
  out += line.id();
  out += kRecord;
  out += sanitize_field(line.name());
  while (auto part = line.next_part()) {
    if (keep == TrackParts::whole && !is_whole_track_line(*part)) continue;
    if (auto t = decode_track_line(*part)) {
      out += kRecord;
      out += encode_track_line(*t);
    }
  }
}

db::FavoriteRow track_to_favorite_row(const Track& t) {
  // Fields are set by position: artwork is last here, while the RawTrack built below takes it
  // before the duration. An empty artist or a duration not above zero stays absent.
  db::FavoriteRow r{t.source, t.id, t.title, std::nullopt, std::nullopt, t.artwork};
  if (!t.artist.empty()) r.artist = t.artist;
  if (t.duration_sec > 0) r.duration_sec = t.duration_sec;
  return r;
}

// Moves the strings out, so the row's texts must not be used afterwards; the const overload copies
// them.
Track favorite_row_to_track(db::FavoriteRow&& row) {
  return normalize_track({std::move(row.provider_id), std::move(row.external_id),
                          std::move(row.title), std::move(row.artist), std::move(row.thumbnail_url),
                          row.duration_sec});
}

Track favorite_row_to_track(const db::FavoriteRow& row) {
  return normalize_track({row.provider_id, row.external_id, row.title, row.artist,
                          row.thumbnail_url, row.duration_sec});
}

}  // namespace zevo::core::lists
