#pragma once
// Retained layout and paint objects. Constraints go down, sizes come up, and
// the parent sets each child's offset. Nodes are shared-owned: the element
// that made a node and the parent that holds it both keep it alive.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/foundation/pointer_event.h"

typedef struct _cairo cairo_t;

namespace zevo::kit {

class RenderNode;
class PipelineOwner;
struct PointerContext;
struct LayerCacheBudget;
using RenderNodePtr = std::shared_ptr<RenderNode>;

enum class FlexFit { tight, loose };

// What a parent keeps on each child. One struct serves every parent kind.
struct ParentData {
  Offset offset;
  int flex = 0;  // > 0: the child shares the free main-axis space of a flex
  FlexFit fit = FlexFit::tight;
  int index = -1;  // item index in a lazy list
  // Stack placement; any set field makes the child positioned.
  std::optional<double> left, top, right, bottom, width, height;
  bool isPositioned() const { return left || top || right || bottom || width || height; }
};

struct HitTestEntry {
  std::shared_ptr<RenderNode> target;
  Transform2D transform;  // root coordinates → the target's local coordinates
  Offset toLocal(Offset root) const { return transform.apply(root); }
};

// The targets under a point, innermost first.
class HitTestResult {
 public:
  void add(RenderNode& target);
  void pushTransform(const Transform2D& parentToChild);
  void popTransform();
  const std::vector<HitTestEntry>& path() const { return path_; }
  bool contains(const RenderNode* n) const;

 private:
  std::vector<HitTestEntry> path_;
  std::vector<Transform2D> stack_ = std::vector<Transform2D>(1);
};

class PaintContext {
 public:
  explicit PaintContext(cairo_t* cr) : cr_(cr) {}
  cairo_t* cr() const { return cr_; }
  // Paints `child` at `offset` in the current user space (the repaint
  // boundary cache is used when the child is one).
  void paintChild(RenderNode& child, Offset offset);
  // Paints `child` at `alpha`: directly when the child can apply an alpha to
  // its own output (images, blurs, cached boundaries), else through a group.
  void paintChildWithAlpha(RenderNode& child, Offset offset, double alpha);
  // The alpha the node being painted must apply (1 for everything else).
  double alpha() const { return alpha_; }

 private:
  cairo_t* cr_;
  double alpha_ = 1;
};

enum class ParentUsesSize { no, yes };

// Whole device pixels of a layer.
struct DeviceRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DeviceRect&) const = default;
};

class RenderNode : public std::enable_shared_from_this<RenderNode> {
 public:
  RenderNode();
  virtual ~RenderNode();
  RenderNode(const RenderNode&) = delete;
  RenderNode& operator=(const RenderNode&) = delete;

  // Tree. Adding a child marks this node for layout.
  RenderNode* parent() const { return parent_; }
  const std::vector<RenderNodePtr>& children() const { return children_; }
  RenderNode* child() const { return children_.empty() ? nullptr : children_.front().get(); }
  void insertChild(RenderNodePtr child, size_t index);
  void appendChild(RenderNodePtr child) { insertChild(std::move(child), children_.size()); }
  void removeChild(RenderNode* child);
  // Replaces the children; nodes kept keep their layout.
  void setChildren(std::vector<RenderNodePtr> children);
  void setChild(RenderNodePtr child);
  int depth() const { return depth_; }
  ParentData& parentData() { return parentData_; }
  const ParentData& parentData() const { return parentData_; }

  void attach(PipelineOwner* owner);
  void detach();
  PipelineOwner* owner() const { return owner_; }

  // Layout.
  void layout(const BoxConstraints& constraints, ParentUsesSize uses = ParentUsesSize::yes);
  const BoxConstraints& constraints() const { return constraints_; }
  Size size() const { return size_; }
  bool needsLayout() const { return needsLayout_; }
  void markNeedsLayout();
  bool hasLaidOut() const { return laidOut_; }
  // Used by the pipeline owner for relayout boundaries.
  void relayout();

  // Paint.
  bool needsPaint() const { return needsPaint_; }
  void markNeedsPaint();
  void setRepaintBoundary(bool on);
  bool isRepaintBoundary() const { return repaintBoundary_; }
  void paint(PaintContext& ctx, Offset offset);
  // A boundary brings its cached layer up to date at `ctx`'s device scale
  // without drawing it, so content about to appear paints a frame early;
  // other nodes do nothing.
  void paintLayer(PaintContext& ctx);

  // Hit testing: adds itself (and hit descendants first) when `position`
  // (local) is inside and something takes it; returns whether it was hit.
  virtual bool hitTest(HitTestResult& result, Offset position);
  // Whether performPaint honours PaintContext::alpha() for all it draws.
  virtual bool paintsWithAlpha() const { return repaintBoundary_; }
  // An event for this node; `e.localPosition` is in its coordinates.
  virtual void handleEvent(const PointerEvent& e, PointerContext& ctx) {
    (void)e;
    (void)ctx;
  }

  // Coordinates.
  virtual Transform2D childTransform(const RenderNode& child) const;
  // This node's local space → `ancestor`'s (nullptr: the root's).
  Transform2D transformTo(const RenderNode* ancestor) const;
  // Bounds of this node in `ancestor`'s coordinates.
  Rect rectIn(const RenderNode* ancestor) const;

