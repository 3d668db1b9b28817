#pragma once
// The outside addresses the YouTube provider talks to. Each has the real
// default and an environment override (read once, on first use):
//   ZEVO_YT_WEB_URL     https://www.youtube.com    sw.js_data, web and player InnerTube, watch pages
//   ZEVO_YT_MUSIC_URL   https://music.youtube.com  YouTube Music InnerTube (search, browse, next)
//   ZEVO_YT_IMAGE_URL   https://i.ytimg.com        default video thumbnails
//   QUORVANE_YT_API_URL the local music API's YouTube base; else
//   QUORVANE_API_URL + "/youtube"; else http://127.0.0.1:8000/youtube
// Values are used without a trailing "/".

#include <string>

namespace zevo::core::youtube {

struct YouTubeEndpoints {
  std::string web_base;
  std::string music_base;
  std::string image_base;
  std::string music_api_base;

  static YouTubeEndpoints defaults();
  static YouTubeEndpoints from_environment();
  // The same addresses, all on one base (tests point everything at one server).
  static YouTubeEndpoints all_at(const std::string& base);
};

// The process-wide addresses, from_environment() on first use.
const YouTubeEndpoints& youtube_endpoints();

}  // namespace zevo::core::youtube
