#pragma once
// What the desktop player bar shows of the playback position: compared at
// whole-second precision so the time labels rebuild at most once a second,
// and the pointer's position over the bar at a quarter-pixel.

#include <chrono>
#include <cstddef>
#include <optional>

namespace zevo::ui {

struct ProgressSnapshot {
  std::chrono::microseconds position{0};
  std::chrono::microseconds length{0};
  bool hasLength = false;
  std::optional<double> hoverX;  // px over the bar; none when the pointer is away

  // Positions and lengths in whole seconds (truncated); hover positions
  // less than 0.25 px apart. Not transitive in hoverX: a chain of small
  // moves compares equal step by step.
  bool operator==(const ProgressSnapshot& other) const;
};

// Whole seconds, hasLength and whether a hover position is present. The
// hover position itself stays out: values 0.25 px apart may round to
// different pixels and still be equal, so no rounding of it hashes
// consistently.
std::size_t hashValue(const ProgressSnapshot& s);

}  // namespace zevo::ui
