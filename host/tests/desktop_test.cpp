// The tray menu and the MPRIS2 service against the real host application, a
// test UI in process and a test client on the private session bus.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstring>

#include "host/mpris.h"
#include "host/process_setup.h"
#include "host/tests/host_harness.h"
#include "host/tray.h"
#include "tests/support/needs.h"
#include "toolkit/plugins/gtk_theme/gtk_theme.h"

namespace zevo::host::test {
namespace {

using kit::EncodableMap;
using kit::EncodableValue;

// A second connection to the bus, acting as a desktop media controller. All
// calls are asynchronous and pump the loop: the service answers on this same
// main loop.
class BusClient {
 public:
  // Opens a private connection rather than GLib's shared one, so the bus sees a peer separate from
  // the host and gives it a unique name of its own. Connecting may block, unlike the calls below:
  // the bus daemon answers it, not this main loop.
  BusClient() {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    EXPECT_NE(connection_, nullptr) << (error ? error->message : "");
    g_clear_error(&error);
  }
  ~BusClient() {
    // The id stays 0 until watch_properties_changed() ran, and GDBus hands out no id of 0. The
    // callback holds a bare `this`, so the subscription ends before the stored signals are
    // released.
    if (subscription_) g_dbus_connection_signal_unsubscribe(connection_, subscription_);
    for (GVariant* s : signals) g_variant_unref(s);
    g_object_unref(connection_);
  }

  // The reply body, or nullptr with `error_name` set.
  GVariant* call(const char* dest, const char* path, const char* iface, const char* method,
                 GVariant* params, std::string* error_name = nullptr) {
    // Lives on this stack frame while the callback writes to it through a pointer, so call() must
    // not return before the callback has run. The 5000 ms limit of the D-Bus call is shorter than
    // the 6000 ms of pumping, so a service that never answers still ends in the callback, with an
    // error.
    struct Pending {
      bool done = false;
      GVariant* reply = nullptr;
      GError* error = nullptr;
    } p;
    // A floating `params` is consumed here, so callers pass a fresh g_variant_new() and do not
    // release it.
    g_dbus_connection_call(
        connection_, dest, path, iface, method, params, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          auto* pending = static_cast<Pending*>(data);
          pending->reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &pending->error);
          pending->done = true;
        },
        &p);
    EXPECT_TRUE(pump_until([&] { return p.done; }, 6000)) << method;
    if (p.error) {
      // An error sent by the peer has a D-Bus name, such as
      // org.freedesktop.DBus.Error.UnknownMethod. One raised locally has none, and its message
      // stands in so that `error_name` still says something.
      gchar* remote = g_dbus_error_get_remote_error(p.error);
      if (error_name) *error_name = remote ? remote : p.error->message;
      g_free(remote);
      g_clear_error(&p.error);
    }
    return p.reply;
  }

  // call() aimed at the player's bus name and object. A reply that is not null belongs to the
  // caller, who must unref it.
  GVariant* mpris(const char* iface, const char* method, GVariant* params = nullptr,
                  std::string* error_name = nullptr) {
    return call(kMprisBusName, kMprisObjectPath, iface, method, params, error_name);
  }

  // The value of a property, unboxed; nullptr on failure.
  GVariant* get(const char* iface, const char* property) {
    GVariant* r = mpris("org.freedesktop.DBus.Properties", "Get",
                        g_variant_new("(ss)", iface, property));
    if (!r) return nullptr;
    GVariant* boxed = nullptr;
    // Get answers with a tuple holding a variant. "(v)" takes both wrappers off, so the caller
    // gets the plain value, for example the string "Stopped", as a reference of its own that
    // outlives the reply.
    g_variant_get(r, "(v)", &boxed);
    g_variant_unref(r);
    return boxed;
  }

