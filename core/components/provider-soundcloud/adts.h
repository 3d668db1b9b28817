#pragma once
// Rewraps HLS audio segments as one plain stream our engine reads: AAC as
// ADTS frames (MP3 segments as MP3 frames). Segments come as MPEG-TS (the
// audio elementary stream is taken out of its PES packets) or as packed
// audio (raw ADTS/MP3 behind an optional ID3 tag). Fragmented MP4 segments
// are not handled here (the ffmpeg step serves them).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zevo::core::soundcloud {

enum class SegmentAudio { Adts, Mp3 };

struct SegmentOutput {
  SegmentAudio audio = SegmentAudio::Adts;
  std::string bytes;  // whole frames only, from the first sync word
};

// Fails with a short reason ("fragmented MP4 segment", "no audio stream in
// the transport stream", "no ADTS or MP3 frames") for anything else.
std::expected<SegmentOutput, std::string> segment_to_stream(std::string_view segment);

// The ID3v2 tag length at the start of `b` (header and footer included), or 0.
size_t id3_tag_length(std::string_view b);

// Keeps the whole ADTS frames of `b` from its first valid header (within its
// first 4 KiB) on; stops at the first byte that does not start a frame.
std::string whole_adts_frames(std::string_view b);

}  // namespace zevo::core::soundcloud
