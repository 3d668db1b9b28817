/*
 * Provides window data to a subtree and scales subtrees by a zoom factor. zoomScope() does both
 * together: it reads the surrounding media, derives the zoomed one for its child, and puts a
 * render node between them that divides constraints on the way down and multiplies size and
 * painting on the way up.
 */
#include "toolkit/ui/widgets/media.h"

#include <cairo.h>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_node.h"

namespace zevo::kit {
namespace {

// Lays its child out at size ÷ zoom and paints it ×zoom, so everything
// inside (text included) is drawn sharp at the larger scale.
class RenderZoom : public RenderNode {
 public:
  explicit RenderZoom(double z) : zoom_(z) {}
  void setZoom(double z) {
    if (z == zoom_) return;
    zoom_ = z;
    markNeedsLayout();
  }
  Transform2D childTransform(const RenderNode&) const override { return Transform2D::scaling(zoom_, zoom_); }

 protected:
  void performLayout() override {
    const BoxConstraints& c = constraints();
    if (RenderNode* k = child()) {
      auto div = [this](double v) { return v < kInfinity ? v / zoom_ : v; };
      // At zoom 1.25 a maximum width of 1000 reaches the child as 800; a child 800 wide then makes
      // this node 1000 wide again. Infinite limits stay infinite.
      layoutChild(*k, {div(c.minWidth), div(c.maxWidth), div(c.minHeight), div(c.maxHeight)});
      setSize({k->size().width * zoom_, k->size().height * zoom_});
    } else {
      setSize(c.smallest());
    }
  }
  void performPaint(PaintContext& ctx, Offset offset) override {
    RenderNode* k = child();
    if (!k) return;
    CairoSave save(ctx.cr());
    // Translating before scaling keeps the offset in the parent's units; the other order would
    // multiply it by the zoom.
    cairo_translate(ctx.cr(), offset.x, offset.y);
    cairo_scale(ctx.cr(), zoom_, zoom_);
    ctx.paintChild(*k, {0, 0});
  }

 private:
  double zoom_;
};

class MediaView : public InheritedView {
 public:
  MediaView(MediaData d, ViewPtr child) : InheritedView(std::move(child)), data(d) {}
  bool updateShouldNotify(const InheritedView& old) const override {
    return !(static_cast<const MediaView&>(old).data == data);
  }
  MediaData data;
};

}  // namespace

const MediaData& mediaOf(BuildContext& ctx) {
  // Static because a reference to it is returned.
  static const MediaData fallback;
  const auto* m = ctx.dependOn<MediaView>();
  return m ? m->data : fallback;
}

ViewPtr mediaScope(MediaData data, ViewPtr child) { return std::make_shared<MediaView>(data, std::move(child)); }

ViewPtr zoomScope(double zoom, ViewPtr child) {
  // Clamped once here so that the render node and the media agree: a request for 2.0 scales by
  // 1.65 in both.
  const double z = std::clamp(zoom, MediaData::kMinZoom, MediaData::kMaxZoom);
  return builder([z, child](BuildContext& ctx) {
    const MediaData inner = mediaOf(ctx).zoomed(z);
    return std::make_shared<NodeView<RenderZoom, SingleChildRenderView>>(
        [z] { return makeNode<RenderZoom>(z); }, [z](RenderZoom& n) { n.setZoom(z); }, mediaScope(inner, child));
  });
}

int widthBreakpoint(double width) {
  // The limits belong to the wider class: 459 gives 0, 460 gives 1 and 1040 gives 3.
  if (width < 460) return 0;
  if (width < 760) return 1;
  if (width < 1040) return 2;
  return 3;
}

}  // namespace zevo::kit
