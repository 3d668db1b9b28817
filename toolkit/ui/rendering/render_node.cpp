#include "toolkit/ui/rendering/render_node.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/painting/decoration.h"

namespace zevo::kit {

// Cached surfaces in the order they were last drawn, most recent first,
// and the budget they share.
struct LayerCacheBudget {
  std::list<RenderNode::LayerCache*> recent;
  std::size_t used = 0;
  std::size_t limit = std::numeric_limits<std::size_t>::max();
  // The surface of the last layer let go, kept warm for the next layer of
  // its size: a page switch drops the page it left as the next one opens,
  // so the new page paints into memory already mapped instead of a fresh,
  // zeroed allocation. Counted in `used`; the first thing room is made from.
  CairoSurface spare;
  std::size_t spareBytes = 0;
  bool evicting = false;  // surfaces dropped for room are not kept
  void keepSpare(CairoSurface s, std::size_t bytes) {
    dropSpare();
    if (evicting || !s || bytes > limit || used > limit - bytes) return;
    spare = std::move(s);
    spareBytes = bytes;
    used += bytes;
  }
  void dropSpare() {
    used -= spareBytes;
    spareBytes = 0;
    spare = CairoSurface();
  }
  // The spare when it is `w`×`h` (its bytes leave the count), else null.
  CairoSurface takeSpare(int w, int h) {
    if (!spare || cairo_image_surface_get_width(spare.get()) != w ||
        cairo_image_surface_get_height(spare.get()) != h)
      return CairoSurface();
    used -= spareBytes;
    spareBytes = 0;
    return std::move(spare);
  }
  // Drops the least recently drawn surfaces (never one being painted into)
  // until `extra` more bytes fit; false when they cannot.
  bool makeRoom(std::size_t extra);
};

static LayerCacheBudget& layerBudget() {
  static auto* budget = new LayerCacheBudget();
  return *budget;
}

struct RenderNode::LayerCache {
  explicit LayerCache(RenderNode& n) : owner(n) {}
  ~LayerCache() {
    const std::size_t n = bytes;
    CairoSurface s = std::move(surface);
    setSurface(CairoSurface(), 0);
    layerBudget().keepSpare(std::move(s), n);
  }
  LayerCache(const LayerCache&) = delete;
  LayerCache& operator=(const LayerCache&) = delete;

  // Takes `s` (of `bytes`) in place of the surface held, in the budget.
  void setSurface(CairoSurface s, std::size_t n) {
    auto& b = layerBudget();
    if (bytes) {
      b.recent.erase(place);
      b.used -= bytes;
    }
    surface = std::move(s);
    bytes = surface ? n : 0;
    if (bytes) {
      b.recent.push_front(this);
      place = b.recent.begin();
      b.used += bytes;
    }
  }
  void touch() {
    auto& b = layerBudget();
    if (bytes) b.recent.splice(b.recent.begin(), b.recent, place);
  }

