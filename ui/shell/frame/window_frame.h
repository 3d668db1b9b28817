#pragma once
// The window chrome the UI draws for the undecorated host window: the title
// strip (drag to move, double-click to maximise), the thin resize strips
// along the edges and corners, and the three caption buttons in the
// top-right corner. Every action is a window-channel call through the
// window controller; with no controller installed (tests) the actions do
// nothing. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/timer.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/window_controller.h"

namespace zevo::ui {

inline constexpr double kTitleStripHeight = 32;
inline constexpr double kCaptionButtonWidth = 46;
// The caption buttons' corner (3 × 46 px) is left out of the title strip.
inline constexpr double kCaptionButtonsWidth = 3 * kCaptionButtonWidth;
inline constexpr std::uint32_t kCloseHoverColor = 0xFFE81123;
inline constexpr kit::Duration kCaptionTooltipWait = std::chrono::milliseconds(650);

// One resize strip: its code, its place from the window's edges (logical
// pixels) and its cursor. The top-right corner has none: the caption
// buttons hold it.
struct ResizeStrip {
  ResizeEdge edge;
  std::optional<double> left, top, right, bottom, width, height;
  const char* cursor;
};
const std::vector<ResizeStrip>& windowResizeStrips();

enum class CaptionIcon { minimise, maximise, restore, close };

// One caption button: 46 × 32 px, the icon centred at `iconSize`; hovered,
// the close button turns red with a white icon and the others take a faint
// tint of the text colour.
class CaptionButton : public kit::StatefulView {
 public:
  std::string label;  // already translated
  CaptionIcon icon = CaptionIcon::minimise;
  double iconSize = 14;
  std::function<void()> action;
  bool isClose = false;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Wraps a screen; `closeQuits` makes the close button quit the app instead
// of closing the window (which the host may turn into hiding to the tray).
kit::ViewPtr windowFrame(kit::ViewPtr child, bool closeQuits = false);

// The frame's own views (the title strip, the resize borders and the caption
// buttons) for the window controller installed and the language, so a
// screen that builds often makes them once and a rebuild of what they wrap
// passes over them.
struct WindowFrameParts {
  kit::ViewPtr title, borders, buttons;
  const WindowController* controller = nullptr;  // installed when they were made
  std::string language;
  bool closeQuits = false;
  // Whether they are still the parts windowFrameParts would make.
  bool current(bool closeQuits) const;
};
WindowFrameParts windowFrameParts(bool closeQuits = false);
kit::ViewPtr windowFrame(kit::ViewPtr child, const WindowFrameParts& parts);

}  // namespace zevo::ui
