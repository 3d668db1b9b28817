#pragma once
// What an audio file on the user's disk says about itself (TagLib: ID3v2,
// ID3v1, APE, MP4, Vorbis comments, FLAC), and its embedded cover stored as
// a file beside it. The container is told by the file's first bytes; the
// extension is only a fallback (TagLib itself would go by the extension).
// Neither operation fails: what cannot be read is absent.
//
// Threads: both BLOCK on file I/O; any thread, no shared state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zevo::core::local {

struct LocalFileInfo {
  std::optional<double> duration_sec;  // only when above 0
  std::optional<std::string> title;    // trimmed, never empty
  std::optional<std::string> artist;   // the single-artist item, trimmed
  std::optional<std::string> cover;    // bytes of the chosen picture
  std::string cover_extension = "jpg"; // "png", "jpg", "bmp" or "gif"
  // Track loudness correction in dB: ReplayGain track gain, else the Opus
  // R128 track gain moved to the ReplayGain reference (+5 dB).
  std::optional<double> track_gain_db;
  // The file opened as audio of a known kind (false for missing, empty,
  // damaged or foreign files; every other field is then absent).
  bool readable = false;
};

// The container kinds the probe tells apart.
enum class AudioKind { unknown, mpeg, flac, ogg_vorbis, ogg_opus, ogg_speex, ogg_flac, mp4, wav, aiff, ape, mpc, wavpack };

// By the first bytes (`head` holds at least the first 64 when the file has
// them), else by the extension of `path`.
AudioKind sniff_audio_kind(std::string_view head, std::string_view path);

LocalFileInfo probe_local_file(const std::string& path);

// Writes the empty marker "<path>.cover" (outcome ignored) and, for a cover
// of at most 8 MiB, "<path>.cover.<ext>"; the "file://" URL of that picture,
// or absent.
std::optional<std::string> write_cover_file(const std::string& path, const LocalFileInfo& info);

inline constexpr uint64_t kMaxCoverBytes = 8ull << 20;

}  // namespace zevo::core::local
