#pragma once
// ADTS (AAC in raw audio data transport frames): header test, content probe
// and the whole-file frame scan that counts samples and indexes frames.

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/components/audio/frame_index.h"

namespace zevo::core::audio {

struct AdtsHeader {
  uint32_t frame_length = 0;  // bytes, header included
  uint32_t sample_rate = 0;
  uint32_t samples = 0;  // per channel
};

// Needs 7 bytes; the MPEG version and protection bits are not checked.
std::optional<AdtsHeader> parse_adts_header(std::span<const uint8_t> b);

bool is_adts_file(const std::string& path);

// Walks the whole file; a cut last frame is not counted. Nothing on an I/O
// error, when no frame turns up within 4096 bytes, when nothing counts, or
// once `cancel` is set.
std::optional<ScanSummary> scan_adts_frames(const std::string& path,
                                            std::vector<FrameIndexEntry>* index,
                                            const std::atomic<bool>* cancel = nullptr);

}  // namespace zevo::core::audio
