#pragma once
// AAC in fragmented MP4 (HLS with an EXT-X-MAP init section) rewrapped as
// ADTS: the init section's AudioSpecificConfig gives the ADTS header fields,
// each media segment's moof/trun gives the sample sizes and places.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zevo::core::soundcloud {

struct AacConfig {
  uint8_t object_type = 0;      // 1..4 (ADTS can carry no other)
  uint8_t frequency_index = 0;  // 0..12
  uint8_t channels = 0;         // channel configuration 1..7
};

// The AAC configuration of the first mp4a sample entry of an init section.
std::expected<AacConfig, std::string> read_fmp4_init(std::string_view init);

// The samples of one media segment as ADTS frames.
std::expected<std::string, std::string> fmp4_segment_to_adts(std::string_view segment,
                                                             const AacConfig& config);

// One ADTS header (7 bytes, no CRC) for a raw AAC frame of `payload` bytes.
std::string adts_header(const AacConfig& config, size_t payload);

}  // namespace zevo::core::soundcloud
