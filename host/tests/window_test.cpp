// The main window, the window channel and deep links, against the real host
// application with a test UI in process.
#include <cairo.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/app_icons.h"
#include "host/deep_links.h"
#include "host/process_setup.h"
#include "host/tests/host_harness.h"
#include "host/tests/private_display.h"
#include "host/window_channel.h"
#include "tests/support/needs.h"
#include "toolkit/plugins/gtk_theme/gtk_theme.h"

namespace zevo::host::test {
namespace {

using kit::EncodableMap;
using kit::EncodableValue;
using kit::MethodResponse;

// With `want` left out, only a success carrying null passes, so a method that answers with some
// other value needs it spelled out.
bool is_success(const MethodResponse& r, const EncodableValue& want = {}) {
  auto* ok = std::get_if<kit::MethodSuccess>(&r);
  return ok && ok->result == want;
}

// Gives "code: message", as in "invalid_args: Expected boolean 'enabled'". A success and a
// not-implemented answer both give "not an error", so comparing the text also checks the kind of
// response.
std::string error_of(const MethodResponse& r) {
  auto* e = std::get_if<kit::MethodError>(&r);
  return e ? e->code + ": " + e->message.value_or("") : "not an error";
}

class HostWindow : public ::testing::Test {
 protected:
  // A skip raised here keeps the test body from running. gtest builds a new fixture for each test,
  // so `harness` already exists at this point and is never shared.
  void SetUp() override {
    if (!zevo::test::available(g_getenv("DISPLAY") != nullptr, "a display (DISPLAY, xvfb-run)"))
      GTEST_SKIP() << "needs a display (xvfb-run)";
  }
  HostHarness harness;
};

TEST_F(HostWindow, ShownUndecoratedAt1280x820OnTheFirstFrameWithItsBackground) {
  // A screen of its own when GTK has not opened one yet (ctest runs each test
  // in its own process): windows of tests running beside it cannot cover it.
  // It lives until the process ends, since GTK keeps its connection open.
  static std::optional<PrivateDisplay> display;
  if (!gdk_display_get_default() && !display) display.emplace();
  // The first argument is the program's name and is dropped on the way to the UI, which is why
  // only "--flag" is expected in `entry_arguments`.
  int status = harness.run({"zevo_music", "--flag"}, [](TestUi& ui) {
    EXPECT_FALSE(ui.window_visible_at_entry) << "built hidden, shown on the first frame";
    EXPECT_EQ(ui.entry_arguments, std::vector<std::string>{"--flag"});
    GtkWidget* window = ui.state->window;
    // A failed ASSERT in this callback leaves the callback alone, not the test around it.
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(window); }));
    EXPECT_GE(ui.view->frame_count(), 1);
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(window)));
    // Let the server process the map and the first expose.
    ASSERT_TRUE(pump_until([&] { return ui.view->frame_count() >= 2; }));
    pump_for(100);
    GdkWindow* gdk = gtk_widget_get_window(window);
    EXPECT_EQ(gdk_window_get_width(gdk), 1280);
    EXPECT_EQ(gdk_window_get_height(gdk), 820);

    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, 0, 0, 32, 32);
    ASSERT_NE(shot, nullptr);
    const guchar* px = gdk_pixbuf_get_pixels(shot);
    // Rows can be padded, so a pixel is found through the stride and not the width: with 3
    // channels, (16, 16) starts at 16 * stride + 48.
    int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    for (int y : {0, 16, 31}) {
      for (int x : {0, 16, 31}) {
        const guchar* p = px + y * stride + x * channels;
        // A pixbuf keeps red, green and blue in that order. The nine samples take in the corners,
        // edges and middle of the 32x32 square.
        EXPECT_EQ(p[0], 0x14) << x << "," << y;
        EXPECT_EQ(p[1], 0x13) << x << "," << y;
        EXPECT_EQ(p[2], 0x18) << x << "," << y;
      }
    }
    g_object_unref(shot);

    // The first frame sends a forced window-state report.
    ASSERT_TRUE(ui.wait_for("onWindowStateChanged"));
    auto reports = ui.calls("onWindowStateChanged");
    const EncodableMap* st = reports[0].as_map();
    ASSERT_NE(st, nullptr);
    std::vector<std::string> keys;
    for (const auto& [k, v] : *st) keys.push_back(*k.as_string());
    // Comparing vectors pins the order of the keys as well as their names, and fails on an extra
    // key.
    EXPECT_EQ(keys, (std::vector<std::string>{"maximized", "minimized", "focused"}));
  });
  EXPECT_EQ(status, 0);
}

