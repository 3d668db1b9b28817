/*
 * Asks the signed-in service for one track's lyrics and turns the answer into a scaled, named
 * LyricsAnswer. An unusable or empty answer gives none, while errors from the request itself pass
 * to the caller.
 */
#include "ui/lyrics/lyrics_service.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "ui/catalogue/albums/music_search.h"
#include "ui/lyrics/lyrics_values.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

kit::Task<OptLyrics> fetchServiceLyrics(ApiClient& api, core::Track track, int variant,
                                        bool refresh) {
  std::vector<std::pair<std::string, std::string>> q{
      {"title", track.title}, {"artist", track.artist}, {"source", track.source}, {"id", track.id}};
  // An unknown length is left out, not sent as 0. A known one is rounded, 213.5 to 214, and goes
  // under both names.
  if (track.duration_sec > 0) {
    const std::string whole =
        std::to_string(static_cast<long long>(std::llround(track.duration_sec)));
    q.push_back({"duration", whole});
    q.push_back({"dur", whole});
  }
  if (refresh) q.push_back({"refresh", "1"});
  if (variant > 0) q.push_back({"alt", std::to_string(variant)});
  const std::string path = "/api/music/lyrics?" + encodeQuery(q);
  nlohmann::json answer = co_await api.get(path, std::chrono::seconds(6), refresh);
  // A non-object answer gets end() here and is turned away on the next line.
  auto it = answer.is_object() ? answer.find("lyrics") : answer.end();
  if (!answer.is_object() || it == answer.end() || !it->is_object()) co_return std::nullopt;
  LyricsResult r;
  try {
    r = LyricsResult::fromJson(*it);
  } catch (...) {
    co_return std::nullopt;
  }
  if (r.isEmpty()) co_return std::nullopt;
  // Scaling can leave nothing, so emptiness is checked again after it.
  r = scaleLyricsToDuration(r, track);
  if (r.isEmpty()) co_return std::nullopt;
  // Taken before r is moved from; an unnamed source counts as LRCLIB.
  auto name = lyricsSourceName(r.source).value_or("LRCLIB");
  co_return LyricsAnswer{std::move(r), name};
}

}  // namespace zevo::ui
