// The unified search field end to end: a real GTK window under Xvfb, the
// real libzevo_core.so through the binding, its SoundCloud and YouTube
// providers pointed at saved answers on a loopback server, and the real
// playback controller on an ALSA file PCM. Typing through GTK shows the
// core's suggestions and the SoundCloud track; clicking the row plays it,
// and its audio reaches the capture file.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/needs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/task.h"
#include "toolkit/engine/kit_view.h"
#include "toolkit/engine/view_host.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/view_binding.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_fonts.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/player/audio_engine.h"
#include "ui/player/player_controller.h"
#include "ui/player/player_services.h"
#include "ui/shell/frame/shell_colors.h"
#include "ui/shell/search/quick_results_rows.h"
#include "ui/shell/search/tests/saved_soundcloud.h"
#include "ui/shell/search/unified_search_field.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::EnvGuard;

constexpr int kWidth = 560, kHeight = 520;
constexpr double kInset = 16, kGap = 12;

// Steps the GTK main loop (which is also the UI's) until `done` or `limit`.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // zero limit. The inner loop dispatches whatever is ready without blocking; the deadline is
  // looked at again only once it runs dry.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // Yields to the core's and the player's threads instead of spinning while the loop has nothing
    // to do.
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// True means only that the task finished in time. Its result is not read here, so callers check
// the outcome through something the task changed.
template <class T>
bool run(kit::Task<T> task, std::chrono::milliseconds limit = 20s) {
  kit::Future<T> f = kit::start(std::move(task));
  return pumpUntil([&] { return f.ready(); }, limit);
}

// A top-level GTK window whose view shows `root`. Input is built as GDK events and handed straight
// to the view's widget, so neither the real pointer position nor keyboard focus on the display
// matters. The root must outlive the window, because the binding refers to it.
class Window {
 public:
  explicit Window(kit::UiRoot& root) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
    view_ = kit_view_new();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    binding_ = std::make_unique<kit::ViewBinding>(root, *kit_view_host(view_));
    gtk_widget_show_all(window_);
    // Waits for a frame newer than the show, so that the views have been laid out before a click
    // is aimed at them.
    const long frames = kit_view_host(view_)->frame_count();
    pumpUntil([&] { return kit_view_host(view_)->frame_count() > frames; }, 5s);
  }
  ~Window() {
    // The binding refers to the view's host, so it goes before the widget that owns that host is
    // destroyed. The events left over from the destruction are then drained, so they don't reach a
    // later window.
    binding_.reset();
    gtk_widget_destroy(window_);
    while (gtk_events_pending()) gtk_main_iteration();
  }
  void click(double x, double y) {
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* e = gdk_event_new(type);
      GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(view_));
      // gdk_event_free drops a reference on the event's window, so the event needs one of its own;
      // without it the widget's window would lose a reference with every click.
      e->any.window = GDK_WINDOW(g_object_ref(w));
      // A new event has no device, so the seat's pointer is set as the source, as it would be for
      // a real click.
      gdk_event_set_device(
          e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(w))));
      e->button.x = x;
      e->button.y = y;
      e->button.button = 1;
      // Timestamps must rise as they do for real input: the first press is at 1060 and its release
      // at 1120.
      e->button.time = guint32(time_ += 60);
      // The state field tells what was held just before the event: nothing at the press, button 1
      // at the release.
      e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
      gtk_widget_event(GTK_WIDGET(view_), e);
      gdk_event_free(e);
    }
  }
  // Each byte is taken as one code point, so the text must be ASCII. "night" sends ten events, a
  // press and a release per letter.
  void type(const std::string& latin) {
    for (char ch : latin) {
      for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* e = gdk_event_new(type);
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(view_));
        e->any.window = GDK_WINDOW(g_object_ref(w));
        gdk_event_set_device(
            e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(w))));
        e->key.keyval = gdk_unicode_to_keyval(static_cast<guint32>(ch));
        e->key.time = guint32(time_ += 30);
        gtk_widget_event(GTK_WIDGET(view_), e);
        gdk_event_free(e);
      }
    }
  }
  long frames() const { return kit_view_host(view_)->frame_count(); }
  // What the window shows, as a PNG for the test log.
  void savePng(const fs::path& path) {
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
    kit::CairoContext cr(cairo_create(img.get()));
    // Draws the widget into the image surface directly, so the picture doesn't depend on what the
    // display shows.
    gtk_widget_draw(GTK_WIDGET(view_), cr.get());
    kit::writePng(img.get(), path.string());
  }

 private:
  GtkWidget* window_ = nullptr;
  KitView* view_ = nullptr;
  std::unique_ptr<kit::ViewBinding> binding_;
  // Shared by click() and type(), so timestamps keep rising when a test mixes the two.
  int time_ = 1000;
};

