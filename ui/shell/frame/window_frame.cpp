/*
 * Builds the window chrome that lies over a screen: a gesture strip at the top, resize strips at
 * the edges and a row of caption buttons. windowFrameParts makes these three views and notes the
 * controller, language and quit flag behind them; windowFrame then stacks them above the child.
 * Gesture handlers look up the installed controller when they fire and spawn its call as a task.
 * The caption row and the resize strips instead bind to the controller found while building and
 * rebuild when its maximized value changes. A holder of cached parts therefore has to ask
 * current() before using them again.
 */
#include "ui/shell/frame/window_frame.h"

#include <cairo.h>

#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/window_controller.h"
#include "ui/shell/frame/shell_colors.h"

namespace zevo::ui {
namespace {

using kit::Color;
using kit::ViewPtr;

const ShellColors& colorsOf(kit::BuildContext& ctx) {
  // Static, so the returned reference stays valid when watch finds no ShellColors.
  static const ShellColors fallback;
  const ShellColors* c = kit::watch<ShellColors>(ctx);
  return c ? *c : fallback;
}

// Runs a window-controller call when a controller is installed.
void withController(kit::Task<void> (WindowController::*call)()) {
  // Looked up at call time, so a handler made before a controller was installed still reaches it
  // later.
  if (auto* w = WindowController::installed()) kit::spawn((w->*call)());
}

// Rounded-stroke glyphs of the caption buttons, drawn in a size × size box.
class CaptionIconPainter : public kit::Painter {
 public:
  CaptionIconPainter(CaptionIcon icon, Color color) : icon_(icon), color_(color) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    const double s = std::min(size.width, size.height);
    cairo_save(cr);
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    // The stroke grows with the box but stays at least 1 wide: a 16 box gives 16 / 12 ≈ 1.33, a
    // box of 12 or less gives 1.
    cairo_set_line_width(cr, std::max(1.0, s / 12));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The inset leaves room for the round caps, which reach half a stroke past the end points. In
    // a 16 box it is 2.4, so lines run from 2.4 to 13.6.
    const double in = s * 0.15;
    switch (icon_) {
      case CaptionIcon::minimise:
        cairo_move_to(cr, in, s / 2);
        cairo_line_to(cr, s - in, s / 2);
        break;
      case CaptionIcon::maximise:
        cairo_rectangle(cr, in, in, s - 2 * in, s - 2 * in);
        break;
      case CaptionIcon::restore: {
        // For a 12.5 box, in = 1.875, off = 2.5 and side = 6.25. The front square spans x 1.875 to
        // 8.125 and y 4.375 to 10.625; the open path of the back square starts on its top edge and
        // ends on its right edge at (8.125, 8.125).
        const double off = s * 0.2, side = s - 2 * in - off;
        cairo_rectangle(cr, in, in + off, side, side);
        // The back square's visible corner only.
        cairo_move_to(cr, in + off, in + off);
        cairo_line_to(cr, in + off, in);
        cairo_line_to(cr, s - in, in);
        cairo_line_to(cr, s - in, in + side);
        cairo_line_to(cr, in + side, in + side);
        break;
      }
      case CaptionIcon::close:
        cairo_move_to(cr, in, in);
        cairo_line_to(cr, s - in, s - in);
        // A new subpath, so the two diagonals are not joined along the side.
        cairo_move_to(cr, s - in, in);
        cairo_line_to(cr, in, s - in);
        break;
    }
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    // The cast is unchecked: old has to be a CaptionIconPainter too. The colour is compared
    // because hovering changes it while the icon stays the same.
    const auto& o = static_cast<const CaptionIconPainter&>(old);
    return o.icon_ != icon_ || !(o.color_ == color_);
  }