  // Counters for tests and benchmarks.
  int debugLayoutCount() const { return layoutCount_; }
  int debugPaintCount() const { return paintCount_; }
  // Layer repaints confined to what changed in boundaries below (see
  // updateLayer), and the device pixels the last layer repaint covered.
  int debugPartialPaintCount() const { return partialPaintCount_; }
  long debugLastPaintArea() const { return lastPaintArea_; }

 protected:
  virtual void performLayout();
  virtual void performPaint(PaintContext& ctx, Offset offset);
  virtual bool hitTestChildren(HitTestResult& result, Offset position);
  virtual bool hitTestSelf(Offset) { return false; }
  // Sizes are kept inside the constraints whatever a subclass asks for.
  void setSize(Size s) { size_ = constraints_.constrain(s); }
  // Called when a child joins, so subclasses can reset its parent data.
  virtual void adoptChild(RenderNode&) {}
  void layoutChild(RenderNode& child, const BoxConstraints& c) { child.layout(c, ParentUsesSize::yes); }

 private:
  friend struct LayerCacheBudget;
  struct LayerCache;
  void setDepthFrom(int depth);
  // Repaints the cached layer when stale; false when it cannot be kept
  // within the layer budget (the cache is dropped). When only boundaries
  // below changed, just the device pixels where they show are cleared and
  // painted again.
  bool updateLayer(double scale, int w, int h);
  // The cached layer shows the node as it is now, at `scale`.
  bool layerIsCurrent(double scale) const;
  // Paints a boundary as its w × h device-pixel layer would show it at
  // `offset`, without the layer.
  void paintWhereLayerShows(PaintContext& ctx, Offset offset, int w, int h);
  // Adds to `out` the device rectangles of the layer painted with `serial`
  // that the boundaries below, as they change now, will paint differently;
  // false when one of them cannot tell where it showed.
  bool collectLayerDamage(std::uint64_t serial, std::vector<DeviceRect>& out) const;
  // Notes where the layer was just drawn (see LayerCache).
  void noteBlit(cairo_t* cr, DeviceRect rect, bool exact);
  void dropChild(RenderNode& child);

  RenderNode* parent_ = nullptr;
  std::vector<RenderNodePtr> children_;
  ParentData parentData_;
  PipelineOwner* owner_ = nullptr;
  int depth_ = 0;

  BoxConstraints constraints_;
  Size size_;
  bool needsLayout_ = true;
  bool laidOut_ = false;
  bool relayoutBoundary_ = false;
  bool needsPaint_ = true;
  // A boundary's own picture changed, not only that of a boundary below it.
  bool ownPaintDirty_ = true;
  bool repaintBoundary_ = false;
  std::unique_ptr<LayerCache> cache_;
  int layoutCount_ = 0;
  int paintCount_ = 0;
  int partialPaintCount_ = 0;
  long lastPaintArea_ = 0;
};

// The byte budget of every repaint boundary's cached surface together
// (ARGB, 4 bytes a device pixel); unlimited until set. A boundary whose
// surface would pass it drops the least recently drawn surfaces of other
// boundaries first (they paint afresh the next time they are drawn); one
// that alone would pass it paints without a cache. Lowering the limit drops
// surfaces at once; 0 keeps none. Main thread.
void setLayerCacheLimit(std::size_t bytes);
std::size_t layerCacheLimit();
// Bytes of the cached surfaces held now.
std::size_t layerCacheBytes();

// While one lives, a repaint boundary drawn at full opacity whose layer is
// not up to date draws straight into its parent's picture, and makes its
// layer the next time it is drawn. A window's first frame otherwise pays
// for surfaces nothing has reused yet: making, clearing and blitting them
// was most of that frame's paint. A boundary drawn with an alpha keeps its
// layer, which applies the alpha to the whole group. Main thread.
class PaintWithoutNewLayers {
 public:
  PaintWithoutNewLayers();
  ~PaintWithoutNewLayers();
  PaintWithoutNewLayers(const PaintWithoutNewLayers&) = delete;
  PaintWithoutNewLayers& operator=(const PaintWithoutNewLayers&) = delete;
};

// Owns the dirty lists and the root. Flushing lays out every dirty relayout
// boundary, shallowest first.
class PipelineOwner {
 public:
  void setRoot(RenderNodePtr root);
  RenderNode* root() const { return root_.get(); }
  // Lays the root out at `size` (tight) and flushes dirty nodes.
  void flushLayout(Size rootSize);
  bool hasDirtyLayout() const;
  bool hasDirtyPaint() const { return root_ && root_->needsPaint(); }
  // Paints the root into `cr` (user space = logical pixels).
  void paint(cairo_t* cr);

  // Called when something needs a new frame; set by the host.
  void setOnNeedsVisualUpdate(std::function<void()> fn) { onNeedsVisualUpdate_ = std::move(fn); }
  void requestVisualUpdate() {
    if (onNeedsVisualUpdate_) onNeedsVisualUpdate_();
  }

 private:
  friend class RenderNode;
  RenderNodePtr root_;
  std::vector<std::weak_ptr<RenderNode>> dirtyLayout_;
  Size rootSize_{-1, -1};
  std::function<void()> onNeedsVisualUpdate_;
};

// Builds a node and returns it as a typed shared pointer.
template <typename T, typename... A>
std::shared_ptr<T> makeNode(A&&... a) {
  return std::make_shared<T>(std::forward<A>(a)...);
}

}  // namespace zevo::kit
