#pragma once
// Direct audio formats of an InnerTube player answer and the choice among
// them by the preferred bitrate.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zevo::core::youtube {

struct AudioFormat {
  int itag = 0;
  std::string url;
  std::string content_type;  // the MIME type before ";" ("audio/webm")
  uint64_t bitrate = 0;      // bit/s: averageBitrate, else bitrate
  std::optional<uint64_t> content_length;
};

// The audio-only adaptive formats that carry a plain http(s) "url" (formats
// behind a signature cipher are left out), in answer order. Fails with the
// player's reason when playabilityStatus is not "OK".
std::expected<std::vector<AudioFormat>, std::string> direct_audio_formats(const nlohmann::json& player_answer);

// With preferred_bps 0: the highest bitrate. Otherwise the highest bitrate
// at or below it, else the lowest above it. Ties keep the earlier format.
std::optional<AudioFormat> choose_audio_format(const std::vector<AudioFormat>& formats, uint64_t preferred_bps);

}  // namespace zevo::core::youtube
