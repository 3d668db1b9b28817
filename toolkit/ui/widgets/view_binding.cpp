/*
 * Connects a UiRoot to GTK in both directions. Changes in the root reach requestFrame, which asks
 * the frame clock for an update phase; onClockUpdate runs the frame callbacks and queues a draw,
 * paint renders it, and onClockAfterPaint asks again if work is left. The flags requested_,
 * frameBegun_ and updating_ keep these steps from asking twice or running the callbacks twice in a
 * frame. Events go the other way through handle_event: keys pass the input method before they
 * reach the focused node, and the rest become a PointerEvent for the root's dispatch. A change of
 * text focus starts or stops the input method through updateInputMethod.
 */
#include "toolkit/ui/widgets/view_binding.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace zevo::kit {
namespace {

// Shift with Control gives kModShift | kModControl. Meta and Super both become kModMeta, and state
// bits not tested here, such as Caps Lock or held mouse buttons, are dropped.
std::uint32_t modifiersOf(guint state) {
  std::uint32_t m = 0;
  if (state & GDK_SHIFT_MASK) m |= kModShift;
  if (state & GDK_CONTROL_MASK) m |= kModControl;
  if (state & GDK_MOD1_MASK) m |= kModAlt;
  if (state & (GDK_META_MASK | GDK_SUPER_MASK)) m |= kModMeta;
  return m;
}

// GDK numbers the middle button 2 and the right one 3, here and in buttonFlag, so secondary
// belongs to 3.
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

// Asks for the source device, the physical one, because the event's own device may be the master
// pointer that several devices share. An event without one counts as a mouse.
PointerDeviceKind kindOf(const GdkEvent* e) {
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

// The system clipboard; reads are asynchronous so paste never blocks.
class ViewBinding::GtkClipboardAdapter : public Clipboard {
 public:
  // The picture and its text stay ours until another owner takes the
  // clipboard; GTK asks for them when somebody pastes.
  void setImage(const std::vector<std::uint8_t>& png, const std::string& text) override {
    struct Offer {
      std::vector<std::uint8_t> png;
      std::string text;
    };
    // GTK hands the info number of the requested target back to the get callback, which chooses
    // between picture and text by it.
    enum : guint { kPng = 1, kText = 2 };
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(list, gdk_atom_intern_static_string("image/png"), 0, kPng);
    // With no text, only image/png is offered, so a text field that asks for text finds none
    // instead of an empty string.
    if (!text.empty()) gtk_target_list_add_text_targets(list, kText);
    gint n = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &n);
    // A heap copy, because GTK asks for the data long after this call returns. Once the clipboard
    // is ours, the clear callback deletes it.
    auto* offer = new Offer{png, text};
    GtkClipboard* clip = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    const gboolean owned = gtk_clipboard_set_with_data(
        clip, targets, guint(n),
        [](GtkClipboard*, GtkSelectionData* sel, guint info, gpointer data) {
          const auto* o = static_cast<const Offer*>(data);
          if (info == kPng)
            gtk_selection_data_set(sel, gdk_atom_intern_static_string("image/png"), 8,
                                   o->png.data(), gint(o->png.size()));
          else
            gtk_selection_data_set_text(sel, o->text.data(), gint(o->text.size()));
        },
        [](GtkClipboard*, gpointer data) { delete static_cast<Offer*>(data); }, offer);
    // When GTK refuses ownership it ignores both callbacks, so the offer must be freed here.
    if (!owned) delete offer;
    // A clipboard manager may keep it after the program has gone.
    if (owned) gtk_clipboard_set_can_store(clip, targets, n);
    gtk_target_table_free(targets, n);
    gtk_target_list_unref(list);
  }
  void setText(const std::string& text) override {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), gint(text.size()));
  }
  void requestText(std::function<void(std::optional<std::string>)> done) override {
    // The reply comes after this call has returned, so the function moves to the heap. The
    // callback takes it back into a unique_ptr, which frees it even when the function throws. A
    // clipboard without text answers with nullopt, not with an empty string.
    auto* fn = new std::function<void(std::optional<std::string>)>(std::move(done));
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        [](GtkClipboard*, const gchar* text, gpointer data) {
          std::unique_ptr<std::function<void(std::optional<std::string>)>> f(
              static_cast<std::function<void(std::optional<std::string>)>*>(data));
          try {
            (*f)(text ? std::optional<std::string>(text) : std::nullopt);
          } catch (...) {
            // A GTK callback lets nothing escape.
          }
        },
        fn);
  }
};

