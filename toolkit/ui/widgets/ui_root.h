#pragma once
// The root of one drawn UI: the element tree, its render tree and the frame
// steps. The engine's view widget drives it:
//   render(cr, size)   — build, lay out and paint a frame (GTK draw)
//   dispatch(event)    — pointer input in logical pixels
//   needsFrame()       — whether anything would change on the next frame
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/focus.h"

typedef struct _cairo cairo_t;

namespace zevo::kit {

class PointerRouter;

class UiRoot {
 public:
  UiRoot();
  ~UiRoot();
  UiRoot(const UiRoot&) = delete;
  UiRoot& operator=(const UiRoot&) = delete;

  // The app's view; it sees a media scope with the frame's size.
  void setView(ViewPtr app);
  // The size the first frame will have, for a view set before it: the tree
  // is then built once at that size instead of at none and again at the
  // first frame. Frames still lay out at the size they are given.
  void setExpectedSize(Size size) {
    if (!root_) size_ = size;
  }
  // Device pixels per logical pixel, and the animations switch the media
  // scope reports.
  void setPixelRatio(double ratio);
  void setDisableAnimations(bool off);
  // Start of a display frame: runs tickers and frame callbacks with the frame
  // clock's time. Call before render().
  // A change made from here on asks for a frame again, even if this frame
  // ends up drawing nothing.
  void beginFrame(FrameTime timestamp) {
    frameRequested_ = false;
    scheduler_.beginFrame(timestamp);
  }
  // Builds dirty elements and lays out at `size`; render() calls it.
  void layoutFrame(Size size);
  // A whole frame into `cr` (user space = logical pixels; scale it for the
  // pixel ratio before calling).
  void render(cairo_t* cr, Size size);
  // The next frame draws its repaint boundaries without making their layers
  // (see PaintWithoutNewLayers), and asks for one more frame, which makes
  // them: for a window's first frame, whose layers nothing has reused yet.
  // Into a window's X pixmap that frame is drawn by the X server, in
  // parallel with this thread; its rendering may differ slightly from
  // ours (a glyph's overlapping contours come out brighter) until the frame
  // after, which blits the layers drawn here. Drawing the frame into an
  // image here first kept it exact but cost 12 ms of its 150.
  void paintNextFrameWithoutNewLayers() { withoutNewLayers_ = true; }
  // A key for the focused node; false when nothing handled it.
  bool dispatchKey(const KeyEvent& e) { return focus_.dispatchKey(e); }
  FocusManager& focusManager() { return focus_; }
  // False for a wheel event nothing claimed (the host may handle it).
  bool dispatch(const PointerEvent& e);
  bool needsFrame() const;
  // Whether the next frame must build, lay out or paint (frame callbacks
  // that merely wait, such as a running ticker, do not count).
  bool needsRedraw() const;
  // Drops every layer cache: the next render paints everything (theme
  // changes, tests that inspect a fresh picture).
  void markNeedsFullRepaint();
  // The named cursor under the mouse ("default" when nothing sets one).
  const std::string& cursor() const;
  // Called (once per change burst) when a frame becomes needed.
  void setOnNeedsFrame(std::function<void()> fn) { onNeedsFrame_ = std::move(fn); }

  BuildOwner& buildOwner() { return buildOwner_; }
  FrameScheduler& scheduler() { return scheduler_; }
  PipelineOwner& pipeline() { return pipeline_; }
  RenderNode* renderRoot() const { return pipeline_.root(); }
  Element* rootElement() const { return root_.get(); }
  PointerRouter& pointerRouter() { return *router_; }
  Size size() const { return size_; }

 private:
  void requestFrame();
  void mountOrUpdate();

  FrameScheduler scheduler_;  // outlives the elements that hold tickers
  FocusManager focus_;        // and the focus nodes they attach
  BuildOwner buildOwner_;
  PipelineOwner pipeline_;
  std::unique_ptr<Element> root_;
  std::unique_ptr<PointerRouter> router_;
  std::function<void()> onNeedsFrame_;
  Size size_;
  bool frameRequested_ = false;
  bool withoutNewLayers_ = false;
  ViewPtr app_;
  double pixelRatio_ = 1;
  bool disableAnimations_ = false;
};

}  // namespace zevo::kit