class QuickSearchOnCore : public ::testing::Test {
 protected:
  // The guards point the home and XDG directories into the temporary directory, so the core finds
  // no settings or caches of the user running the test. They are set before the test body starts
  // the core.
  QuickSearchOnCore()
      : alsa_(dir_.path()),
        home_("HOME", dir_.path().string()),
        cache_("XDG_CACHE_HOME", (dir_ / "cache").string()),
        data_("XDG_DATA_HOME", (dir_ / "data").string()),
        config_("XDG_CONFIG_HOME", (dir_ / "config").string()),
        runtime_("XDG_RUNTIME_DIR", (dir_ / "run").string()),
        tmp_("TMPDIR", (dir_ / "tmp").string()),
        providers_(test::providersAt(server_)) {
    for (const char* d : {"cache", "data", "config", "run", "tmp"})
      fs::create_directories(dir_ / d);
    // The XDG base directory rules want the runtime directory accessible to its owner alone,
    // whatever the umask gave it.
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
  }

  // The declaration order matters: the directory must exist before the capture and the guards that
  // take its path, and the server before the providers pointed at it. Destruction runs the other
  // way, so the guards go before the directory they name.
  zevo::test::TestServer server_;
  zevo::test::TempDir dir_;
  zevo::test::audio::AlsaCapture alsa_;
  EnvGuard home_, cache_, data_, config_, runtime_, tmp_;
  std::vector<std::unique_ptr<EnvGuard>> providers_;
};