  std::string get_string(const char* iface, const char* property) {
    GVariant* v = get(iface, property);
    std::string out = v && g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)
                          ? g_variant_get_string(v, nullptr)
                          : "<none>";
    if (v) g_variant_unref(v);
    return out;
  }

  bool name_has_owner(const char* name) {
    GVariant* r = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "NameHasOwner", g_variant_new("(s)", name));
    // g_variant_get() stores a gboolean, which is as wide as an int, for "b"; a C++ bool would be
    // overrun. It stays FALSE when the call fails, so an error reads as "no owner".
    gboolean has = FALSE;
    if (r) {
      g_variant_get(r, "(b)", &has);
      g_variant_unref(r);
    }
    return has;
  }

  // Call at most once per client, since subscription_ keeps a single id. The null sender matches
  // whoever emits the signal on the object path. The callback runs from the main loop, so
  // `signals` grows only while a test pumps it.
  void watch_properties_changed() {
    subscription_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        kMprisObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* params,
           gpointer self) { static_cast<BusClient*>(self)->signals.push_back(g_variant_ref(params)); },
        this, nullptr);
  }

  GDBusConnection* connection() { return connection_; }
  // Parameters of the PropertiesChanged signals, oldest first. The callback takes a reference to
  // each, and the destructor gives it back; tests that read an entry only borrow it.
  std::vector<GVariant*> signals;

 private:
  GDBusConnection* connection_ = nullptr;
  guint subscription_ = 0;
};

// Introspects the player from a separate gdbus process. The service answers on this main loop, so
// the output is collected asynchronously while the loop is pumped; a blocking wait would keep the
// service from answering. When the process cannot start, the reason is returned as the text, and
// the test that searches it prints it.
std::string introspect_with_gdbus() {
  GError* error = nullptr;
  GSubprocess* p = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "gdbus", "introspect",
                                    "--session", "--dest", kMprisBusName, "--object-path",
                                    kMprisObjectPath, nullptr);
  if (!p) {
    std::string why = error ? error->message : "?";
    g_clear_error(&error);
    return "spawn failed: " + why;
  }
  struct Out {
    bool done = false;
    std::string text;
  } out;
  g_subprocess_communicate_utf8_async(
      p, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        auto* o = static_cast<Out*>(data);
        gchar* text = nullptr;
        g_subprocess_communicate_utf8_finish(G_SUBPROCESS(src), res, &text, nullptr, nullptr);
        o->text = text ? text : "";
        g_free(text);
        o->done = true;
      },
      &out);
  pump_until([&] { return out.done; }, 10000);
  g_object_unref(p);
  return out.text;
}

// Finds a menu item by its exact label, or gives nullptr. The search runs to the end, so of two
// items with the same label the last is returned. The widget is borrowed from the menu and must
// not be unreffed.
GtkWidget* tray_item(AppState& s, const char* label) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(s.tray_menu));
  for (GList* l = children; l; l = l->next) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) continue;
    const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
    if (text && std::strcmp(text, label) == 0) found = GTK_WIDGET(l->data);
  }
  // Frees only the list cells; the widgets in them belong to the menu.
  g_list_free(children);
  return found;
}

