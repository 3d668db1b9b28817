#pragma once
// The heatmap the UI draws from raw bucket values: levels scaled to 0..1
// and the best 30-second moment (never in the first 8 buckets).

#include <optional>

#include "contract/records.h"
#include "core/src/api/services/core_services.h"

namespace zevo::core {

// Expects exactly 100 raw values; answers nothing for any other count.
std::optional<TrackHeatmap> shape_heatmap(RawHeatmap raw, double duration_sec);

}  // namespace zevo::core