// Stripes and a gradient, so a shot of the window has content in every part.
class StripesPainter : public kit::ViewDelegate {
 public:
  void paint(cairo_t* cr, int width, int height) override {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.9, 0.2, 0.3);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1, 0.5, 0.9);
    cairo_set_source(cr, gradient);
    // The stripes cover x from 0 to 19, 40 to 59 and so on. The 20 pixels after each are left
    // unpainted, so the window's own background stays visible there for the test to sample.
    for (int x = 0; x < width; x += 40) cairo_rectangle(cr, x, 0, 20, height);
    cairo_fill(cr);
    // The context holds its own reference to its source pattern, so this gives up just the one
    // made here.
    cairo_pattern_destroy(gradient);
  }
};

// Reads the window's pixels back from the display, so the window must be mapped and drawn first.
// The caller owns the returned pixbuf, which is null when the read fails.
GdkPixbuf* shot_of(GtkWidget* window) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  return gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk),
                                    gdk_window_get_height(gdk));
}

// The process starts on GTK's stand-in theme; the real one, parsed later for
// GTK's own dialogs, changes no pixel of the window, which the view draws.
TEST_F(HostWindow, TheWindowLooksTheSameBeforeAndAfterGtksThemeIsParsed) {
  static std::optional<PrivateDisplay> display;
  if (!gdk_display_get_default() && !display) display.emplace();
  prefer_dark_theme_from_the_start();
  open_display_without_gl();
  kit::start_on_blank_gtk_theme();
  ASSERT_TRUE(kit::gtk_theme_deferred());
  int status = harness.run({"zevo_music"}, [](TestUi& ui) {
    StripesPainter stripes;
    ui.view->set_delegate(&stripes);
    GtkWidget* window = ui.state->window;
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(window); }));
    // The count is read after the painter is set and before a frame is asked for, so passing it
    // means a frame was drawn with the stripes and not just an earlier one.
    const long drawn = ui.view->frame_count();
    ui.view->schedule_frame();
    ASSERT_TRUE(pump_until([&] { return ui.view->frame_count() > drawn; }));
    pump_for(100);
    GdkPixbuf* before = shot_of(window);
    ASSERT_NE(before, nullptr);

    kit::ensure_gtk_theme();
    ASSERT_FALSE(kit::gtk_theme_deferred());
    // All of the window drawn again, in the real theme.
    const long restyled = ui.view->frame_count();
    gtk_widget_queue_draw(window);
    ASSERT_TRUE(pump_until([&] { return ui.view->frame_count() > restyled; }));
    pump_for(100);
    GdkPixbuf* after = shot_of(window);
    ASSERT_NE(after, nullptr);

    // The loop below walks both shots with the height, stride and row length of `before`, so equal
    // sizes have to be settled first.
    ASSERT_EQ(gdk_pixbuf_get_width(after), gdk_pixbuf_get_width(before));
    ASSERT_EQ(gdk_pixbuf_get_height(after), gdk_pixbuf_get_height(before));
    const int stride = gdk_pixbuf_get_rowstride(before);
    // Counts just the bytes that hold pixels, 1280 * 3 = 3840 for a 1280 wide shot with 3
    // channels. Padding up to the stride has no defined content and must not count as a
    // difference.
    const int row = gdk_pixbuf_get_width(before) * gdk_pixbuf_get_n_channels(before);
    // Rows are counted instead of stopping at the first difference, so a failure tells how much of
    // the window changed.
    int differing_rows = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(before); ++y) {
      if (std::memcmp(gdk_pixbuf_get_pixels(before) + y * stride,
                      gdk_pixbuf_get_pixels(after) + y * stride, row) != 0)
        ++differing_rows;
    }
    EXPECT_EQ(differing_rows, 0);
    // The shot is of the stripes: a red-ish stripe at the left, background
    // between the stripes.
    const guchar* p = gdk_pixbuf_get_pixels(before) + 10 * stride;
    // Near the top left corner the gradient is still close to its first colour, whose red is 0.9 *
    // 255, about 229. The limit of 0xb0, 176, leaves room for rounding.
    EXPECT_GT(p[0], 0xb0);
    // x = 30 lies in the first gap, which runs from 20 to 39.
    const guchar* gap = p + 30 * gdk_pixbuf_get_n_channels(before);
    EXPECT_EQ(gap[0], 0x14);
    EXPECT_EQ(gap[1], 0x13);
    EXPECT_EQ(gap[2], 0x18);
    g_object_unref(before);
    g_object_unref(after);
    // The painter is a local of this callback, so the view has to drop its pointer before the
    // callback returns; a later frame would otherwise call an object that is gone.
    ui.view->set_delegate(nullptr);
  });
  EXPECT_EQ(status, 0);
}