// The labels from top to bottom, with "---" for a separator, so that a test can compare items,
// grouping and order in one step.
std::vector<std::string> menu_layout(AppState& s) {
  std::vector<std::string> out;
  GList* children = gtk_container_get_children(GTK_CONTAINER(s.tray_menu));
  for (GList* l = children; l; l = l->next) {
    out.push_back(GTK_IS_SEPARATOR_MENU_ITEM(l->data)
                      ? "---"
                      : gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
  }
  g_list_free(children);
  return out;
}

// A function of the indicator library the tray has opened: the tests do not
// link it, so it is there only when the tray loaded it.
template <typename Fn>
Fn indicator_function(const char* name) {
  // RTLD_NOLOAD finds the library only if the process already has it open, and never loads it. A
  // test must therefore wait until `indicator` is set before it asks for a function.
  void* handle = dlopen(ZEVO_APPINDICATOR_SONAME, RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_NE(handle, nullptr) << ZEVO_APPINDICATOR_SONAME << " is not loaded";
  if (!handle) return nullptr;
  auto fn = reinterpret_cast<Fn>(dlsym(handle, name));
  dlclose(handle);  // only the reference taken here; the tray keeps its own
  return fn;
}

bool is_success(const kit::MethodResponse& r) {
  return std::holds_alternative<kit::MethodSuccess>(r);
}

// A library lacking the tray's functions is refused like a missing one, with
// the reason; the tray calls nothing of it.
TEST(TrayLibrary, OpensOnlyALibraryWithEveryFunctionTheTrayCalls) {
  // The last case names a library that does open but has no indicator functions, so the check of
  // the symbols is tested apart from the opening. In the second case the loader's own text follows
  // the colon and varies, which is why `failure` holds only the beginning.
  struct Case {
    const char* soname;
    bool available;
    std::string failure;
  } cases[] = {
      {ZEVO_APPINDICATOR_SONAME, true, ""},
      {"libzevo-no-such-indicator.so.1", false, "cannot open libzevo-no-such-indicator.so.1: "},
      {"libglib-2.0.so.0", false, "libglib-2.0.so.0 has no app_indicator_get_type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    const TrayLibrary library = open_tray_library(c.soname);
    EXPECT_EQ(library.functions != nullptr, c.available);
    EXPECT_EQ(library.failure.substr(0, c.failure.size()), c.failure);
    // The empty prefix of the first case matches any text above, so this line is what catches a
    // reason given for a library that opened.
    EXPECT_EQ(library.failure.empty(), c.available) << library.failure;
  }
}

class HostDesktop : public ::testing::Test {
 protected:
  // Skipping in SetUp() keeps the test body from running, so harness.run() is not reached without
  // a display.
  void SetUp() override {
    if (!zevo::test::available(g_getenv("DISPLAY") != nullptr, "a display (DISPLAY, xvfb-run)"))
      GTEST_SKIP() << "needs a display (xvfb-run)";
  }
  HostHarness harness;
};

// The empty tooltip has to fall back to the title "Zevo Music". Items are activated directly,
// which emits the signal a click would, so the test needs no indicator on screen.
TEST_F(HostDesktop, TrayMenuItemsSendTheirActions) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    ui.call("initTray", EncodableMap{{"tooltip", ""}});
    AppState& s = *ui.state;
    EXPECT_EQ(s.tray_title, "Zevo Music");
    ASSERT_NE(s.tray_menu, nullptr);
    EXPECT_EQ(menu_layout(s), (std::vector<std::string>{"Открыть Zevo Music", "---",
                                                         "Пуск / Пауза", "Следующий трек", "---",
                                                         "Выход"}));
    gtk_menu_item_activate(GTK_MENU_ITEM(tray_item(s, "Пуск / Пауза")));
    gtk_menu_item_activate(GTK_MENU_ITEM(tray_item(s, "Следующий трек")));
    ASSERT_TRUE(ui.wait_for("onMediaAction", 2));
    EXPECT_EQ(ui.calls("onMediaAction"), (std::vector<EncodableValue>{"playPause", "next"}));
    gtk_menu_item_activate(GTK_MENU_ITEM(tray_item(s, "Открыть Zevo Music")));
    ASSERT_TRUE(ui.wait_for("onTrayShow"));

    // A second initTray keeps the menu and retitles the indicator.
    GtkWidget* menu = s.tray_menu;
    // Here the argument is a bare string instead of a map with "tooltip"; both forms set the
    // title.
    ui.call("initTray", "Другое");
    EXPECT_EQ(s.tray_menu, menu);
    EXPECT_EQ(s.tray_title, "Другое");
  });
}

// The tray counts from initTray on; its indicator waits for the view's next
// frame, which at start-up is the first one with content.
TEST_F(HostDesktop, TheIndicatorComesAfterTheViewsNextFrame) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    AppState& s = *ui.state;
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(s.window); }));
    // Frames come only when asked for, so none is drawn until initTray asks.
    pump_for(100);
    // Taken after the idle wait, so that a frame left over from mapping the window is not counted
    // as the one initTray asked for.
    const long before = ui.view->frame_count();
    ui.call("initTray");
    // The tray is active at once, although the indicator is made only later; hiding the window
    // relies on the flag and not on the indicator.
    EXPECT_TRUE(s.tray_active);
    ASSERT_TRUE(pump_until([&] { return s.indicator != nullptr; }));
    EXPECT_GT(ui.view->frame_count(), before);
    // Looked up only now: the library is opened along with the first indicator, so before the wait
    // above the lookup could find nothing.
    auto get_status =
        indicator_function<decltype(&app_indicator_get_status)>("app_indicator_get_status");
    auto get_title =
        indicator_function<decltype(&app_indicator_get_title)>("app_indicator_get_title");
    ASSERT_TRUE(get_status && get_title);
    EXPECT_EQ(get_status(s.indicator), APP_INDICATOR_STATUS_ACTIVE);
    EXPECT_STREQ(get_title(s.indicator), "Zevo Music");
  });
}

