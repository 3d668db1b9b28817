#pragma once
// What the UI sees of the view widget that the engine puts in the host's
// window. No GTK types leak into UI code through this header.
//
// Threads: main thread only.

#include <functional>

typedef struct _cairo cairo_t;
typedef union _GdkEvent GdkEvent;
typedef struct _GdkFrameClock GdkFrameClock;

namespace zevo::kit {

// Implemented by the UI: draws frames and takes input.
class ViewDelegate {
 public:
  virtual ~ViewDelegate() = default;
  // Draws one frame over the view's background. Sizes in logical pixels.
  virtual void paint(cairo_t* cr, int width, int height) = 0;
  // Pointer, scroll, key and crossing events of the view; true when handled.
  virtual bool handle_event(const GdkEvent* event) {
    (void)event;
    return false;
  }
};

// Implemented by the engine.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // The delegate is not owned and must outlive its installation; nullptr
  // removes it.
  virtual void set_delegate(ViewDelegate* delegate) = 0;
  // Asks for one frame soon. Before the window is shown, the frame is drawn
  // off screen, so the first frame can exist before anything is visible.
  virtual void schedule_frame() = 0;
  // Runs once, after the next frame has been drawn.
  virtual void add_post_frame_callback(std::function<void()> callback) = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual int scale_factor() const = 0;
  // Frames drawn so far (first frame = 1).
  virtual long frame_count() const = 0;
  // The frame clock of the view's window while the view is mapped (not
  // owned), else null (an unmapped window's clock does not run; frames then
  // go through schedule_frame). A UI may drive its frames from it.
  virtual GdkFrameClock* frame_clock() const { return nullptr; }
};

}  // namespace zevo::kit