ViewBinding::ViewBinding(UiRoot& root, ViewHost& host)
    : root_(root), host_(host), clipboard_(std::make_unique<GtkClipboardAdapter>()) {
  im_ = gtk_im_multicontext_new();
  g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);
  g_signal_connect(im_, "preedit-changed", G_CALLBACK(onPreedit), this);
  root_.focusManager().setClipboard(clipboard_.get());
  root_.focusManager().setOnTextInputChanged([this] { updateInputMethod(); });
  root_.focusManager().setOnFocusRestored([this] { refocusInputMethod(); });
  root_.setOnNeedsFrame([this] { requestFrame(); });
  host_.set_delegate(this);
  attachClock();
}

// Undoes the constructor while the root and host still live, since each callback installed there
// holds this object's bare pointer. The signal handlers are disconnected before the input method's
// reference is dropped, in case something else keeps that object alive.
ViewBinding::~ViewBinding() {
  detachClock();
  host_.set_delegate(nullptr);
  root_.setOnNeedsFrame(nullptr);
  root_.focusManager().setOnTextInputChanged(nullptr);
  root_.focusManager().setOnFocusRestored(nullptr);
  root_.focusManager().setClipboard(nullptr);
  g_signal_handlers_disconnect_by_data(im_, this);
  gtk_im_context_set_client_window(im_, nullptr);
  g_object_unref(im_);
}

// Event handlers pass the event's window here, so the first event with one supplies the window
// that updateInputMethod waits for. A null window leaves the last one in place.
void ViewBinding::setWindow(GdkWindow* w) {
  if (!w || w == window_) return;
  window_ = w;
  gtk_im_context_set_client_window(im_, w);
  updateInputMethod();
}

// Can be called at any time: imFocused_ lets focus-in and focus-out alternate, while the caret
// rectangle is sent again on each call that finds a focused field. The size is at least 1, so a
// caret 0.6 wide, which truncates to 0, is sent as 1.
void ViewBinding::updateInputMethod() {
  TextInputClient* client = root_.focusManager().textInput();
  if (client && window_) {
    if (!imFocused_) {
      gtk_im_context_focus_in(im_);
      imFocused_ = true;
    }
    const Rect r = client->caretRect();
    GdkRectangle area{int(r.left), int(r.top), std::max(1, int(r.width())), std::max(1, int(r.height()))};
    gtk_im_context_set_cursor_location(im_, &area);
  } else if (imFocused_) {
    // Reset comes before focus-out, so an unfinished composition does not carry over into the next
    // field.
    gtk_im_context_reset(im_);
    gtk_im_context_focus_out(im_);
    imFocused_ = false;
  }
}

void ViewBinding::refocusInputMethod() {
  // With the flag left set, updateInputMethod would only move the caret rectangle and never focus
  // the input method in again.
  if (imFocused_) {
    gtk_im_context_focus_out(im_);
    imFocused_ = false;
  }
  updateInputMethod();
}

void ViewBinding::onCommit(GtkIMContext*, const char* text, void* self) {
  auto* b = static_cast<ViewBinding*>(self);
  try {
    if (TextInputClient* c = b->root_.focusManager().textInput(); c && text) c->commitText(text);
  } catch (...) {
  }
}

void ViewBinding::onPreedit(GtkIMContext* ctx, void* self) {
  auto* b = static_cast<ViewBinding*>(self);
  gchar* text = nullptr;
  gtk_im_context_get_preedit_string(ctx, &text, nullptr, nullptr);
  try {
    if (TextInputClient* c = b->root_.focusManager().textInput()) c->setPreedit(text ? text : "");
  } catch (...) {
  }
  // The preedit string is a copy that the caller must free. This stands after the catch, so it
  // also runs when the client throws.
  g_free(text);
}