// Without the indicator library there is no tray: initTray still answers,
// hiding to the tray leaves the window on screen, and closing it ends the
// program.
TEST_F(HostDesktop, WithoutTheIndicatorLibraryThereIsNoTray) {
  // Declared outside the run because the application state keeps a pointer to it until the host
  // has ended.
  const TrayLibrary none = open_tray_library("libzevo-no-such-indicator.so.1");
  ASSERT_EQ(none.functions, nullptr);
  int status = harness.run({"zevo_music"}, [&](TestUi& ui) {
    AppState& s = *ui.state;
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_visible(s.window); }));
    // Swapped in before initTray, so the tray is refused from the start and neither a menu nor the
    // active flag appears. The next test swaps it after the tray was set up.
    s.tray_library = &none;
    EXPECT_TRUE(is_success(ui.call("initTray", EncodableMap{{"tooltip", "Zevo Music"}})));
    EXPECT_FALSE(s.tray_active);
    EXPECT_EQ(s.tray_menu, nullptr);
    EXPECT_TRUE(is_success(ui.call("hideToTray")));
    EXPECT_FALSE(s.tray_active);
    EXPECT_TRUE(gtk_widget_get_visible(s.window)) << "nothing could bring it back";
    // Gives an indicator that was wrongly scheduled the time to appear; checked at once, its
    // absence would prove little.
    pump_for(200);
    EXPECT_EQ(s.indicator, nullptr);
    EXPECT_EQ(ui.count("onHiddenToTray"), 0u);
    ui.call("closeWindow");
    ASSERT_TRUE(pump_until([&] { return s.window == nullptr; }));
    EXPECT_EQ(ui.count("onHiddenToTray"), 0u);
  });
  EXPECT_EQ(status, 0);
}

// The library is opened by the first indicator, after the window was hidden
// to the tray: found unavailable then, the tray goes and the window comes
// back, with the UI told.
TEST_F(HostDesktop, ATrayWhoseLibraryIsUnavailableGivesBackTheHiddenWindow) {
  const TrayLibrary none = open_tray_library("libzevo-no-such-indicator.so.1");
  ASSERT_EQ(none.functions, nullptr);
  harness.run({"zevo_music"}, [&](TestUi& ui) {
    AppState& s = *ui.state;
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_visible(s.window); }));
    // Called directly rather than through the UI's channel, so that the indicator is still pending
    // when the library is replaced. The tray is then active and the window may hide, and the
    // failure shows only when the indicator is due.
    init_tray(s, "Zevo Music");
    ASSERT_TRUE(s.indicator_pending);
    s.tray_library = &none;
    EXPECT_TRUE(is_success(ui.call("hideToTray")));
    // The flag falls when the pending indicator finds no library. The window must be visible again
    // by then, as no menu is left to bring it back.
    ASSERT_TRUE(pump_until([&] { return !s.tray_active; }));
    EXPECT_EQ(s.indicator, nullptr);
    EXPECT_EQ(s.tray_menu, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(s.window));
    ASSERT_TRUE(ui.wait_for("onTrayShow"));
    ui.call("closeWindow");
    ASSERT_TRUE(pump_until([&] { return s.window == nullptr; }));
  });
}

// A window hidden to the tray draws no frame on screen; the indicator still
// comes, so the window can be brought back.
TEST_F(HostDesktop, HidingToTheTrayAtOnceStillMakesTheIndicator) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    AppState& s = *ui.state;
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_visible(s.window); }));
    // No initTray came before, so hideToTray has to set up the tray itself.
    ui.call("hideToTray");
    EXPECT_FALSE(gtk_widget_get_visible(s.window));
    ASSERT_TRUE(pump_until([&] { return s.indicator != nullptr; }));
  });
}

