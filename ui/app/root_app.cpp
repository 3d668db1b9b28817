#include "ui/app/root_app.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "toolkit/async/listenable.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/main_shell.h"
#include "ui/base/app_ports.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/theme/theme_preset.h"
#include "ui/base/ui_preferences.h"
#include "ui/base/window_controller.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/painters/color_capture.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/library/library_install.h"
#include "ui/player_screens/player_screens.h"
#include "ui/settings/settings_page.h"
#include "ui/shell/ambient/ambient_mount.h"
#include "ui/shell/banner/banner_mount.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_pages.h"
#include "ui/shell/frame/shell_panels.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/frame/window_frame.h"
#include "ui/shell/search/unified_search_slot.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

// A page of its own in the window frame, on the theme's surface, below the
// frame's title strip.
ViewPtr framedPage(ViewPtr page) {
  return kit::builder([page = std::move(page)](kit::BuildContext& ctx) -> ViewPtr {
    return windowFrame(kit::colored(argb(shellColorsOf(ctx).surface),
                                    kit::padding(kit::EdgeInsets::only(0, 40, 0, 0), page)),
                       false);
  });
}

// A pushed page over the player bar its slot gives, if any.
ViewPtr withPlayerBar(ViewPtr page) {
  const auto& bar = shellSlots().pushedPagePlayerBar;
  if (!bar) return page;
  return kit::column({kit::expanded(std::move(page)), snackClearance(bar())},
                     {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
}

// The navigator's home, rebuilt whenever the signed-in user changes: the
// sign-in screen while a service is configured and nobody is signed in;
// otherwise the main shell under "shell_gen_" and the session generation,
// so each sign-in (and sign-out) builds a fresh shell with a fresh
// navigation and search state. Without a service nobody can sign in, so the
// signed-out shell is shown rather than a sign-in screen that cannot work.
// Its context is the root context (inside the navigator, above every
// page): `publish` hears it once mounted and again (with false) on dispose.
class ShellHome : public kit::StatefulView {
 public:
  using Publish = std::function<void(kit::BuildContext*, bool mounted)>;
  ShellHome(SettingsStore& s, Publish p) : settings(&s), publish(std::move(p)) {}
  SettingsStore* settings;
  Publish publish;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class ShellHomeState : public kit::State<ShellHome> {
 public:
  void initState() override {
    if (auto* session = appPorts().session) {
      sub_ = session->onCurrentUserChanged([this] {
        if (mounted()) setState();
      });
    }
    if (view().publish) view().publish(&context(), true);
  }
  void dispose() override {
    sub_.cancel();
    if (view().publish) view().publish(&context(), false);
  }
  ViewPtr build(kit::BuildContext&) override {
    const SessionPort* session = appPorts().session;
    if (session && session->isConfigured() && !session->hasCurrentUser()) {
      // The sign-in page draws the whole window; its close button quits.
      if (shellSlots().signInPage)
        return kit::keyed(kit::Key("sign_in"), windowFrame(shellSignInPage(shellSlots()), true));
      return kit::keyed(kit::Key("sign_in"), framedPage(shellSignInPage(shellSlots())));
    }
    const int generation = session ? session->generation() : 0;
    return kit::keyed(kit::Key("shell_gen_" + std::to_string(generation)),
                      std::make_shared<MainShell>(*view().settings));
  }

 private:
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> ShellHome::createState() const {
  return std::make_unique<ShellHomeState>();
}

class RootAppState : public kit::State<RootApp>, public NavigatorPort, public NoticePort {
 public:
  void initState() override { listen(); }
  void didUpdateView(const RootApp& old) override {
    if (old.prefs != view().prefs) listen();
  }
  void dispose() override {
    installTimer_.cancel();
    sub_.cancel();
    if (appPorts().notices == this) appPorts().notices = nullptr;
    rootContext_ = nullptr;
    if (appPorts().navigator == this) installNavigator(nullptr);
    navigator_ = nullptr;
  }

  ViewPtr build(kit::BuildContext&) override {
    const UiPreferences& p = *view().prefs;
    const std::string& preset = p.themePresetId.value();
    std::optional<Color> dynamic;
    if (p.dynamicAccentColor) dynamic = Color(*p.dynamicAccentColor);
    ThemeContext theme;
    theme.theme = selectAppTheme(p.accentName.value(), preset, dynamic);
    const ShellSlots& slots = shellSlots();
    if (slots.profileThemeTint) {
      if (auto vivid = slots.profileThemeTint()) {
        theme.theme = tintThemeForProfile(theme.theme, *vivid);
        theme.vivid = *vivid;
      }
    }
    theme.presetId = findThemePreset(preset) ? preset : "custom";
    theme.backgroundActive = slots.appBackgroundActive && slots.appBackgroundActive();
    if (!theme.backgroundActive) theme.vivid = false;
    const bool animationsOff = p.animationQuality.value() == kit::AnimationQuality::off;
    theme.disableAnimations = animationsOff;

    auto weak = weakThis<RootAppState>();
    ViewPtr nav = kit::navigator([weak](kit::BuildContext& ctx) -> ViewPtr {
      auto s = weak.lock();
      if (!s) return nullptr;
      s->navigatorBuilt(ctx);
      return std::make_shared<ShellHome>(*s->view().settings,
                                         [weak](kit::BuildContext* root, bool mounted) {
                                           auto st = weak.lock();
                                           if (!st) return;
                                           if (mounted) {
                                             st->rootContext_ = root;
                                           } else if (st->rootContext_ == root) {
                                             st->rootContext_ = nullptr;
                                           }
                                         });
    });
    // Text scale and the animations switch for every page and dialog.
    const kit::AnimationQuality quality = p.animationQuality.value();
    ViewPtr scoped = kit::builder([nav, animationsOff, quality](kit::BuildContext& ctx) {
      kit::MediaData m = kit::mediaOf(ctx);
      m = m.withTextScale(clampedTextScale(m.textScale, m.size.width));
      if (animationsOff) m.disableAnimations = true;
      return kit::mediaScope(m, animationQualityScope(quality, nav));
    });
    // A language change rebuilds everything under it: the shell starts again
    // from its first tab (or on the settings page it was on). Theme changes
    // fade over 200 ms.
    // All of it inside the layer the eyedropper reads the window from,
    // which stays the same across a change of language.
    return animatedAppTheme(
        theme, animationsOff,
        colorCaptureBoundary(kit::keyed(kit::Key("lang:" + i18n::uiLanguage().value()), scoped)));
  }

  // ---- NoticePort ----
  // Each notice goes to the log too: what the user was told is part of a
  // problem report.
  void showNotice(const std::string& text, int seconds) override {
    if (!rootContext_ || !mounted()) return;
    logNotice(text);
    showAppSnackBar(*rootContext_, i18n::translate(text), std::chrono::seconds(seconds));
  }
  void showNoticeWithAction(const std::string& text, int seconds, const std::string& actionLabel,
                            std::function<void()> action) override {
    if (!rootContext_ || !mounted()) return;
    logNotice(text);
    showAppSnackBar(*rootContext_, i18n::translate(text), i18n::translate(actionLabel),
                    std::move(action), std::chrono::seconds(seconds));
  }

  void hideNotice() override {
    if (rootContext_ && mounted()) kit::hideSnackBar(*rootContext_);
  }

  static void logNotice(const std::string& text) { fmt::print(stderr, "[app] notice: {}\n", text); }

  // ---- NavigatorPort ----
  bool ready() const override { return navigator_ != nullptr && mounted(); }
  void openSharedPlaylist(const std::string& code) override {
    pushPage([code]() -> ViewPtr {
      if (const auto& make = shellSlots().sharedPlaylistPage) {
        if (ViewPtr page = make(code)) return page;
      }
      return pageFrame(i18n::translate("Плейлист"));
    });
  }
  void openProfileByHandle(const std::string& handle) override {
    std::optional<UserCard> signedIn;
    if (auto* session = appPorts().session; session && session->currentUserId() > 0) {
      signedIn = UserCard{session->currentUsername(), session->currentUserId()};
    }
    auto weak = weakThis<RootAppState>();
    zevo::ui::openProfileByHandle(mountedShellNav(), handle, std::nullopt, signedIn,
                                  [weak](const std::string& h, const std::optional<UserCard>&) {
                                    auto s = weak.lock();
                                    if (!s || !s->mounted()) return;
                                    s->pushPage([h]() -> ViewPtr {
                                      if (const auto& make = shellSlots().profilePage) {
                                        if (ViewPtr page = make(h)) return page;
                                      }
                                      return pageFrame("@" + h);
                                    });
                                  });
  }

  // A page of its own above the shell, in the window frame, built when the
  // route is first shown; Escape or the navigator closes it.
  void pushPage(std::function<ViewPtr()> makePage) override {
    if (!navigator_) return;
    auto route = std::make_shared<kit::PageRoute>(
        [makePage = std::move(makePage),
         built = std::make_shared<ViewPtr>()](kit::BuildContext&) -> ViewPtr {
          if (!*built) *built = framedPage(withPlayerBar(makePage()));
          return *built;
        });
    if (view().prefs->animationQuality.value() == kit::AnimationQuality::off) {
      route->transitionDuration = kit::Duration(0);
      route->reverseTransitionDuration = kit::Duration(0);
    }
    navigator_->push(route);
  }

 private:
  // The navigator exists from its first build on; the port is installed
  // after that build, so a pending deep link never pushes mid-build.
  void navigatorBuilt(kit::BuildContext& ctx) {
    navigator_ = kit::navigatorOf(ctx);
    appPorts().notices = this;
    if (installed_ || !navigator_) return;
    installed_ = true;
    auto weak = weakThis<RootAppState>();
    installTimer_ = kit::Timer::once(kit::Duration(0), [weak] {
      auto s = weak.lock();
      if (s && s->mounted()) installNavigator(s.get());
    });
  }

  void listen() {
    const UiPreferences& p = *view().prefs;
    std::vector<const kit::Listenable*> sources{&i18n::uiLanguage(), &p.themePresetId,
                                                &p.accentName, &p.animationQuality};
    if (const kit::Listenable* profile = shellSlots().profileThemeChanges)
      sources.push_back(profile);
    merged_ = std::make_unique<kit::MergedListenable>(std::move(sources));
    sub_ = merged_->listen([this] { setState(); });
  }

  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_;
  kit::NavigatorState* navigator_ = nullptr;
  kit::BuildContext* rootContext_ = nullptr;  // the home's, while it is mounted
  bool installed_ = false;
  kit::Timer installTimer_;
};

}  // namespace

void installShellModules() {
  installUnifiedSearch(shellSlots());
  installAmbientLayers(shellSlots());
  installStatusBanner(shellSlots());
  installPlayerScreens(shellSlots());
  installLibraryPages(shellSlots());
  installSettingsPage(shellSlots());
}

double clampedTextScale(double scale, double width) {
  double hi = kit::MediaData::kMaxTextScale;
  if (width < 310) {
    hi = 1.04;
  } else if (width < 345) {
    hi = 1.12;
  }
  if (!std::isfinite(scale)) scale = 1;
  return std::max(kit::MediaData::kMinTextScale, std::min(scale, hi));
}

std::unique_ptr<kit::StateBase> RootApp::createState() const {
  return std::make_unique<RootAppState>();
}

}  // namespace zevo::ui
