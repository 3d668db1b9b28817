/*
 * Implements nodes that alter how their children are drawn: decoration, opacity, transforms,
 * clips, blur and custom painters. Changed settings ask for a repaint and leave layout alone,
 * except for the preferred size of RenderCustomPaint. Nodes that move their child do so only when
 * painting, so their childTransform has to describe the same mapping as performPaint. RenderBlur
 * keeps its last blurred picture together with a key of everything it was made from, and blurs
 * again only when that key changes.
 */
#include "toolkit/ui/rendering/render_effects.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "toolkit/ui/foundation/cairo_handles.h"

namespace zevo::kit {

void RenderDecorated::setDecoration(const BoxDecoration& d) {
  if (d == decoration_) return;
  decoration_ = d;
  markNeedsPaint();
}

void RenderDecorated::performLayout() {
  if (RenderNode* c = child()) {
    layoutChild(*c, constraints());
    setSize(c->size());
  } else {
    // One unbounded direction drops both to the minimum: a maximum of 100 by infinity with no
    // minimum gives 0 by 0, not 100 by 0.
    setSize(constraints().biggest().width < kInfinity && constraints().biggest().height < kInfinity
                ? constraints().biggest()
                : constraints().smallest());
  }
}

void RenderDecorated::performPaint(PaintContext& ctx, Offset offset) {
  const Rect r = Rect::fromOffsetSize(offset, size());
  const double scale = deviceScale(ctx.cr());
  // The position decides whether the decoration goes under or over the children, so exactly one
  // side of the child painting draws it.
  if (position_ == DecorationPosition::background) paintDecoration(ctx.cr(), decoration_, r, scale);
  RenderNode::performPaint(ctx, offset);
  if (position_ == DecorationPosition::foreground) paintDecoration(ctx.cr(), decoration_, r, scale);
}

bool RenderDecorated::hitTestSelf(Offset p) {
  // A missing or fully transparent colour without a gradient does not catch hits. Otherwise the
  // outline decides, so points cut off by rounded corners miss as well.
  const bool paints = (decoration_.color && !decoration_.color->isTransparent()) || decoration_.gradient;
  return paints && decoration_.outline(Rect::fromOffsetSize({}, size())).contains(p);
}

void RenderOpacity::setOpacity(double o) {
  if (o == opacity_) return;
  opacity_ = o;
  markNeedsPaint();
}

void RenderOpacity::performPaint(PaintContext& ctx, Offset offset) {
  if (opacity_ <= 0) return;
  for (auto& c : children()) ctx.paintChildWithAlpha(*c, offset + c->parentData().offset, opacity_);
}

void RenderPaintAhead::setAhead(Ahead ahead) {
  if (ahead == ahead_) return;
  ahead_ = ahead;
  markNeedsPaint();
}

void RenderPaintAhead::performPaint(PaintContext& ctx, Offset offset) {
  if (ahead_ == Ahead::no) {
    for (auto& c : children())
      ctx.paintChildWithAlpha(*c, offset + c->parentData().offset, ctx.alpha());
    return;
  }
  // In this state the child has been laid out but nothing is drawn.
  if (ahead_ == Ahead::layOut) return;
  // Walks down through wrappers with a single child to the first repaint boundary and has it paint
  // its layer. The walk also ends at a node with no children or with several, which is then used
  // itself.
  RenderNode* n = child();
  while (n && !n->isRepaintBoundary() && n->children().size() == 1) n = n->child();
  if (n) n->paintLayer(ctx);
}

void RenderTransform::setTransform(const Transform2D& t, Alignment origin) {
  if (t == transform_ && origin == origin_) return;
  transform_ = t;
  origin_ = origin;
  markNeedsPaint();
}

Transform2D RenderTransform::effective() const {
  // Inscribing an empty size turns the alignment into a point: the centre of a 100 by 40 box is
  // (50, 20).
  const Offset o = origin_.inscribe(size(), {0, 0});
  // Read from right to left: move the origin to zero, transform, move back. Scaling by 2 about
  // (50, 20) leaves that point in place and sends (0, 0) to (-50, -20).
  return Transform2D::translation(o.x, o.y) * transform_ * Transform2D::translation(-o.x, -o.y);
}

Transform2D RenderTransform::childTransform(const RenderNode& c) const {
  const Offset o = c.parentData().offset;
  return effective() * Transform2D::translation(o.x, o.y);
}

bool RenderTransform::hitTest(HitTestResult& result, Offset position) {
  // There is no check against this node's own size, because the transform can carry the child
  // outside it. The node joins the result only when a child was hit, and after that child.
  if (!hitTestChildren(result, position)) return false;
  result.add(*this);
  return true;
}

void RenderTransform::performPaint(PaintContext& ctx, Offset offset) {
  cairo_t* cr = ctx.cr();
  CairoSave save(cr);
  cairo_translate(cr, offset.x, offset.y);
  const Transform2D t = effective();
  // cairo_matrix_t stores xx, yx, xy, yy in this order; swapping the middle two would turn
  // rotations the other way.
  cairo_matrix_t m{t.xx, t.yx, t.xy, t.yy, t.x0, t.y0};
  cairo_transform(cr, &m);
  // The node's offset is already in the matrix, so only the child's own offset is added.
  for (auto& c : children()) ctx.paintChildWithAlpha(*c, c->parentData().offset, ctx.alpha());
}

bool RenderTransform::paintsWithAlpha() const {
  // Alpha can be handed down only to a single child: fading several one by one would let them show
  // through where they overlap.
  return isRepaintBoundary() || (children().size() == 1 && children().front()->paintsWithAlpha());
}

void RenderFractionalTranslation::setFraction(Offset f) {
  if (f == fraction_) return;
  fraction_ = f;
  markNeedsPaint();
}

Transform2D RenderFractionalTranslation::childTransform(const RenderNode& c) const {
  const Offset o = c.parentData().offset;
  // The fraction is of this node's size, so (1, 0) on a node 300 wide moves the child 300 to the
  // right. performPaint adds the same shift.
  return Transform2D::translation(o.x + fraction_.x * size().width, o.y + fraction_.y * size().height);
}

bool RenderFractionalTranslation::hitTest(HitTestResult& result, Offset position) {
  if (!hitTestChildren(result, position)) return false;
  result.add(*this);
  return true;
}

void RenderFractionalTranslation::performPaint(PaintContext& ctx, Offset offset) {
  RenderNode::performPaint(ctx, offset + Offset{fraction_.x * size().width, fraction_.y * size().height});
}

void RenderClip::setRadius(const BorderRadius& r) {
  if (r == radius_) return;
  radius_ = r;
  markNeedsPaint();
}

void RenderClip::setPath(PathFn fn) {
  // Two callables cannot be compared, so each call asks for a repaint.
  path_ = std::move(fn);
  markNeedsPaint();
}

void RenderClip::setAntialias(bool on) {
  if (on == antialias_) return;
  antialias_ = on;
  markNeedsPaint();
}

void RenderClip::addClip(cairo_t* cr, Offset offset) const {
  const Rect r = Rect::fromOffsetSize(offset, size());
  switch (shape_) {
    case ClipShape::rect: cairo_rectangle(cr, r.left, r.top, r.width(), r.height()); break;
    case ClipShape::rrect: addRRectPath(cr, RRect::make(r, radius_)); break;
    case ClipShape::path:
      if (path_) {
        // Restoring undoes the translation but keeps the path, which cairo does not count as saved
        // state and has already transformed point by point.
        CairoSave save(cr);
        cairo_translate(cr, offset.x, offset.y);
        path_(cr, size());
      } else {
        cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
      }
      break;
  }
}

void RenderClip::performPaint(PaintContext& ctx, Offset offset) {
  cairo_t* cr = ctx.cr();
  CairoSave save(cr);
  // cairo_clip uses the antialias mode in force when it is called. It is set back afterwards so
  // that a hard clip edge does not make the children's drawing jagged too.
  cairo_set_antialias(cr, antialias_ ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // Drops any path left over from earlier drawing, which would otherwise become part of the clip.
  cairo_new_path(cr);
  addClip(cr, offset);
  cairo_clip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  RenderNode::performPaint(ctx, offset);
}

bool RenderClip::hitTest(HitTestResult& result, Offset position) {
  if (!size().contains(position)) return false;
  if (shape_ == ClipShape::rrect && !RRect::make(Rect::fromOffsetSize({}, size()), radius_).contains(position))
    return false;
  if (shape_ == ClipShape::path && path_) {
    // cairo_in_fill tests geometry alone and ignores the surface's size, so a single pixel is
    // enough to get a context. The path is built in local coordinates, like position.
    CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    CairoContext cr(cairo_create(s.get()));
    path_(cr.get(), size());
    if (!cairo_in_fill(cr.get(), position.x, position.y)) return false;
  }
  return RenderNode::hitTest(result, position);
}

namespace {

// FNV-1a over the pixel rows (64 bits at a time).
std::uint64_t digestOf(cairo_surface_t* img) {
  cairo_surface_flush(img);
  const auto* data = cairo_image_surface_get_data(img);
  const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
  const int stride = cairo_image_surface_get_stride(img);
  std::uint64_t d = 1469598103934665603ull;
  // Assumes four bytes per pixel and stops there, leaving out the padding that stride may add,
  // whose content is not part of the picture.
  const size_t rowBytes = size_t(w) * 4;
  for (int y = 0; y < h; ++y) {
    const auto* row = data + size_t(y) * stride;
    size_t i = 0;
    for (; i + 8 <= rowBytes; i += 8) {
      std::uint64_t v;
      // memcpy reads the word without breaking alignment or aliasing rules.
      std::memcpy(&v, row + i, 8);
      d = (d ^ v) * 1099511628211ull;
    }
    // Takes what does not fill a word: a row 5 pixels wide has 20 bytes, two words and 4 bytes
    // here.
    for (; i < rowBytes; ++i) d = (d ^ row[i]) * 1099511628211ull;
  }
  return d;
}

}  // namespace

void RenderBlur::setSigma(double s) {
  if (s == sigma_) return;
  sigma_ = s;
  markNeedsPaint();
}

void RenderBlur::setEdge(BlurEdge e) {
  if (e == edge_) return;
  edge_ = e;
  markNeedsPaint();
}

void RenderBlur::performPaint(PaintContext& ctx, Offset offset) {
  cairo_t* cr = ctx.cr();
  const double device = deviceScale(cr);
  const double sigmaDevice = sigma_ * device;
  // Below half a device pixel the blur would hardly show, so the children are painted directly.
  if (sigmaDevice < 0.5) {
    for (auto& c : children()) ctx.paintChildWithAlpha(*c, offset + c->parentData().offset, ctx.alpha());
    return;
  }
  // Large blurs are computed on a smaller copy (sigma stays ≥ 2 there) and
  // scaled back up: the result is as smooth and the work drops by factor².
  const double factor = std::clamp(std::floor(sigmaDevice / 2), 1.0, 8.0);
  // For sigma 6 at device scale 1 the factor is 3, so the copy is a third of the size and its
  // sigma is 2. A sigma of 40 would ask for 20 but stops at 8, leaving 5.
  const double scale = device / factor;
  const double sigma = sigma_ * scale;
  // Three sigmas hold nearly all of a Gaussian's weight. With sigma 2 the pad is 6, so a box 24
  // wide needs 24 / 3 + 2 × 6 = 20 pixels.
  const int pad = int(std::ceil(sigma * 3));
  const int w = int(std::ceil(size().width * scale)) + 2 * pad, h = int(std::ceil(size().height * scale)) + 2 * pad;
  if (w <= 0 || h <= 0) return;
  // How far the picture extends beyond the box in user units: 6 / (1/3) = 18 in that example. A
  // clamped blur ends at the box, and its pad exists only in the small image.
  const double padUser = edge_ == BlurEdge::clamp ? 0 : pad / scale;
  auto composite = [&] {
    CairoSave save(cr);
    cairo_translate(cr, offset.x - padUser, offset.y - padUser);
    cairo_scale(cr, 1 / device, 1 / device);
    cairo_set_source_surface(cr, cached_.get(), 0, 0);
    // Alpha enters here and not in the key, so a fade reuses the blurred picture.
    cairo_paint_with_alpha(cr, ctx.alpha());
  };
  // Every change below marks this node too: unmarked, the last picture holds.
  if (!needsPaint() && cached_ && cachedKey_.width == w && cachedKey_.height == h && cachedKey_.sigma == sigma_ &&
      cachedKey_.device == device && cachedKey_.edge == edge_ && cachedKey_.size == size())
    return composite();
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  {
    CairoContext sub(cairo_create(img.get()));
    if (edge_ == BlurEdge::clamp) {
      // Paint the child unpadded, then spread its edge pixels into the pad.
      const int iw = w - 2 * pad, ih = h - 2 * pad;
      CairoSurface inner(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(iw, 1), std::max(ih, 1)));
      {
        CairoContext ic(cairo_create(inner.get()));
        cairo_scale(ic.get(), scale, scale);
        PaintContext innerCtx(ic.get());
        RenderNode::performPaint(innerCtx, {0, 0});
      }
      cairo_set_source_surface(sub.get(), inner.get(), pad, pad);
      // Repeats the outermost pixels into the pad. Otherwise the blur would mix in transparent
      // ones and the rim would fade.
      cairo_pattern_set_extend(cairo_get_source(sub.get()), CAIRO_EXTEND_PAD);
      cairo_paint(sub.get());
    } else {
      cairo_translate(sub.get(), pad, pad);
      cairo_scale(sub.get(), scale, scale);
      PaintContext inner(sub.get());
      RenderNode::performPaint(inner, {0, 0});
    }
  }
  // The blurred picture is kept at device resolution with a digest of its
  // small unblurred input: a repaint of the same content (a full-window
  // repaint, a theme change elsewhere) costs one copy instead of a blur and
  // an upscale of the whole box.
  const BlurKey key{digestOf(img.get()), w, h, sigma_, device, edge_, size()};
  if (!cached_ || !(key == cachedKey_)) {
    // Works on img in place, which is why the digest in the key is taken beforehand.
    gaussianBlur(img.get(), sigma);
    const int cw = int(std::ceil((size().width + 2 * padUser) * device)),
              ch = int(std::ceil((size().height + 2 * padUser) * device));
    cached_ = CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(cw, 1), std::max(ch, 1)));
    CairoContext up(cairo_create(cached_.get()));
    cairo_scale(up.get(), device, device);
    cairo_translate(up.get(), padUser, padUser);
    if (edge_ == BlurEdge::clamp) {
      // Cuts off the spread pixels of the pad, which would otherwise show past the box.
      cairo_rectangle(up.get(), 0, 0, size().width, size().height);
      cairo_clip(up.get());
    }
    // One unit is now one pixel of the small image, and drawing it at -pad puts the box's corner
    // back at the origin. Together with the device scale this enlarges by factor.
    cairo_scale(up.get(), 1 / scale, 1 / scale);
    cairo_set_source_surface(up.get(), img.get(), -pad, -pad);
    // Bilinear is exact enough for an image that has no detail left.
    cairo_pattern_set_filter(cairo_get_source(up.get()), CAIRO_FILTER_BILINEAR);
    cairo_paint(up.get());
    cachedKey_ = key;
    ++blurs_;
  }
  composite();
}