// Nothing on this bus shows indicators, so the indicator falls back to a
// GTK status icon and menu: GTK's real theme is parsed before them.
TEST_F(HostDesktop, TheTraysFallbackParsesGtksThemeFirst) {
  // The order matters: the dark preference must be in place when the display opens, because GTK's
  // settings are made then, and the blank theme has to be in effect before the application builds
  // its widgets.
  prefer_dark_theme_from_the_start();
  open_display_without_gl();
  kit::start_on_blank_gtk_theme();
  ASSERT_TRUE(kit::gtk_theme_deferred());
  harness.run({"zevo_music"}, [](TestUi& ui) {
    ui.call("initTray");
    ASSERT_TRUE(pump_until([&] { return ui.state->indicator != nullptr; }));
    // Having an indicator is not enough to load the real theme. It is still deferred here and ends
    // only when the fallback sets in, for which the next wait allows ten seconds.
    EXPECT_TRUE(kit::gtk_theme_deferred()) << "the fallback comes after a while";
    ASSERT_TRUE(pump_until([] { return !kit::gtk_theme_deferred(); }, 10000));
  });
}

TEST_F(HostDesktop, TrayExitLetsTheUiSaveBeforeTheHostQuits) {
  int status = harness.run({"zevo_music"}, [](TestUi& ui) {
    // The test UI answers the quit request after 300 ms. The time is measured from before the
    // activation, so a host that waits for the answer needs about 300 ms: the lower bound of 290
    // leaves room for timer rounding, and the upper one of 1400 tells the answer from the
    // time-out.
    ui.quit_answer_delay_ms = 300;
    ui.call("initTray");
    AppState& s = *ui.state;
    gint64 start = g_get_monotonic_time();
    gtk_menu_item_activate(GTK_MENU_ITEM(tray_item(s, "Выход")));
    ASSERT_TRUE(ui.wait_for("onQuitRequested"));
    EXPECT_FALSE(s.quitting) << "waits for the UI's save";
    EXPECT_NE(s.window, nullptr);
    ASSERT_TRUE(pump_until([&] { return s.quitting; }, 3000));
    // The monotonic clock counts microseconds.
    gint64 waited_ms = (g_get_monotonic_time() - start) / 1000;
    EXPECT_GE(waited_ms, 290);
    EXPECT_LT(waited_ms, 1400) << "quits on the UI's answer, not on the time-out";
    EXPECT_EQ(s.window, nullptr);
    EXPECT_FALSE(s.tray_active);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(HostDesktop, TrayExitQuitsAnywayWhenTheUiNeverAnswers) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    // A negative delay makes the test UI never answer, so only the host's own time-out can end the
    // program. Exit is chosen twice, and the second choice must not send a second request while
    // the first is waiting.
    ui.quit_answer_delay_ms = -1;
    ui.call("initTray");
    AppState& s = *ui.state;
    gtk_menu_item_activate(GTK_MENU_ITEM(tray_item(s, "Выход")));
    gtk_menu_item_activate(GTK_MENU_ITEM(tray_item(s, "Выход")));
    ASSERT_TRUE(ui.wait_for("onQuitRequested"));
    ASSERT_TRUE(pump_until([&] { return s.quitting; }, int(kQuitSaveTimeoutMs) + 1500));
    EXPECT_EQ(ui.count("onQuitRequested"), 1u);
  });
}

