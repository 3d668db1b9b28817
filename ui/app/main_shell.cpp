#include "ui/app/main_shell.h"

#include <array>
#include <map>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/route_back.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/scrolling/smooth_wheel.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/notification_center.h"
#include "ui/base/notification_payloads.h"
#include "ui/base/ui_preferences.h"
#include "ui/base/window_controller.h"
#include "ui/common/helpers/header_scroll_state.h"
#include "ui/common/motion/page_switch_transition.h"
#include "ui/common/motion/sliding_column.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_colors.h"
#include "ui/shell/frame/shell_columns.h"
#include "ui/shell/frame/shell_keys.h"
#include "ui/shell/frame/shell_pages.h"
#include "ui/shell/frame/shell_panels.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_sidebar.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/frame/shell_top_bar.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/frame/shell_zoom.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

DesktopNavState* mountedNav = nullptr;

// A language change rebuilds the whole shell under the root; one that was
// on the settings page (where the language is chosen) opens there again
// instead of on its first tab. The next shell to start takes it.
std::optional<int>& settingsSectionAcrossLanguage() {
  static std::optional<int> section;
  return section;
}

inline constexpr double kShellInset = 8;

class MainShellState : public kit::State<MainShell>, public ShellKeyTarget {
 public:
  void initState() override {
    navState_ = std::make_unique<DesktopNavState>(*view().settings);
    mountedNav = navState_.get();
    if (auto& carried = settingsSectionAcrossLanguage()) {
      navState_->tab = DesktopNavTab::settings;
      navState_->settingsSection = *carried;
      carried.reset();
    }
    subs_.push_back(i18n::uiLanguage().listen([this] {
      if (navState_->tab == DesktopNavTab::settings)
        settingsSectionAcrossLanguage() = navState_->settingsSection;
    }));
    shellFocus_->onKey = [this](const kit::KeyEvent& e) { return shellHandleKey(*this, e); };
    ShellSearchHandles handles;
    handles.nav = navState_.get();
    handles.searchFocus = searchFocus_;
    handles.searchText = searchText_;
    handles.clearSearch = [this] { clearSearch(); };
    handles.submitSearch = [this] { submitSearch(); };
    handles.settingSearchText = &settingSearchText_;
    handles.playlists = [this] { return playlists_; };
    if (const auto& make = shellSlots().search) search_ = make(std::move(handles));

    kit::spawn(loadUiZoom(*view().settings));
    // The read resumes into navState_: it dies with this state (a write
    // touches nothing after its await and may finish on its own).
    prefsLoad_.spawn(navState_->loadPrefs());
    subs_.push_back(navState_->listen([this] { onNavChanged(); }));
    subs_.push_back(uiZoom().listen([this] { setState(); }));
    subs_.push_back(unreadNotificationsCount().listen([this] { setState(); }));
    subs_.push_back(libraryRevision().listen([this] { reload(PlaylistsRead::ifChanged); }));
    subs_.push_back(syncRevision().listen([this] { reload(PlaylistsRead::ifChanged); }));
    if (auto* w = WindowController::installed()) {
      for (kit::ValueNotifier<bool>* n : {&w->hiddenToTray, &w->minimized, &w->focused, &w->idle}) {
        subs_.push_back(n->listen([this] { setState(); }));
      }
    }
    subs_.push_back(uiPreferences().animPausePolicy.listen([this] { setState(); }));
    reload();
    // Notification taps route through this shell while it lives; a set-up
    // failure leaves the shell without them.
    NotificationPayloadRouter::Hooks hooks;
    auto weak = weakThis<MainShellState>();
    hooks.mounted = [weak] {
      auto s = weak.lock();
      return s && s->mounted();
    };
    hooks.closeSearchDropdown = [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->resetQuickResults();
    };
    hooks.setSearchText = [weak](const std::string& text) {
      if (auto s = weak.lock(); s && s->mounted()) s->setSearchText(text);
    };
    hooks.showWindow = [] {
      if (auto* w = WindowController::installed()) kit::spawn(w->showWindow());
    };
    hooks.selectTogether = [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->openTab(DesktopNavTab::together);
    };
    hooks.joinRoom = roomJoiner();
    router_ = std::make_unique<NotificationPayloadRouter>(*navState_, std::move(hooks));
    // Support notifications ("feedback", "ticket:<id>") open over this shell.
    shellFeedback().mounted = [weak] {
      auto s = weak.lock();
      return s && s->mounted();
    };
    shellFeedback().open = [weak](std::optional<long long> ticket) {
      if (auto s = weak.lock(); s && s->mounted()) showFeedbackTickets(s->context(), ticket);
    };
    try {
      notificationSub_ = initNotifications([weak](const std::string& payload) {
        if (auto s = weak.lock(); s && s->mounted() && s->router_) s->router_->open(payload);
      });
    } catch (...) {
    }
    if (ShellPlayback* p = playerControllerOrNull()) {
      artworkUrl_ = p->artworkUrl();
      playerSub_ = p->onChanged([this] {
        ShellPlayback* pb = playerControllerOrNull();
        auto art = pb ? pb->artworkUrl() : std::nullopt;
        if (mounted() && art != artworkUrl_) setState([&] { artworkUrl_ = std::move(art); });
      });
    }
  }