 private:
  CaptionIcon icon_;
  Color color_;
};

// Holds the hover flag of one button and derives both of its colours from that flag on each build.
class CaptionButtonState : public kit::State<CaptionButton> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = colorsOf(ctx);
    const auto& v = view();
    const Color text = Color::fromARGB(c.onSurface);
    Color fill = kit::kTransparent;
    // At rest the glyph is the text colour at 0.78 over a transparent fill. Hovering raises it to
    // 0.96, and the close button then replaces both the fill and the glyph colour.
    Color glyph{text.r, text.g, text.b, hovered_ ? 0.96 : 0.78};
    if (hovered_ && v.isClose) {
      fill = Color::fromARGB(kCloseHoverColor);
      glyph = kit::kWhite;
    } else if (hovered_) {
      fill = Color{text.r, text.g, text.b, 0.08};
    }
    kit::Gestures g;
    // Opaque, so the full 46 × 32 area takes the press and not just the thin glyph.
    g.behavior = kit::HitBehavior::opaque;
    // The action is copied into the handler. Calling an empty std::function would throw, hence the
    // test.
    g.onTap = [action = v.action] {
      if (action) action();
    };
    kit::HoverOptions hover;
    hover.onEnter = [this](const kit::PointerEvent&) { setHovered(true); };
    hover.onExit = [this](const kit::PointerEvent&) { setHovered(false); };
    kit::TooltipOptions tip;
    tip.wait = kCaptionTooltipWait;
    return kit::tooltip(
        v.label,
        kit::mouseRegion(
            std::move(hover),
            kit::gestureDetector(
                std::move(g),
                kit::sizedBox(
                    kCaptionButtonWidth, kTitleStripHeight,
                    kit::colored(fill, kit::center(kit::customPaint(
                                           std::make_shared<CaptionIconPainter>(v.icon, glyph),
                                           {v.iconSize, v.iconSize})))))),
        tip);
  }

 private:
  void setHovered(bool h) {
    // Rebuilds only when the flag really changes.
    if (h != hovered_) setState([&] { hovered_ = h; });
  }
  bool hovered_ = false;
};

// The label is translated here, once, so a language change needs new buttons; WindowFrameParts
// keeps the language for that reason.
ViewPtr captionButton(std::string_view label, CaptionIcon icon, double iconSize,
                      std::function<void()> action, bool isClose) {
  auto b = std::make_shared<CaptionButton>();
  b->label = i18n::translate(label);
  b->icon = icon;
  b->iconSize = iconSize;
  b->action = std::move(action);
  b->isClose = isClose;
  return b;
}

ViewPtr captionButtons(bool closeQuits) {
  // Captures by value because the listenable builder keeps a copy and runs it after this function
  // has returned.
  auto buildRow = [closeQuits](bool maximized) -> ViewPtr {
    return kit::row(
        {captionButton(
             "Свернуть окно", CaptionIcon::minimise, 15,
             [] { withController(&WindowController::minimizeWindow); }, false),
         captionButton(
             maximized ? "Восстановить" : "На весь экран",
             maximized ? CaptionIcon::restore : CaptionIcon::maximise, maximized ? 12.5 : 14,
             [] { withController(&WindowController::toggleMaximizeWindow); }, false),
         captionButton(
             "Закрыть", CaptionIcon::close, 16,
             [closeQuits] {
               withController(closeQuits ? &WindowController::quitApp
                                         : &WindowController::closeWindow);
             },
             true)},
        {.mainAxisSize = kit::MainAxisSize::min});
  };
  if (auto* w = WindowController::installed()) {
    // The builder holds the raw controller pointer, so the controller has to outlive the view.
    return kit::listenableBuilder(
        w->maximized, [w, buildRow](kit::BuildContext&) { return buildRow(w->maximized.value()); });
  }
  return buildRow(false);
}

// A gesture area only: hits pass through to the screen below, a double
// click toggles maximisation and a drag hands the move to the host.
ViewPtr titleStrip() {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::translucent;
  g.onDoubleTap = [] { withController(&WindowController::toggleMaximizeWindow); };
  g.onPanStart = [](const kit::DragStartDetails&) {
    withController(&WindowController::startWindowDrag);
  };
  // The box sets no size of its own; the positioned slot in windowFrameParts bounds it.
  return kit::gestureDetector(std::move(g), kit::sizedBox(std::nullopt, std::nullopt));
}

