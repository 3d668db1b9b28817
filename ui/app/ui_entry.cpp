// The UI library's entry point: runs the start-up sequence inside the
// engine's view and keeps the window channel answered from the first moment
// (a quit request from the host saves playback before it is answered). The
// root view replaces the plain background once start-up attaches it. The
// service client is wired here: the proxy overrides first, its session in
// the "account" phase, its status monitor once the root view is up.
#include "toolkit/engine/ui_entry.h"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>

#include "toolkit/async/combinators.h"
#include "toolkit/async/completer.h"
#include "toolkit/engine/view_host.h"
#include "toolkit/net/soup_library.h"
#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/desktop_notifier.h"
#include "toolkit/plugins/secure_storage.h"
#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/view_binding.h"
#include "ui/account/account_modules.h"
#include "ui/app/controller_player_port.h"
#include "ui/app/library_recovery.h"
#include "ui/app/root_app.h"
#include "ui/app/startup.h"
#include "ui/app/startup_error_view.h"
#include "ui/app/sync_startup.h"
#include "ui/base/app_fonts.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/artist_avatars.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/core_end.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/native_errors.h"
#include "ui/base/notification_center.h"
#include "ui/base/notification_payloads.h"
#include "ui/base/ui_preferences.h"
#include "ui/base/window_channel.h"
#include "ui/base/window_controller.h"
#include "ui/catalogue/pages/catalogue_pages_mount.h"
#include "ui/catalogue/readers/artwork_urls.h"
#include "ui/common/motion/page_switch_timing.h"
#include "ui/downloads/downloads_module.h"
#include "ui/home/home_install.h"
#include "ui/lyrics/lyrics_modules.h"
#include "ui/menus/menus_module.h"
#include "ui/player_screens/full_player/full_screen_player.h"
#include "ui/player_screens/full_player/player_menu_links.h"
#include "ui/player_screens/side_panel/side_panel.h"
#include "ui/profile/profile_modules.h"
#include "ui/service/api_session_port.h"
#include "ui/service/service_config.h"
#include "ui/service/service_context.h"
#include "ui/service/update/update_start.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/social/social_modules.h"
#include "ui/stats/stats_module.h"
#include "ui/wave/wave_modules.h"

namespace zevo::ui {
namespace {

// Until the root view exists the window shows the app's background colour.
class BackgroundPainter : public kit::ViewDelegate {
 public:
  void paint(cairo_t* cr, int, int) override {
    cairo_set_source_rgb(cr, 0x14 / 255.0, 0x13 / 255.0, 0x18 / 255.0);
    cairo_paint(cr);
  }
};

void logLine(const std::string& line) {
  fmt::print(stderr, "[app] {}\n", line);
}

std::filesystem::path libraryFolder() {
  try {
    return kit::AppDirs::ensure_private(kit::AppDirs::support());
  } catch (const std::exception& e) {
    // The start-up error view shows this as the reason, in the user's words.
    throw std::runtime_error(i18n::translate("папку медиатеки нельзя создать или сделать личной") +
                             " (" + e.what() + ")");
  }
}

// The core's library, opened beside the proxy rule's detection (it
// connects nowhere); the library phase finds it open.
kit::Task<void> prepareLibrary() {
  co_await native::initLibrary(libraryFolder().string());
}

kit::Task<void> openLibraryPhase() {
  const std::filesystem::path dir = libraryFolder();
  co_await native::initLibrary(dir.string());
  // The offline folder and one batch of preference reads at once, instead
  // of a chain of round trips to the core.
  PrefetchedSettings batch(nativeSettings());
  std::vector<kit::Task<void>> together;
  together.push_back([](std::filesystem::path offline) -> kit::Task<void> {
    co_await native::setOfflineDir(offline.string());
  }(dir / "offline"));
  together.push_back(batch.prefetch(uiPreferenceKeys()));
  co_await kit::when_all(std::move(together));
  PreferenceSinks sinks = nativePreferenceSinks();
  sinks.restoreProfileTheme = startupHooks().restoreProfileTheme;
  co_await loadUiPreferences(uiPreferences(), batch, sinks);
  const auto& p = uiPreferences();
  logLine(fmt::format("preferences: language {}, accent {}, theme {}, animations {}",
                      i18n::uiLanguage().value(), p.accentName.value(), p.themePresetId.value(),
                      kit::toString(p.animationQuality.value())));
}

class AppUi {
 public:
  explicit AppUi(kit::UiEntry& entry)
      : view_(*entry.view),
        channel_(*entry.messenger),
        controller_(channel_, nativeSettings(), appPorts()),
        saver_(appPorts()),
        avatars_(nativeSettings(), nativeAvatarSources()),
        notifications_(notificationDeps()),
        session_(apiClient()) {}

