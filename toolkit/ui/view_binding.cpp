/*
 * Connects a UiRoot to a GTK view: it paints the root when the view is drawn and turns GDK pointer
 * events into PointerEvents. Each accepted event is dispatched to the root, after which the view's
 * cursor is brought in line with what the root wants. Frame requests travel the other way, from
 * the root to the host's scheduler. The constructor hooks both directions up with a raw pointer to
 * this, and the destructor unhooks them.
 */
#include "toolkit/ui/view_binding.h"

#include <gtk/gtk.h>

#include <cstdint>

namespace zevo::kit {
namespace {

std::uint32_t modifiersOf(guint state) {
  std::uint32_t m = 0;
  if (state & GDK_SHIFT_MASK) m |= kModShift;
  if (state & GDK_CONTROL_MASK) m |= kModControl;
  if (state & GDK_MOD1_MASK) m |= kModAlt;
  // Meta and Super are folded into one flag, so either key counts.
  if (state & (GDK_META_MASK | GDK_SUPER_MASK)) m |= kModMeta;
  return m;
}

std::uint32_t buttonsOf(guint state) {
  std::uint32_t b = 0;
  if (state & GDK_BUTTON1_MASK) b |= kButtonPrimary;
  if (state & GDK_BUTTON2_MASK) b |= kButtonMiddle;
  if (state & GDK_BUTTON3_MASK) b |= kButtonSecondary;
  return b;
}

std::uint32_t buttonFlag(guint button) {
  switch (button) {
    case 1: return kButtonPrimary;
    case 2: return kButtonMiddle;
    case 3: return kButtonSecondary;
    default: return 0;
  }
}

PointerDeviceKind kindOf(const GdkEvent* e) {
  // The source device is the physical one; the event's own device may be a master pointer that
  // merges several.
  GdkDevice* d = gdk_event_get_source_device(e);
  if (!d) return PointerDeviceKind::mouse;
  switch (gdk_device_get_source(d)) {
    case GDK_SOURCE_TOUCHSCREEN: return PointerDeviceKind::touch;
    case GDK_SOURCE_TOUCHPAD: return PointerDeviceKind::touchpad;
    default: return PointerDeviceKind::mouse;
  }
}

// Touch sequences become pointer ids above the mouse's 0.
int touchId(GdkEventSequence* seq) { return 1 + int(reinterpret_cast<std::uintptr_t>(seq) % 1000003); }

}  // namespace

ViewBinding::ViewBinding(UiRoot& root, ViewHost& host) : root_(root), host_(host) {
  root_.setOnNeedsFrame([this] { host_.schedule_frame(); });
  host_.set_delegate(this);
}

ViewBinding::~ViewBinding() {
  host_.set_delegate(nullptr);
  root_.setOnNeedsFrame(nullptr);
}

void ViewBinding::paint(cairo_t* cr, int width, int height) {
  // GTK draws in the frame clock's paint phase; its time is close enough to
  // the frame time for animations.
  root_.beginFrame(FrameTime(g_get_monotonic_time()));
  root_.render(cr, {double(width), double(height)});
  // Work left over or raised while painting, such as a running animation, needs another frame.
  if (root_.needsFrame()) host_.schedule_frame();
}

bool ViewBinding::handle_event(const GdkEvent* event) {
  PointerEvent p;
  p.kind = kindOf(event);
  guint32 time = gdk_event_get_time(event);
  p.timeMs = double(time);
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
      const GdkEventButton& b = event->button;
      p.phase = event->type == GDK_BUTTON_PRESS ? PointerPhase::down : PointerPhase::up;
      p.position = {b.x, b.y};
      p.modifiers = modifiersOf(b.state);
      // The state holds the buttons before this event.
      p.buttons = buttonsOf(b.state);
      // With nothing held, a primary press has state 0 and becomes primary; its release has state
      // primary and becomes 0.
      if (event->type == GDK_BUTTON_PRESS)
        p.buttons |= buttonFlag(b.button);
      else
        p.buttons &= ~buttonFlag(b.button);
      // Pressing secondary while primary is held gives both flags, which differs from secondary
      // alone, so the press stops here.
      if (event->type == GDK_BUTTON_PRESS && p.buttons != buttonFlag(b.button)) {
        // A second button while one is held: not a new pointer down.
        return false;
      }
      // The up is sent only when the last tracked button is released, which pairs it with the
      // single down.
      if (event->type == GDK_BUTTON_RELEASE && p.buttons != 0) return false;
      break;
    }
    case GDK_MOTION_NOTIFY: {
      const GdkEventMotion& m = event->motion;
      p.position = {m.x, m.y};
      p.modifiers = modifiersOf(m.state);
      p.buttons = buttonsOf(m.state);
      p.phase = p.buttons ? PointerPhase::move : PointerPhase::hover;
      break;
    }
    case GDK_SCROLL: {
      const GdkEventScroll& s = event->scroll;
      p.phase = PointerPhase::scroll;
      p.position = {s.x, s.y};
      p.modifiers = modifiersOf(s.state);
      switch (s.direction) {
        case GDK_SCROLL_UP: p.scrollDelta = {0, -kWheelStep}; break;
        case GDK_SCROLL_DOWN: p.scrollDelta = {0, kWheelStep}; break;
        case GDK_SCROLL_LEFT: p.scrollDelta = {-kWheelStep, 0}; break;
        case GDK_SCROLL_RIGHT: p.scrollDelta = {kWheelStep, 0}; break;
        // Smooth deltas are fractions of a notch: a delta_y of 0.5 scrolls 25 logical pixels down.
        case GDK_SCROLL_SMOOTH: p.scrollDelta = {s.delta_x * kWheelStep, s.delta_y * kWheelStep}; break;
      }
      break;
    }
    case GDK_LEAVE_NOTIFY:
      p.phase = PointerPhase::exit;
      p.position = {event->crossing.x, event->crossing.y};
      break;
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL: {
      const GdkEventTouch& t = event->touch;
      p.kind = PointerDeviceKind::touch;
      // The remainder is 0 to 1000002, so adding 1 keeps touch ids clear of 0.
      p.pointer = touchId(t.sequence);
      p.position = {t.x, t.y};
      p.modifiers = modifiersOf(t.state);
      // A finger in contact counts as the primary button, so a touch drag looks like a mouse drag.
      p.buttons = kButtonPrimary;
      p.phase = event->type == GDK_TOUCH_BEGIN    ? PointerPhase::down
                : event->type == GDK_TOUCH_UPDATE ? PointerPhase::move
                : event->type == GDK_TOUCH_END    ? PointerPhase::up
                                                  : PointerPhase::cancel;
      if (p.phase == PointerPhase::up || p.phase == PointerPhase::cancel) p.buttons = 0;
      break;
    }
    default: return false;
  }
  const bool handled = root_.dispatch(p);
  applyCursor(event);
  // A scroll the root did not handle is reported as such to the host; other dispatched events
  // count as handled whatever the root answered.
  return p.phase == PointerPhase::scroll ? handled : true;
}

void ViewBinding::applyCursor(const GdkEvent* event) {
  const std::string& want = root_.cursor();
  // Runs after each dispatched event, so an unchanged name returns before a GDK cursor is created.
  if (want == cursor_) return;
  cursor_ = want;
  GdkWindow* window = event->any.window;
  if (!window) return;
  GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(window), want.c_str());
  gdk_window_set_cursor(window, c);  // null restores the default
  // The window keeps its own reference, so the one from creation is dropped here; an unknown name
  // gives null.
  if (c) g_object_unref(c);
}

}  // namespace zevo::kit
