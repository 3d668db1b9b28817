#pragma once
// Hosts a UiRoot in the engine's view widget: frames go to the root when GTK
// draws the view, GDK input becomes pointer and key events, typed text goes
// through a GtkIMContext to the focused field, the clipboard is GTK's, and
// the root asks the view for a frame whenever something changed.
// Main thread only.

#include <memory>
#include <string>

#include "toolkit/engine/view_host.h"
#include "toolkit/ui/ui_root.h"

typedef struct _GtkIMContext GtkIMContext;
typedef struct _GdkWindow GdkWindow;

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

 private:
  class GtkClipboardAdapter;
  void applyCursor(const GdkEvent* event);
  bool handleKey(const GdkEvent* event);
  void updateInputMethod();
  void setWindow(GdkWindow* w);
  static void onCommit(GtkIMContext*, const char* text, void* self);
  static void onPreedit(GtkIMContext* ctx, void* self);

  UiRoot& root_;
  ViewHost& host_;
  std::string cursor_ = "default";
  GtkIMContext* im_ = nullptr;  // owned reference
  GdkWindow* window_ = nullptr;  // the view's window, not owned
  bool imFocused_ = false;
  std::unique_ptr<GtkClipboardAdapter> clipboard_;
};

}  // namespace zevo::kit
