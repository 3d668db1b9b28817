/*
 * Turns SVG path text into a kit::Path in three stages: tokens, then segments in absolute
 * coordinates, then path calls. The parser resolves relative coordinates, repeated commands and
 * smooth cubics, so the last stage needs no memory of earlier segments. The first bad operand ends
 * parsing with a message, and the segments read so far are dropped. Empty text is no error and
 * gives an empty path.
 */
#include "ui/common/painters/svg_path_data.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace zevo::ui {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
// A new command needs an entry here, its count in operandCount and a case in parseSvgPathData.
// Letters outside this set are skipped by the tokeniser.
bool isCommand(char c) {
  switch (c) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'H':
    case 'h':
    case 'V':
    case 'v':
    case 'C':
    case 'c':
    case 'S':
    case 's':
    case 'A':
    case 'a':
    case 'Z':
    case 'z':
      return true;
    default:
      return false;
  }
}
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the number starting at `i`, or 0:
// [+-]?(\d+\.\d*|\.\d+|\d+)([eE][+-]?\d+)?
size_t numberLength(std::string_view s, size_t i) {
  // The longest match ends a number where the next can begin, so separators are optional: "1.22.5"
  // reads as 1.22 and .5, and "6.85-6.85" as two numbers.
  size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  const size_t intStart = j;
  while (j < s.size() && isDigit(s[j])) ++j;
  const bool intDigits = j > intStart;
  if (j < s.size() && s[j] == '.') {
    size_t k = j + 1;
    while (k < s.size() && isDigit(s[k])) ++k;
    if (!intDigits && k == j + 1) return 0;  // a lone point
    j = k;
  } else if (!intDigits) {
    return 0;
  }
  if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
    size_t k = j + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    const size_t expStart = k;
    while (k < s.size() && isDigit(s[k])) ++k;
    // The exponent counts only if it has digits; otherwise the number ends before the "e".
    if (k > expStart) j = k;
  }
  return j - i;
}

std::optional<double> toNumber(std::string_view t) {
  // A command letter where an operand is due ends up here, as in "M 5 L 1 2", and makes the parse
  // fail.
  if (t.empty() || isLetter(t[0])) return std::nullopt;
  if (t[0] == '+') t.remove_prefix(1);  // from_chars takes no plus sign
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Beyond ±1e9 the arc maths (fourth powers of the radii) would overflow.
  if (ec != std::errc() || end != t.data() + t.size() || !(std::abs(v) <= 1e9)) return std::nullopt;
  return v;
}

int operandCount(char upper) {
  switch (upper) {
    case 'M':
    case 'L':
      return 2;
    case 'H':
    case 'V':
      return 1;
    case 'C':
      return 6;
    case 'S':
      return 4;
    case 'A':
      return 7;
    default:
      return 0;
  }
}

}  // namespace

// The tokens are views into `data`, which must outlive them. Commas, spaces and other unmatched
// characters are dropped one at a time, so every round moves forward. "M24 9.5c3.54 0" gives M,
// 24, 9.5, c, 3.54, 0.
std::vector<std::string_view> svgPathTokens(std::string_view data) {
  std::vector<std::string_view> tokens;
  for (size_t i = 0; i < data.size();) {
    if (isCommand(data[i])) {
      tokens.push_back(data.substr(i, 1));
      ++i;
    } else if (size_t n = numberLength(data, i)) {
      tokens.push_back(data.substr(i, n));
      i += n;
    } else {
      ++i;
    }
  }
  return tokens;
}

