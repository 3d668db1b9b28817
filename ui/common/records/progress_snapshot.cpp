/*
 * Compares and hashes playback progress on the same truncated seconds, so equal snapshots hash
 * alike.
 */
#include "ui/common/records/progress_snapshot.h"

#include <cmath>

#include "ui/common/records/record_hash.h"

namespace zevo::ui {
namespace {
// Integer division drops the fraction towards zero: 10.9 s gives 10.
std::int64_t wholeSeconds(std::chrono::microseconds d) { return d.count() / 1'000'000; }
}  // namespace

bool ProgressSnapshot::operator==(const ProgressSnapshot& o) const {
  if (wholeSeconds(position) != wholeSeconds(o.position)) return false;
  if (wholeSeconds(length) != wholeSeconds(o.length)) return false;
  if (hasLength != o.hasLength) return false;
  if (!hoverX && !o.hoverX) return true;
  if (!hoverX || !o.hoverX) return false;
  // Strictly less, so exactly 0.25 px apart differs, and a NaN on either side is unequal.
  return std::fabs(*hoverX - *o.hoverX) < 0.25;
}

std::size_t hashValue(const ProgressSnapshot& s) {
  std::size_t h = hashValue(wholeSeconds(s.position));
  h = hashCombine(h, hashValue(wholeSeconds(s.length)));
  h = hashCombine(h, hashValue(s.hasLength));
  return hashCombine(h, hashValue(s.hoverX.has_value()));
}

}  // namespace zevo::ui