bool ViewBinding::handleKey(const GdkEvent* event) {
  setWindow(event->any.window);
  const GdkEventKey& k = event->key;
  // The input method sees keys first while a field has focus: it composes
  // and commits text (dead keys, layouts, CJK).
  if (root_.focusManager().textInput() &&
      gtk_im_context_filter_keypress(im_, const_cast<GdkEventKey*>(&k)))
    return true;
  KeyEvent e;
  e.phase = event->type == GDK_KEY_RELEASE ? KeyPhase::up : KeyPhase::down;
  // The key is lowered and the text below is not: Shift+A arrives as key a with kModShift and text
  // "A", so a shortcut can test one key value whatever the case.
  e.key = gdk_keyval_to_lower(k.keyval);
  e.modifiers = modifiersOf(k.state);
  const gunichar ch = gdk_keyval_to_unicode(k.keyval);
  // Control characters and DEL carry no text, and neither do chords: Ctrl+C arrives with key c and
  // empty text. Shift alone still yields text.
  if (ch >= 0x20 && ch != 0x7f && !(e.modifiers & (kModControl | kModAlt | kModMeta))) {
    char buf[8];
    const int n = g_unichar_to_utf8(ch, buf);
    e.text.assign(buf, size_t(n));
  }
  return root_.dispatchKey(e);
}

// Cheap when the clock has not changed, so paint, handle_event and requestFrame each call it
// first. That is how the binding notices a clock that appears, changes or goes away with the
// window.
void ViewBinding::attachClock() {
  GdkFrameClock* clock = host_.frame_clock();
  if (clock == clock_) return;
  detachClock();
  if (!clock) return;
  clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
  g_signal_connect(clock_, "update", G_CALLBACK(onClockUpdate), this);
  g_signal_connect(clock_, "after-paint", G_CALLBACK(onClockAfterPaint), this);
}

void ViewBinding::detachClock() {
  if (!clock_) return;
  // GDK counts begin and end calls, so a begin left open would keep the old clock ticking after
  // this view has gone. Clearing requested_ lets the next clock be asked afresh.
  if (updating_) gdk_frame_clock_end_updating(clock_);
  updating_ = false;
  requested_ = false;
  g_signal_handlers_disconnect_by_data(clock_, this);
  g_object_unref(clock_);
  clock_ = nullptr;
}

void ViewBinding::requestFrame() {
  attachClock();
  // Inside this frame's update phase: the draw it queues picks the change
  // up, and waiting frame callbacks keep the clock updating (syncUpdating).
  if (clock_ && frameBegun_) return;
  if (clock_) {
    // Several changes before the update phase make one request: the first sets requested_, the
    // others stop here, and onClockUpdate clears it.
    if (requested_) return;
    requested_ = true;
    ++frameRequests_;
    gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_UPDATE);
  } else {
    host_.schedule_frame();
  }
}

void ViewBinding::syncUpdating() {
  if (!clock_) return;
  const bool want = root_.scheduler().hasScheduledFrame();
  // Acting only on a difference keeps each begin paired with one end.
  if (want == updating_) return;
  updating_ = want;
  if (want) {
    ++frameRequests_;
    gdk_frame_clock_begin_updating(clock_);
  } else {
    gdk_frame_clock_end_updating(clock_);
  }
}

void ViewBinding::onClockUpdate(GdkFrameClock* clock, void* self) {
  auto* b = static_cast<ViewBinding*>(self);
  // Updates GTK asked for its own widgets are none of this view's business.
  if (!b->requested_ && !b->updating_) return;
  // Cleared before the callbacks run, so that a request made after this frame's paint reaches the
  // clock.
  b->requested_ = false;
  try {
    ++b->clockUpdates_;
    b->frameBegun_ = true;
    b->root_.beginFrame(FrameTime(gdk_frame_clock_get_frame_time(clock)));
    // Tickers and callbacks may have changed something to draw this frame.
    if (b->root_.needsRedraw()) b->host_.schedule_frame();
  } catch (...) {
    // A GDK callback lets nothing escape.
  }
}

void ViewBinding::onClockAfterPaint(GdkFrameClock*, void* self) {
  auto* b = static_cast<ViewBinding*>(self);
  // Has to come before requestFrame below, which returns early while a frame is marked as begun.
  b->frameBegun_ = false;
  b->syncUpdating();
  // Changes made while drawing (a build that set state) need another frame.
  if (b->root_.needsRedraw()) b->requestFrame();
}