  // The first dependency change that knows the window's size (a root
  // mounted before its first frame has none yet): a wide window starts with
  // the queue panel; later resizes never reopen it.
  void didChangeDependencies() override {
    if (firstLayoutDone_) return;
    const double width = kit::mediaOf(context()).size.width;
    if (!(width > 0)) return;
    firstLayoutDone_ = true;
    navState_->openQueueForWideWindow(width);
  }

  void dispose() override {
    prefsLoad_.cancel();
    notificationSub_.cancel();
    router_.reset();
    if (focusManager_ && globalKeyId_) focusManager_->removeGlobalKeyHandler(globalKeyId_);
    playerSub_.cancel();
    for (auto& s : subs_) s.cancel();
    subs_.clear();
    search_.reset();
    shellFocus_->onKey = nullptr;
    if (mountedNav == navState_.get()) mountedNav = nullptr;
    navState_.reset();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    if (!focusManager_) {
      focusManager_ = &kit::focusManagerOf(ctx);
      globalKeyId_ = focusManager_->addGlobalKeyHandler([this](const kit::KeyEvent& e) {
        if (shellHandleGlobalEscape(*this, e)) return true;
        // With nothing focused the keys still reach the shell's shortcuts.
        if (!focusManager_->primaryFocus() && mounted()) return shellHandleKey(*this, e);
        return false;
      });
      shellFocus_->requestFocus();
    }
    navigator_ = kit::navigatorOf(ctx);
    const kit::MediaData& media = kit::mediaOf(ctx);
    const double zoom = effectiveUiZoom(media.size, uiZoom().value());
    ViewPtr content =
        desktopNavScope(navState_.get(), navRevision_,
                        kit::builder([this](kit::BuildContext& inner) { return layout(inner); }));
    content = kit::focus(shellFocus_, content);
    if (shellIsZoomed(media.size, zoom)) content = kit::zoomScope(zoom, content);
    if (!frameParts_.current(false)) frameParts_ = windowFrameParts(false);
    ViewPtr framed = windowFrame(content, frameParts_);
    kit::SmoothScrollOptions smooth;
    smooth.quality = [] { return uiPreferences().animationQuality.value(); };
    framed = kit::smoothScrollWrapper(framed, smooth);
    // Tickers stop while the window is hidden or minimised (unless the
    // policy is never); the animation clock pauses by the policy.
    const kit::AnimPausePolicy policy = uiPreferences().animPausePolicy.value();
    kit::WindowActivity activityState;
    bool visible = true;
    if (auto* w = WindowController::installed()) {
      activityState = {w->hiddenToTray.value(), w->minimized.value(), w->focused.value()};
      visible = w->isVisible();
    }
    kit::AnimationClock::instance().setPaused(!kit::animationsAllowed(policy, activityState));
    framed = kit::tickerMode(visible || policy == kit::AnimPausePolicy::never, framed);
    // Every press, move, hover or wheel counts as activity; a press also
    // tells the window controller the window is shown and focused.
    kit::PointerHandlers activity;
    activity.onDown = [](const kit::PointerEvent&) {
      if (auto* w = WindowController::installed()) {
        w->hiddenToTray.set(false);
        w->minimized.set(false);
        w->focused.set(true);
        w->markActivity();
      }
    };
    auto mark = [](const kit::PointerEvent&) {
      if (auto* w = WindowController::installed()) w->markActivity();
    };
    activity.onMove = mark;
    activity.onHover = mark;
    activity.onSignal = [](const kit::PointerEvent&, kit::PointerSignalResolver&) {
      if (auto* w = WindowController::installed()) w->markActivity();
    };
    return kit::listener(std::move(activity), framed, kit::HitBehavior::translucent);
  }