// Keeps the order of GTK's icon list, so callers can check order and number along with the sizes.
std::vector<int> icon_widths(GtkWidget* window) {
  std::vector<int> widths;
  GList* icons = gtk_window_get_icon_list(GTK_WINDOW(window));
  for (GList* l = icons; l; l = l->next)
    widths.push_back(gdk_pixbuf_get_width(GDK_PIXBUF(l->data)));
  // GTK hands over the list but keeps the pixbufs, so the list is freed without releasing what it
  // points to.
  g_list_free(icons);
  return widths;
}

// The icons are decoded and scaled on a thread while GTK starts; the window
// gets them all when it is made.
TEST_F(HostWindow, TheWindowGetsTheIconsLoadedAheadInEverySize) {
  start_loading_window_icons(std::filesystem::path(ZEVO_BIN_DIR) / "data/zevo_assets/assets/icons" /
                             kIconFile);
  harness.run({"zevo_music"}, [](TestUi& ui) {
    EXPECT_EQ(icon_widths(ui.state->window), (std::vector<int>{256, 128, 64, 48, 32, 16}));
  });
}

TEST_F(HostWindow, AnUnreadableIconFileLeavesTheWindowWithoutIcons) {
  // The process id keeps tests that run at the same time in other processes from writing or
  // removing each other's file.
  const std::string path =
      std::string(g_get_tmp_dir()) + "/zevo-not-a-png-" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(g_file_set_contents(path.c_str(), "not a picture", -1, nullptr));
  start_loading_window_icons(path);
  harness.run({"zevo_music"},
              [](TestUi& ui) { EXPECT_TRUE(icon_widths(ui.state->window).empty()); });
  // The file is removed after the run. Were it gone sooner, the loading thread could meet a
  // missing file instead of one that does not decode.
  g_unlink(path.c_str());
}

TEST_F(HostWindow, DeepLinksWaitForInitTrayAndSecondLaunchBringsTheWindowForward) {
  // Two of these five arguments are links for the UI, the second with its scheme in capitals. The
  // empty one, the flag and the web address on a foreign host still arrive as entry arguments but
  // must not be reported as links.
  std::vector<std::string> argv{"zevo_music", "redadarur://p/first", "", "--x",
                                "REDADARUR://U/Second", "https://elsewhere.example/t/1"};
  harness.run(argv, [&](TestUi& ui) {
    EXPECT_EQ(ui.entry_arguments, std::vector<std::string>(argv.begin() + 1, argv.end()));
    // Nothing can be waited for when no call is expected, so the loop runs a while to give a link
    // sent too early time to show up.
    pump_for(100);
    EXPECT_EQ(ui.count("onDeepLink"), 0u) << "queued until initTray";

    EXPECT_TRUE(is_success(ui.call("initTray", EncodableMap{{"tooltip", "Zevo Music"}})));
    ASSERT_TRUE(ui.wait_for("onDeepLink", 2));
    EXPECT_EQ(ui.calls("onDeepLink"),
              (std::vector<EncodableValue>{"redadarur://p/first", "REDADARUR://U/Second"}));
    // The reply to initTray came before the queued links.
    size_t reply_at = 0, link_at = 0;
    for (size_t i = 0; i < ui.events.size(); ++i) {
      if (ui.events[i].kind == "reply" && ui.events[i].method == "initTray") reply_at = i;
      // Keeps the first link found. If there is none, `link_at` stays 0 and the comparison below
      // fails, as no index is less than 0.
      if (ui.events[i].method == "onDeepLink" && !link_at) link_at = i;
    }
    EXPECT_LT(reply_at, link_at);

    // A second initTray sends nothing twice.
    EXPECT_TRUE(is_success(ui.call("initTray")));
    pump_for(50);
    EXPECT_EQ(ui.count("onDeepLink"), 2u);

    // A second launch hands its command line over and ends.
    size_t shows = ui.count("onTrayShow");
    GError* error = nullptr;
    // The array must end in a null pointer, which is how GSubprocess finds the end of the
    // arguments.
    const char* second[] = {ZEVO_BIN_DIR "/zevo_music", "--ignored", "redadarur://s/abc", nullptr};
    GSubprocess* child = g_subprocess_newv(second, G_SUBPROCESS_FLAGS_NONE, &error);
    ASSERT_NE(child, nullptr) << (error ? error->message : "");
    ASSERT_TRUE(wait_for_clean_exit(child));
    ASSERT_TRUE(ui.wait_for("onDeepLink", 3));
    // Calls are counted from the start of the run, so index 2 is the first one after the two
    // start-up links. "--ignored" stands before the link in the command line and would turn up
    // here if it were passed on as one.
    EXPECT_EQ(ui.calls("onDeepLink")[2], EncodableValue("redadarur://s/abc"));
    EXPECT_EQ(ui.count("onTrayShow"), shows + 1);
    EXPECT_EQ(ui.entry_arguments, std::vector<std::string>(argv.begin() + 1, argv.end()))
        << "entry arguments stay those of the first launch";
  });
}