void ViewBinding::paint(cairo_t* cr, int width, int height) {
  attachClock();
  // The clock's update phase has run the frame callbacks already; a draw
  // GTK made for its own reasons (expose, resize, off screen) runs them now.
  if (!frameBegun_)
    root_.beginFrame(FrameTime(clock_ ? gdk_frame_clock_get_frame_time(clock_) : g_get_monotonic_time()));
  // Changes made while building and laying out are drawn now; after-paint
  // asks for another frame if any remain.
  frameBegun_ = true;
  root_.render(cr, {double(width), double(height)});
  frameBegun_ = false;
  // Without a clock there is no after-paint signal, so the next frame is asked for here.
  // needsFrame also counts waiting frame callbacks, which keeps animations going off screen.
  if (!clock_ && root_.needsFrame()) host_.schedule_frame();
  syncUpdating();
}

bool ViewBinding::handle_event(const GdkEvent* event) {
  attachClock();
  if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) return handleKey(event);
  setWindow(event->any.window);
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
      if (event->type == GDK_BUTTON_PRESS)
        p.buttons |= buttonFlag(b.button);
      else
        p.buttons &= ~buttonFlag(b.button);
      if (event->type == GDK_BUTTON_PRESS && p.buttons != buttonFlag(b.button)) {
        // A second button while one is held: not a new pointer down.
        return false;
      }
      // Only the last button to go up ends the press. If left is released while right is held,
      // p.buttons is still kButtonSecondary and the event stops here.
      if (event->type == GDK_BUTTON_RELEASE && p.buttons != 0) return false;
      break;
    }
    case GDK_MOTION_NOTIFY: {
      const GdkEventMotion& m = event->motion;
      p.position = {m.x, m.y};
      p.modifiers = modifiersOf(m.state);
      p.buttons = buttonsOf(m.state);
      // Motion with a button held is a drag, without one a hover.
      p.phase = p.buttons ? PointerPhase::move : PointerPhase::hover;
      break;
    }
    case GDK_SCROLL: {
      const GdkEventScroll& s = event->scroll;
      p.phase = PointerPhase::scroll;
      p.position = {s.x, s.y};
      p.modifiers = modifiersOf(s.state);
      // Negative is up or left. One notch gives 50 logical pixels, and a smooth delta_y of 0.1
      // gives 5.
      switch (s.direction) {
        case GDK_SCROLL_UP: p.scrollDelta = {0, -kWheelStep}; break;
        case GDK_SCROLL_DOWN: p.scrollDelta = {0, kWheelStep}; break;
        case GDK_SCROLL_LEFT: p.scrollDelta = {-kWheelStep, 0}; break;
        case GDK_SCROLL_RIGHT: p.scrollDelta = {kWheelStep, 0}; break;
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
      // Overrides kindOf, since a touch event is a touch whatever device it names.
      p.kind = PointerDeviceKind::touch;
      p.pointer = touchId(t.sequence);
      p.position = {t.x, t.y};
      p.modifiers = modifiersOf(t.state);
      p.buttons = kButtonPrimary;
      p.phase = event->type == GDK_TOUCH_BEGIN    ? PointerPhase::down
                : event->type == GDK_TOUCH_UPDATE ? PointerPhase::move
                : event->type == GDK_TOUCH_END    ? PointerPhase::up
                                                  : PointerPhase::cancel;
      // A lifted finger holds nothing, which matches the mouse, whose up is sent with no buttons
      // left.
      if (p.phase == PointerPhase::up || p.phase == PointerPhase::cancel) p.buttons = 0;
      break;
    }
    // GDK's extra double- and triple-click events end here; the plain presses they come with have
    // been delivered on their own.
    default: return false;
  }
  const bool handled = root_.dispatch(p);
  // Read after the dispatch, because handling the event can change which cursor is wanted.
  applyCursor(event);
  // Only a scroll reports whether something claimed it, so the host can scroll in its place. The
  // other dispatched events count as handled.
  return p.phase == PointerPhase::scroll ? handled : true;
}

void ViewBinding::applyCursor(const GdkEvent* event) {
  const std::string& want = root_.cursor();
  // Motion events come in quick succession, so the cursor is built and set only when its name
  // changes.
  if (want == cursor_) return;
  cursor_ = want;
  GdkWindow* window = event->any.window;
  if (!window) return;
  GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(window), want.c_str());
  gdk_window_set_cursor(window, c);  // null restores the default
  // The window holds its own reference to the cursor, so ours is dropped.
  if (c) g_object_unref(c);
}

}  // namespace zevo::kit