  // ---- ShellKeyTarget ----
  bool mounted() const override { return kit::StateBase::mounted(); }
  bool canPopRoute() const override { return navigator_ && navigator_->canPop(); }
  void popRoute() override {
    if (navigator_) kit::maybePop(*navigator_);
  }
  bool shellRouteCurrent() const override { return !canPopRoute(); }
  bool textFocused() const override { return focusManager_ && focusManager_->textInput(); }
  bool quickResultsOpen() const override { return search_ && search_->quickResultsOpen(); }
  void resetQuickResults() override {
    if (search_) search_->resetQuickResults();
  }
  bool searchHasText() const override {
    return !searchText_->text().empty() || !navState_->searchQuery.empty();
  }
  void clearSearch() override {
    resetQuickResults();
    setSearchText("");
    navState_->setSearchQuery("");
    if (navState_->tab == DesktopNavTab::search) setState();
  }
  bool searchFocused() const override { return searchFocus_->hasFocus(); }
  void focusShell() override {
    searchFocus_->unfocus();
    shellFocus_->requestFocus();
  }
  void openSearchField() override {
    if (navState_->tab != DesktopNavTab::player) {
      searchFocus_->requestFocus();
      return;
    }
    openTab(DesktopNavTab::search);
    auto weak = weakThis<MainShellState>();
    kit::schedulerOf(context()).scheduleFrameCallback([weak](kit::FrameTime) {
      if (auto s = weak.lock(); s && s->mounted()) s->searchFocus_->requestFocus();
    });
    setState();
  }
  DesktopNavState& nav() override { return *navState_; }
  void markActivity() override {
    if (auto* w = WindowController::installed()) w->markActivity();
  }
  ShellPlayback* playback() override { return playerControllerOrNull(); }
  bool openFullPlayer() override {
    const auto& open = shellSlots().fullPlayer;
    if (!open || !mounted()) return false;
    open(context(), navState_.get());
    return true;
  }