TEST_F(HostDesktop, MprisServesBothInterfacesAndFollowsUpdateTrayState) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    BusClient client;
    client.watch_properties_changed();
    ui.call("registerHotkeys", EncodableMap{{"enabled", true}});
    // Registering the objects and owning the name both happen asynchronously, so the test waits
    // for both. The bus is asked only once the player object exists, and that question pumps the
    // loop in turn.
    ASSERT_TRUE(pump_until([&] { return ui.state->mpris_player_id != 0 && client.name_has_owner(kMprisBusName); }));
    EXPECT_TRUE(client.name_has_owner(kMprisBusName));

    std::string xml = introspect_with_gdbus();
    EXPECT_NE(xml.find("interface org.mpris.MediaPlayer2 {"), std::string::npos) << xml;
    EXPECT_NE(xml.find("interface org.mpris.MediaPlayer2.Player {"), std::string::npos) << xml;

    EXPECT_EQ(client.get_string(kMprisPlayerInterface, "PlaybackStatus"), "Stopped");
    EXPECT_EQ(client.get_string(kMprisRootInterface, "Identity"), "Zevo Music");
    EXPECT_EQ(client.get_string(kMprisRootInterface, "DesktopEntry"), "com.quorvan.zevo_music");

    // Counted just before the update, so that a signal sent while the service started does not end
    // the wait.
    size_t before = client.signals.size();
    ui.call("updateTrayState", EncodableMap{{"title", "Song"}, {"artist", "Artist"},
                                            {"playing", true}});
    ASSERT_TRUE(pump_until([&] { return client.signals.size() > before; }));
    GVariant* sig = client.signals.back();
    const char* iface = nullptr;
    GVariant* changed = nullptr;
    GVariant* invalidated = nullptr;
    // "&s" borrows the interface name from the signal, while "@" returns new references, so
    // `changed` and `invalidated` are released below and `iface` is not.
    g_variant_get(sig, "(&s@a{sv}@as)", &iface, &changed, &invalidated);
    EXPECT_STREQ(iface, "org.mpris.MediaPlayer2.Player");
    const char* status = nullptr;
    EXPECT_TRUE(g_variant_lookup(changed, "PlaybackStatus", "&s", &status));
    EXPECT_STREQ(status, "Playing");
    GVariant* meta = g_variant_lookup_value(changed, "Metadata", G_VARIANT_TYPE("a{sv}"));
    ASSERT_NE(meta, nullptr);
    const char* title = nullptr;
    EXPECT_TRUE(g_variant_lookup(meta, "xesam:title", "&s", &title));
    EXPECT_STREQ(title, "Song");
    // An empty list means the new values travel in the signal itself, and a controller need not
    // read them back.
    EXPECT_EQ(g_variant_n_children(invalidated), 0u);
    g_variant_unref(meta);
    g_variant_unref(changed);
    g_variant_unref(invalidated);

    EXPECT_EQ(client.get_string(kMprisPlayerInterface, "PlaybackStatus"), "Playing");
    GVariant* m = client.get(kMprisPlayerInterface, "Metadata");
    ASSERT_NE(m, nullptr);
    const char* trackid = nullptr;
    EXPECT_TRUE(g_variant_lookup(m, "mpris:trackid", "&o", &trackid));
    EXPECT_STREQ(trackid, "/com/quorvan/zevo_music/track/current");
    GVariant* artists = g_variant_lookup_value(m, "xesam:artist", G_VARIANT_TYPE("as"));
    ASSERT_NE(artists, nullptr);
    EXPECT_STREQ(g_variant_get_string(g_variant_get_child_value(artists, 0), nullptr), "Artist");
    g_variant_unref(artists);
    g_variant_unref(m);

    // An artist alone still counts as a track, and a missing "playing" is read as false, so the
    // state goes from Playing to Paused and not to Stopped.
    ui.call("updateTrayState", EncodableMap{{"title", ""}, {"artist", "Artist"}});
    EXPECT_EQ(client.get_string(kMprisPlayerInterface, "PlaybackStatus"), "Paused");
  });
}

TEST_F(HostDesktop, MprisMethodsReachTheUiAsMediaActions) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    BusClient client;
    ui.call("registerHotkeys", true);
    ASSERT_TRUE(pump_until([&] { return ui.state->mpris_player_id != 0 && client.name_has_owner(kMprisBusName); }));
    ui.call("updateTrayState", EncodableMap{{"title", "Song"}, {"playing", true}});
    // The host's playing state changes through updateTrayState and not through these calls. It
    // therefore stays true for all six: Play sends nothing even after Stop, and Pause sends
    // playPause, which makes five actions. With the state false, Pause sends nothing and Play
    // sends the sixth.
    for (const char* m : {"PlayPause", "Next", "Previous", "Stop", "Play", "Pause"}) {
      GVariant* r = client.mpris(kMprisPlayerInterface, m);
      ASSERT_NE(r, nullptr) << m;
      g_variant_unref(r);
    }
    ui.call("updateTrayState", EncodableMap{{"title", "Song"}, {"playing", false}});
    for (const char* m : {"Pause", "Play"}) {
      GVariant* r = client.mpris(kMprisPlayerInterface, m);
      ASSERT_NE(r, nullptr) << m;
      g_variant_unref(r);
    }
    ASSERT_TRUE(ui.wait_for("onMediaAction", 6));
    // The wait above ends at the sixth action; this leaves time for a seventh, which the exact
    // comparison would then show.
    pump_for(50);
    // Play while playing and Pause while paused send nothing.
    EXPECT_EQ(ui.calls("onMediaAction"),
              (std::vector<EncodableValue>{"playPause", "next", "previous", "stop", "playPause",
                                           "playPause"}));

    GVariant* r = client.mpris(kMprisRootInterface, "Raise");
    ASSERT_NE(r, nullptr);
    g_variant_unref(r);
    EXPECT_TRUE(ui.wait_for("onTrayShow"));

    // Volume writes are accepted and ignored.
    r = client.mpris("org.freedesktop.DBus.Properties", "Set",
                     g_variant_new("(ssv)", kMprisPlayerInterface, "Volume",
                                   g_variant_new_double(0.3)));
    ASSERT_NE(r, nullptr);
    g_variant_unref(r);
    GVariant* volume = client.get(kMprisPlayerInterface, "Volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(g_variant_get_double(volume), 1.0);
    g_variant_unref(volume);
  });
}

