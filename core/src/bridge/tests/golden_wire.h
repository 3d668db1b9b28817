/*
 * Pairs sample values with the exact bytes that encode them, so a codec can be checked in both
 * directions against fixed data. Numbers are little-endian at their full width, texts and lists
 * start with a four-byte count, and an optional starts with one flag byte. A record is its fields
 * back to back in the order of its initialiser, without padding or tags. The records are built by
 * position, so a field added or moved in a record type needs its value and its bytes changed
 * together here.
 */
#pragma once
// Golden byte forms of the wire, shared by the core's and the UI's codec
// tests: both sides must write exactly these bytes and read them back.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"

namespace zevo::test::golden {

using Bytes = std::vector<uint8_t>;

inline core::Track track_without_artwork() {
  return {"youtube", "ab", "T", "A", std::nullopt, 1.5, "u"};
}
inline Bytes track_without_artwork_bytes() {
  return {7, 0, 0, 0, 'y', 'o', 'u', 't', 'u', 'b', 'e',  // source
          2, 0, 0, 0, 'a', 'b',                           // id
          1, 0, 0, 0, 'T',                                // title
          1, 0, 0, 0, 'A',                                // artist
          0,                                              // no artwork
          0, 0, 0, 0, 0, 0, 0xF8, 0x3F,                   // 1.5
          1, 0, 0, 0, 'u'};                               // url
}
// The empty title and artist still take four zero bytes each. The sign bit of -1.0 makes its last
// byte 0xBF, where 1.0 would have 0x3F.
inline core::Track track_with_artwork() {
  return {"local", "1", "", "", std::string("c"), -1.0, ""};
}
inline Bytes track_with_artwork_bytes() {
  return {5, 0, 0, 0, 'l', 'o', 'c', 'a', 'l', 1, 0, 0, 0, '1', 0, 0, 0, 0, 0, 0, 0, 0,
          1, 1, 0, 0, 0, 'c', 0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0, 0, 0, 0};
}

// "Привет" is 6 characters and 12 bytes: the prefix counts bytes.
inline const std::string kCyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
inline Bytes cyrillic_text_bytes() {
  Bytes b = {12, 0, 0, 0};
  b.insert(b.end(), kCyrillic.begin(), kCyrillic.end());
  return b;
}

inline const Bytes kBoolTrue = {1};
inline const Bytes kBoolFalse = {0};
// Two's complement 0xFFFFFFFE, low byte first.
inline const Bytes kI32Minus2 = {0xFE, 0xFF, 0xFF, 0xFF};
inline const Bytes kU32Big = {0x00, 0x00, 0x00, 0x80};       // 2147483648
inline const Bytes kU64 = {1, 2, 3, 4, 5, 6, 7, 8};          // 0x0807060504030201
inline const Bytes kU16Port = {0x90, 0xC3};                  // 50064
inline const Bytes kF64Pi = {0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40};
inline const Bytes kF32Half = {0, 0, 0, 0x3F};
inline const Bytes kEmptyText = {0, 0, 0, 0};
// One flag byte and nothing after it, unlike an empty text, which is a four-byte zero length.
inline const Bytes kAbsent = {0};
inline const Bytes kPresentText = {1, 2, 0, 0, 0, 'h', 'i'};
inline const Bytes kEmptyList = {0, 0, 0, 0};
// Count 2, then "a" as length 1 and its byte, then "" as a zero length alone: 4 + 5 + 4 = 13
// bytes.
inline const Bytes kTextList = {2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 0};

inline core::ImportStatus import_status() {
  return {true, false, "N", "p", 3, 2, 1, {"x"}, {}, true};
}
inline Bytes import_status_bytes() {
  return {1, 0, 1, 0, 0, 0, 'N', 1, 0, 0, 0, 'p', 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
          1, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 0, 0, 0, 1};
}

inline core::TrackHeatmap heatmap() { return {{0.5f, 1.0f}, 2.0, 4.0, ""}; }
inline Bytes heatmap_bytes() {
  // The list holds four-byte floats and the two numbers after it are eight-byte doubles: 4 + 8 + 8
  // + 8 + 4 = 32 bytes.
  return {2, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40,
          0, 0, 0, 0, 0, 0, 0x10, 0x40, 0, 0, 0, 0};
}

inline core::PlayerStatus player_status() { return {true, false, true, 0.0, 2.0, "e"}; }
inline Bytes player_status_bytes() {
  // Of the two 1s after the doubles, the first marks the optional text as present and the second
  // begins its length.
  return {1, 0, 1,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0x40,  1, 1, 0, 0, 0, 'e'};
}

inline core::ImportPreview import_preview() {
  return {"spotify", "L", {{"t", "a", 0.0, std::nullopt}}};
}
inline Bytes import_preview_bytes() {
  return {7, 0, 0, 0, 's', 'p', 'o', 't', 'i', 'f', 'y', 1, 0, 0, 0, 'L', 1, 0, 0, 0,
          1, 0, 0, 0, 't', 1, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

inline core::Lyrics lyrics() { return {"p", {{1.0, "l"}}, false}; }
inline Bytes lyrics_bytes() {
  return {1, 0, 0, 0, 'p', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 1, 0, 0, 0, 'l', 0};
}

inline core::ListenTotals listen_totals() { return {7, 0.5, std::nullopt}; }
inline Bytes listen_totals_bytes() { return {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0}; }

inline core::FileTotals file_totals() { return {2, 1.0}; }
inline Bytes file_totals_bytes() { return {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}; }

inline core::ArtistCount artist_count() { return {"a", 9}; }
inline Bytes artist_count_bytes() { return {1, 0, 0, 0, 'a', 9, 0, 0, 0}; }

inline core::FollowedArtist followed_artist() { return {"soundcloud", "n", std::nullopt}; }
inline Bytes followed_artist_bytes() {
  return {10, 0, 0, 0, 's', 'o', 'u', 'n', 'd', 'c', 'l', 'o', 'u', 'd', 1, 0, 0, 0, 'n', 0};
}

inline core::Playlist playlist() { return {"i", "n", {track_without_artwork()}}; }
inline Bytes playlist_bytes() {
  // The last four bytes count the tracks. A track has no length of its own, so its bytes are
  // appended unchanged.
  Bytes b = {1, 0, 0, 0, 'i', 1, 0, 0, 0, 'n', 1, 0, 0, 0};
  Bytes t = track_without_artwork_bytes();
  b.insert(b.end(), t.begin(), t.end());
  return b;
}

inline core::ArtistInfo artist_info() { return {"n", std::string("a"), std::nullopt, {}}; }
inline Bytes artist_info_bytes() {
  // The five closing zeros are one absent flag and the four-byte count of an empty list.
  return {1, 0, 0, 0, 'n', 1, 1, 0, 0, 0, 'a', 0, 0, 0, 0, 0};
}

}  // namespace zevo::test::golden