  RenderNode& owner;
  CairoSurface surface;
  std::size_t bytes = 0;
  std::list<LayerCache*>::iterator place;
  bool painting = false;  // its surface is being drawn into
  double scale = 0;
  Size size;
  std::uint64_t paintSerial = 0;  // of its last repaint; unique to it
  // Where it was last drawn: into the layer repainted with `blitSerial`
  // (0: somewhere else), over `blitRect`, pixel for pixel when `blitExact`
  // (else `blitRect` bounds it), from a surface of blitWidth × blitHeight.
  std::uint64_t blitSerial = 0;
  DeviceRect blitRect;
  bool blitExact = false;
  int blitWidth = 0, blitHeight = 0;
  bool unblitted = false;  // repainted since it was last drawn
};

namespace {

// The layer being repainted, so that a boundary drawn into it can note
// where (groups inside it draw to its surface in its device space).
struct LayerInPaint {
  cairo_surface_t* surface = nullptr;
  std::uint64_t serial = 0;
};
LayerInPaint gLayerInPaint;
std::uint64_t gLayerSerial = 0;

long areaOf(const DeviceRect& r) {
  return long(r.width) * long(r.height);
}

DeviceRect intersect(const DeviceRect& a, const DeviceRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width),
            y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

DeviceRect bounding(const DeviceRect& a, const DeviceRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width),
            y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool LayerCacheBudget::makeRoom(std::size_t extra) {
  if (extra > limit) return false;
  if (used > limit - extra) dropSpare();
  evicting = true;
  auto it = recent.end();
  while (used > limit - extra && it != recent.begin()) {
    auto victim = std::prev(it);
    if ((*victim)->painting) {
      it = victim;
      continue;
    }
    (*victim)->owner.cache_.reset();  // unlinks `victim`; `it` stays valid
  }
  evicting = false;
  return used <= limit - extra;
}

void setLayerCacheLimit(std::size_t bytes) {
  auto& b = layerBudget();
  b.limit = bytes;
  b.dropSpare();
  b.makeRoom(0);
}
std::size_t layerCacheLimit() {
  return layerBudget().limit;
}
std::size_t layerCacheBytes() {
  return layerBudget().used;
}

void HitTestResult::add(RenderNode& target) { path_.push_back({target.shared_from_this(), stack_.back()}); }

void HitTestResult::pushTransform(const Transform2D& parentToChild) {
  stack_.push_back(parentToChild * stack_.back());
}

void HitTestResult::popTransform() {
  if (stack_.size() > 1) stack_.pop_back();
}

bool HitTestResult::contains(const RenderNode* n) const {
  return std::any_of(path_.begin(), path_.end(), [n](const HitTestEntry& e) { return e.target.get() == n; });
}

void PaintContext::paintChild(RenderNode& child, Offset offset) {
  const double saved = alpha_;
  alpha_ = 1;
  child.paint(*this, offset);
  alpha_ = saved;
}

void PaintContext::paintChildWithAlpha(RenderNode& child, Offset offset, double alpha) {
  if (alpha <= 0) return;
  if (alpha >= 1) return paintChild(child, offset);
  if (child.paintsWithAlpha()) {
    const double saved = alpha_;
    alpha_ = alpha;
    child.paint(*this, offset);
    alpha_ = saved;
    return;
  }
  // A group only as large as the child's box.
  CairoSave save(cr_);
  cairo_rectangle(cr_, offset.x, offset.y, child.size().width, child.size().height);
  cairo_clip(cr_);
  cairo_push_group(cr_);
  paintChild(child, offset);
  cairo_pop_group_to_source(cr_);
  cairo_paint_with_alpha(cr_, alpha);
}

RenderNode::RenderNode() = default;

RenderNode::~RenderNode() {
  for (auto& c : children_) c->parent_ = nullptr;
}

void RenderNode::setDepthFrom(int depth) {
  depth_ = depth;
  for (auto& c : children_) c->setDepthFrom(depth + 1);
}

void RenderNode::insertChild(RenderNodePtr child, size_t index) {
  if (!child || child.get() == this) return;
  if (child->parent_) child->parent_->removeChild(child.get());
  child->parent_ = this;
  child->parentData_.offset = {};
  child->setDepthFrom(depth_ + 1);
  adoptChild(*child);
  index = std::min(index, children_.size());
  RenderNode* raw = child.get();
  children_.insert(children_.begin() + long(index), std::move(child));
  if (owner_) raw->attach(owner_);
  // The child may carry dirty flags from before; its new parent must lay it out.
  raw->needsLayout_ = true;
  raw->markNeedsPaint();
  markNeedsLayout();
}

void RenderNode::dropChild(RenderNode& child) {
  child.parent_ = nullptr;
  child.relayoutBoundary_ = false;
  if (child.owner_) child.detach();
}

void RenderNode::removeChild(RenderNode* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  RenderNodePtr keep = *it;
  children_.erase(it);
  dropChild(*keep);
  markNeedsLayout();
}

void RenderNode::setChildren(std::vector<RenderNodePtr> next) {
  if (next == children_) return;
  for (auto& old : children_) {
    if (std::find(next.begin(), next.end(), old) == next.end()) dropChild(*old);
  }
  for (auto& c : next) {
    if (c->parent_ == this) continue;
    if (c->parent_) c->parent_->removeChild(c.get());
    c->parent_ = this;
    c->parentData_.offset = {};
    adoptChild(*c);
    c->needsLayout_ = true;
    c->needsPaint_ = true;
    c->ownPaintDirty_ = true;
    if (owner_) c->attach(owner_);
  }
  children_ = std::move(next);
  for (auto& c : children_) c->setDepthFrom(depth_ + 1);
  markNeedsLayout();
  markNeedsPaint();
}

void RenderNode::setChild(RenderNodePtr child) {
  std::vector<RenderNodePtr> v;
  if (child) v.push_back(std::move(child));
  setChildren(std::move(v));
}

void RenderNode::attach(PipelineOwner* owner) {
  owner_ = owner;
  for (auto& c : children_) c->attach(owner);
  if (needsLayout_ && owner && (relayoutBoundary_ || !parent_)) owner->dirtyLayout_.push_back(weak_from_this());
}

void RenderNode::detach() {
  owner_ = nullptr;
  for (auto& c : children_) c->detach();
}

void RenderNode::markNeedsLayout() {
  if (needsLayout_) {
    // Already dirty; but a boundary must be on the owner's list to be found.
    if (!parent_ && owner_) owner_->requestVisualUpdate();
    return;
  }
  needsLayout_ = true;
  if (parent_ && !relayoutBoundary_) {
    parent_->markNeedsLayout();
    return;
  }
  if (owner_) {
    owner_->dirtyLayout_.push_back(weak_from_this());
    owner_->requestVisualUpdate();
  }
}

void RenderNode::layout(const BoxConstraints& c, ParentUsesSize uses) {
  relayoutBoundary_ = uses == ParentUsesSize::no || c.isTight() || !parent_;
  if (!needsLayout_ && laidOut_ && c == constraints_) return;
  constraints_ = c;
  ++layoutCount_;
  performLayout();
  needsLayout_ = false;
  laidOut_ = true;
  markNeedsPaint();
}

void RenderNode::relayout() {
  if (!needsLayout_ || !laidOut_) return;
  ++layoutCount_;
  performLayout();
  needsLayout_ = false;
  markNeedsPaint();
}

void RenderNode::performLayout() {
  // Wrappers pass the constraints on and take their child's size; with
  // several children the largest one decides.
  Size biggest;
  for (auto& c : children_) {
    c->layout(constraints_);
    c->parentData_.offset = {};
    biggest.width = std::max(biggest.width, c->size().width);
    biggest.height = std::max(biggest.height, c->size().height);
  }
  setSize(biggest);
}

void RenderNode::markNeedsPaint() {
  // Walk to the root every time: a boundary above must recomposite even when
  // a node on the way is already marked. The first boundary on the way has
  // its own picture changed; those above only show that layer again.
  bool own = true;
  for (RenderNode* n = this; n; n = n->parent_) {
    n->needsPaint_ = true;
    if (own && n->repaintBoundary_) {
      n->ownPaintDirty_ = true;
      own = false;
    }
    if (!n->parent_ && n->owner_) n->owner_->requestVisualUpdate();
  }
}

void RenderNode::setRepaintBoundary(bool on) {
  if (repaintBoundary_ == on) return;
  repaintBoundary_ = on;
  if (!on) cache_.reset();
  markNeedsPaint();
}

bool RenderNode::collectLayerDamage(std::uint64_t serial, std::vector<DeviceRect>& out) const {
  for (const auto& child : children_) {
    const RenderNode& n = *child;
    if (!n.repaintBoundary_) {
      if (n.needsPaint_ && !n.collectLayerDamage(serial, out)) return false;
      continue;
    }
    const LayerCache* c = n.cache_.get();
    if (!n.needsPaint_ && !(c && c->unblitted)) continue;
    // Not drawn into this layer at its last repaint (drawn elsewhere,
    // without a layer of its own, or hidden): where it shows is unknown.
    if (!c || c->blitSerial != serial) return false;
    const int w = int(std::ceil(n.size_.width * c->scale)),
              h = int(std::ceil(n.size_.height * c->scale));
    if (w != c->blitWidth || h != c->blitHeight) return false;  // it will cover more or less
    std::vector<DeviceRect> inner;
    if (n.needsPaint_ && !n.ownPaintDirty_ && !c->unblitted && c->blitExact && c->size == n.size_ &&
        n.collectLayerDamage(c->paintSerial, inner)) {
      // Only boundaries below it changed: it redraws just their pixels.
      for (DeviceRect r : inner) {
        r.x += c->blitRect.x;
        r.y += c->blitRect.y;
        if (r = intersect(r, c->blitRect); areaOf(r) > 0) out.push_back(r);
      }
    } else {
      out.push_back(c->blitRect);
    }
  }
  return true;
}

namespace {
int gPaintsWithoutNewLayers = 0;
}  // namespace

PaintWithoutNewLayers::PaintWithoutNewLayers() {
  ++gPaintsWithoutNewLayers;
}
PaintWithoutNewLayers::~PaintWithoutNewLayers() {
  --gPaintsWithoutNewLayers;
}

bool RenderNode::layerIsCurrent(double scale) const {
  return !needsPaint_ && cache_ && cache_->scale == scale && cache_->size == size_;
}

bool RenderNode::updateLayer(double scale, int w, int h) {
  if (layerIsCurrent(scale)) return true;
  if (!cache_) cache_ = std::make_unique<LayerCache>(*this);
  bool fresh = false;  // a new image surface starts cleared
  bool kept = true;    // the surface holds the last picture, at this size
  if (!cache_->surface || cairo_image_surface_get_width(cache_->surface.get()) != w ||
      cairo_image_surface_get_height(cache_->surface.get()) != h) {
    kept = false;
    cache_->setSurface(CairoSurface(), 0);
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    CairoSurface reused = layerBudget().takeSpare(w, h);
    if (!layerBudget().makeRoom(bytes)) {
      cache_.reset();
      return false;
    }
    fresh = !reused;
    cache_->setSurface(reused ? std::move(reused)
                              : CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
                       bytes);
  }
  LayerCache& cache = *cache_;
  // Where only boundaries below changed, the rest of the picture stands:
  // their rectangles alone are cleared and painted again, through a clip
  // of whole device pixels, which leaves every pixel inside as a full
  // repaint makes it.
  std::vector<DeviceRect> damage;
  const DeviceRect all{0, 0, w, h};
  long area = areaOf(all);
  bool partial = kept && !ownPaintDirty_ && cache.scale == scale && cache.size == size_ &&
                 cache.paintSerial != 0 && collectLayerDamage(cache.paintSerial, damage);
  if (partial) {
    if (damage.size() > 16) {
      DeviceRect box = damage.front();
      for (const DeviceRect& r : damage) box = bounding(box, r);
      damage.assign(1, box);
    }
    long covered = 0;
    for (const DeviceRect& r : damage) covered += areaOf(intersect(r, all));
    // Past about half the layer a clip saves less than it costs.
    partial = covered * 2 < area;
    if (partial) area = covered;
  }
  CairoContext sub(cairo_create(cache.surface.get()));
  if (partial) {
    for (const DeviceRect& r : damage) cairo_rectangle(sub.get(), r.x, r.y, r.width, r.height);
    cairo_clip(sub.get());
  }
  if (!fresh) {
    cairo_set_operator(sub.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(sub.get());
    cairo_set_operator(sub.get(), CAIRO_OPERATOR_OVER);
  }
  cairo_scale(sub.get(), scale, scale);
  PaintContext inner(sub.get());
  ++paintCount_;
  if (partial) ++partialPaintCount_;
  lastPaintArea_ = area;
  cache.painting = true;
  cache.paintSerial = ++gLayerSerial;
  const LayerInPaint outer = gLayerInPaint;
  gLayerInPaint = {cache.surface.get(), cache.paintSerial};
  performPaint(inner, {0, 0});
  gLayerInPaint = outer;
  cache.painting = false;
  cache.unblitted = true;
  cache.scale = scale;
  cache.size = size_;
  needsPaint_ = false;
  ownPaintDirty_ = false;
  return true;
}

void RenderNode::noteBlit(cairo_t* cr, DeviceRect rect, bool exact) {
  LayerCache& c = *cache_;
  c.unblitted = false;
  if (!gLayerInPaint.surface || cairo_get_target(cr) != gLayerInPaint.surface) {
    c.blitSerial = 0;
    return;
  }
  if (c.blitSerial == gLayerInPaint.serial) {
    // Drawn twice into one layer: the rectangle bounds both.
    rect = bounding(rect, c.blitRect);
    exact = false;
  }
  c.blitSerial = gLayerInPaint.serial;
  c.blitRect = rect;
  c.blitExact = exact;
  c.blitWidth = cairo_image_surface_get_width(c.surface.get());
  c.blitHeight = cairo_image_surface_get_height(c.surface.get());
}

namespace {

// Where `offset` falls on `cr`'s target under an axis-aligned CTM, and the
// whole pixel a layer drawn there is blitted to. The CTM does not hold the
// surface's device scale, so pixels are CTM units × ds.
struct WholePixel {
  double ds, dx, dy, px, py;
};
WholePixel wholePixelOf(cairo_t* cr, Offset offset) {
  const double ds = surfaceScale(cr);
  double dx = offset.x, dy = offset.y;
  cairo_user_to_device(cr, &dx, &dy);
  return {ds, dx, dy, std::round(dx * ds), std::round(dy * ds)};
}

}  // namespace

void RenderNode::paintWhereLayerShows(PaintContext& ctx, Offset offset, int w, int h) {
  cairo_t* cr = ctx.cr();
  CairoSave save(cr);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0) {
    // At the whole device pixel the layer is blitted to, and clipped to the
    // pixels it covers, so the picture is the one the layer gives.
    const auto [ds, dx, dy, px, py] = wholePixelOf(cr, offset);
    const Offset at{offset.x + (px / ds - dx) / m.xx, offset.y + (py / ds - dy) / m.yy};
    cairo_rectangle(cr, at.x, at.y, w / (ds * m.xx), h / (ds * m.yy));
    cairo_clip(cr);
    performPaint(ctx, at);
    return;
  }
  cairo_rectangle(cr, offset.x, offset.y, size_.width, size_.height);
  cairo_clip(cr);
  performPaint(ctx, offset);
}

void RenderNode::paintLayer(PaintContext& ctx) {
  // Drawn ahead for a later frame: that frame makes the layer.
  if (!repaintBoundary_ || gPaintsWithoutNewLayers > 0) return;
  const double scale = deviceScale(ctx.cr());
  const int w = int(std::ceil(size_.width * scale)), h = int(std::ceil(size_.height * scale));
  // Past the budget the node stays dirty and paints directly when drawn.
  if (w > 0 && h > 0 && updateLayer(scale, w, h)) cache_->touch();
}

void RenderNode::paint(PaintContext& ctx, Offset offset) {
  if (!repaintBoundary_) {
    ++paintCount_;
    performPaint(ctx, offset);
    needsPaint_ = false;
    return;
  }
  cairo_t* cr = ctx.cr();
  const double scale = deviceScale(cr);
  const int w = int(std::ceil(size_.width * scale)), h = int(std::ceil(size_.height * scale));
  if (w <= 0 || h <= 0) {
    needsPaint_ = false;
    return;
  }
  if (gPaintsWithoutNewLayers > 0 && ctx.alpha() >= 1 && !layerIsCurrent(scale)) {
    // Made the next time it is drawn; a stale one would show then.
    cache_.reset();
    ++paintCount_;
    paintWhereLayerShows(ctx, offset, w, h);
    needsPaint_ = false;
    return;
  }
  if (!updateLayer(scale, w, h)) {
    // Past the budget on its own: drawn directly, as a plain node.
    ++paintCount_;
    performPaint(ctx, offset);
    needsPaint_ = false;
    return;
  }
  cache_->touch();
  CairoSave save(cr);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0) {
    // Blit at a whole device pixel so cached text stays sharp.
    const WholePixel at = wholePixelOf(cr, offset);
    const double ds = at.ds, px = at.px, py = at.py;
    noteBlit(cr, {int(px), int(py), w, h}, true);
    cairo_identity_matrix(cr);
    cairo_scale(cr, 1 / ds, 1 / ds);
    cairo_set_source_surface(cr, cache_->surface.get(), px, py);
    cairo_rectangle(cr, px, py, w, h);
    if (ctx.alpha() < 1) {
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, ctx.alpha());
    } else {
      cairo_fill(cr);
    }
  } else {
    cairo_translate(cr, offset.x, offset.y);
    cairo_scale(cr, 1 / scale, 1 / scale);
    // The device pixels the transformed surface reaches, with one more
    // around for the filter.
    const double ds = surfaceScale(cr);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    const double corners[4][2] = {{0, 0}, {double(w), 0}, {0, double(h)}, {double(w), double(h)}};
    for (const auto& corner : corners) {
      double x = corner[0], y = corner[1];
      cairo_user_to_device(cr, &x, &y);
      x0 = std::min(x0, x * ds);
      y0 = std::min(y0, y * ds);
      x1 = std::max(x1, x * ds);
      y1 = std::max(y1, y * ds);
    }
    const int bx = int(std::floor(x0)) - 1, by = int(std::floor(y0)) - 1;
    noteBlit(cr, {bx, by, int(std::ceil(x1)) + 1 - bx, int(std::ceil(y1)) + 1 - by}, false);
    cairo_set_source_surface(cr, cache_->surface.get(), 0, 0);
    cairo_paint_with_alpha(cr, ctx.alpha());
  }
  needsPaint_ = false;
}

