#pragma once
// The pill behind the selected entry of a list or a segmented switch. Each
// painter sits in a full-size layer behind the entries; its owner drives an
// animation controller from the old entry to the new one and hands it over.
// Both give the moving pill a little squash and stretch in proportion to its
// speed, in the smooth animation quality only.

#include <functional>
#include <optional>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/scheduler/animation_clock.h"

namespace zevo::ui {

// What the pill geometry depends on of the controller.
struct HighlightMotion {
  double value = 0;     // 0 = the old entry, 1 = the new one
  double velocity = 0;  // value units per second
  bool running = false;
};

// A rectangle in the painter's coordinates, or none while it cannot be
// measured (the entry or the layer not laid out).
using RectCallback = std::function<std::optional<kit::Rect>()>;

// The pill of a vertical list of entries of any heights: it moves from the
// previously selected entry's rectangle to the selected entry's measured one.
class SlidingHighlightPainter : public kit::Painter {
 public:
  struct Inputs {
    const kit::AnimationController* controller = nullptr;  // t: 0 = old entry, 1 = new
    RectCallback previousRect;                             // where the pill moves from
    RectCallback fallbackRect;                             // while the target cannot be measured
    RectCallback targetRect;                               // the selected entry
    kit::Color colour;
    double radius = 999;
    // Fires on every change the pill follows (the controller merged with one
    // notifier of the owner); must outlive the painter.
    const kit::Listenable* repaint = nullptr;
  };
  explicit SlidingHighlightPainter(Inputs in) : in_(std::move(in)) {}

  // The pill's rectangle for a layer of width `layerWidth`; none draws
  // nothing. Reads the global animation quality.
  std::optional<kit::Rect> pillRect(double layerWidth) const;
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  // The owner's listenable, else the controller.
  const kit::Listenable* repaint() const override {
    return in_.repaint ? in_.repaint : in_.controller;
  }

 private:
  Inputs in_;
};

// The pure geometry of the list pill: target T (else the fallback), the
// previous rectangle P, the motion, the quality.
std::optional<kit::Rect> slidingHighlightRect(std::optional<kit::Rect> target,
                                              std::optional<kit::Rect> previous,
                                              HighlightMotion motion, double layerWidth,
                                              kit::AnimationQuality quality);

// The thumb of a row of equal segments; the controller's value is the
// thumb's position in segments (0 = the first) and its repaint source.
class SegmentThumbPainter : public kit::Painter {
 public:
  SegmentThumbPainter(const kit::AnimationController* controller, int count, kit::Color colour)
      : controller_(controller), count_(count), colour_(colour) {}

  std::optional<kit::Rect> thumbRect(kit::Size size) const;
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return controller_; }

 private:
  const kit::AnimationController* controller_;
  int count_;
  kit::Color colour_;
};

std::optional<kit::Rect> segmentThumbRect(kit::Size size, int count, HighlightMotion motion,
                                          kit::AnimationQuality quality);

}  // namespace zevo::ui