TEST_F(HostWindow, ChannelMethodsAnswerAsSpecifiedIncludingInvalidArgs) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    const std::string bool_error = "invalid_args: Expected boolean 'enabled'";
    // The table tries both sides of this range: 9 and 18 are refused and 10 is taken. A 14 is
    // taken as a 64-bit integer but refused as text.
    const std::string ht_error = "invalid_args: Expected int 'ht' in 10..17";
    struct Case {
      const char* method;
      EncodableValue args;
      std::string error;  // empty: success with null
    } cases[] = {
        {"setCloseToTray", EncodableMap{{"enabled", int32_t{1}}}, bool_error},
        {"setCloseToTray", EncodableValue(), bool_error},
        {"setCloseToTray", EncodableMap{}, bool_error},
        {"setCloseToTray", true, ""},
        {"setCloseToTray", EncodableMap{{"enabled", false}}, ""},
        {"registerHotkeys", "yes", bool_error},
        {"registerHotkeys", EncodableMap{{"enabled", false}}, ""},
        {"startWindowResize", int32_t{9}, ht_error},
        {"startWindowResize", EncodableMap{{"ht", int32_t{18}}}, ht_error},
        {"startWindowResize", EncodableMap{{"ht", "14"}}, ht_error},
        {"startWindowResize", EncodableMap{{"ht", int64_t{14}}}, ""},
        {"startWindowResize", int32_t{10}, ""},
        {"startWindowDrag", EncodableValue(), ""},
        {"minimizeWindow", EncodableValue(), ""},
        {"toggleMaximizeWindow", EncodableValue(), ""},
        {"showMainWindow", EncodableValue(), ""},
    };
    // The cases run in order against one window and one state, so an accepted call stays in effect
    // for those after it.
    for (const auto& c : cases) {
      auto r = ui.call(c.method, c.args);
      if (c.error.empty()) {
        EXPECT_TRUE(is_success(r)) << c.method << " " << describe(c.args) << " " << error_of(r);
      } else {
        EXPECT_EQ(error_of(r), c.error) << c.method << " " << describe(c.args);
      }
    }
    // The last accepted setCloseToTray passed false in a map, after a bare true, so the named form
    // must have reached the state.
    EXPECT_FALSE(ui.state->close_to_tray);

    // An unknown method has an answer of its own kind, apart from the error given for bad
    // arguments.
    EXPECT_TRUE(std::holds_alternative<kit::MethodNotImplemented>(ui.call("fooBar")));

    auto state = ui.call("getWindowState");
    ASSERT_TRUE(std::holds_alternative<kit::MethodSuccess>(state));
    const EncodableMap* m = std::get<kit::MethodSuccess>(state).result.as_map();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->size(), 3u);
    // Just the types are checked, as the values depend on the window manager and on which window
    // has the focus.
    for (const char* k : {"maximized", "minimized", "focused"}) EXPECT_TRUE(m->find(k)->is_bool());
    auto maximized = ui.call("isWindowMaximized");
    EXPECT_TRUE(std::get<kit::MethodSuccess>(maximized).result.is_bool());

    // Without a usable title the program's name stands alone, even when an artist is given, and a
    // number is no title. A bare string serves as title and artist both, so "Both" gives "Both -
    // Both".
    struct Title {
      EncodableValue args;
      const char* want;
    } titles[] = {
        {EncodableMap{{"title", ""}, {"artist", "Artist"}}, "Zevo Music"},
        {EncodableMap{{"title", "Song"}}, "Zevo Music — Song"},
        {EncodableMap{{"title", "Song"}, {"artist", "Artist"}, {"playing", true}},
         "Zevo Music — Artist - Song"},
        {EncodableValue("Both"), "Zevo Music — Both - Both"},
        {EncodableMap{{"title", int32_t{3}}}, "Zevo Music"},
    };
    for (const auto& t : titles) {
      EXPECT_TRUE(is_success(ui.call("updateTrayState", t.args)));
      EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(ui.state->window)), t.want);
      EXPECT_EQ(ui.state->tray_title, t.want);
    }

    size_t shows = ui.count("onTrayShow");
    EXPECT_TRUE(is_success(ui.call("showWindow")));
    ASSERT_TRUE(ui.wait_for("onTrayShow", shows + 1));
    std::vector<std::string> host_calls;
    for (const auto& e : ui.events) {
      // Replies are left out, so that neighbours in `host_calls` are calls the host made one after
      // the other.
      if (e.kind == "call") host_calls.push_back(e.method);
    }
    // The search runs backwards, so `last_show + 1` is the call made just before the last
    // onTrayShow. The assertion makes sure there is one before it is read.
    auto last_show = std::find(host_calls.rbegin(), host_calls.rend(), "onTrayShow");
    ASSERT_NE(last_show + 1, host_calls.rend());
    EXPECT_EQ(*(last_show + 1), "onWindowStateChanged") << "a forced report comes first";
  });
}

