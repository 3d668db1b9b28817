// The UI layer hosted in the engine's real view widget under a display:
// frames reach the root, GDK input reaches gestures and scrollables, and
// changes ask GTK for a new frame.
#include "toolkit/ui/widgets/view_binding.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "toolkit/engine/kit_view.h"
#include "toolkit/engine/view_host.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

class ViewBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
    view = kit_view_new();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    binding = std::make_unique<ViewBinding>(root, *kit_view_host(view));
  }
  void TearDown() override {
    binding.reset();
    if (window) gtk_widget_destroy(window);
    while (gtk_events_pending()) gtk_main_iteration();
  }
  void showAndWait() {
    gtk_widget_show_all(window);
    waitFrames(kit_view_host(view)->frame_count() + 1);
  }
  void waitFrames(long n) {
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (kit_view_host(view)->frame_count() < n && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  }
  void send(GdkEventType type, double x, double y, guint button = 1) {
    GdkEvent* e = gdk_event_new(type);
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(view));
    e->any.window = GDK_WINDOW(g_object_ref(w));
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(w));
    gdk_event_set_device(e, gdk_seat_get_pointer(seat));
    if (type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE) {
      e->button.x = x;
      e->button.y = y;
      e->button.button = button;
      e->button.time = guint32(++clock);
      e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    } else if (type == GDK_SCROLL) {
      e->scroll.x = x;
      e->scroll.y = y;
      e->scroll.direction = GDK_SCROLL_DOWN;
      e->scroll.time = guint32(++clock);
    }
    gtk_widget_event(GTK_WIDGET(view), e);
    gdk_event_free(e);
  }
  void key(guint keyval) {
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(view));
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(w));
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* e = gdk_event_new(type);
      e->any.window = GDK_WINDOW(g_object_ref(w));
      gdk_event_set_device(e, gdk_seat_get_keyboard(seat));
      e->key.keyval = keyval;
      e->key.time = guint32(++clock);
      gtk_widget_event(GTK_WIDGET(view), e);
      gdk_event_free(e);
    }
  }
  CairoSurface snapshot() {
    CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 200));
    CairoContext cr(cairo_create(img.get()));
    gtk_widget_draw(GTK_WIDGET(view), cr.get());
    cairo_surface_flush(img.get());
    return img;
  }

  UiRoot root;
  GtkWidget* window = nullptr;
  KitView* view = nullptr;
  std::unique_ptr<ViewBinding> binding;
  int clock = 1000;
};

class Toggle : public StatefulView {
 public:
  class S : public State<Toggle> {
   public:
    ViewPtr build(BuildContext&) override {
      return gestureDetector({.onTap = [this] { setState([this] { on = !on; }); }},
                             colored(on ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1}));
    }
    bool on = false;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

// Animates on a ticker for `runFor`, recording for each tick whether the
// root's frame time is the window clock's own.
class Pulse : public StatefulView {
 public:
  Pulse(GtkWidget* w, FrameTime run, std::vector<bool>* fromClock) : widget(w), runFor(run), ticks(fromClock) {}
  GtkWidget* widget;
  FrameTime runFor;
  std::vector<bool>* ticks;
  class S : public State<Pulse> {
   public:
    void initState() override {
      ticker_ = std::make_unique<Ticker>(schedulerOf(context()), [this](FrameTime elapsed) {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(view().widget);
        view().ticks->push_back(clock &&
                                schedulerOf(context()).lastFrameTime().count() == gdk_frame_clock_get_frame_time(clock));
        if (elapsed >= view().runFor) ticker_->stop();
        setState();
      });
      ticker_->start();
    }
    void dispose() override { ticker_.reset(); }
    ViewPtr build(BuildContext&) override {
      const double shade = double(view().ticks->size() % 10) / 10;
      return colored(Color{shade, 0, 0, 1});
    }

