#pragma once
// MPEG audio (MP3, and Layers I and II): frame header, content probe, the
// Xing/Info/VBRI test, and the whole-file frame scan that builds the seek index.

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/components/audio/frame_index.h"

namespace zevo::core::audio {

struct MpegAudioHeader {
  uint32_t frame_length = 0;  // bytes, header and padding included
  uint32_t samples = 0;       // 384, 576 or 1152 per channel
  uint32_t sample_rate = 0;
  int layer = 0;  // 1, 2 or 3
  bool mpeg1 = false;
  bool mono = false;
  bool crc = false;
};

// Needs 4 bytes; nothing for an invalid header or a frame under 24 bytes.
std::optional<MpegAudioHeader> parse_mpeg_audio_header(std::span<const uint8_t> b);

// True when a Layer III frame (first bytes, up to 64) is a Xing, Info or VBRI
// frame that carries no audio.
bool is_vbr_info_frame(std::span<const uint8_t> frame, const MpegAudioHeader& h);

// The LAME tag's encoder delay in an info frame (its first bytes, up to 256),
// plus the decoder's 529 samples, as a decoder trims them; 0 without one.
uint32_t lame_leading_skip(std::span<const uint8_t> frame, const MpegAudioHeader& h);

bool is_mp3_file(const std::string& path);

// Walks the whole file; VBR info frames, ID3 tags and the ID3v1 trailer are
// not counted. Nothing on an I/O error, when no frame turns up within 16 KiB
// after the tags, when nothing counts, or once `cancel` is set.
std::optional<ScanSummary> scan_mp3_frames(const std::string& path,
                                           std::vector<FrameIndexEntry>* index,
                                           const std::atomic<bool>* cancel = nullptr);

}  // namespace zevo::core::audio
