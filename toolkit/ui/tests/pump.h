#pragma once
// Helpers for tests that drive a UiRoot: whole frames and synthetic input.

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit::testing {

// One whole frame (build, layout, paint) into a throwaway image.
inline void pump(UiRoot& root, Size size) {
  CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
  CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
}

// The 0xRRGGBB of an opaque pixel of an ARGB32 image.
inline std::uint32_t pixelRgb(cairo_surface_t* img, int x, int y) {
  cairo_surface_flush(img);
  std::uint32_t v;
  std::memcpy(
      &v, cairo_image_surface_get_data(img) + y * cairo_image_surface_get_stride(img) + x * 4, 4);
  return v & 0xFFFFFF;
}

// The text of every paragraph under `node`, in tree order.
inline void collectTexts(RenderNode* node, std::vector<std::string>& out) {
  if (auto* p = dynamic_cast<RenderParagraph*>(node)) out.push_back(p->textLayout().text());
  for (auto& c : node->children()) collectTexts(c.get(), out);
}
inline std::vector<std::string> textsOf(UiRoot& root) {
  std::vector<std::string> out;
  if (root.renderRoot()) collectTexts(root.renderRoot(), out);
  return out;
}

// A mouse or finger that keeps its own clock (milliseconds).
class FakePointer {
 public:
  explicit FakePointer(UiRoot& root, int id = 1, PointerDeviceKind kind = PointerDeviceKind::touch)
      : root_(root), id_(id), kind_(kind) {}
  void down(Offset at, std::uint32_t buttons = kButtonPrimary) {
    send(PointerPhase::down, at, buttons);
  }
  void moveTo(Offset at) { send(PointerPhase::move, at, buttons_); }
  void up() { send(PointerPhase::up, at_, 0); }
  void cancel() { send(PointerPhase::cancel, at_, 0); }
  void hover(Offset at) { send(PointerPhase::hover, at, 0); }
  bool scroll(Offset at, Offset delta, std::uint32_t modifiers = 0) {
    PointerEvent e = make(PointerPhase::scroll, at, 0);
    e.scrollDelta = delta;
    e.modifiers = modifiers;
    return root_.dispatch(e);
  }
  void wait(double ms) { time_ += ms; }
  void tap(Offset at) {
    down(at);
    wait(50);
    up();
  }
  double time() const { return time_; }

 private:
  PointerEvent make(PointerPhase phase, Offset at, std::uint32_t buttons) {
    PointerEvent e;
    e.phase = phase;
    e.kind = kind_;
    e.pointer = id_;
    e.position = at;
    e.buttons = buttons;
    e.timeMs = time_;
    return e;
  }
  void send(PointerPhase phase, Offset at, std::uint32_t buttons) {
    at_ = at;
    buttons_ = buttons;
    root_.dispatch(make(phase, at, buttons));
  }
  UiRoot& root_;
  int id_;
  PointerDeviceKind kind_;
  Offset at_;
  std::uint32_t buttons_ = 0;
  double time_ = 1000;
};

// A view shown at the top left of its own root, two frames in (the second
// lets what the first scheduled settle); a tap is a mouse click and a frame.
struct ShownView {
  UiRoot root;
  Size size;
  ShownView(ViewPtr v, Size s);
  void tap(Offset at) {
    FakePointer m(root, 1, PointerDeviceKind::mouse);
    m.tap(at);
    pump(root, size);
  }
};

inline ShownView::ShownView(ViewPtr v, Size s) : size(s) {
  root.setView(align(Alignment::topLeft(), std::move(v)));
  pump(root, size);
  pump(root, size);
}

}  // namespace zevo::kit::testing