TEST_F(HostDesktop, MprisErrorsCarryTheirDBusNames) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    BusClient client;
    ui.call("registerHotkeys", true);
    ASSERT_TRUE(pump_until([&] { return ui.state->mpris_player_id != 0 && client.name_has_owner(kMprisBusName); }));
    std::string name;
    // Expects the call to fail with a null reply, with the D-Bus name of the error in `name`.
    EXPECT_EQ(client.mpris(kMprisPlayerInterface, "Seek", nullptr, &name), nullptr);
    EXPECT_EQ(name, "org.freedesktop.DBus.Error.UnknownMethod");
    name.clear();
    EXPECT_EQ(client.mpris("org.freedesktop.DBus.Properties", "Set",
                           g_variant_new("(ssv)", kMprisPlayerInterface, "PlaybackStatus",
                                         g_variant_new_string("Playing")),
                           &name),
              nullptr);
    EXPECT_FALSE(name.empty()) << "a read-only property cannot be written";

    // The handlers' own answers for what GDBus lets through to them.
    struct Case {
      const char* what;
      std::function<bool(GError**)> run;
      const char* dbus_name;
      const char* message;
    } cases[] = {
        {"unknown root property",
         [&](GError** e) { return mpris_root_get_property(*ui.state, "Nope", e) != nullptr; },
         "org.freedesktop.DBus.Error.UnknownProperty", "Unknown property Nope"},
        {"unknown player property",
         [&](GError** e) { return mpris_player_get_property(*ui.state, "Nope", e) != nullptr; },
         "org.freedesktop.DBus.Error.UnknownProperty", "Unknown property Nope"},
        {"read-only player property",
         [&](GError** e) {
           // A new variant is floating. Sinking it makes the test its owner, so it can be released
           // after the setter has returned.
           GVariant* v = g_variant_ref_sink(g_variant_new_double(1.0));
           bool ok = mpris_player_set_property(*ui.state, "Rate", v, e);
           g_variant_unref(v);
           return ok;
         },
         "org.freedesktop.DBus.Error.PropertyReadOnly", "Property Rate is read-only"},
    };
    for (const auto& c : cases) {
      GError* error = nullptr;
      EXPECT_FALSE(c.run(&error)) << c.what;
      ASSERT_NE(error, nullptr) << c.what;
      // Encoding turns the GError's domain and code into the D-Bus error name a client would
      // receive, so the handlers are checked without a call over the bus.
      gchar* encoded = g_dbus_error_encode_gerror(error);
      EXPECT_STREQ(encoded, c.dbus_name) << c.what;
      EXPECT_STREQ(error->message, c.message) << c.what;
      g_free(encoded);
      g_clear_error(&error);
    }
  });
}

