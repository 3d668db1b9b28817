/*
 * Drives a view tree from build through layout to paint and funnels requests for another frame
 * into one callback. The build owner, scheduler and pipeline all report to requestFrame, which
 * notifies the host once until a frame starts. A frame builds dirty elements first, since building
 * can change what must be laid out, then lays out and paints. Pointer events and the cursor go
 * through the router.
 */
#include "toolkit/ui/ui_root.h"

#include "toolkit/ui/pointer_router.h"
#include "toolkit/ui/render_box.h"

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
  scheduler_.setOnNeedsFrame([this] { requestFrame(); });
  pipeline_.setOnNeedsVisualUpdate([this] { requestFrame(); });
}

UiRoot::~UiRoot() {
  router_->reset();
  if (root_) root_->unmount();
  pipeline_.setRoot(nullptr);
  root_.reset();
  buildOwner_.finalizeTree();
}

void UiRoot::setView(ViewPtr app) {
  auto view = std::make_shared<RootView>(std::move(app));
  if (root_) {
    // Later views update the mounted root element in place, so the pipeline keeps the node it got
    // at the first mount.
    root_->update(view);
  } else {
    root_ = Element::mountRoot(view, buildOwner_);
    pipeline_.setRoot(static_cast<RenderElement&>(*root_).node());
  }
  buildOwner_.finalizeTree();
  requestFrame();
}

void UiRoot::layoutFrame(Size size) {
  frameRequested_ = false;
  size_ = size;
  router_->beginFrame();
  buildOwner_.buildScope();
  pipeline_.flushLayout(size);
}

void UiRoot::render(cairo_t* cr, Size size) {
  layoutFrame(size);
  pipeline_.paint(cr);
  frameRequested_ = false;
}

bool UiRoot::dispatch(const PointerEvent& e) { return router_->dispatch(e); }

const std::string& UiRoot::cursor() const { return router_->cursor(); }

bool UiRoot::needsFrame() const {
  // Asks the parts themselves, not frameRequested_, which render has just cleared.
  return buildOwner_.hasDirtyElements() || pipeline_.hasDirtyLayout() || pipeline_.hasDirtyPaint() ||
         router_->needsFrame() || scheduler_.hasScheduledFrame();
}

void UiRoot::requestFrame() {
  if (frameRequested_) return;
  frameRequested_ = true;
  if (onNeedsFrame_) onNeedsFrame_();
}

}  // namespace zevo::kit
