/*
 * Works out the base URLs the provider uses: built-in defaults, the same with environment
 * overrides, or everything under one base. youtube_endpoints() holds the environment version for
 * the whole process.
 */
#include "core/components/provider-youtube/youtube_endpoints.h"

#include <cstdlib>

namespace zevo::core::youtube {

namespace {

std::string without_trailing_slash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string env_or(const char* name, const std::string& fallback) {
  // A variable that is set but empty counts as not set.
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return without_trailing_slash(v);
}

}  // namespace

YouTubeEndpoints YouTubeEndpoints::defaults() {
  return {"https://www.youtube.com", "https://music.youtube.com", "https://i.ytimg.com",
          "http://127.0.0.1:8000/youtube"};
}

YouTubeEndpoints YouTubeEndpoints::from_environment() {
  YouTubeEndpoints e = defaults();
  e.web_base = env_or("ZEVO_YT_WEB_URL", e.web_base);
  e.music_base = env_or("ZEVO_YT_MUSIC_URL", e.music_base);
  e.image_base = env_or("ZEVO_YT_IMAGE_URL", e.image_base);
  // The specific variable is used as it stands; the general one gets "/youtube" appended, so
  // "base/" becomes "base/youtube".
  if (const char* yt = std::getenv("QUORVANE_YT_API_URL"); yt && *yt) {
    e.music_api_base = without_trailing_slash(yt);
  } else if (const char* api = std::getenv("QUORVANE_API_URL"); api && *api) {
    e.music_api_base = without_trailing_slash(api) + "/youtube";
  }
  return e;
}

YouTubeEndpoints YouTubeEndpoints::all_at(const std::string& base) {
  std::string b = without_trailing_slash(base);
  // The suffixes keep the four services apart on one server, and test routes depend on them.
  return {b, b + "/music", b + "/img", b + "/local/youtube"};
}

const YouTubeEndpoints& youtube_endpoints() {
  // Built once, even with several threads calling; later changes to the environment are not seen.
  static const YouTubeEndpoints e = YouTubeEndpoints::from_environment();
  return e;
}

}  // namespace zevo::core::youtube