TEST_F(HostWindow, WindowStateReportsAreDeDuplicatedUnlessForced) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    AppState& s = *ui.state;
    ASSERT_TRUE(ui.wait_for("onWindowStateChanged"));
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(s.window); }));
    // Other tests' windows share the display and move the focus around; keep
    // their real state events out of this check of the reports alone.
    g_signal_handlers_block_matched(s.window, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, ui.app);
    // Lets reports that were already under way arrive, so that they are part of the count `n` and
    // not mistaken for new ones.
    pump_for(50);
    size_t n = ui.count("onWindowStateChanged");
    emit_window_state_changed(s, false);
    emit_window_state_changed(s, false);
    pump_for(50);
    EXPECT_EQ(ui.count("onWindowStateChanged"), n) << "nothing changed";
    // A forced report goes out though the state is the same as in the last one, which makes the
    // count n + 1.
    emit_window_state_changed(s, true);
    ASSERT_TRUE(ui.wait_for("onWindowStateChanged", n + 1));
    // Changing the field by hand gives the report new content without the window manager taking
    // part. The first unforced call then sends, making n + 2, and the second finds nothing new.
    s.minimized = true;
    emit_window_state_changed(s, false);
    emit_window_state_changed(s, false);
    ASSERT_TRUE(ui.wait_for("onWindowStateChanged", n + 2));
    // Reaching n + 2 does not rule out a third report, so the loop runs on before the count is
    // checked for equality.
    pump_for(50);
    EXPECT_EQ(ui.count("onWindowStateChanged"), n + 2);
    EXPECT_EQ(ui.calls("onWindowStateChanged").back(),
              EncodableValue(EncodableMap{
                  {"maximized", s.maximized}, {"minimized", true}, {"focused", s.focused}}));
  });
}

TEST_F(HostWindow, CloseHidesToTheTrayOnlyWhenTheTrayExists) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    GtkWidget* window = ui.state->window;
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_visible(window); }));
    // hideToTray before initTray creates the tray, so the window can come back.
    EXPECT_TRUE(is_success(ui.call("hideToTray")));
    EXPECT_TRUE(ui.state->tray_active);
    EXPECT_FALSE(gtk_widget_get_visible(window));
    ASSERT_TRUE(ui.wait_for("onHiddenToTray"));
    // Hiding also sends a window state report, and the latest one must no longer claim the focus.
    EXPECT_FALSE(*ui.calls("onWindowStateChanged").back().as_map()->find("focused")->as_bool());

    EXPECT_TRUE(is_success(ui.call("showWindow")));
    EXPECT_TRUE(gtk_widget_get_visible(window));
    // setCloseToTray is not called in this test, so hiding on close is what the setting does by
    // default while a tray is active.
    EXPECT_TRUE(is_success(ui.call("closeWindow")));
    // The count runs over the whole test: one from hideToTray and one from closeWindow.
    ASSERT_TRUE(ui.wait_for("onHiddenToTray", 2));
    EXPECT_NE(ui.state->window, nullptr) << "hidden, not destroyed";
    EXPECT_FALSE(gtk_widget_get_visible(window));
  });
}

