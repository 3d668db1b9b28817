/*
 * Bridges a GTK drawing area to a delegate that paints the UI and takes its input. A frame request
 * becomes a queued redraw while the widget is mapped, and an idle-time draw into a throwaway
 * surface while it is not. Both end in the same draw routine, which fills the background, calls
 * the delegate, then emits the first-frame signal and runs the waiting callbacks. A pending flag
 * and an idle source id, shared by these paths, merge repeated requests. The GObject creates the
 * C++ host in init and deletes it in finalize.
 */
#include "toolkit/engine/kit_view.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/engine/view_host.h"

namespace {

class ViewHostImpl;

}  // namespace

struct _KitView {
  GtkDrawingArea parent_instance;
  ViewHostImpl* host;  // owned; deleted in finalize
};

G_DEFINE_TYPE(KitView, kit_view, GTK_TYPE_DRAWING_AREA)

namespace {

guint first_frame_signal = 0;

class ViewHostImpl : public zevo::kit::ViewHost {
 public:
  explicit ViewHostImpl(KitView* view) : view_(view) { gdk_rgba_parse(&background_, "#000000"); }
  ~ViewHostImpl() override {
    // The idle source holds a raw pointer to this object, so it must not outlive it.
    if (idle_id_) g_source_remove(idle_id_);
  }

  void set_delegate(zevo::kit::ViewDelegate* delegate) override {
    // The pointer is borrowed. With null set, frames still come but show the background alone, and
    // events go unhandled.
    delegate_ = delegate;
    schedule_frame();
  }

  // Requests merge until the next draw clears the flag: three calls in a row give one frame.
  void schedule_frame() override {
    if (frame_pending_) return;
    frame_pending_ = true;
    GtkWidget* w = GTK_WIDGET(view_);
    if (gtk_widget_get_mapped(w)) {
      gtk_widget_queue_draw(w);
    } else {
      idle_id_ = g_idle_add_full(
          G_PRIORITY_DEFAULT_IDLE,
          [](gpointer data) -> gboolean {
            auto* self = static_cast<ViewHostImpl*>(data);
            // Cleared first, because returning G_SOURCE_REMOVE ends this source; draw() would
            // otherwise try to remove it by id as well.
            self->idle_id_ = 0;
            self->draw_offscreen();
            return G_SOURCE_REMOVE;
          },
          this, nullptr);
    }
  }

  void add_post_frame_callback(std::function<void()> callback) override {
    // Queued before the request, so a frame already pending runs it too.
    post_frame_.push_back(std::move(callback));
    schedule_frame();
  }

  int width() const override { return logical_size().first; }
  int height() const override { return logical_size().second; }
  int scale_factor() const override { return gtk_widget_get_scale_factor(GTK_WIDGET(view_)); }
  long frame_count() const override { return frames_; }
  GdkFrameClock* frame_clock() const override {
    GtkWidget* w = GTK_WIDGET(view_);
    return gtk_widget_get_mapped(w) ? gtk_widget_get_frame_clock(w) : nullptr;
  }

  void draw(cairo_t* cr, int width, int height) {
    // An on-screen draw can come while an off-screen one still waits; it serves that request, so
    // the idle source is dropped.
    if (idle_id_) {
      g_source_remove(idle_id_);
      idle_id_ = 0;
    }
    // Cleared before painting, so a request made by the delegate or a callback counts as a new one
    // instead of being swallowed.
    frame_pending_ = false;
    gdk_cairo_set_source_rgba(cr, &background_);
    cairo_paint(cr);
    if (delegate_) {
      cairo_save(cr);
      delegate_->paint(cr, width, height);
      cairo_restore(cr);
    }
    frame_done();
  }

  bool dispatch(const GdkEvent* event) { return delegate_ && delegate_->handle_event(event); }

  // A frame asked for on screen never comes once the window is hidden; it is
  // drawn off screen instead, so post-frame callbacks still run.
  void unmapped() {
    // A set idle id means an off-screen frame is already on its way. Otherwise the flag is reset,
    // since schedule_frame() would return early on it.
    if (!frame_pending_ || idle_id_) return;
    frame_pending_ = false;
    schedule_frame();
  }

  GdkRGBA background_;

