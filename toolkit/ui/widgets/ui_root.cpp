/*
 * Runs one UI tree through its frames. A new view, pixel ratio, animation switch or frame size
 * goes through mountOrUpdate, which wraps the app in a fresh media scope and mounts the root
 * element or updates it. render calls layoutFrame, which rebuilds dirty elements before it flushes
 * layout, and then paints. Change notices from the build owner, scheduler and pipeline all meet in
 * requestFrame, where frameRequested_ merges them into one call to the host until a frame clears
 * it.
 */
#include "toolkit/ui/widgets/ui_root.h"

#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/pointer_router.h"

namespace zevo::kit {
namespace {

class RootView : public SingleChildRenderView {
 public:
  using SingleChildRenderView::SingleChildRenderView;
  RenderNodePtr createRenderNode(BuildContext&) const override { return makeNode<RenderProxy>(); }
};

}  // namespace

UiRoot::UiRoot() : router_(std::make_unique<PointerRouter>(*this)) {
  buildOwner_.setOnNeedsBuild([this] { requestFrame(); });
  buildOwner_.setScheduler(&scheduler_);
  buildOwner_.setFocusManager(&focus_);
  buildOwner_.setPointerRouter(router_.get());
  scheduler_.setOnNeedsFrame([this] { requestFrame(); });
  pipeline_.setOnNeedsVisualUpdate([this] { requestFrame(); });
}

UiRoot::~UiRoot() {
  // The router lets go first, while the elements and nodes still exist, and the pipeline drops its
  // root before the root element is freed.
  router_->reset();
  if (root_) root_->unmount();
  pipeline_.setRoot(nullptr);
  root_.reset();
  buildOwner_.finalizeTree();
}

void UiRoot::setView(ViewPtr app) {
  app_ = std::move(app);
  mountOrUpdate();
}

void UiRoot::setPixelRatio(double ratio) {
  if (ratio == pixelRatio_) return;
  pixelRatio_ = ratio;
  if (app_) mountOrUpdate();
}

void UiRoot::setDisableAnimations(bool off) {
  if (off == disableAnimations_) return;
  disableAnimations_ = off;
  if (app_) mountOrUpdate();
}

void UiRoot::mountOrUpdate() {
  MediaData media;
  media.size = size_;
  media.pixelRatio = pixelRatio_;
  media.disableAnimations = disableAnimations_;
  auto view = std::make_shared<RootView>(mediaScope(media, app_));
  if (root_) {
    root_->update(view);
  } else {
    root_ = Element::mountRoot(view, buildOwner_);
    // Done on the first mount only; later calls update the same root element.
    pipeline_.setRoot(static_cast<RenderElement&>(*root_).node());
  }
  buildOwner_.finalizeTree();
  requestFrame();
}

void UiRoot::layoutFrame(Size size) {
  frameRequested_ = false;
  if (!(size == size_)) {
    // Set before mountOrUpdate reads it for the media scope, so the buildScope below already works
    // with the new size in this frame.
    size_ = size;
    if (app_) mountOrUpdate();
  }
  router_->beginFrame();
  buildOwner_.buildScope();
  pipeline_.flushLayout(size);
}

void UiRoot::render(cairo_t* cr, Size size) {
  layoutFrame(size);
  if (withoutNewLayers_) {
    withoutNewLayers_ = false;
    {
      PaintWithoutNewLayers direct;
      pipeline_.paint(cr);
    }
    // Cleared before markNeedsPaint, so that a request it raises gets past the early return in
    // requestFrame.
    frameRequested_ = false;
    // The frame after draws the layers the boundaries keep from then on.
    if (RenderNode* r = renderRoot()) r->markNeedsPaint();
    return;
  }
  pipeline_.paint(cr);
  frameRequested_ = false;
}

bool UiRoot::dispatch(const PointerEvent& e) { return router_->dispatch(e); }

namespace {
void markTreeDirty(RenderNode* n) {
  n->markNeedsPaint();
  for (auto& c : n->children()) markTreeDirty(c.get());
}
}  // namespace

void UiRoot::markNeedsFullRepaint() {
  if (RenderNode* r = renderRoot()) markTreeDirty(r);
}

const std::string& UiRoot::cursor() const { return router_->cursor(); }

bool UiRoot::needsRedraw() const {
  return buildOwner_.hasDirtyElements() || pipeline_.hasDirtyLayout() || pipeline_.hasDirtyPaint() ||
         router_->needsFrame();
}

bool UiRoot::needsFrame() const { return needsRedraw() || scheduler_.hasScheduledFrame(); }

void UiRoot::requestFrame() {
  if (frameRequested_) return;
  frameRequested_ = true;
  if (onNeedsFrame_) onNeedsFrame_();
}

}  // namespace zevo::kit
