// Fuzz target over the readers of outside bytes of the SoundCloud and
// Bandcamp providers: segment rewrapping (TS, packed ADTS/MP3, fragmented MP4), HLS
// playlists, bounded JSON with the track readers, and Bandcamp pages and
// search answers. Any input gives a value or an error, never a fault.
#include <cstdint>
#include <string_view>

#include "core/components/provider-bandcamp/bandcamp_provider.h"
#include "core/components/provider-soundcloud/adts.h"
#include "core/components/provider-soundcloud/fmp4_audio.h"
#include "core/components/provider-soundcloud/lib.h"
#include "core/components/provider-soundcloud/native.h"
#include "core/components/provider-soundcloud/outside_text.h"

using namespace zevo::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  (void)soundcloud::segment_to_stream(in);
  (void)soundcloud::whole_adts_frames(in);
  if (auto config = soundcloud::read_fmp4_init(in))
    (void)soundcloud::fmp4_segment_to_adts(in, *config);
  (void)soundcloud::fmp4_segment_to_adts(in, soundcloud::AacConfig{2, 4, 2});
  (void)soundcloud::parse_hls_playlist(in, "https://cdn.example/a/list.m3u8");
  if (auto json = outside::parse_json(in)) {
    (void)soundcloud::sc_json_to_tracks(*json);
    if (const auto* c = outside::member(*json, "collection"))
      (void)soundcloud::sc_json_to_tracks(*c);
    (void)soundcloud::sc_track_record(*json);
    (void)soundcloud::sc_track_playable(*json);
    (void)bandcamp::parse_search_answer(*json, bandcamp::BandcampEndpoints::defaults());
  }
  (void)bandcamp::parse_track_page(in, "https://a.bandcamp.com/track/x",
                                   bandcamp::BandcampEndpoints::defaults());
  (void)outside::html_unescape(in);
  (void)outside::resolve_url("https://h.example/a/b", in);
  return 0;
}