  void start() {
    WindowController::install(&controller_);
    NotificationCenter::install(&notifications_);
    controller_.onQuitSaved = [](bool saved) {
      logLine(saved ? "quit: playback saved" : "quit: playback not saved");
    };
    controller_.restoreKeyboardFocus = [this] { root_.focusManager().restoreFocus(); };
    appPorts().session = &session_;
    // Sync and the realtime socket; their network waits for the first frame.
    installSyncModules([this](std::function<void()> fn) {
      view_.add_post_frame_callback(std::move(fn));
      view_.schedule_frame();
    });
    // My Wave: its state request waits for the first frame too.
    installWaveModules([this](std::function<void()> fn) {
      view_.add_post_frame_callback(std::move(fn));
      view_.schedule_frame();
    });
    // Offline downloads: the store starts after the first frame.
    installDownloadsModules([this](std::function<void()> fn) {
      view_.add_post_frame_callback(std::move(fn));
      view_.schedule_frame();
    });
    // The full track menu and the like feedback.
    installMenusModule();
    // Listening statistics: the player's listens, the week and history tabs.
    installStatsModule(shellSlots());
    // Covers load in the size variant their view asks for.
    installArtworkUpgrade();
    // Lyrics: the chain over the core and the side panel's lyrics tab.
    installLyricsModules();
    // The sign-in page and the service error texts.
    installAccountModules();
    // Friends, rooms and the service's notifications (the poll behind the
    // notification set-up); presence reports wait for the first frame.
    installSocialModules([this](std::function<void()> fn) {
      view_.add_post_frame_callback(std::move(fn));
      view_.schedule_frame();
    });
    // Profiles: the pages, the editor and the per-user caches.
    installProfileModules();
    // The notification count is per user: a sign-out clears it.
    addUserStateReset([]() -> kit::Task<void> {
      unreadNotificationsCount().set(0);
      co_return;
    });
    // Shaped paragraphs kept for reuse hold the texts the last user saw.
    addUserStateReset([]() -> kit::Task<void> {
      kit::clearShapedTextCache();
      co_return;
    });
    // From the first profile on (the library phase applies it).
    imageCacheLimits_ = followCacheLimits(kit::ImageCache::shared());
    layerCacheLimit_ = followGraphicsCacheLimit();
    view_.set_delegate(&painter_);
    // Before any text is shaped: a paragraph laid out earlier keeps the
    // fallback font it was given. The preload found the folder already when
    // it ran; looking again would wait for the loader, which is busy loading
    // the core by now.
    std::optional<std::filesystem::path> dir = earlyAppFontDirectory();
    if (!dir) {
      dir = registerAppFonts(currentFontSearch());
    } else if (dir->empty() || !kit::registerFontDirectory(dir->string())) {
      dir.reset();
    }
    if (dir) {
      logLine("fonts: " + dir->string());
    } else {
      logLine("fonts: the app font folder was not found; system fonts are used");
    }
    // Loaded on a thread of its own while start-up goes on (from the
    // preload on, when it ran): the first frame finds the fonts it shapes
    // ready.
    kit::prepareTextStylesInBackground(firstFrameTextStyles());
    // Answer host calls at once; init() installs the same handler again.
    channel_.setHostCallHandler(
        [this](kit::MethodCall call) { return controller_.handleHostCall(std::move(call)); });
    kit::spawn(run());
  }