void RenderNode::performPaint(PaintContext& ctx, Offset offset) {
  for (auto& c : children_) ctx.paintChild(*c, offset + c->parentData_.offset);
}

bool RenderNode::hitTest(HitTestResult& result, Offset position) {
  if (!size_.contains(position)) return false;
  if (hitTestChildren(result, position) || hitTestSelf(position)) {
    result.add(*this);
    return true;
  }
  return false;
}

bool RenderNode::hitTestChildren(HitTestResult& result, Offset position) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    RenderNode& c = **it;
    Transform2D inv;
    if (!childTransform(c).invert(inv)) continue;
    result.pushTransform(inv);
    const bool hit = c.hitTest(result, inv.apply(position));
    result.popTransform();
    if (hit) return true;
  }
  return false;
}

Transform2D RenderNode::childTransform(const RenderNode& child) const {
  return Transform2D::translation(child.parentData_.offset.x, child.parentData_.offset.y);
}

Transform2D RenderNode::transformTo(const RenderNode* ancestor) const {
  Transform2D t;
  for (const RenderNode* n = this; n->parent_ && n != ancestor; n = n->parent_) t = n->parent_->childTransform(*n) * t;
  return t;
}

Rect RenderNode::rectIn(const RenderNode* ancestor) const {
  const Transform2D t = transformTo(ancestor);
  const Offset a = t.apply({0, 0}), b = t.apply({size_.width, 0}), c = t.apply({0, size_.height}),
               d = t.apply({size_.width, size_.height});
  return {std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}), std::max({a.x, b.x, c.x, d.x}),
          std::max({a.y, b.y, c.y, d.y})};
}

