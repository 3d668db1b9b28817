#pragma once
// The engine's view: a GTK widget that paints its background colour, lets
// the UI's ViewDelegate draw over it, and emits "first-frame" once, after the
// first frame was drawn (off screen when the window is not shown yet).
// GTK main thread only. Host-side header: UI code uses view_host.h.

#include <gtk/gtk.h>

namespace zevo::kit {
class ViewHost;
}

G_BEGIN_DECLS

#define KIT_TYPE_VIEW (kit_view_get_type())
G_DECLARE_FINAL_TYPE(KitView, kit_view, KIT, VIEW, GtkDrawingArea)

KitView* kit_view_new();
void kit_view_set_background_color(KitView* view, const GdkRGBA* color);
void kit_view_get_background_color(KitView* view, GdkRGBA* color);

G_END_DECLS

// The C++ face of the view handed to the UI. Owned by the view; valid until
// the widget is finalized.
zevo::kit::ViewHost* kit_view_host(KitView* view);