 private:
  // The allocation once the widget has one; before that, the size its window
  // will open with.
  std::pair<int, int> logical_size() const {
    GtkWidget* w = GTK_WIDGET(view_);
    int width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
    // An unmapped view skips its allocation: in a hidden window with default size 320x200 it
    // reports 320x200. Without a usable default size, the result is at least 1x1.
    if (gtk_widget_get_realized(w) && width > 1 && height > 1 && gtk_widget_get_mapped(w)) {
      return {width, height};
    }
    GtkWidget* top = gtk_widget_get_toplevel(w);
    if (GTK_IS_WINDOW(top)) {
      int dw = 0, dh = 0;
      gtk_window_get_default_size(GTK_WINDOW(top), &dw, &dh);
      if (dw > 0 && dh > 0) return {dw, dh};
    }
    return {std::max(width, 1), std::max(height, 1)};
  }

  // Nothing shows an off-screen frame: it is drawn for what waits on
  // frames (the first-frame signal, post-frame callbacks), at the view's
  // size but into one pixel. A window-sized image was a thousand fresh pages
  // to fill before the window could show.
  void draw_offscreen() {
    auto [width, height] = logical_size();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // A callback run in here may drop the last outside reference to the view and so delete this
    // object; only locals are used afterwards.
    draw(cr, width, height);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  void frame_done() {
    ++frames_;
    // Keep the view alive while callbacks run: one may destroy the window.
    g_object_ref(view_);
    if (frames_ == 1) g_signal_emit(view_, first_frame_signal, 0);
    std::vector<std::function<void()>> callbacks;
    // Swapped out so that a callback may add another without disturbing the loop; the new one
    // waits for the next frame.
    callbacks.swap(post_frame_);
    for (auto& cb : callbacks) cb();
    g_object_unref(view_);
  }

  KitView* view_;
  zevo::kit::ViewDelegate* delegate_ = nullptr;
  std::vector<std::function<void()>> post_frame_;
  bool frame_pending_ = false;
  guint idle_id_ = 0;
  long frames_ = 0;
};

gboolean kit_view_draw(GtkWidget* widget, cairo_t* cr) {
  KitView* self = KIT_VIEW(widget);
  self->host->draw(cr, gtk_widget_get_allocated_width(widget),
                   gtk_widget_get_allocated_height(widget));
  return TRUE;
}

gboolean kit_view_event(GtkWidget* widget, GdkEvent* event) {
  KitView* self = KIT_VIEW(widget);
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
      if (self->host->dispatch(event)) return TRUE;
      break;
    default:
      break;
  }
  // Unhandled events go on to the parent class, whose handler may be null; FALSE lets GTK continue
  // with its more specific signals.
  return GTK_WIDGET_CLASS(kit_view_parent_class)->event
             ? GTK_WIDGET_CLASS(kit_view_parent_class)->event(widget, event)
             : FALSE;
}

void kit_view_unmap(GtkWidget* widget) {
  // The parent goes first because it clears the mapped flag; schedule_frame() would otherwise
  // queue another on-screen draw.
  GTK_WIDGET_CLASS(kit_view_parent_class)->unmap(widget);
  KIT_VIEW(widget)->host->unmapped();
}

void kit_view_finalize(GObject* object) {
  KitView* self = KIT_VIEW(object);
  delete self->host;
  self->host = nullptr;
  G_OBJECT_CLASS(kit_view_parent_class)->finalize(object);
}

}  // namespace

static void kit_view_class_init(KitViewClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = kit_view_finalize;
  GTK_WIDGET_CLASS(klass)->draw = kit_view_draw;
  GTK_WIDGET_CLASS(klass)->event = kit_view_event;
  GTK_WIDGET_CLASS(klass)->unmap = kit_view_unmap;
  // Class init runs before the first instance exists, so the id is set by the time a frame can
  // emit it.
  first_frame_signal = g_signal_new("first-frame", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                    nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void kit_view_init(KitView* self) {
  self->host = new ViewHostImpl(self);
  GtkWidget* w = GTK_WIDGET(self);
  // GTK sends key events to the focused widget, so the view must be able to take focus.
  gtk_widget_set_can_focus(w, TRUE);
  gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                               GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                               GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                               GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                               GDK_LEAVE_NOTIFY_MASK | GDK_TOUCH_MASK);
}

// Returns a floating reference, which a container sinks when the view is added.
KitView* kit_view_new() { return KIT_VIEW(g_object_new(KIT_TYPE_VIEW, nullptr)); }

void kit_view_set_background_color(KitView* view, const GdkRGBA* color) {
  view->host->background_ = *color;
  // Queued directly, without marking a frame pending: an unmapped view draws nothing now and uses
  // the colour at its next frame.
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

void kit_view_get_background_color(KitView* view, GdkRGBA* color) {
  *color = view->host->background_;
}

zevo::kit::ViewHost* kit_view_host(KitView* view) { return view->host; }