void PipelineOwner::setRoot(RenderNodePtr root) {
  if (root_) root_->detach();
  root_ = std::move(root);
  rootSize_ = {-1, -1};
  if (root_) {
    root_->attach(this);
    root_->markNeedsPaint();
  }
  requestVisualUpdate();
}

bool PipelineOwner::hasDirtyLayout() const { return root_ && (root_->needsLayout() || !dirtyLayout_.empty()); }

void PipelineOwner::flushLayout(Size rootSize) {
  if (!root_) return;
  if (!(rootSize == rootSize_) || !root_->hasLaidOut()) {
    rootSize_ = rootSize;
    root_->layout(BoxConstraints::tight(rootSize), ParentUsesSize::no);
  }
  // Laying out a boundary can dirty others (lazy lists build rows); loop.
  while (!dirtyLayout_.empty()) {
    std::vector<std::shared_ptr<RenderNode>> nodes;
    for (auto& w : dirtyLayout_)
      if (auto n = w.lock()) nodes.push_back(std::move(n));
    dirtyLayout_.clear();
    std::sort(nodes.begin(), nodes.end(), [](auto& a, auto& b) { return a->depth() < b->depth(); });
    for (auto& n : nodes) {
      if (n->owner() != this || !n->needsLayout()) continue;
      if (n.get() == root_.get())
        root_->layout(BoxConstraints::tight(rootSize_), ParentUsesSize::no);
      else
        n->relayout();
    }
  }
}

void PipelineOwner::paint(cairo_t* cr) {
  if (!root_) return;
  PaintContext ctx(cr);
  root_->paint(ctx, {0, 0});
}

}  // namespace zevo::kit