   private:
    std::unique_ptr<Ticker> ticker_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

TEST_F(ViewBindingTest, FramesFollowTheFrameClockAndStopWhenIdle) {
  std::vector<bool> ticks;
  gtk_widget_show_all(window);
  waitFrames(1);
  root.setView(std::make_shared<Pulse>(GTK_WIDGET(view), std::chrono::milliseconds(150), &ticks));
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while ((root.needsFrame() || ticks.size() < 3) && g_get_monotonic_time() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  ASSERT_TRUE(binding->onFrameClock());
  EXPECT_GE(ticks.size(), 3u);
  // Every tick after the first ran in the clock's update phase with its time.
  EXPECT_EQ(std::count(ticks.begin() + 1, ticks.end(), false), 0);
  EXPECT_GE(binding->clockUpdates(), long(ticks.size()) - 1);

  // The animation is over: neither updates nor draws are asked for. (GTK may
  // still draw for its own reasons, an expose on a loaded display, so the
  // draw count is not part of this.)
  const long requests = binding->frameRequests(), updates = binding->clockUpdates();
  const gint64 idleEnd = g_get_monotonic_time() + 300 * 1000;
  while (g_get_monotonic_time() < idleEnd) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
  EXPECT_EQ(binding->frameRequests(), requests);
  EXPECT_EQ(binding->clockUpdates(), updates);
  EXPECT_FALSE(root.needsFrame());

  // One change: one update and one draw, then quiet again.
  const long frames = kit_view_host(view)->frame_count();
  root.setView(colored(Color{0, 0, 1, 1}));
  waitFrames(frames + 1);
  EXPECT_GT(binding->clockUpdates(), updates);
  EXPECT_EQ(testing::pixelAt(snapshot().get(), 150, 100).b, 255);
}

TEST_F(ViewBindingTest, TheFirstFrameIsDrawnBeforeTheWindowIsShown) {
  gtk_widget_realize(GTK_WIDGET(view));  // its window's clock does not run unmapped
  waitFrames(1);
  const long frames = kit_view_host(view)->frame_count();
  root.setView(colored(Color{0, 1, 0, 1}));
  waitFrames(frames + 1);
  EXPECT_EQ(kit_view_host(view)->frame_count(), frames + 1);
  EXPECT_FALSE(binding->onFrameClock());
  EXPECT_FALSE(root.needsFrame());
  // Shown: the clock takes over.
  showAndWait();
  EXPECT_TRUE(binding->onFrameClock());
}

TEST_F(ViewBindingTest, TapThroughGtkRebuildsAndRedraws) {
  root.setView(std::make_shared<Toggle>());
  showAndWait();
  EXPECT_EQ(testing::pixelAt(snapshot().get(), 150, 100).r, 255);
  const long frames = kit_view_host(view)->frame_count();
  send(GDK_BUTTON_PRESS, 150, 100);
  send(GDK_BUTTON_RELEASE, 150, 100);
  EXPECT_TRUE(root.needsFrame());
  waitFrames(frames + 1);
  EXPECT_GT(kit_view_host(view)->frame_count(), frames);
  const auto px = testing::pixelAt(snapshot().get(), 150, 100);
  EXPECT_EQ(px.g, 255);
  EXPECT_EQ(px.r, 0);
  // Nothing changes any more: no frame is asked for.
  EXPECT_FALSE(root.needsFrame());
}

TEST_F(ViewBindingTest, WheelOverAListScrollsIt) {
  auto controller = std::make_shared<ScrollController>();
  root.setView(listView(10000, 40, [](BuildContext&, int i) {
    return colored(i % 2 ? Color{0, 0, 1, 1} : Color{1, 1, 0, 1});
  }, {.controller = controller}));
  showAndWait();
  send(GDK_SCROLL, 100, 100);
  EXPECT_EQ(controller->pixels(), ViewBinding::kWheelStep);
  waitFrames(kit_view_host(view)->frame_count() + 1);
  // Row 1 (blue) now starts at y = 40 - 50 = -10: y 5 is blue.
  const auto px = testing::pixelAt(snapshot().get(), 100, 5);
  EXPECT_EQ(px.b, 255);
  EXPECT_EQ(px.r, 0);
}

TEST_F(ViewBindingTest, TypedLatinAndCyrillicReachTheFocusedField) {
  auto text = std::make_shared<TextEditingController>();
  root.setView(padding(20, textField({.controller = text,
                                      .style = {.family = "DejaVu Sans", .size = 16, .color = kWhite},
                                      .autofocus = true, .caretColor = kWhite})));
  showAndWait();
  // Through the view's event handler and the GTK input method.
  for (guint k : {guint(GDK_KEY_Z), guint(GDK_KEY_e), guint(GDK_KEY_space), guint(GDK_KEY_Cyrillic_ZHE),
                  guint(GDK_KEY_Cyrillic_u), guint(GDK_KEY_Cyrillic_ka)})
    key(k);
  EXPECT_EQ(text->text(), "Ze Жук");
  key(GDK_KEY_BackSpace);
  key(GDK_KEY_Left);
  key(GDK_KEY_Cyrillic_o);
  EXPECT_EQ(text->text(), "Ze Жоу");
  waitFrames(kit_view_host(view)->frame_count() + 1);
  // The screenshot shows white text on the view's black background, and
  // nothing right of it.
  CairoSurface img = snapshot();
  auto inked = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 20; y < 180; ++y) n += testing::pixelAt(img.get(), x, y).r > 128;
    return n;
  };
  EXPECT_GT(inked(20, 120), 40);
  EXPECT_EQ(inked(150, 280), 0);
}

TEST_F(ViewBindingTest, OpensADialogAMenuAndASnackBar) {
  BuildContext* home = nullptr;
  root.setView(navigator([&](BuildContext& ctx) {
    home = &ctx;
    return colored(kWhite);
  }));
  showAndWait();
  auto settle = [&] {
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while ((root.needsFrame() || g_main_context_pending(nullptr)) && g_get_monotonic_time() < deadline)
      g_main_context_iteration(nullptr, TRUE);
  };
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(testing::pixelAt(snapshot().get(), 5, 5).r, 255);

  showDialog(*home, [](BuildContext&) { return sizedBox(120, 60, colored(Color{0, 0, 1, 1})); });
  settle();
  CairoSurface dialog = snapshot();
  EXPECT_LT(testing::pixelAt(dialog.get(), 5, 5).r, 120);  // the barrier darkens the page
  EXPECT_EQ(testing::pixelAt(dialog.get(), 150, 100).b, 255);
  navigatorOf(*home)->pop();
  settle();
  EXPECT_EQ(testing::pixelAt(snapshot().get(), 5, 5).r, 255);

  showMenu(*home, Rect::fromLTWH(20, 20, 40, 20), {{.label = "Play"}, {.label = "Share"}},
           {.style = {.family = "DejaVu Sans", .color = kWhite}});
  settle();
  const auto menuPx = testing::pixelAt(snapshot().get(), 30, 50);
  EXPECT_EQ(menuPx.r, 0x2A);  // menu background below the anchor
  navigatorOf(*home)->pop();
  settle();

  showSnackBar(*home, "Готово", {.style = {.family = "DejaVu Sans", .color = kWhite}});
  settle();
  const auto snackPx = testing::pixelAt(snapshot().get(), 30, 200 - 16 - 4);
  EXPECT_EQ(snackPx.r, 0x32);
}

// A picture put on the window's clipboard is the desktop's CLIPBOARD: a
// paste asks for "image/png" and gets its bytes (large enough to go in
// pieces), and a program that pastes only text gets the text beside it.
TEST_F(ViewBindingTest, APictureOnTheClipboardPastesAsPngOrAsItsText) {
  showAndWait();
  std::vector<std::uint8_t> png(300 * 1024);
  for (std::size_t i = 0; i < png.size(); ++i) png[i] = std::uint8_t(i * 7 + 3);
  root.focusManager().clipboard().setImage(png, "Моя неделя в Zevo Music");
  GtkClipboard* clip = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GtkSelectionData* data =
      gtk_clipboard_wait_for_contents(clip, gdk_atom_intern_static_string("image/png"));
  ASSERT_NE(data, nullptr) << "no picture on the clipboard";
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + std::max(length, 0)), png);
  gtk_selection_data_free(data);
  gchar* text = gtk_clipboard_wait_for_text(clip);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Моя неделя в Zevo Music");
  g_free(text);
  // Text put there later replaces the picture.
  root.focusManager().clipboard().setText("ссылка");
  EXPECT_FALSE(gtk_clipboard_wait_is_target_available(
      clip, gdk_atom_intern_static_string("image/png")));
}

}  // namespace
}  // namespace zevo::kit