 private:
  // ---- navigation ----
  void openTab(DesktopNavTab t) {
    resetQuickResults();
    if (t != navState_->tab || navState_->collectionId) {
      setSearchText("");
      navState_->setSearchQuery("");
    }
    navState_->select(t);
  }
  void openPlaylist(const std::string& id) {
    resetQuickResults();
    if (navState_->collectionId != id) {
      setSearchText("");
      navState_->setSearchQuery("");
    }
    navState_->openLibraryCollection(id);
  }
  void submitSearch() {
    ++submitSerial_;
    navState_->setSearchQuery(searchText_->text());
    navState_->select(DesktopNavTab::search);
    setState();
  }
  void setSearchText(const std::string& text) {
    if (searchText_->text() == text) return;
    settingSearchText_ = true;
    searchText_->setText(text);
    settingSearchText_ = false;
  }
  void onNavChanged() {
    if (!mounted()) return;
    if (navState_->tab == DesktopNavTab::player) {
      if (search_ && (search_->quickResultsOpen() || search_->hasQuickContent()))
        search_->resetQuickResults();
      if (searchFocus_->hasFocus()) searchFocus_->unfocus();
    }
    // The field follows the query when the query itself changed; other
    // navigation changes (hiding the sidebar, dragging a column) leave text
    // typed but not yet submitted alone.
    const std::string& query = navState_->searchQuery;
    if (query != lastNavQuery_) {
      lastNavQuery_ = query;
      if (query != searchText_->text() && !settingSearchText_) setSearchText(query);
    }
    setState([&] { ++navRevision_; });
  }
  // Reloads overlap (each library change starts one): only the answer of the
  // latest is shown, so a slow earlier one never brings back a stale list.
  void reload(PlaylistsRead how = PlaylistsRead::fresh) {
    auto weak = weakThis<MainShellState>();
    const std::uint64_t generation = ++reloadGeneration_;
    auto apply = [weak, generation](OrderedPlaylists list) {
      auto s = weak.lock();
      if (!s || !s->mounted() || generation != s->reloadGeneration_) return;
      s->setState([&] {
        // Each listed playlist keeps its row's key; gone ones drop theirs.
        std::map<std::string, kit::GlobalKey> keys;
        for (const auto& p : list) {
          auto it = s->playlistKeys_.find(p.id);
          keys.emplace(p.id, it != s->playlistKeys_.end() ? it->second : kit::GlobalKey());
        }
        s->playlistKeys_ = std::move(keys);
        s->playlists_ = std::move(list);
        ++s->playlistsRevision_;
      });
    };
    kit::spawn(reloadSidebarPlaylists(std::move(apply), how));
  }
  PlaylistActionHost actionHost() {
    PlaylistActionHost h;
    auto weak = weakThis<MainShellState>();
    h.mounted = [weak] {
      auto s = weak.lock();
      return s && s->mounted();
    };
    h.context = [weak]() -> kit::BuildContext* {
      auto s = weak.lock();
      return s && s->mounted() ? &s->context() : nullptr;
    };
    h.nav = [weak]() -> DesktopNavState* {
      auto s = weak.lock();
      return s && s->mounted() ? s->navState_.get() : nullptr;
    };
    h.openPlaylist = [weak](const std::string& id) {
      if (auto s = weak.lock(); s && s->mounted()) s->openPlaylist(id);
    };
    return h;
  }

