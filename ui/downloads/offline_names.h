#pragma once
// The names of a download on disk: the offline key the native core names
// its file by, the user-visible copy's name in the Music folder and its
// reading back, the container test that picks the copy's extension, and the
// user text of a failed download. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zevo::ui {

// Lower-case hex of the UTF-8 bytes of source ":" id, two digits a byte
// (the core's file is this plus ".audio").
std::string offlineFileKey(std::string_view source, std::string_view id);
// (source, id) of a file stem; none for an odd or empty stem, a digit that
// is not hex, bytes that are not UTF-8, or no ":" strictly inside.
std::optional<std::pair<std::string, std::string>> decodeOfflineFileKey(std::string_view stem);

// The copy's file name: "Artist - Title.ext", cleaned of characters that
// file systems refuse, at most 110 UTF-16 units before the extension.
// When artist and title clean to nothing the id is cleaned the same way;
// when that is empty too the base is "track". The result never holds "/",
// is never "." or "..", and never starts with a dot.
std::string musicFileName(std::string_view artist, std::string_view extension, std::string_view id,
                          std::string_view title);
// (artist, title) read back from a copy's name; none when it is only a
// placeholder. The artist is empty when the name has no " - " split.
std::optional<std::pair<std::string, std::string>> parseMusicFileName(std::string_view name);

// The container of a file from its first bytes: "m4a", "mp3", "ogg",
// "flac", "webm" or "wav"; "m4a" for anything else.
std::string sniffAudioExtension(std::span<const std::uint8_t> head);

// %XX sequences decoded; none when a sequence is malformed or the result is
// not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

// The user text (translated) for a failed download or lookup.
std::string describeLookupError(std::string_view errorText);

}  // namespace zevo::ui