 private:
  kit::Task<void> run() {
    StartupSteps s;
    const StartupHooks& hooks = startupHooks();
    s.initHttpOverrides = initHttpOverrides;
    s.registerAudioPlatform = hooks.registerAudioPlatform;
    if (!s.registerAudioPlatform) s.registerAudioPlatform = registerNativeAudioPlatform;
    s.installSignOutHook = hooks.installSignOutHook;
    if (!s.installSignOutHook) {
      s.installSignOutHook = [] { signOutHook() = [] { return resetUserState(); }; };
    }
    s.wireSyncHooks = hooks.wireSyncHooks;
    s.restoreAudioPrefs = hooks.restoreAudioPrefs;
    if (!s.restoreAudioPrefs) s.restoreAudioPrefs = restoreAudioPreferences;
    s.restoreWavePrefs = hooks.restoreWavePrefs;
    s.initialSync = hooks.initialSync;
    s.startOfflineStore = hooks.startOfflineStore;
    s.startRealtime = hooks.startRealtime;
    s.initCore = [] { return native::NativeCore::instance().init(); };
    s.startProxy = []() -> kit::Task<void> { (void)co_await native::startEngine(); };
    s.restoreSession = []() -> kit::Task<bool> {
      // No co_await inside ?: — g++ 12 miscompiles it.
      auto* session = appPorts().session;
      if (!session) co_return false;
      co_return co_await session->restore();
    };
    s.prepareLibrary = prepareLibrary;
    s.openLibrary = openLibraryPhase;
    s.onLibraryFailed = [this](std::exception_ptr failure) { return askAboutLibrary(failure); };
    s.createPlayer = []() -> kit::Task<PlayerPort*> {
      auto& factory = playerFactory();
      if (!factory) factory = createNativePlayer;
      PlayerPort* player = nullptr;
      if (factory) player = co_await factory();
      appPorts().player = player;
      co_return player;
    };
    s.installAvatarResolver = [this] { installArtistAvatarResolver(&avatars_); };
    s.hasBearerToken = [] { return appPorts().session && appPorts().session->hasBearerToken(); };
    s.signedInUserId = [] { return appPorts().session ? appPorts().session->currentUserId() : 0; };
    s.settings = &nativeSettings();
    s.startWindowController = [this] {
      kit::spawn(controller_.init());
      controller_.attachPlayer();
    };
    s.applyMemoryProfile = [] { applyMemoryProfile(); };
    s.attachRootView = [this] {
      setFirstFramePending(true);
      attachRootView();
      view_.add_post_frame_callback([] { setFirstFramePending(false); });
      // Polls only with a service address; the banner reads it either way.
      serviceStatusMonitor().start();
    };
    s.afterNextFrame = [this](std::function<void()> fn) {
      view_.add_post_frame_callback(std::move(fn));
      view_.schedule_frame();
    };
    s.afterFirstFrame = [this] { controller_.consumePendingDeepLink(); };
    s.onSummaryComplete = [](const std::string& summary) { logLine("startup: " + summary); };
    // The window says why instead of staying blank, or looking normal with
    // what the remaining steps would have started missing.
    s.onFailed = [this](std::exception_ptr failure) {
      showRoot(startupFailureView(failureReason(failure),
                                  [this] { kit::spawn(controller_.quitApp()); }));
    };
    try {
      co_await startup_.run(std::move(s));
    } catch (const std::exception& e) {
      logLine(std::string("start-up failed: ") + e.what());
    } catch (...) {
      logLine("start-up failed");
    }
  }

  void attachRootView() {
    if (!shellAttached_) {
      shellAttached_ = true;
      installShellModules();
      installSidePanel(shellSlots());
      installCataloguePages(shellSlots());
      installFullScreenPlayer(shellSlots());
      installPlayerMenuLinks();
      installHomePage(shellSlots());
      showRoot(std::make_shared<RootApp>(uiPreferences(), nativeSettings()));
    }
    view_.schedule_frame();
  }

  // The window's root view: the start-up error view, then the app.
  void showRoot(kit::ViewPtr view) {
    // Decorative animations (snow, fades) tick on this root's frames.
    kit::AnimationClock::instance().setScheduler(&root_.scheduler());
    root_.setPixelRatio(std::max(1, view_.scale_factor()));
    // Before the window maps, the size it opens with.
    root_.setExpectedSize({double(view_.width()), double(view_.height())});
    root_.setView(std::move(view));
    // Installs itself as the view's delegate in place of the background.
    if (!binding_) {
      binding_ = std::make_unique<kit::ViewBinding>(root_, view_);
      root_.paintNextFrameWithoutNewLayers();
    }
    view_.schedule_frame();
  }

  // A failure in the words the core or the system gave it.
  static std::string failureReason(std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const native::NativeError& e) {
      return e.message();
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
    }
    return "?";
  }

