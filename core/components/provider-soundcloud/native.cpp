/*
 * Resolves a track into a stream the player can read. native_stream asks the API for the real
 * address of the chosen transcoding, then returns progressive MP3 as a ranged URL or passes HLS on
 * to hls_stream. That reads the playlist at once but leaves the segments to the returned write_to
 * function, which downloads them in order and pushes converted audio into a sink. Fragmented MP4
 * is converted here if its init section can be read, otherwise by ffmpeg. The write_to functions
 * hold their own copies of what they need, as they run after their makers have returned.
 */
#include "core/components/provider-soundcloud/native.h"

#include <fmt/core.h>

#include <memory>

#include "core/components/provider-soundcloud/adts.h"
#include "core/components/provider-soundcloud/fmp4_audio.h"
#include "core/components/provider-soundcloud/outside_text.h"
#include "core/components/shared/tool_run.h"
#include "core/components/shared/http_client.h"

namespace zevo::core::soundcloud {

using nlohmann::json;

namespace {

ProviderError sc_network(std::string_view what) {
  return ProviderError::network(fmt::format("SoundCloud: {}", what));
}

// Only transport failures come back as errors. An answer such as HTTP 500 is a successful result
// here, so callers must test the status.
HttpResult<HttpResponse> fetch(const std::string& url, std::chrono::milliseconds timeout,
                               uint64_t max_bytes, const std::atomic<bool>* cancel = nullptr) {
  HttpRequest req;
  req.url = url;
  req.total_timeout = timeout;
  req.max_body_bytes = max_bytes;
  req.cancel = cancel;
  return http_client().send(req);
}

ProviderResult<HlsPlaylist> fetch_playlist(const std::string& url, const HlsOptions& options,
                                           int depth = 0) {
  auto res = fetch(url, options.timeout, kMaxPlaylistBytes);
  if (!res) return std::unexpected(sc_network(res.error().text));
  if (res->status < 200 || res->status > 299)
    return std::unexpected(sc_network(fmt::format("playlist answered HTTP {}", res->status)));
  // Relative lines resolve against the address the response reports, which can differ from the
  // requested one after a redirect.
  auto list = parse_hls_playlist(res->body, res->url.empty() ? url : res->url);
  if (!list) return std::unexpected(sc_network(list.error()));
  // A master playlist: its first variant (one level only).
  if (list->segments.empty() && !list->variants.empty() && depth == 0)
    return fetch_playlist(list->variants.front(), options, 1);
  // Also reached when a variant turns out to be another master playlist: at depth 1 its variants
  // are not followed.
  if (list->segments.empty()) return std::unexpected(sc_network("playlist has no segments"));
  return std::move(*list);
}

// Only prepares the stream; ffmpeg starts when write_to is called, and its output goes straight to
// the sink.
ResolvedStream ffmpeg_stream(const std::filesystem::path& ffmpeg, const std::string& playlist_url,
                             std::chrono::milliseconds timeout) {
  ResolvedStream s;
  s.kind = ResolvedStream::Kind::Custom;
  s.content_type = "audio/aac";
  // Captured by value because the call comes later. The time limit is the larger of 20 timeouts
  // and 600 s: 15 s gives 300 s, so 600 s applies, while 40 s gives 800 s.
  s.write_to = [ffmpeg, playlist_url, timeout](
                   const std::function<bool(std::string_view)>& sink) -> ProviderResult<void> {
    // A whole track copies in well under its play time; the limit only
    // stops a hung tool.
    auto run = run_tool(ffmpeg, ffmpeg_hls_args(playlist_url), sink,
                        std::max(timeout * 20, std::chrono::milliseconds(600'000)));
    if (!run)
      return std::unexpected(ProviderError::external_tool(fmt::format("ffmpeg: {}", run.error())));
    // Tested before the exit code, since a run that was stopped counts as success whatever code it
    // ended with.
    if (run->stopped) return {};
    if (run->exit_code != 0)
      return std::unexpected(ProviderError::external_tool(
          fmt::format("ffmpeg exited with {}: {}", run->exit_code, run->err.substr(0, 300))));
    return {};
  };
  return s;
}

}  // namespace

// Reads line by line and keeps only addresses that outside_address_allowed accepts. The first line
// must be the #EXTM3U tag; unknown tags are ignored.
std::expected<HlsPlaylist, std::string> parse_hls_playlist(std::string_view text,
                                                           std::string_view playlist_url) {
  if (text.size() > kMaxPlaylistBytes) return std::unexpected(std::string("playlist too large"));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  HlsPlaylist out;
  bool first = true, next_is_variant = false;
  while (!text.empty()) {
    auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    // A last line without a newline is taken whole, and the empty remainder then ends the loop.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (!line.starts_with("#EXTM3U")) return std::unexpected(std::string("not an HLS playlist"));
      first = false;
      continue;
    }
    if (line.empty()) continue;
    if (line.starts_with("#")) {
      // One key line with a method other than NONE marks the whole playlist, even if a later line
      // switches encryption off.
      if (line.starts_with("#EXT-X-KEY:") && line.find("METHOD=NONE") == std::string_view::npos)
        out.encrypted = true;
      if (line.starts_with("#EXT-X-MAP:")) {
        out.fragmented_mp4 = true;
        auto uri = line.find("URI=\"");
        // An init section that is only a byte range of a file leaves init_url empty, because fetch
        // can only request whole files; hls_stream then turns to ffmpeg.
        if (uri != std::string_view::npos && line.find("BYTERANGE") == std::string_view::npos) {
          auto rest = line.substr(uri + 5);
          auto url = outside::resolve_url(playlist_url, rest.substr(0, rest.find('"')));
          if (outside::outside_address_allowed(url, playlist_url)) out.init_url = std::move(url);
        }
      }
      // Remembered across further tags until an accepted address line, which is then stored as a
      // variant instead of a segment.
      if (line.starts_with("#EXT-X-STREAM-INF:")) next_is_variant = true;
      continue;
    }
    std::string url = outside::resolve_url(playlist_url, line);
    if (!outside::outside_address_allowed(url, playlist_url)) continue;
    if (next_is_variant) {
      out.variants.push_back(std::move(url));
      next_is_variant = false;
    } else {
      // Tested before adding, so a playlist of exactly kMaxSegments segments still passes.
      if (out.segments.size() >= kMaxSegments)
        return std::unexpected(std::string("playlist lists too many segments"));
      out.segments.push_back(std::move(url));
    }
  }
  // Reached with `first` still set only when the text is empty, apart from a possible byte order
  // mark.
  if (first) return std::unexpected(std::string("not an HLS playlist"));
  return out;
}

// The audio is copied without re-encoding and written to standard output as ADTS. -nostdin keeps
// ffmpeg off the host's input, and the whitelist limits which protocols a playlist can make it
// open.
std::vector<std::string> ffmpeg_hls_args(const std::string& playlist_url) {
  return {"-nostdin",
          "-hide_banner",
          "-loglevel",
          "error",
          "-protocol_whitelist",
          "http,https,tcp,tls,crypto",
          "-i",
          playlist_url,
          "-vn",
          "-c:a",
          "copy",
          "-f",
          "adts",
          "pipe:1"};
}

// Playlist, encryption and init section are settled before returning, so those failures surface
// here; segment failures appear only while write_to runs.
ProviderResult<ResolvedStream> hls_stream(const std::string& playlist_url, bool mp3,
                                          const HlsOptions& options) {
  if (!outside::is_http_url(playlist_url))
    return std::unexpected(sc_network("playlist address is not http(s)"));
  auto list = fetch_playlist(playlist_url, options);
  if (!list) return std::unexpected(list.error());
  if (list->encrypted)
    return std::unexpected(ProviderError::not_found("SoundCloud: the stream is encrypted"));
  // Stays empty for transport stream and packed audio, and that is how write_to chooses its
  // converter.
  std::optional<AacConfig> fmp4;
  if (list->fragmented_mp4) {
    // Collects the reason the init section was unusable; it is reported only if there is no ffmpeg
    // to fall back on.
    std::string why = "no init section address";
    if (!list->init_url.empty()) {
      auto init = fetch(list->init_url, options.timeout, kMaxPlaylistBytes);
      if (!init) {
        why = init.error().text;
      } else if (init->status < 200 || init->status > 299) {
        why = fmt::format("init section answered HTTP {}", init->status);
      } else if (auto config = read_fmp4_init(init->body)) {
        fmp4 = *config;
      } else {
        why = config.error();
      }
    }
    if (!fmp4) {
      if (!options.ffmpeg)
        return std::unexpected(ProviderError::external_tool(fmt::format(
            "SoundCloud: fragmented MP4 stream ({}) needs ffmpeg, which was not found", why)));
      return ffmpeg_stream(*options.ffmpeg, playlist_url, options.timeout);
    }
  }
  ResolvedStream s;
  s.kind = ResolvedStream::Kind::Custom;
  // The fragmented MP4 path always yields ADTS, so it overrides the mp3 flag taken from the
  // transcoding.
  s.content_type = mp3 && !fmp4 ? "audio/mpeg" : "audio/aac";
  // Copying a std::function copies its captures; the shared pointer lets the copies use one
  // immutable list.
  auto segments = std::make_shared<const std::vector<std::string>>(std::move(list->segments));
  auto timeout = options.timeout;
  s.write_to = [segments, timeout,
                fmp4](const std::function<bool(std::string_view)>& sink) -> ProviderResult<void> {
    // One segment is held at a time. An error ends the stream, but audio from earlier segments has
    // already reached the sink. Messages count segments from 1.
    for (size_t i = 0; i < segments->size(); ++i) {
      auto res = fetch((*segments)[i], timeout, kMaxSegmentBytes);
      if (!res)
        return std::unexpected(sc_network(fmt::format("segment {}: {}", i + 1, res.error().text)));
      if (res->status < 200 || res->status > 299)
        return std::unexpected(
            sc_network(fmt::format("segment {} answered HTTP {}", i + 1, res->status)));
      if (fmp4) {
        auto adts = fmp4_segment_to_adts(res->body, *fmp4);
        if (!adts)
          return std::unexpected(sc_network(fmt::format("segment {}: {}", i + 1, adts.error())));
        // A false from the sink means it wants no more data, which is a normal end and not an
        // error.
        if (!sink(*adts)) return {};
        continue;
      }
      auto audio = segment_to_stream(res->body);
      if (!audio)
        return std::unexpected(sc_network(fmt::format("segment {}: {}", i + 1, audio.error())));
      if (!sink(audio->bytes)) return {};
    }
    return {};
  };
  return s;
}

// Takes two steps because a transcoding's own URL is an API address that answers with JSON holding
// the stream URL.
ProviderResult<ResolvedStream> native_stream(SoundCloudClient& client, const json& track,
                                             const HlsOptions& options) {
  const json* tc = choose_transcoding(track);
  if (!tc) return std::unexpected(ProviderError::not_found("SoundCloud: no playable transcoding"));
  QueryPairs query;
  if (auto auth = outside::text_of(track, "track_authorization"); !auth.empty())
    query.emplace_back("track_authorization", auth);
  auto answer = client.api_get_url(outside::text_of(*tc, "url"), query);
  if (!answer) return std::unexpected(answer.error());
  std::string url = outside::text_of(*answer, "url");
  if (!outside::outside_address_allowed(url, client.endpoints().api_base))
    return std::unexpected(sc_network("transcoding answer has no stream URL"));
  // Indexing a const json needs the key to exist; choose_transcoding returns only entries that
  // have a format.
  const json& format = (*tc)["format"];
  std::string protocol = outside::text_of(format, "protocol");
  bool mp3 = outside::text_of(format, "mime_type").starts_with("audio/mpeg");
  // transcoding_rank accepts progressive only as MP3, so the content type can be fixed. Anything
  // else that was chosen is HLS.
  if (protocol == "progressive") {
    ResolvedStream s;
    s.kind = ResolvedStream::Kind::Ranged;
    s.url = url;
    s.content_type = "audio/mpeg";
    return s;
  }
  return hls_stream(url, mp3, options);
}

}  // namespace zevo::core::soundcloud