  // ---- layout, in the zoomed logical size ----
  ViewPtr layout(kit::BuildContext& ctx) {
    const ShellColors& c = shellColorsOf(ctx);
    const kit::MediaData& media = kit::mediaOf(ctx);
    const double width = media.size.width;
    const bool compact = isCompactShell(width);
    const DesktopNavState& n = *navState_;
    const bool navVisible = !n.navHidden;
    const bool sideVisible = n.sidePanelVisible();
    const ShellColumns cols =
        computeShellColumns(compact, navVisible, sideVisible, n.navWidth, n.sideWidth, width);
    const bool playerBarShown = n.tab != DesktopNavTab::player && !n.playerExpanded;
    const bool backgroundActive =
        shellSlots().appBackgroundActive && shellSlots().appBackgroundActive();

    // Each side column slides in and out (at once while its resizer drags);
    // a closing side panel keeps showing the mode it had.
    if (sideVisible) shownSideMode_ = n.sideMode;
    kit::Children columns;
    ViewPtr sidebar = sidebarView(compact);
    ViewPtr navStrip =
        compact ? kit::sizedBox(kResizerStrip, std::nullopt) : resizer(/*isNav=*/true, cols, c);
    columns.push_back(
        slidingColumn({.visible = navVisible,
                       .width = cols.nav + kResizerStrip,
                       .side = SlideSide::left,
                       .instant = navDragging_},
                      kit::row({kit::expanded(sidebar), navStrip},
                               {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})));
    columns.push_back(kit::expanded(kit::repaintBoundary(contentColumn(c, backgroundActive))));
    // The panel's slot runs only when the column builds it (never while
    // the panel has not been opened).
    ViewPtr panel = kit::builder([this, mode = shownSideMode_](kit::BuildContext&) {
      return shellSidePanel(shellSlots(), *navState_, mode);
    });
    columns.push_back(slidingColumn(
        {.visible = sideVisible,
         .width = cols.side + kResizerStrip,
         .side = SlideSide::right,
         .instant = sideDragging_},
        kit::row({resizer(/*isNav=*/false, cols, c), kit::expanded(kit::repaintBoundary(panel))},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})));
    kit::Children body;
    if (const auto& banner = shellSlots().statusBanner) {
      if (ViewPtr b = banner()) body.push_back(b);
    }
    body.push_back(kit::expanded(
        kit::row(std::move(columns), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})));
    if (playerBarShown) body.push_back(kit::sizedBox(std::nullopt, kPlayerBarSpacer));
    const double top = shellTopInset(media.zoom);
    kit::Children layers{kit::fill(kit::padding(
        kit::EdgeInsets::only(kShellInset, top, kShellInset, kShellInset),
        kit::column(std::move(body), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})))};
    if (n.tab == DesktopNavTab::home) {
      if (const auto& ambient = shellSlots().homeAmbient) {
        if (ViewPtr a = ambient()) layers.push_back(kit::fill(kit::ignorePointer(true, a)));
      }
    }
    if (playerBarShown) {
      layers.push_back(
          kit::positioned({.left = kShellInset, .right = kShellInset, .bottom = 2}, playerBar()));
    }
    if (const auto& snow = shellSlots().snowOverlay) {
      if (ViewPtr s = snow()) layers.push_back(kit::fill(kit::ignorePointer(true, s)));
    }
    ViewPtr stack = kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand);
    if (const auto& bg = shellSlots().appBackground) stack = bg(stack, artworkUrl_);
    return kit::colored(backgroundActive ? kit::kTransparent : argb(c.surface), stack);
  }

  // The sidebar, built again only when what it shows changes (the tab, the
  // collection, the compact form, the playlists or the user), not on every
  // navigation change such as a column drag.
  struct SidebarInputs {
    DesktopNavTab tab;
    std::optional<std::string> collectionId, username;
    std::optional<SessionPort::UserCard> user;
    bool compact;
    int playlistsRevision;
    bool operator==(const SidebarInputs&) const = default;
  };
  ViewPtr sidebarView(bool compact) {
    SidebarInputs in{navState_->tab, navState_->collectionId, std::nullopt, std::nullopt,
                     compact,        playlistsRevision_};
    if (auto* session = appPorts().session) {
      in.username = session->currentUsername();
      in.user = session->currentUserCard();
    }
    if (!sidebar_ || in != sidebarInputs_) {
      sidebar_ = kit::repaintBoundary(shellSidebar(sidebarModel(compact)));
      sidebarInputs_ = std::move(in);
    }
    return sidebar_;
  }

  SidebarModel sidebarModel(bool compact) {
    SidebarModel m;
    m.tabKeys = tabKeys_;
    m.playlistKeys = playlistKeys_;
    m.tab = navState_->tab;
    m.collectionId = navState_->collectionId;
    m.compact = compact;
    m.playlists = playlists_;
    if (auto* session = appPorts().session) {
      m.username = session->currentUsername();
      m.user = session->currentUserCard();
    }
    auto weak = weakThis<MainShellState>();
    auto with = [weak](auto fn) {
      return [weak, fn](auto&&... args) {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s, args...);
      };
    };
    m.openTab = with([](MainShellState& s, DesktopNavTab t) { s.openTab(t); });
    m.hideSidebar = with([](MainShellState& s) { kit::spawn(s.navState_->setNavHidden(true)); });
    m.openRoom = with([](MainShellState& s) { showRoomDialog(s.context()); });
    m.room = shellSlots().roomIndicator;
    m.openFeedback = with([](MainShellState& s) { showFeedbackSheet(s.context()); });
    m.newPlaylist =
        with([](MainShellState& s) { kit::spawn(promptCreatePlaylist(s.actionHost())); });
    m.openPlaylist = with([](MainShellState& s, const core::Playlist& p) { s.openPlaylist(p.id); });
    m.playPlaylist = with([](MainShellState& s, const std::shared_ptr<const core::Playlist>& p) {
      kit::spawn(playPlaylist(s.actionHost(), p));
    });
    m.renamePlaylist = with([](MainShellState& s, const core::Playlist& p) {
      kit::spawn(promptRenamePlaylist(s.actionHost(), p));
    });
    m.sharePlaylist =
        with([](MainShellState& s, const core::Playlist& p) { sharePlaylist(s.context(), p); });
    m.deletePlaylist = with([](MainShellState& s, const core::Playlist& p) {
      kit::spawn(confirmDeletePlaylist(s.actionHost(), p));
    });
    return m;
  }

  ViewPtr contentColumn(const ShellColors& c, bool backgroundActive) {
    kit::BoxDecoration panel;
    panel.color =
        backgroundActive ? withAlpha(c.surfaceContainerLow, 0.55) : argb(c.surfaceContainerLow);
    panel.borderRadius = kit::BorderRadius::circular(20);
    kit::Children layers{kit::fill(kit::column(
        {kit::sizedBox(std::nullopt, kTopBarHeight, topBarView()), kit::expanded(pageArea())},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}))};
    // The quick results float over the page area, placed from the top of
    // the column.
    if (search_) {
      if (ViewPtr results = search_->quickResults()) layers.push_back(results);
    }
    // The content area the home page's hero band measures itself against.
    return kit::keyed(shellContentAreaKey(),
                      kit::clipRRect(kit::BorderRadius::circular(20),
                                     kit::decorated(panel, kit::stack(std::move(layers),
                                                                      kit::Alignment::topLeft(),
                                                                      kit::StackFit::expand))));
  }

  // The top bar, built again only when what it shows changes, so a page
  // switch passes over its buttons and search area.
  struct TopBarInputs {
    bool navHidden, onPlayer, onNotifications, rightSideEnabled, sidePanelVisible, animationsOff;
    int unread;
    std::string language;
    bool operator==(const TopBarInputs&) const = default;
  };
  ViewPtr topBarView() {
    const DesktopNavState& n = *navState_;
    TopBarInputs in{n.navHidden,
                    n.tab == DesktopNavTab::player,
                    n.tab == DesktopNavTab::notifications,
                    n.rightSideEnabled,
                    n.sidePanelVisible(),
                    uiPreferences().animationQuality.value() == kit::AnimationQuality::off,
                    unreadNotificationsCount().value(),
                    i18n::uiLanguage().value()};
    if (!topBar_ || in != topBarInputs_) {
      topBar_ = kit::repaintBoundary(topBar());
      topBarInputs_ = std::move(in);
    }
    return topBar_;
  }
  ViewPtr topBar() {
    const DesktopNavState& n = *navState_;
    auto weak = weakThis<MainShellState>();
    auto act = [weak](std::function<void(MainShellState&)> fn) {
      return [weak, fn] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };
    TopBarModel m;
    m.navHidden = n.navHidden;
    m.onPlayer = n.tab == DesktopNavTab::player;
    m.onNotifications = n.tab == DesktopNavTab::notifications;
    m.rightSideEnabled = n.rightSideEnabled;
    m.sidePanelVisible = n.sidePanelVisible();
    m.animationsOff = uiPreferences().animationQuality.value() == kit::AnimationQuality::off;
    m.unread = unreadNotificationsCount().value();
    m.searchArea = search_ ? search_->field() : nullptr;
    m.showSidebar = act([](MainShellState& s) { kit::spawn(s.navState_->setNavHidden(false)); });
    m.collapsePlayer = act([](MainShellState& s) { s.navState_->setPlayerExpanded(false); });
    m.openNotifications = act([](MainShellState& s) { s.openTab(DesktopNavTab::notifications); });
    m.toggleSidePanel = act([](MainShellState& s) { toggleShellSidePanel(*s.navState_); });
    return shellTopBar(std::move(m));
  }

  // The page of the current record, built when the record (or, on the
  // search tab, the submit serial) changes and reused otherwise, so other
  // navigation changes do not rebuild it. A new record starts the page
  // afresh (its own state and scroll).
  ViewPtr pageArea() {
    ShellPageRecord record = shellPageRecord(*navState_);
    const int serial = record.tab == DesktopNavTab::search ? submitSerial_ : 0;
    if (!page_ || record != pageRecord_ || serial != pageSerial_) {
      ShellPageArgs args;
      args.nav = navState_.get();
      args.record = record;
      args.submitSerial = submitSerial_;
      auto weak = weakThis<MainShellState>();
      args.clearSearch = [weak] {
        if (auto s = weak.lock(); s && s->mounted()) s->clearSearch();
      };
      PageSwitchOptions o;
      o.pageKey = record.key();
      o.pageIndex = shellPageOrder(record, playlists_);
      o.duration = std::chrono::milliseconds(kPageSwitchMs);
      page_ = pageSwitchTransition(std::move(o), shellPage(shellSlots(), args));
      pageRecord_ = std::move(record);
      pageSerial_ = serial;
    }
    return page_;
  }

  // Built once: the bar follows the navigation itself, and a fresh view on
  // every shell build would build and paint it again on each page switch.
  ViewPtr playerBar() {
    // Snack bars keep clear of it.
    if (!playerBar_) playerBar_ = snackClearance(kit::repaintBoundary(playerBarSlot()));
    return playerBar_;
  }
  ViewPtr playerBarSlot() {
    ShellPlayerBarArgs args;
    args.nav = navState_.get();
    auto weak = weakThis<MainShellState>();
    args.openRoom = [weak] {
      if (auto s = weak.lock(); s && s->mounted()) showRoomDialog(s->context());
    };
    return shellPlayerBarSlot(shellSlots(), args);
  }

  // The strip between a column and the centre: drag to resize, double
  // click for the default width. The drag works on its own width and
  // stores it once, on release. Each side's is kept while the width a drag
  // starts from and its drag flag stay the same (a page switch changes
  // neither).
  ViewPtr resizer(bool isNav, const ShellColumns& cols, const ShellColors& c) {
    KeptResizer& kept = resizers_[isNav ? 0 : 1];
    const double width = isNav ? cols.nav : cols.side;
    const bool dragging = isNav ? navDragging_ : sideDragging_;
    if (!kept.view || kept.width != width || kept.dragging != dragging) {
      kept = {makeResizer(isNav, cols, c), width, dragging};
    }
    return kept.view;
  }
  ViewPtr makeResizer(bool isNav, const ShellColumns& cols, const ShellColors&) {
    auto weak = weakThis<MainShellState>();
    auto with = [weak](std::function<void(MainShellState&)> fn) {
      return [weak, fn] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };
    ColumnResizerModel m;
    m.key = isNav ? "desktop_nav_resizer" : "desktop_side_resizer";
    m.dragging = isNav ? navDragging_ : sideDragging_;
    m.onStart = with([isNav, cols](MainShellState& s) {
      s.setState([&] {
        (isNav ? s.navDragging_ : s.sideDragging_) = true;
        (isNav ? s.navDragWidth_ : s.sideDragWidth_) = isNav ? cols.nav : cols.side;
      });
    });
    m.onUpdate = [weak, isNav](double dx) {
      if (auto s = weak.lock(); s && s->mounted()) s->dragBy(isNav, dx);
    };
    m.onEnd = with([isNav](MainShellState& s) {
      bool& dragging = isNav ? s.navDragging_ : s.sideDragging_;
      if (dragging) s.setState([&] { dragging = false; });
      if (isNav) {
        kit::spawn(s.navState_->setNavWidth(s.navDragWidth_, true));
      } else {
        kit::spawn(s.navState_->setSideWidth(s.sideDragWidth_, true));
      }
    });
    m.onDoubleTap = with([isNav](MainShellState& s) {
      if (isNav) {
        kit::spawn(s.navState_->setNavWidth(kNavWidthDefault, true));
      } else {
        kit::spawn(s.navState_->setSideWidth(kSideWidthDefault, true));
      }
    });
    return columnResizer(std::move(m));
  }

  void dragBy(bool isNav, double dx) {
    const bool compact = isCompactShell(kit::mediaOf(context()).size.width);
    const ShellColumns cols = computeShellColumns(
        compact, !navState_->navHidden, navState_->sidePanelVisible(), navState_->navWidth,
        navState_->sideWidth, kit::mediaOf(context()).size.width);
    if (isNav) {
      navDragWidth_ = std::max(kNavWidthMin, std::min(navDragWidth_ + dx, cols.navMax));
      kit::spawn(navState_->setNavWidth(navDragWidth_));
    } else {
      sideDragWidth_ = std::max(kSideWidthMin, std::min(sideDragWidth_ - dx, cols.sideMax));
      kit::spawn(navState_->setSideWidth(sideDragWidth_));
    }
  }

  std::unique_ptr<DesktopNavState> navState_;
  bool firstLayoutDone_ = false;
  kit::TaskScope prefsLoad_;  // after navState_: destroyed before it
  std::shared_ptr<kit::FocusNode> shellFocus_ = std::make_shared<kit::FocusNode>();
  std::shared_ptr<kit::FocusNode> searchFocus_ = std::make_shared<kit::FocusNode>();
  std::shared_ptr<kit::TextEditingController> searchText_ =
      std::make_shared<kit::TextEditingController>();
  std::unique_ptr<ShellSearchSlot> search_;
  // Shared with the sidebar's model and rows, the search and the other views
  // in the sidebar's order: one copy however often it is built or reordered.
  OrderedPlaylists playlists_;
  // The sidebar rows' keys, behind which the selection highlight glides.
  std::array<kit::GlobalKey, kDesktopNavTabCount> tabKeys_;
  std::map<std::string, kit::GlobalKey> playlistKeys_;
  DesktopSideMode shownSideMode_ = DesktopSideMode::none;  // the side panel's last open mode
  ViewPtr sidebar_;                                        // for sidebarInputs_
  ViewPtr topBar_;                                         // for topBarInputs_
  TopBarInputs topBarInputs_{};
  struct KeptResizer {
    ViewPtr view;
    double width = 0;
    bool dragging = false;
  };
  std::array<KeptResizer, 2> resizers_;  // the sidebar's, the side panel's
  ViewPtr playerBar_;
  WindowFrameParts frameParts_;  // made again for another controller or language
  SidebarInputs sidebarInputs_{};
  int playlistsRevision_ = 0;
  ViewPtr page_;  // the page area's page, for pageRecord_
  ShellPageRecord pageRecord_;
  int pageSerial_ = 0;
  std::optional<std::string> artworkUrl_;
  bool navDragging_ = false, sideDragging_ = false;
  double navDragWidth_ = kNavWidthDefault, sideDragWidth_ = kSideWidthDefault;
  int submitSerial_ = 0;
  int navRevision_ = 0;
  bool settingSearchText_ = false;
  std::string lastNavQuery_;  // the query onNavChanged last saw
  kit::FocusManager* focusManager_ = nullptr;
  int globalKeyId_ = 0;
  kit::NavigatorState* navigator_ = nullptr;
  std::vector<kit::Subscription> subs_;
  std::uint64_t reloadGeneration_ = 0;
  kit::Subscription playerSub_;
  std::unique_ptr<NotificationPayloadRouter> router_;
  kit::Subscription notificationSub_;
};

}  // namespace

DesktopNavState* mountedShellNav() {
  return mountedNav;
}

std::unique_ptr<kit::StateBase> MainShell::createState() const {
  return std::make_unique<MainShellState>();
}

}  // namespace zevo::ui