TEST_F(QuickSearchOnCore, TypingShowsSuggestionsAndResultsAndChoosingOnePlaysIt) {
  // gtk_init_check reports a missing display by returning false, where gtk_init would end the
  // process.
  if (!zevo::test::available(gtk_init_check(nullptr, nullptr), "a display GTK can open"))
    GTEST_SKIP() << "needs a display (xvfb-run)";
  ASSERT_TRUE(test::serveSavedSoundCloud(server_, dir_.path()));
  registerSourceTreeFonts();

  auto& core = native::NativeCore::instance();
  ASSERT_TRUE(run(core.init()));
  ASSERT_TRUE(core.initialised());
  bool ready = false;
  // One listen in the stored history: a local candidate beside the
  // online results.
  ASSERT_TRUE(run([](std::string data, bool& ok) -> kit::Task<void> {
    // The steps run in this order, and `ok` is set last, so it stays false if an earlier await
    // throws. The lambda captures nothing; its path is a parameter because a coroutine keeps its
    // parameters in its own frame, while captures live in the lambda object.
    co_await native::initLibrary(std::move(data));
    co_await native::startEngine();
    co_await native::setSetting(
        "listen_history_v1",
        R"([{"s":"youtube","i":"nightShift1","t":"Night Shift","a":"Dawn Patrol","w":null,"d":185,"at":1}])");
    ok = true;
  }((dir_ / "data" / "app").string(), ready)));
  ASSERT_TRUE(ready);

  NativeAudioEngine engine;
  NativePlayerServices services;
  // Declared after the engine and the services it uses, so it is destroyed before them.
  auto controller = std::make_unique<PlayerController>(engine, services);
  ASSERT_TRUE(run(controller->init()));
  // Installs a raw pointer; the unique_ptr above still owns the controller, so the pointer is
  // taken out again before the test returns.
  installPlayerController(controller.get());

  MemorySettings settings;
  DesktopNavState nav(settings);
  auto search = std::make_unique<QuickSearch>(nav, nativeQuickSearchSources());
  kit::UiRoot root;
  // The padding and the gap use the same constants as the click positions below, so the two must
  // change together.
  root.setView(kit::provide(
      ShellColors{},
      kit::colored(
          kit::Color::fromARGB(ShellColors{}.surface),
          kit::padding(kInset,
                       kit::column({unifiedSearchField(*search), kit::sizedBox(std::nullopt, kGap),
                                    quickResultsPanel(*search)},
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})))));
  {
    // The inner block destroys the window and its binding while the root, the search and the
    // controller are still there.
    Window window(root);
    window.click(kWidth / 2.0, kInset + kSearchBoxHeight / 2);
    ASSERT_TRUE(search->searchFocus->hasFocus()) << "a click focuses the field";
    window.type("night");
    EXPECT_EQ(search->searchText->text(), "night");

    // Two tracks are required because the stored listen can show up before the online answer;
    // waiting for any track could stop too early.
    auto shows = [&] {
      const QuickSearchState& st = search->quickResults.value();
      return st.visible() && !st.suggestions.empty() && st.tracks.size() >= 2;
    };
    ASSERT_TRUE(pumpUntil(shows, 20s)) << "suggestions and tracks from the core";
    // A copy, since the click below changes the live state while the expected row position still
    // needs these lists.
    const QuickSearchState st = search->quickResults.value();
    EXPECT_EQ(st.suggestions, (std::vector<std::string>{"night drive", "night drive remix"}));
    // Both titles start with the query; the online one has artwork.
    ASSERT_EQ(st.tracks.size(), 2u);
    // "night" has under six characters and starts both titles, so both score 90 and the artwork
    // decides the order.
    EXPECT_EQ(st.tracks[0].key(), "soundcloud:1001");
    EXPECT_EQ(st.tracks[0].title, "Night Drive");
    EXPECT_EQ(st.tracks[1].key(), "youtube:nightShift1");
    EXPECT_EQ(st.tracks[1].duration_sec, 185);
    EXPECT_FALSE(st.tracks[0].url.empty()) << "a playable address made by the core";
    // The condition is never true, so this simply runs the main loop for 200 ms.
    pumpUntil([&] { return false; }, 200ms);  // the frame with the dropdown
    window.savePng(dir_ / "quick_results.png");

    // Click the first track row.
    const double rowY = kInset + kSearchBoxHeight + kGap + 8 +
                        st.suggestions.size() * kSuggestionRowHeight + 9 + kTrackRowHeight / 2;
    window.click(kWidth / 2.0, rowY);
    // Checked without running the loop, so the dropdown has to close within the click itself and
    // not when playback starts.
    EXPECT_FALSE(search->quickResults.value().open) << "choosing a result closes the dropdown";
    // Both conditions are needed: a track can be the current one before its player is playing.
    ASSERT_TRUE(pumpUntil(
        [&] {
          auto current = controller->currentTrack();
          return current && current->id == "1001" && controller->activePlayerView().playing();
        },
        20s))
        << controller->diagnostics();
    // The capture is read again at every poll because it grows during playback. Besides a first
    // audible sample, the level must pass 327.68, one percent of 16-bit full scale, so a lone
    // click is not taken for music.
    EXPECT_TRUE(pumpUntil(
        [&] {
          const auto samples = zevo::test::audio::read_s16(alsa_.capture());
          return zevo::test::audio::first_sound(samples, 256) >= 0 &&
                 zevo::test::audio::rms(samples, 0, samples.size() / 2) > 0.01 * 32768;
        },
        20s))
        << "no sound reached the ALSA file PCM";
    ASSERT_TRUE(run(controller->stop()));
  }
  // Clears the installed pointer before the controller is destroyed at the end of the test, so
  // nothing can reach it through a stale address.
  installPlayerController(nullptr);
  search.reset();
}

}  // namespace
}  // namespace zevo::ui
