#pragma once
// Text forms of the core's stored lists: the six-field track line, the
// playlists value, and the small helpers the list formats share. Pure
// functions: nothing here touches the store.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "core/components/db/database.h"

namespace zevo::core::lists {

inline constexpr char kUnit = '\x1f';    // between fields of an entry
inline constexpr char kRecord = '\x1e';  // between parts of a playlist line

// Each U+001F, U+001E, LF and CR becomes one space.
std::string sanitize_field(std::string_view text);

// Splits at LF; a CR right before an LF goes with it; a text that ends with
// LF has no empty last piece; "" gives no pieces.
std::vector<std::string_view> split_lines(std::string_view text);
std::vector<std::string_view> split(std::string_view text, char sep);
std::string join(const std::vector<std::string>& parts, std::string_view sep);

// Shortest decimal text that reads back as the same double, never with an
// exponent: 180 → "180", 0.25 → "0.25"; NaN → "NaN", infinities "inf"/"-inf".
std::string format_real(double v);
// Decimal real with optional sign, fraction and exponent, or the words inf,
// infinity and nan in any case; nothing else around it.
std::optional<double> parse_real(std::string_view text);
// Decimal digits with an optional leading "+" that fit 32 bits.
std::optional<uint32_t> parse_u32(std::string_view text);

std::string encode_track_line(const Track& t);
// No track for fewer than six fields; fields past the sixth are ignored.
std::optional<Track> decode_track_line(std::string_view line);

// A track line as encode_track_line writes it: six fields or more and a
// duration that reads as a number. A line cut inside its last field loses
// the duration's digits, so the number is what shows a complete line.
bool is_whole_track_line(std::string_view line);

std::string encode_playlists(const std::vector<Playlist>& lists);
// Which track parts of a playlist line the reader keeps: every part that
// gives a track (the stored form's reading) or only whole track lines.
enum class TrackParts { readable, whole };
std::vector<Playlist> decode_playlists(std::string_view text,
                                       TrackParts keep = TrackParts::readable);

// One playlist line read as decode_playlists reads it, its parts taken one
// at a time instead of split into a list first: the line of a long
// playlist holds a hundred thousand tracks, and readers that stream it
// never hold them all as records.
class PlaylistLine {
 public:
  // None for a line without U+001E, which holds no playlist.
  static std::optional<PlaylistLine> of(std::string_view line);
  std::string_view id() const { return id_; }
  std::string_view name() const { return name_; }
  // The next track part (each one decode_playlists would try), none after
  // the last.
  std::optional<std::string_view> next_part();

 private:
  std::string_view line_, id_, name_;
  size_t at_ = std::string_view::npos;  // the U+001E before the next part
};

// Appends the line as encode_playlists writes the list decode_playlists
// reads from it (its name sanitised, each track that decodes encoded again),
// one track at a time.
void append_playlist_line(std::string& out, PlaylistLine line,
                          TrackParts keep = TrackParts::readable);

db::FavoriteRow track_to_favorite_row(const Track& t);
Track favorite_row_to_track(const db::FavoriteRow& row);
Track favorite_row_to_track(db::FavoriteRow&& row);

}  // namespace zevo::core::lists