  // The library could not be opened: the window says why and waits. True
  // once the user moved it aside (start-up opens a fresh one), false when
  // they quit.
  kit::Task<bool> askAboutLibrary(std::exception_ptr failure) {
    LibraryFailure f;
    f.reason = failureReason(failure);
    try {
      f.folder = kit::AppDirs::support();
    } catch (const std::exception&) {
    }
    f.file = libraryFileIn(f.folder);
    f.folderNotWritable = folderNotWritable(f.folder);
    logLine("library: " + f.file.string() + ": " + f.reason);
    if (f.folderNotWritable)
      logLine("library: " + f.folder.string() + " cannot be written: " + *f.folderNotWritable);
    kit::Completer<bool> answer;
    auto chosen = answer.future();
    const std::filesystem::path folder = f.folder;
    showRoot(startupErrorView(
        std::move(f),
        [folder, answer]() mutable -> std::string {
          const LibraryMove m = moveLibraryAside(folder, std::chrono::system_clock::now());
          if (!m.moved) return m.error;
          logLine("library: moved aside as " + m.file.string());
          answer.complete(true);
          return {};
        },
        [this, answer]() mutable {
          answer.complete(false);
          kit::spawn(controller_.quitApp());
        }));
    const bool again = co_await std::move(chosen);
    co_return again;
  }

  NotificationCenter::Deps notificationDeps() {
    NotificationCenter::Deps d;
    d.signedIn = [] { return appPorts().session && appPorts().session->hasBearerToken(); };
    d.onCurrentUserChanged = [](std::function<void()> fn) {
      return appPorts().session ? appPorts().session->onCurrentUserChanged(std::move(fn))
                                : kit::Subscription();
    };
    d.setUnreadCount = [](int n) { unreadNotificationsCount().set(n); };
    d.startSelfUpdater = [] { startSelfUpdater(); };
    d.poll = [](bool foreground) -> kit::Task<void> {
      if (auto& poll = notificationPoller()) co_await poll(foreground);
    };
    d.initPlugin = [this](std::function<void(const std::string&)> click) {
      if (!notifier_) notifier_ = std::make_unique<kit::DesktopNotifier>("Zevo Music");
      notifier_->set_on_click([click](int, const std::string& payload) { click(payload); });
    };
    d.showNotification = [this](const kit::DesktopNotification& n) {
      if (!notifier_) notifier_ = std::make_unique<kit::DesktopNotifier>("Zevo Music");
      notifier_->show(n);
    };
    d.feedback = shellFeedbackOpener([this](std::function<void()> fn) {
      view_.add_post_frame_callback(std::move(fn));
      view_.schedule_frame();
    });
    return d;
  }

  kit::ViewHost& view_;
  std::unique_ptr<kit::DesktopNotifier> notifier_;
  MessengerWindowChannel channel_;
  WindowController controller_;
  AppLifecycleSaver saver_;
  ArtistAvatars avatars_;
  NotificationCenter notifications_;
  ApiSessionPort session_;
  kit::Subscription imageCacheLimits_;
  kit::Subscription layerCacheLimit_;
  BackgroundPainter painter_;
  kit::UiRoot root_;
  std::unique_ptr<kit::ViewBinding> binding_;  // after root_: unbinds first
  bool shellAttached_ = false;
  Startup startup_;
};

}  // namespace
}  // namespace zevo::ui

// Run by the host's preload as soon as the library is loaded, on its
// thread: the first frame's fonts load while the host loads the core and
// makes its window. With a service, the start-up reads the stored session
// from the keyring and sends its first request before the first frame:
// libsecret and libsoup, which the UI opens at first use, load here too, as
// they did when linked, and not on the way to that frame. Without one
// nothing before the first frame uses them.
extern "C" __attribute__((visibility("default"))) void zevo_ui_preload() {
  try {
    zevo::ui::startAppFontsEarly(zevo::ui::currentFontSearch());
  } catch (...) {
  }
  if (zevo::ui::ServiceConfig::fromEnvironment().configured()) {
    zevo::kit::secret_library();
    zevo::kit::net::soup_library();
  }
}

extern "C" __attribute__((visibility("default"))) void zevo_ui_end() {
  zevo::ui::native::end_core();
}

extern "C" __attribute__((visibility("default"))) int zevo_ui_main(zevo::kit::UiEntry* entry) {
  if (!entry || entry->abi_version != zevo::kit::kUiEntryAbiVersion || !entry->messenger ||
      !entry->view) {
    return 1;
  }
  try {
    // Lives for the rest of the process, like the UI it stands for, and is
    // never destroyed: at exit the host's window and view are gone, and the
    // binding would unhook itself from a view that no longer exists.
    static zevo::ui::AppUi& ui = *new zevo::ui::AppUi(*entry);
    ui.start();
    return 0;
  } catch (...) {
    return 1;
  }
}
