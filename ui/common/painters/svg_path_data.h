#pragma once
// A small parser of SVG path data for the built-in marks: the commands M L
// H V C S A Z in both cases, implicit repetition, and numbers as SVG writes
// them ("-1.225-.46" and ".321.023" are two numbers each). Q and T are not
// understood; their letters are skipped like separators.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/painting/path.h"

namespace zevo::ui {

// One operation of the parsed path, in absolute coordinates.
struct PathSegment {
  enum class Kind { move, line, cubic, arc, close };
  Kind kind;
  kit::Offset end;             // the point reached (for close: the subpath start)
  kit::Offset c1{}, c2{};      // cubic control points
  kit::Size radii{};           // arc radii (absolute values)
  double rotationDegrees = 0;  // arc x-axis rotation
  bool largeArc = false, clockwise = false;
  bool operator==(const PathSegment&) const = default;
};

// The tokens of path data: command letters and numbers, in order.
std::vector<std::string_view> svgPathTokens(std::string_view data);

// The operations of `data`, or what is malformed: data that starts with a
// number, an operand missing at the end, a command letter where a number is
// expected, or a number beyond ±1e9.
std::expected<std::vector<PathSegment>, std::string> parseSvgPathData(std::string_view data);

// The path of `data` (non-zero fill rule).
std::expected<kit::Path, std::string> pathFromSvgData(std::string_view data);
kit::Path pathFromSegments(const std::vector<PathSegment>& segments);

}  // namespace zevo::ui
