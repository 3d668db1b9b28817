// download_track and song_heatmap.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/components/proxy/audio_store.h"
#include "core/components/shared/runtime.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/services/core_services.h"
#include "core/src/api/services/heatmap_shape.h"
#include "core/src/api/services/waiting_task.h"

namespace zevo::core {

// Scales the raw values by their largest one, then slides a window of about 30 seconds over the
// levels and keeps the one with the greatest sum. For a 200 s track the window is 15 buckets, and
// a best start at bucket 40 gives 80 s to 110 s.
std::optional<TrackHeatmap> shape_heatmap(RawHeatmap raw, double duration_sec) {
  constexpr int kBuckets = 100;
  if (raw.buckets.size() != kBuckets) return std::nullopt;
  float m = 0.0f;
  for (float v : raw.buckets) {
    if (v > m) m = v;  // NaN compares false and is passed over
  }
  // The small floor keeps an all-zero input from dividing by zero; its levels simply stay 0.
  float divisor = std::max(m, 0.000001f);
  TrackHeatmap out;
  out.levels.reserve(kBuckets);
  for (float v : raw.buckets) out.levels.push_back(v / divisor);

  // The window's width in buckets: 15 for 200 s, 67 for 45 s. The range is tested while the value
  // is still a double, since casting NaN or an oversized value to int is undefined.
  double w_real = std::round(30.0 / duration_sec * 100.0);
  int w = !(w_real > 0) ? 0 : w_real >= 1e9 ? std::numeric_limits<int>::max() : static_cast<int>(w_real);
  w = std::clamp(w, 3, kBuckets);
  int best = 8;
  float best_sum = std::numeric_limits<float>::lowest();
  for (int s = 8; s <= kBuckets - w; ++s) {
    float sum = 0.0f;
    for (int i = s; i < s + w; ++i) sum += out.levels[i];
    // The strict comparison keeps the earliest of equally strong windows.
    if (sum > best_sum) {
      best_sum = sum;
      best = s;
    }
  }
  out.best_start_sec = best / 100.0 * duration_sec;
  out.best_end_sec = std::min(out.best_start_sec + 30.0, duration_sec);
  out.label = std::move(raw.label);
  return out;
}

namespace api {

Result<void> download_track(Text source, Text id) {
  auto target = download_file_path(source, id);
  if (!target) return fail("папка загрузок не задана");
  // A track that already has a downloaded file succeeds here without any fetch.
  if (download_file_path_for(source, id)) return {};
  if (auto cached = cache_file_path(source, id)) {
    std::error_code ec;
    std::filesystem::rename(*cached, *target, ec);
    // A failed rename, for instance across volumes, is no error: the track is fetched through the
    // proxy instead.
    if (!ec) return {};
  }
  std::string url = stream_url(source, id);
  auto task = spawn_waiting([url = std::move(url), final_path = *target] { return download_task(url, final_path); });
  return task.join();  // a fault in the task arrives as its error
}

Result<std::optional<TrackHeatmap>> song_heatmap(Text source, Text id, double duration_sec) {
  // Written as a negation so that a NaN duration is turned away too.
  if (!(duration_sec >= 45.0)) return std::optional<TrackHeatmap>{};
  auto task = spawn_waiting(
      [source = std::move(source), id = std::move(id), duration_sec] { return heatmap_task(source, id, duration_sec); });
  auto joined = task.join();
  // A task fault and a missing heatmap both become a successful empty answer.
  if (!joined || !*joined) return std::optional<TrackHeatmap>{};
  return shape_heatmap(std::move(**joined), duration_sec);
}

}  // namespace api
}  // namespace zevo::core