std::expected<std::vector<PathSegment>, std::string> parseSvgPathData(std::string_view data) {
  using K = PathSegment::Kind;
  const std::vector<std::string_view> tokens = svgPathTokens(data);
  std::vector<PathSegment> out;
  char command = 0, previous = 0;
  // In pairs: the current point, the start of the subpath for a close to return to, and the last
  // cubic's second control point for S to reflect.
  double cx = 0, cy = 0, sx = 0, sy = 0, qx = 0, qy = 0;
  auto cubic = [&](kit::Offset c1, kit::Offset c2, kit::Offset end) {
    out.push_back({K::cubic, end, c1, c2});
    qx = c2.x;
    qy = c2.y;
    cx = end.x;
    cy = end.y;
  };
  size_t j = 0;
  while (j < tokens.size()) {
    // Without a new letter the last command repeats, so "l1 1 2 2" draws two lines.
    if (isLetter(tokens[j][0])) {
      command = tokens[j][0];
      ++j;
    } else if (command == 0) {
      return std::unexpected("path data starts with a number");
    }
    const bool relative = command >= 'a';
    const char upper = relative ? char(command - 'a' + 'A') : command;
    const int n = operandCount(upper);
    double v[7] = {};
    // This check must come before the loop below, which reads n tokens unchecked.
    if (j + n > tokens.size()) return std::unexpected(std::string("missing operand of ") + command);
    for (int i = 0; i < n; ++i) {
      auto x = toNumber(tokens[j + i]);
      if (!x) return std::unexpected("not a number: \"" + std::string(tokens[j + i]) + "\"");
      v[i] = *x;
    }
    // The offset is fixed once per command, so both control points and the end of a relative cubic
    // count from the point where it starts.
    const double ox = relative ? cx : 0, oy = relative ? cy : 0;
    switch (upper) {
      case 'M':
        cx = sx = v[0] + ox;
        cy = sy = v[1] + oy;
        out.push_back({K::move, {cx, cy}});
        previous = 'M';
        // Further pairs after a move are lines: "m1 1 2 2" moves to (1, 1) and draws to (3, 3).
        command = relative ? 'l' : 'L';
        break;
      case 'L':
        cx = v[0] + ox;
        cy = v[1] + oy;
        out.push_back({K::line, {cx, cy}});
        previous = 'L';
        break;
      case 'H':
        cx = v[0] + ox;
        out.push_back({K::line, {cx, cy}});
        previous = 'H';
        break;
      case 'V':
        cy = v[0] + oy;
        out.push_back({K::line, {cx, cy}});
        previous = 'V';
        break;
      case 'C':
        cubic({v[0] + ox, v[1] + oy}, {v[2] + ox, v[3] + oy}, {v[4] + ox, v[5] + oy});
        previous = 'C';
        break;
      case 'S': {
        // The first control point reflects the last cubic's second one.
        const bool reflect = previous == 'C' || previous == 'S';
        // With the current point at (6, 4) and the last control point at (2, 4), the reflection is
        // (10, 4). After anything but a cubic the current point itself is used.
        const kit::Offset c1 =
            reflect ? kit::Offset{2 * cx - qx, 2 * cy - qy} : kit::Offset{cx, cy};
        cubic(c1, {v[0] + ox, v[1] + oy}, {v[2] + ox, v[3] + oy});
        previous = 'S';
        break;
      }
      case 'A': {
        PathSegment s{K::arc, {v[5] + ox, v[6] + oy}};
        // Negative radii lose their sign, and any flag other than 0 counts as set.
        s.radii = {std::abs(v[0]), std::abs(v[1])};
        s.rotationDegrees = v[2];
        s.largeArc = v[3] != 0;
        s.clockwise = v[4] != 0;
        cx = s.end.x;
        cy = s.end.y;
        out.push_back(s);
        previous = 'A';
        break;
      }
      // The current point returns to the subpath's start, so a relative command after the close
      // counts from there. A close takes no operands, so if it stayed the command with numbers
      // following, j would stop advancing and the loop would not end.
      case 'Z':
        cx = sx;
        cy = sy;
        out.push_back({K::close, {sx, sy}});
        previous = 'Z';
        // Numbers after a close start a new absolute move.
        if (j < tokens.size() && !isLetter(tokens[j][0])) command = 'M';
        break;
    }
    j += n;
  }
  return out;
}

kit::Path pathFromSegments(const std::vector<PathSegment>& segments) {
  using K = PathSegment::Kind;
  kit::Path p;
  for (const PathSegment& s : segments) {
    switch (s.kind) {
      case K::move:
        p.moveTo(s.end);
        break;
      case K::line:
        p.lineTo(s.end);
        break;
      case K::cubic:
        p.cubicTo(s.c1, s.c2, s.end);
        break;
      case K::arc:
        // The segment keeps the rotation in degrees as written; arcToPoint is given radians, so 90
        // becomes pi/2.
        p.arcToPoint(s.end, s.radii, s.rotationDegrees * std::numbers::pi / 180,
                     {s.largeArc, s.clockwise});
        break;
      case K::close:
        p.close();
        break;
    }
  }
  return p;
}

// A parse error is passed on unchanged, and no partial path is built.
std::expected<kit::Path, std::string> pathFromSvgData(std::string_view data) {
  auto segments = parseSvgPathData(data);
  if (!segments) return std::unexpected(segments.error());
  return pathFromSegments(*segments);
}

}  // namespace zevo::ui