ViewPtr resizeStrip(const ResizeStrip& strip) {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::translucent;
  // Copied so that the handler does not refer to the strip after this call.
  const ResizeEdge edge = strip.edge;
  g.onPanStart = [edge](const kit::DragStartDetails&) {
    // Not routed through withController, which takes calls without arguments.
    if (auto* w = WindowController::installed()) kit::spawn(w->startWindowResize(edge));
  };
  kit::HoverOptions hover;
  hover.cursor = strip.cursor;
  return kit::positioned(
      {.left = strip.left,
       .top = strip.top,
       .right = strip.right,
       .bottom = strip.bottom,
       .width = strip.width,
       .height = strip.height},
      kit::mouseRegion(
          std::move(hover),
          kit::gestureDetector(std::move(g), kit::sizedBox(std::nullopt, std::nullopt))));
}

// The seven edge and corner strips; none while maximised.
ViewPtr resizeBorders() {
  auto build = [](bool maximized) -> ViewPtr {
    // An empty box leaves the edges of a maximised window to the content below.
    if (maximized) return kit::sizedBox(0, 0);
    kit::Children strips;
    for (const auto& s : windowResizeStrips()) strips.push_back(resizeStrip(s));
    return kit::stack(std::move(strips), kit::Alignment::topLeft(), kit::StackFit::expand);
  };
  if (auto* w = WindowController::installed()) {
    return kit::listenableBuilder(
        w->maximized, [w, build](kit::BuildContext&) { return build(w->maximized.value()); });
  }
  return build(false);
}

}  // namespace

std::unique_ptr<kit::StateBase> CaptionButton::createState() const {
  return std::make_unique<CaptionButtonState>();
}

const std::vector<ResizeStrip>& windowResizeStrips() {
  // The numbers are left, top, right, bottom, width and height. Side strips stop 9 px short of the
  // corners, where the 9 × 9 squares sit. The right strip starts at 32, below the caption buttons,
  // and the top one ends 140 px from the right, 2 px clear of their 138 px.
  static const std::vector<ResizeStrip> strips{
      {ResizeEdge::left, 0, 9, std::nullopt, 9, 5, std::nullopt, "ew-resize"},
      {ResizeEdge::right, std::nullopt, 32, 0, 9, 5, std::nullopt, "ew-resize"},
      {ResizeEdge::top, 9, 0, 140, std::nullopt, std::nullopt, 5, "ns-resize"},
      {ResizeEdge::topLeft, 0, 0, std::nullopt, std::nullopt, 9, 9, "nwse-resize"},
      {ResizeEdge::bottom, 9, std::nullopt, 9, 0, std::nullopt, 5, "ns-resize"},
      {ResizeEdge::bottomLeft, 0, std::nullopt, std::nullopt, 0, 9, 9, "nesw-resize"},
      {ResizeEdge::bottomRight, std::nullopt, std::nullopt, 0, 0, 9, 9, "nwse-resize"},
  };
  return strips;
}

bool WindowFrameParts::current(bool quits) const {
  // Default-constructed parts have no title and so are never current.
  return title && quits == closeQuits && controller == WindowController::installed() &&
         language == i18n::uiLanguage().value();
}

WindowFrameParts windowFrameParts(bool closeQuits) {
  WindowFrameParts p;
  p.title = kit::positioned(
      {.left = 0, .top = 0, .right = kCaptionButtonsWidth, .height = kTitleStripHeight},
      titleStrip());
  p.borders = kit::fill(resizeBorders());
  // No width is given: the row shrinks to its three buttons, 3 × 46 = 138 px, which matches the
  // right inset of the title strip.
  p.buttons = kit::positioned({.top = 0, .right = 0, .height = kTitleStripHeight},
                              captionButtons(closeQuits));
  // These record the inputs the views above were made from; current() compares against them.
  p.controller = WindowController::installed();
  p.language = i18n::uiLanguage().value();
  p.closeQuits = closeQuits;
  return p;
}

ViewPtr windowFrame(ViewPtr child, const WindowFrameParts& parts) {
  return kit::clipRect(
      kit::stack({kit::fill(std::move(child)), parts.title, parts.borders, parts.buttons},
                 kit::Alignment::topLeft(), kit::StackFit::expand));
}

ViewPtr windowFrame(ViewPtr child, bool closeQuits) {
  return windowFrame(std::move(child), windowFrameParts(closeQuits));
}

}  // namespace zevo::ui
