#pragma once
// Hosts a UiRoot in the engine's view widget: frames go to the root when GTK
// draws the view, GDK input becomes pointer events, and the root asks the
// view for a frame whenever something changed. Main thread only.

#include <string>

#include "toolkit/engine/view_host.h"
#include "toolkit/ui/ui_root.h"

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
  void applyCursor(const GdkEvent* event);
  UiRoot& root_;
  ViewHost& host_;
  std::string cursor_ = "default";
};

}  // namespace zevo::kit
