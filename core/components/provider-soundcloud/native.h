#pragma once
// SoundCloud streams without outside tools: a track object's chosen
// transcoding is resolved through the API into a progressive MP3 address
// (served in ranges) or an HLS playlist whose segments are fetched and
// rewrapped as one ADTS (or MP3) stream, fragmented-MP4 AAC included. What
// the native rewrap cannot read goes to the ffmpeg step when ffmpeg is
// there; encrypted playlists are refused.
//
// Threads: blocking; the stream's write_to runs on the caller of the proxy.

#include <chrono>
#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/provider-soundcloud/lib.h"

namespace zevo::core::soundcloud {

struct HlsPlaylist {
  std::vector<std::string> segments;  // absolute http(s) addresses, in order
  std::vector<std::string> variants;  // of a master playlist, best listed first as given
  bool encrypted = false;             // an EXT-X-KEY other than METHOD=NONE
  bool fragmented_mp4 = false;        // EXT-X-MAP (an init section)
  std::string init_url;               // its URI, resolved; empty with a BYTERANGE
};

inline constexpr size_t kMaxPlaylistBytes = 1u << 20;
inline constexpr size_t kMaxSegments = 20'000;
inline constexpr size_t kMaxSegmentBytes = 32u << 20;

// Lines are split at LF (a CR before it dropped); relative URIs are resolved
// against `playlist_url`; non-http(s) URIs, and URIs on this machine or the
// local network other than on the playlist's own host, are dropped. Fails when the text
// is not an "#EXTM3U" playlist or lists too many segments.
std::expected<HlsPlaylist, std::string> parse_hls_playlist(std::string_view text,
                                                           std::string_view playlist_url);

struct HlsOptions {
  std::chrono::milliseconds timeout{15'000};  // per playlist or segment request
  std::optional<std::filesystem::path> ffmpeg;
};

// The stream of an HLS playlist: a Custom stream that fetches and rewraps
// the segments, or (a fragmented-MP4 init section the rewrap cannot read,
// with ffmpeg present) one that runs ffmpeg to copy the audio into ADTS.
// `mp3` names MP3 segments (content type).
ProviderResult<ResolvedStream> hls_stream(const std::string& playlist_url, bool mp3,
                                          const HlsOptions& options);

// The stream of a track object through its chosen transcoding.
ProviderResult<ResolvedStream> native_stream(SoundCloudClient& client, const nlohmann::json& track,
                                             const HlsOptions& options);

// ffmpeg's arguments for copying an HLS playlist's audio to ADTS on stdout:
// only network protocols are allowed (a playlist cannot name local files),
// and the address follows "-i" (it always begins with http).
std::vector<std::string> ffmpeg_hls_args(const std::string& playlist_url);

}  // namespace zevo::core::soundcloud
