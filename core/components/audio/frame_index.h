#pragma once
// What the frame scans of ADTS and MPEG audio files produce, and the small
// byte tests that every reader of those files shares.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zevo::core::audio {

struct FrameIndexEntry {
  uint64_t offset = 0;        // first header byte of the frame in the file
  uint64_t start_sample = 0;  // samples per channel before the frame
};

struct ScanSummary {
  uint64_t total_samples = 0;  // per channel
  uint32_t sample_rate = 0;    // Hz
  // Samples per channel that the decoder drops at the very start (an MP3's
  // LAME encoder delay plus the decoder's own), so index times can be told
  // on the timeline that a decode from the start plays.
  uint32_t leading_skip = 0;
  // The byte after the last counted frame: what follows is not audio.
  uint64_t audio_end = 0;
};

// Audio whose frames stop for longer than this has ended: the scans stop
// there and keep what they counted. Padding or damage after the audio would
// otherwise be searched byte by byte to the end of the file (a gigabyte of
// it held a load for 18 s).
inline constexpr uint64_t kMaxResyncGap = uint64_t{1} << 20;

// Length of the ID3v2 tag whose 10-byte header starts `b` (footer included),
// or nothing when the bytes are not a tag header.
std::optional<uint64_t> id3v2_tag_length(std::span<const uint8_t> b);

// Up to 32 KiB from the first byte after the leading ID3v2 tags (at most 8);
// nothing on an I/O error or when a tag reaches the end of the file.
std::optional<std::vector<uint8_t>> read_probe_chunk(const std::string& path);

// True when bytes 4 to 7 are "ftyp".
bool is_mp4_file(const std::string& path);

// True when the first bytes announce a container that is neither ADTS nor
// MPEG audio (MP4, FLAC, Ogg, EBML, RIFF WAVE).
bool is_other_container(std::span<const uint8_t> head);

}  // namespace zevo::core::audio
