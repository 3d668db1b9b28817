// Seek-bar heatmaps from YouTube's most-replayed markers and from the
// density of SoundCloud's timed comments.
#include <cmath>

#include "core/components/shared/runtime.h"
#include "core/src/api/services/core_services.h"

namespace zevo::core {

namespace {
constexpr int kBuckets = 100;
// Fewer usable comments than this give no heatmap at all.
constexpr size_t kMinComments = 12;
}  // namespace

std::optional<RawHeatmap> heatmap_from_markers(const std::vector<ReplayMarker>& markers, double duration_sec) {
  if (markers.empty() || !(duration_sec > 0) || !std::isfinite(duration_sec)) return std::nullopt;
  RawHeatmap out;
  out.buckets.assign(kBuckets, 0.0f);
  for (int i = 0; i < kBuckets; ++i) {
    // Each bucket takes the marker covering its centre: in a 200 s track bucket 10 is sampled at
    // 21 s. Marker ranges are half open, so touching markers never share a point; where they
    // overlap the first in the list wins, and an uncovered bucket stays 0.
    double centre = (i + 0.5) / kBuckets * duration_sec;
    for (const auto& m : markers) {
      if (centre >= m.start_sec && centre < m.start_sec + m.length_sec) {
        out.buckets[i] = static_cast<float>(m.intensity);
        break;
      }
    }
  }
  out.label = "чаще всего переслушивают на YouTube";
  return out;
}

std::optional<RawHeatmap> heatmap_from_comments(const std::vector<double>& times_sec, double duration_sec) {
  if (!(duration_sec > 0) || !std::isfinite(duration_sec)) return std::nullopt;
  std::vector<double> counts(kBuckets, 0.0);
  size_t counted = 0;
  for (double t : times_sec) {
    // Drops NaN, negative times and times at or past the end, so they don't count towards
    // kMinComments either.
    if (!(t >= 0 && t < duration_sec)) continue;
    auto b = static_cast<int>(std::floor(t / duration_sec * kBuckets));
    // In a 200 s track a comment at 50 s lands in bucket 25. The min guards against a time just
    // below the end rounding up to bucket 100.
    counts[std::min(b, kBuckets - 1)] += 1;
    ++counted;
  }
  if (counted < kMinComments) return std::nullopt;
  RawHeatmap out;
  out.buckets.assign(kBuckets, 0.0f);
  for (int l = 0; l < kBuckets; ++l) {
    double sum = 0;
    for (int k = -5; k <= 5; ++k) {
      int j = l + k;
      if (j < 0 || j >= kBuckets) continue;
      // Gaussian smoothing: a comment weighs 1 in its own bucket, about 0.61 two buckets away and
      // 0.04 five away. Neighbours beyond either end are skipped without rescaling the rest.
      sum += counts[j] * std::exp(-static_cast<double>(k * k) / 8.0);
    }
    out.buckets[l] = static_cast<float>(sum);
  }
  out.label = "больше всего комментариев на SoundCloud";
  return out;
}

std::optional<RawHeatmap> heatmap_task(std::string_view source, std::string_view id, double duration_sec) {
  if (source != "youtube" && source != "soundcloud") return std::nullopt;
  auto p = find_provider(source);
  if (!p) return std::nullopt;
  auto task = core_runtime().spawn_blocking([p, id = std::string(id)] { return p->heatmap_data(id); });
  auto joined = task.join();
  // A task fault and a provider error both end as no heatmap.
  if (!joined || !*joined) return std::nullopt;
  const HeatmapData& data = **joined;
  if (source == "youtube") return heatmap_from_markers(data.markers, duration_sec);
  return heatmap_from_comments(data.comment_times_sec, duration_sec);
}

}  // namespace zevo::core