RenderCustomPaint::RenderCustomPaint(std::shared_ptr<const Painter> p, Size preferred) : preferred_(preferred) {
  setPainter(std::move(p));
}

// The subscribed callback holds this, so it has to be cancelled before the node goes away.
RenderCustomPaint::~RenderCustomPaint() { listen(nullptr); }

void RenderCustomPaint::listen(const Listenable* source) {
  // The same source keeps its subscription, so swapping painters that share one costs nothing.
  if (source == source_) return;
  subscription_.cancel();
  source_ = source;
  if (source_) subscription_ = source_->listen([this] { markNeedsPaint(); });
}

void RenderCustomPaint::setPainter(std::shared_ptr<const Painter> p) {
  const Painter* old = painter_.get();
  // Repaint unless proven needless: the same object or no painter before and after needs none, and
  // a painter of the same type decides for itself. shouldRepaint is not asked about another type,
  // since it may rely on getting its own.
  bool repaint = true;
  if (old && p) {
    if (p.get() == old)
      repaint = false;
    else if (typeid(*p) == typeid(*old))
      repaint = p->shouldRepaint(*old);
  } else if (!old && !p) {
    repaint = false;
  }
  // old points at the painter released here, so the comparison has to be finished by now.
  painter_ = std::move(p);
  listen(painter_ ? painter_->repaint() : nullptr);
  if (repaint) markNeedsPaint();
}

void RenderCustomPaint::setPreferredSize(Size s) {
  if (s == preferred_) return;
  preferred_ = s;
  markNeedsLayout();
}

void RenderCustomPaint::performLayout() {
  if (RenderNode* c = child()) {
    layoutChild(*c, constraints());
    // With a child, its size wins and the preferred size is not used.
    setSize(c->size());
  } else {
    setSize(preferred_);
  }
}

void RenderCustomPaint::performPaint(PaintContext& ctx, Offset offset) {
  if (painter_) {
    // The painter draws in local coordinates and under the child; the save keeps its clip,
    // transform and colours from reaching the child.
    CairoSave save(ctx.cr());
    cairo_translate(ctx.cr(), offset.x, offset.y);
    painter_->paint(ctx.cr(), size());
  }
  RenderNode::performPaint(ctx, offset);
}

bool RenderCustomPaint::hitTestSelf(Offset p) { return painter_ && painter_->hitTest(p); }

}  // namespace zevo::kit