TEST_F(HostDesktop, NameIsOwnedOnlyWhileHotkeysAreOnAndRegainedAfterItWasLost) {
  harness.run({"zevo_music"}, [](TestUi& ui) {
    BusClient client;
    AppState& s = *ui.state;
    ui.call("registerHotkeys", true);
    ASSERT_TRUE(pump_until([&] { return s.mpris_player_id != 0 && client.name_has_owner(kMprisBusName); }));
    EXPECT_TRUE(client.name_has_owner(kMprisBusName));
    ui.call("registerHotkeys", false);
    EXPECT_TRUE(pump_until([&] { return !client.name_has_owner(kMprisBusName); }));
    // Turning hotkeys off must drop the registered objects too and not only the name.
    EXPECT_EQ(s.mpris_root_id, 0u);

    // Another program holds the name: ours is lost and the objects dropped.
    GVariant* r = client.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "RequestName",
                              g_variant_new("(su)", kMprisBusName, 4u /* do not queue */));
    ASSERT_NE(r, nullptr);
    g_variant_unref(r);
    ui.call("registerHotkeys", true);
    // Asking for a name that is taken ends with the owner id back at 0. That reset is what lets a
    // later request start over.
    ASSERT_TRUE(pump_until([&] { return s.mpris_owner_id == 0; }));
    EXPECT_EQ(s.mpris_player_id, 0u);
    r = client.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "ReleaseName", g_variant_new("(s)", kMprisBusName));
    ASSERT_NE(r, nullptr);
    g_variant_unref(r);
    pump_for(100);

    // Enabling again owns the name and registers the objects again.
    ui.call("registerHotkeys", EncodableMap{{"enabled", true}});
    ASSERT_TRUE(pump_until([&] { return s.mpris_player_id != 0 && client.name_has_owner(kMprisBusName); }));
    EXPECT_TRUE(client.name_has_owner(kMprisBusName));
    EXPECT_EQ(client.get_string(kMprisRootInterface, "Identity"), "Zevo Music");
  });
}

TEST_F(HostDesktop, MprisQuitAnswersThenQuitsAfterTheUiSaved) {
  int status = harness.run({"zevo_music"}, [](TestUi& ui) {
    ui.quit_answer_delay_ms = 100;
    BusClient client;
    ui.call("registerHotkeys", true);
    ASSERT_TRUE(pump_until([&] { return ui.state->mpris_player_id != 0 && client.name_has_owner(kMprisBusName); }));
    GVariant* r = client.mpris(kMprisRootInterface, "Quit");
    // The caller must get its reply before the program ends, so Quit only starts the shutdown,
    // which then waits for the UI's answer 100 ms later.
    ASSERT_NE(r, nullptr);
    g_variant_unref(r);
    ASSERT_TRUE(ui.wait_for("onQuitRequested"));
    ASSERT_TRUE(pump_until([&] { return ui.state->quitting; }));
    // Quitting has to give up the name as well, so that controllers see the player leave.
    EXPECT_TRUE(pump_until([&] { return !client.name_has_owner(kMprisBusName); }));
  });
  EXPECT_EQ(status, 0);
}

// Works on a bare AppState, without display or bus. A title or an artist is enough to make a
// track: with both empty the status is Stopped and the id NoTrack. The last title is not valid
// UTF-8, which D-Bus strings must be, so it is left out while the track still counts.
TEST(MprisMetadata, FollowsTheTrackAndLeavesOutInvalidText) {
  struct Case {
    std::string title, artist;
    bool playing;
    const char* status;
    const char* trackid;
    bool has_title, has_artist;
  } cases[] = {
      {"", "", false, "Stopped", "/org/mpris/MediaPlayer2/TrackList/NoTrack", false, false},
      {"T", "", false, "Paused", "/com/quorvan/zevo_music/track/current", true, false},
      {"", "A", true, "Playing", "/com/quorvan/zevo_music/track/current", false, true},
      {"bad \xff", "A", false, "Paused", "/com/quorvan/zevo_music/track/current", false, true},
  };
  for (const auto& c : cases) {
    AppState s;
    s.track_title = c.title;
    s.track_artist = c.artist;
    s.playing = c.playing;
    EXPECT_STREQ(mpris_playback_status(s), c.status);
    // The builder returns a floating variant; sinking it gives this test the reference it releases
    // at the end of the pass.
    GVariant* m = g_variant_ref_sink(build_mpris_metadata_floating(s));
    const char* id = nullptr;
    EXPECT_TRUE(g_variant_lookup(m, "mpris:trackid", "&o", &id));
    EXPECT_STREQ(id, c.trackid);
    EXPECT_EQ(g_variant_lookup_value(m, "xesam:title", nullptr) != nullptr, c.has_title);
    EXPECT_EQ(g_variant_lookup_value(m, "xesam:artist", nullptr) != nullptr, c.has_artist);
    g_variant_unref(m);
  }
}

}  // namespace
}  // namespace zevo::host::test
