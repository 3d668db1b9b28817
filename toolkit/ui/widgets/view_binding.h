#pragma once
// Hosts a UiRoot in the engine's view widget. Frames follow the window's GDK
// frame clock: a change asks the clock for an update phase, which runs the
// root's tickers and frame callbacks with the clock's frame time and queues a
// draw when something must be painted; GTK then draws the view in the
// clock's paint phase. While animations run the clock updates every frame
// (begin/end updating); when nothing changes no frame is asked for. While
// the view is not mapped (no running clock) the host draws off screen. GDK input
// becomes pointer and key events, typed text goes through a GtkIMContext to
// the focused field, and the clipboard is GTK's. Main thread only.

#include <memory>
#include <string>

#include "toolkit/engine/view_host.h"
#include "toolkit/ui/widgets/ui_root.h"

typedef struct _GtkIMContext GtkIMContext;
typedef struct _GdkWindow GdkWindow;
typedef struct _GdkFrameClock GdkFrameClock;

namespace zevo::kit {

class ViewBinding : public ViewDelegate {
 public:
  // Installs itself as the host's delegate; both must outlive the binding.
  ViewBinding(UiRoot& root, ViewHost& host);
  ~ViewBinding() override;
  ViewBinding(const ViewBinding&) = delete;
  ViewBinding& operator=(const ViewBinding&) = delete;

  void paint(cairo_t* cr, int width, int height) override;
  bool handle_event(const GdkEvent* event) override;

  // Logical pixels per wheel notch.
  static constexpr double kWheelStep = 50;
  // Frames this view asked the clock for and update phases run for it
  // (tests: nothing changes, nothing is asked), and whether the clock drives
  // the frames yet.
  long frameRequests() const { return frameRequests_; }
  long clockUpdates() const { return clockUpdates_; }
  bool onFrameClock() const { return clock_ != nullptr; }

 private:
  class GtkClipboardAdapter;
  void applyCursor(const GdkEvent* event);
  bool handleKey(const GdkEvent* event);
  void updateInputMethod();
  // The window is back: the input method, which another window may have
  // had meanwhile, takes the focused field again.
  void refocusInputMethod();
  void setWindow(GdkWindow* w);
  // Follows the host's current frame clock (none before realize).
  void attachClock();
  void detachClock();
  void requestFrame();
  // After a frame: keep the clock updating while frame callbacks wait.
  void syncUpdating();
  static void onClockUpdate(GdkFrameClock* clock, void* self);
  static void onClockAfterPaint(GdkFrameClock* clock, void* self);
  static void onCommit(GtkIMContext*, const char* text, void* self);
  static void onPreedit(GtkIMContext* ctx, void* self);

  UiRoot& root_;
  ViewHost& host_;
  std::string cursor_ = "default";
  GtkIMContext* im_ = nullptr;  // owned reference
  GdkWindow* window_ = nullptr;  // the view's window, not owned
  bool imFocused_ = false;
  GdkFrameClock* clock_ = nullptr;  // owned reference
  bool updating_ = false;           // between begin and end updating
  bool frameBegun_ = false;         // this frame's update phase ran
  bool requested_ = false;          // an update phase asked for, not yet run
  long frameRequests_ = 0;
  long clockUpdates_ = 0;
  std::unique_ptr<GtkClipboardAdapter> clipboard_;
};

}  // namespace zevo::kit
