#pragma once
// The widths of the shell's sidebar and side panel for a logical window
// width. Pure; the stored widths are inputs and never change here.

namespace zevo::ui {

// Below this logical width the sidebar is the narrow icon column.
inline constexpr double kCompactShellWidth = 1040;
inline constexpr double kCompactNavWidth = 76;
// Room kept for the centre column, and the strip beside each visible column.
inline constexpr double kCentreReserve = 460;
inline constexpr double kResizerStrip = 8;

struct ShellColumns {
  double navMax = 0, sideMax = 0, nav = 0, side = 0;
  bool operator==(const ShellColumns&) const = default;
};

// `navWidth` and `sideWidth` are the stored widths; `width` the logical width.
ShellColumns computeShellColumns(bool compact, bool navVisible, bool sideVisible, double navWidth,
                                 double sideWidth, double width);

}  // namespace zevo::ui