TEST_F(HostWindow, CloseWithoutTrayEndsTheProgram) {
  int status = harness.run({"zevo_music"}, [](TestUi& ui) {
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_visible(ui.state->window); }));
    // Nothing has set up a tray in this run, so closing destroys the window instead of hiding it,
    // and the run ends by itself with status 0.
    ui.call("closeWindow");
    ASSERT_TRUE(pump_until([&] { return ui.state->window == nullptr; }));
    EXPECT_EQ(ui.count("onHiddenToTray"), 0u);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(HostWindow, QuitAppAnswersThenNothingMoreReachesTheUi) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    ASSERT_TRUE(ui.wait_for("onWindowStateChanged"));
    EXPECT_TRUE(is_success(ui.call("quitApp")));
    // Taken once the reply is in, so the reply is included and whatever comes later would raise
    // the number.
    size_t after = ui.events.size();
    EXPECT_TRUE(ui.state->quitting);
    EXPECT_EQ(ui.state->window, nullptr);
    EXPECT_FALSE(ui.state->tray_active);
    // Calls the host would make now are dropped.
    show_and_focus_window(*ui.state);
    // Forced, so that leaving out an unchanged report cannot be the reason nothing arrives.
    emit_window_state_changed(*ui.state, true);
    send_to_ui(*ui.state, "onMediaAction", "next");
    pump_for(100);
    EXPECT_EQ(ui.events.size(), after);
  });
}

TEST(DeepLinks, PrefixesMatchInAnyCaseAndOnlyTheServiceHost) {
  struct Case {
    const char* arg;
    bool want;
  } cases[] = {
      {"redadarur://p/abc", true},   {"ReDaDaRuR://u/x", true},
      {"redadarur:u/x", false},      {"https://zevo.example/t/a", true},
      {"HTTP://ZEVO.EXAMPLE/p/1", true}, {"https://zevo.example.evil/t", false},
      {"https://zevo.example", false}, {"https://other.example/t/a", false},
      {"--flag", false},             {"", false},
  };
  // The app's own scheme needs its "//". A web link may be http or https, but a slash must follow
  // the host directly, which rules out both "zevo.example.evil" and the bare host.
  for (const auto& c : cases) EXPECT_EQ(is_deep_link(c.arg, "zevo.example"), c.want) << c.arg;
  // With no service host, no web address counts as a link, not even one that matched above.
  EXPECT_FALSE(is_deep_link("https://zevo.example/t/a", ""));
  g_setenv("ZEVO_SERVICE_URL", "https://Zevo.Example/api", TRUE);
  EXPECT_EQ(service_web_host(), "zevo.example");
  // The environment belongs to the whole process, so this both sets up the check for an absent
  // address and keeps the value from later tests.
  g_unsetenv("ZEVO_SERVICE_URL");
  EXPECT_EQ(service_web_host(), "");
}

TEST(WindowChannelArgs, BareValueOrNamedEntry) {
  EXPECT_EQ(get_bool_arg(true, "enabled"), true);
  // An empty optional does not equal false, so this tells a given false from the missing entry on
  // the next line.
  EXPECT_EQ(get_bool_arg(EncodableMap{{"enabled", false}}, "enabled"), false);
  EXPECT_EQ(get_bool_arg(EncodableMap{{"other", true}}, "enabled"), std::nullopt);
  EXPECT_EQ(get_int_arg(int64_t{12}, "ht"), 12);
  // A double is not converted, even when its value is whole, while the 64-bit integer above is
  // accepted.
  EXPECT_EQ(get_int_arg(EncodableMap{{"ht", 1.0}}, "ht"), std::nullopt);
  EXPECT_EQ(get_text_arg("x", "title"), "x");
  EXPECT_EQ(get_text_arg(EncodableValue(), "title"), std::nullopt);
}

}  // namespace
}  // namespace zevo::host::test
