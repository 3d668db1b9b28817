/*
 * Builds the settings page: a tab bar over five tabs, with the interface and playback tabs
 * assembled here and the others delegated. A control passes its choice to a setter together with
 * the SettingsWriters, and the page redraws when one of the notifiers it merged reports a change.
 * Playback values are not among those notifiers, so the page keeps its own copies, loaded from the
 * store and updated on a tap. Requests for a section arrive through DesktopNavState as a counter
 * compared with the last value seen. Asynchronous work mostly holds the page weakly and checks for
 * it again after waiting.
 */
#include "ui/settings/settings_page.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/color_choice.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/settings_store.h"
#include "ui/base/theme/accent.h"
#include "ui/base/theme/theme_preset.h"
#include "ui/base/theme_preset_choice.h"
#include "ui/common/artwork/panel_glyph.h"
#include "ui/common/motion/animated_tile.h"
#include "ui/common/motion/segmented_tabs.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/equalizer/equalizer_dialog.h"
#include "ui/player_screens/output_device.h"
#include "ui/player_screens/player_bar_menu.h"
#include "ui/player_screens/sleep_timer_sheet.h"
#include "ui/profile/accent_picker.h"
#include "ui/profile/privacy_dialog.h"
#include "ui/profile/profile_page.h"
#include "ui/service/update/self_updater.h"
#include "ui/settings/background_row.h"
#include "ui/settings/color_picker.h"
#include "ui/settings/feedback/feedback_dialog.h"
#include "ui/settings/home_header_glow.h"
#include "ui/settings/profile_theme_source.h"
#include "ui/settings/settings_dialogs.h"
#include "ui/settings/settings_tabs.h"
#include "ui/settings/storage_tab.h"
#include "ui/settings/theme_preset_picker.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/feedback_opener.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/social/social_modules.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// One segment of the tab bar. The title is the Russian source text and passes through translate
// when the bar is drawn, so a language change needs no new table.
struct TabEntry {
  const char* title;
  const char* glyph;
};
// The position in this table is the tab number: tab_ indexes it and is also compared with the
// SettingsTab values, so the rows must keep the order of that enum. A surplus row does not
// compile, but a missing one would leave null strings for its tab.
constexpr std::array<TabEntry, kSettingsTabCount> kTabs{{
    {"Интерфейс", "palette"},
    {"Моя волна", "waves"},
    {"Воспроизведение", "graphic_eq"},
    {"Приватность", "shield"},
    {"Память и данные", "storage"},
}};

// `name` is the identifier that is stored and compared, `label` the Russian text that is shown.
struct AccentEntry {
  const char* name;
  const char* label;
};
// The swatches appear in this order. A name is what setAccentChoice receives, what
// accentColorByName looks up and what the swatch's widget key ends with, so renaming one breaks
// the match with an accent already stored; a label can change freely as long as its translation
// follows.
constexpr std::array<AccentEntry, 12> kAccents{{
    {"violet", "Фиолетовый"},
    {"indigo", "Индиго"},
    {"blue", "Синий"},
    {"sky", "Небесный"},
    {"teal", "Бирюзовый"},
    {"green", "Зелёный"},
    {"lime", "Лайм"},
    {"amber", "Янтарный"},
    {"orange", "Оранжевый"},
    {"crimson", "Алый"},
    {"pink", "Розовый"},
    {"magenta", "Пурпурный"},
}};

kit::TextStyle style(double size, int weight, std::uint32_t argb) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = kit::Color::fromARGB(argb);
  return t;
}

// An id that findThemePreset does not know is not an error: the row then says that the colours are
// the user's own. For a known preset the title is shown as written and only the name is
// translated.
std::string presetSubtitle(const std::string& id) {
  if (const ThemePreset* p = findThemePreset(id)) {
    return std::string(p->title) + " · " + translate(std::string(p->name));
  }
  return translate("Своя настройка цвета");
}

// A name outside the table is returned as it is. That is the normal case for a custom accent,
// which is kept as a hex string, so the row's subtitle then shows the hex code itself.
std::string accentSubtitle(const std::string& name) {
  for (const auto& a : kAccents) {
    if (name == a.name) return translate(a.label);
  }
  return name;
}

// The switch has no default, which lets the compiler warn when an enumerator is added without a
// text. The return after it serves only a value outside the listed ones and gives an empty
// subtitle.
std::string animationSubtitle(kit::AnimationQuality q) {
  switch (q) {
    case kit::AnimationQuality::smooth:
      return translate("Плавные переходы и отклик (по умолчанию)");
    case kit::AnimationQuality::reduced:
      return translate("Облегчённые переходы — меньше нагрузка на ПК");
    case kit::AnimationQuality::off:
      return translate("Анимации отключены — максимум производительности");
  }
  return {};
}

// Same shape as animationSubtitle: one text for each policy, and an empty string for a value that
// is none of them.
std::string pauseSubtitle(kit::AnimPausePolicy p) {
  switch (p) {
    case kit::AnimPausePolicy::unfocused:
      return translate("Пауза волн и свечения, когда окно не в фокусе или свёрнуто");
    case kit::AnimPausePolicy::minimized:
      return translate("Пауза только при сворачивании окна или в трее");
    case kit::AnimPausePolicy::never:
      return translate("Волны и анимации не ставятся на паузу в фоне");
  }
  return {};
}

// One progress bar style as the settings show it. `translated` is false for a label that is a name
// and is shown unchanged in both languages; the subtitle is translated regardless.
struct CompanionEntry {
  ProgressBarCompanion value;
  const char* label;
  bool translated;
  std::uint32_t color;  // 0: the accent
  const char* icon;
  const char* subtitle;
};
// The chips are drawn in this order. A colour of 0 is the marker for the theme's accent, so that
// exact value cannot be used as a colour of its own.
constexpr std::array<CompanionEntry, 5> kCompanions{{
    {ProgressBarCompanion::none, "Стандарт", true, 0, "linear_scale",
     "Адаптивный ползунок в цвет темы и мягкая фоновая заливка"},
    {ProgressBarCompanion::car, "Машинка", true, 0xFFE82238, "directions_car",
     "Машинка с красным следом, фарами, выхлопом и задним ходом"},
    {ProgressBarCompanion::duck, "Уточка", true, 0xFFFFD43B, "cruelty_free",
     "Уточка подпрыгивает и пульсирует под бас трека"},
    {ProgressBarCompanion::nyan, "Nyan", false, 0xFFFF66B2, "auto_awesome",
     "Nyan-кот с 6-полосной волнистой пиксельной радугой"},
    {ProgressBarCompanion::cosmic, "Космос", true, 0xFF7C9BFF, "rocket_launch",
     "Космический градиент #9B84EC → #52B6FF и звёздная пыль"},
}};

// A linear search is enough for five rows. A value without a row gives an empty subtitle.
std::string companionSubtitle(ProgressBarCompanion c) {
  for (const CompanionEntry& e : kCompanions)
    if (e.value == c) return translate(e.subtitle);
  return {};
}

// The seasonal snow's card: frosty while the snow is on; the whole card and
// its switch both toggle it.
ViewPtr snowCard(const SettingsPalette& p, const SettingsWriters& w) {
  using namespace settings_detail;
  // Reads through `prefs` without a test, so the caller must have checked it; interfaceTab adds
  // this card only when prefs is set. The value is read once per build, and the page rebuilds when
  // newYearSnow changes, which keeps `on` in the closures below current.
  const bool on = w.prefs->newYearSnow.value();
  const kit::Color frost = kit::Color::fromARGB(0xFF8FD3FF);
  kit::BoxDecoration d =
      rounded(on ? frost.withOpacity(0.12) : kit::Color::fromARGB(p.panelFill), 28);
  d.border = kit::BorderSide{on ? frost.withOpacity(0.35) : kit::Color::fromARGB(p.panelBorder),
                             p.panelBorderWidth};
  ViewPtr badge = kit::sizedBox(
      40, 40,
      kit::decorated(
          rounded(on ? frost.withOpacity(0.22) : white(0.08), 12),
          kit::center(kit::icon("ac_unit", {.size = 22, .color = on ? frost : white(0.7)}))));
  ViewPtr content = kit::padding(
      kit::EdgeInsets::symmetric(18, 16),
      kit::row(
          {badge, kit::sizedBox(14, std::nullopt),
           kit::expanded(kit::column(
               {kit::text(translate("Новогоднее обновление"), textStyle(15, 800, col(p.onSurface))),
                kit::sizedBox(std::nullopt, 2.0),
                kit::text(translate("Снег в интерфейсе — можно отключить в любой момент"),
                          textStyle(12.5, 500, col(p.onSurfaceVariant)))},
               {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                .mainAxisSize = kit::MainAxisSize::min})),
           kit::sizedBox(10, std::nullopt),
           kit::keyed(kit::Key("settings_snow_switch"),
                      toggleSwitch(p, on, [w](bool v) { setNewYearSnow(w, v); }))},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  // The order of the layers is the paint order: background first, then the large faint snowflake,
  // then the content, so that the text and the switch stay on top of the decoration.
  kit::Children layers{kit::fill(kit::decorated(d))};
  if (on)
    layers.push_back(
        kit::positioned({.top = -18, .right = -10},
                        kit::icon("ac_unit", {.size = 110, .color = frost.withOpacity(0.07)})));
  layers.push_back(content);
  // The snowflake starts 18 px above and 10 px to the right of the card, so the clip is what keeps
  // it inside the rounded corners.
  ViewPtr card = kit::clipRRect(
      kit::BorderRadius::circular(28),
      kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::loose));
  // The card writes the opposite of the value it was drawn with, while the switch writes the value
  // it is given. Starting from off, both lead to setNewYearSnow(w, true).
  return tappable([w, on] { setNewYearSnow(w, !on); }, withCursor("pointer", card));
}

// Carries only what the page is built from. The state outlives a single view and reads the current
// one through view(), so values that must survive a rebuild belong in SettingsPageState.
class SettingsPageView : public kit::StatefulView {
 public:
  SettingsPageView(DesktopNavState* n, SettingsWriters w, StorageCalls s)
      : nav(n), writers(std::move(w)), storage(std::move(s)) {}
  // May be null. The page then opens on the first tab, leaves out the side panel row and receives
  // no section requests.
  DesktopNavState* nav;
  SettingsWriters writers;
  StorageCalls storage;
  // Only declared here because the state class is defined below and needs this class first.
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SettingsPageState : public kit::State<SettingsPageView> {
 public:
  void initState() override {
    const SettingsWriters& w = view().writers;
    // The section left in the navigation state decides the first tab, which is how a reopened page
    // returns to the tab shown last. Clamping keeps a number outside the table from indexing it:
    // with five tabs, 9 becomes 4 and -1 becomes 0.
    tab_ = std::clamp(view().nav ? view().nav->settingsSection : 0, 0, kSettingsTabCount - 1);
    if (!settingsTabBuilt(tab_)) tab_ = 0;
    // These three sources exist independently of the writers, so language, zoom and progress bar
    // style redraw the page even when prefs is null.
    std::vector<const kit::Listenable*> sources{&i18n::uiLanguage(), &uiZoom(),
                                                &uiPreferences().progressBarCompanion};
    // A preference that build reads must be listed here, otherwise changing it would leave the old
    // selection and subtitle on the page until something else caused a rebuild.
    if (w.prefs) {
      sources.push_back(&w.prefs->themePresetId);
      sources.push_back(&w.prefs->accentName);
      sources.push_back(&w.prefs->animationQuality);
      sources.push_back(&w.prefs->animPausePolicy);
      sources.push_back(&w.prefs->newYearSnow);
    }
    merged_ = std::make_unique<kit::MergedListenable>(std::move(sources));
    // One subscription covers the whole list. It does not tell which value changed, so build reads
    // them all again.
    sub_ = merged_->listen([this] { setState(); });
    listenToNav();
    // A request made before this page existed (the shell builds the page
    // when the request selects its tab) is answered now.
    DesktopNavState* nav = view().nav;
    // Pending means that the counter has moved past the last answered request. With
    // settingsRequest at 3 and settingsRequestAnswered at 2 the request is handled here and both
    // become 3, so a page opened later does not highlight the card again. listenToNav has already
    // taken 3 as its last seen value, so onNavChanged will not handle the same request a second
    // time.
    const bool pending = nav && nav->settingsRequest != nav->settingsRequestAnswered;
    if (pending) {
      nav->settingsRequestAnswered = nav->settingsRequest;
      highlightAbout_ = tab_ == int(SettingsTab::storage);
      if (highlightAbout_) startHighlightTimer();
    }
    // Read before onTabShown, which may set the flag. On the first showing of the storage tab it
    // is false here, onTabShown starts the update check, and revealUpdateCard is told not to start
    // another one.
    const bool checkedBefore = updateCheckStarted_;
    onTabShown(tab_);
    if (pending && highlightAbout_) revealUpdateCard(checkedBefore);
  }
  // A page kept over a rebuilt shell (a language change) follows the new
  // shell's navigation state.
  void didUpdateView(const SettingsPageView& old) override {
    // With the same navigation state the existing subscription stays in place. Subscribing again
    // would also take over the current request number and so skip a request not yet seen.
    if (old.nav != view().nav) listenToNav();
  }
  void listenToNav() {
    // The old subscription is dropped first, so that a page moved to another navigation state no
    // longer reacts to the previous one. With a null nav it simply stays without a subscription.
    navSub_.cancel();
    if (DesktopNavState* nav = view().nav) {
      // The current values become the baseline, so that only later changes count as news in
      // onNavChanged.
      lastRequest_ = nav->settingsRequest;
      lastRightSide_ = nav->rightSideEnabled;
      auto weak = weakThis<SettingsPageState>();
      // The callback holds the state weakly: it neither keeps a closed page alive nor calls into
      // one that is no longer mounted.
      navSub_ = nav->listen([weak] {
        if (auto s = weak.lock(); s && s->mounted()) s->onNavChanged();
      });
    }
  }
  void dispose() override {
    // Subscriptions and timers stop first, then the tasks started through scope_. Work started
    // with kit::spawn is not tied to this scope and goes on after the page is gone.
    sub_.cancel();
    navSub_.cancel();
    highlightTimer_.cancel();
    scrollTimer_.cancel();
    retryTimer_.cancel();
    scope_.cancel();
  }

  // A request for a section (the update pane) while the page is shown: the
  // tab switches, and the about card is highlighted for 1.8 s.
  void onNavChanged() {
    DesktopNavState* nav = view().nav;
    // Handled before the request test because the side panel can be toggled without any request.
    // The rebuild redraws the switch and the panel glyph on the interface tab, which read the
    // value straight from nav.
    if (nav && nav->rightSideEnabled != lastRightSide_) {
      lastRightSide_ = nav->rightSideEnabled;
      setState();
    }
    // The navigation state notifies for other reasons too. Without this test each such notice
    // would throw the user back to the requested section.
    if (!nav || nav->settingsRequest == lastRequest_) return;
    lastRequest_ = nav->settingsRequest;
    // Marking the request as answered here keeps a page built later from treating it as still
    // pending in initState.
    nav->settingsRequestAnswered = nav->settingsRequest;
    const int tab = std::clamp(nav->settingsSection, 0, kSettingsTabCount - 1);
    const bool about = tab == int(SettingsTab::storage);
    // Tab and highlight change in one setState, so the storage tab is first drawn with its card
    // already highlighted. A request for another section switches the highlight off at once.
    setState([&] {
      tab_ = tab;
      highlightAbout_ = about;
    });
    if (about) startHighlightTimer();
    // As in initState, the flag is taken before onTabShown. When the storage tab was already shown
    // once, onTabShown starts no check, the flag is true, and revealUpdateCard may start a fresh
    // one.
    const bool checkedBefore = updateCheckStarted_;
    onTabShown(tab);
    if (about) revealUpdateCard(checkedBefore);
  }

  // The about card's highlight lasts 1.8 s.
  void startHighlightTimer() {
    auto weak = weakThis<SettingsPageState>();
    highlightTimer_ = kit::Timer::once(std::chrono::milliseconds(1800), [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->highlightAbout_ = false; });
    });
  }

  // The update pane asked for: a silent check when no update is known yet
  // (not when one waits for its restart), and the card scrolled into view
  // once it is laid out, again 120 ms later when it was not yet.
  void revealUpdateCard(bool check) {
    // Both the updater function and the pointer it returns may be empty. The scrolling below
    // happens in either case; only the check is skipped.
    SelfUpdater* u = view().storage.updater ? view().storage.updater() : nullptr;
    // An update that waits for its restart has to count separately from available(), since either
    // one is reason enough not to check again.
    const bool restartReady = u && u->stage() == UpdateStage::readyToRestart && u->relaunchTarget();
    // The pointer is a parameter and not a capture: parameters are stored in the coroutine's
    // frame, while the temporary lambda and its captures are gone once this statement ends.
    if (check && u && !u->available() && !restartReady && !isTestBinding())
      scope_.spawn([](SelfUpdater* u) -> kit::Task<void> { (void)co_await u->check(true); }(u));
    scrolledToAbout_ = false;
    auto weak = weakThis<SettingsPageState>();
    // The zero delay lets the current call finish first. The setState that selects the storage tab
    // only asks for a rebuild, so the card may not exist yet at this point.
    scrollTimer_ = kit::Timer::once(kit::Duration(0), [weak] {
      if (auto s = weak.lock()) s->scrolledToAbout_ = s->scrollToAbout();
    });
    // The second attempt runs only when the first one returned false. Repeating a successful
    // scroll would restart the animation and pull back a user who has already scrolled on.
    retryTimer_ = kit::Timer::once(std::chrono::milliseconds(120), [weak] {
      if (auto s = weak.lock(); s && !s->scrolledToAbout_) s->scrolledToAbout_ = s->scrollToAbout();
    });
  }

  // Scrolls so that the update card stands at 40 % of the page's height
  // (280 ms); false while it is not laid out.
  bool scrollToAbout() {
    if (!mounted()) return false;
    // The card lives inside the storage tab's own view, so it is found by walking the element tree
    // for its key. That key must therefore stay the same as the one the storage tab gives the
    // card.
    std::optional<kit::Rect> card;
    std::function<void(kit::Element&)> find = [&](kit::Element& e) {
      // Ends the search after the first match; without it the siblings would still be visited and
      // could replace the result.
      if (card) return;
      if (e.view().key == kit::Key("settings_update_card") && e.renderNode()) {
        card = e.boundsIn();
        return;
      }
      e.visitChildren(find);
    };
    find(context());
    // Each of these means that layout has not happened yet. Returning false leaves the retry timer
    // to try again.
    if (!card || !context().renderNode() || scroll_->viewportDimension() <= 0) return false;
    const kit::Rect page = context().boundsIn();
    // The card's offset from the page's top is added to the current scroll position, then 40 % of
    // the viewport is taken off. Scrolled to 200, with the card 800 below the page's top and a
    // viewport of 800, the target is 200 + 800 - 320 = 680. The clamp keeps a card near either end
    // from scrolling past the content.
    const double target =
        std::clamp(scroll_->pixels() + (card->top - page.top) - 0.4 * scroll_->viewportDimension(),
                   scroll_->minScrollExtent(), scroll_->maxScrollExtent());
    scroll_->animateTo(target, std::chrono::milliseconds(280), settings_detail::easeOutCubic());
    return true;
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    // The palette is derived again in every build and handed down, so the tabs must not keep it
    // beyond the build they were given it for.
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    kit::FlexOptions col;
    col.direction = kit::Axis::vertical;
    col.crossAxisAlignment = kit::CrossAxisAlignment::stretch;
    col.mainAxisSize = kit::MainAxisSize::min;
    col.spacing = 0;
    // The chain below builds only the tab that is shown. The interface tab is the final else, so
    // it also stands in for a number that no other branch claims.
    kit::Children content;
    if (tab_ == int(SettingsTab::playback)) {
      content.push_back(playbackTab(p));
    } else if (tab_ == int(SettingsTab::wave)) {
      content.push_back(kit::keyed(kit::Key("settings_wave"), waveTab(view().writers)));
    } else if (tab_ == int(SettingsTab::privacy)) {
      PrivacyTabLinks links;
      links.friendRequests = [](kit::BuildContext& ctx,
                                std::function<void(const std::string&)> openProfile) {
        openFriendRequests(ctx, std::move(openProfile));
      };
      links.privacy = [](kit::BuildContext& ctx) { kit::spawn(openPrivacyDialog(ctx)); };
      content.push_back(kit::keyed(kit::Key("settings_privacy"),
                                   privacyTab(view().writers, view().nav, std::move(links))));
    } else if (tab_ == int(SettingsTab::storage)) {
      content.push_back(
          kit::keyed(kit::Key("settings_storage"),
                     storageTab(view().nav, view().writers, view().storage, highlightAbout_)));
    } else {
      for (auto& v : interfaceTab(p)) content.push_back(std::move(v));
    }
    kit::Children body;
    body.push_back(kit::text(translate("Настройки"), style(30, 800, p.onSurface)));
    body.push_back(kit::sizedBox(std::nullopt, 16.0));
    body.push_back(tabBar(p));
    body.push_back(kit::sizedBox(std::nullopt, 20.0));
    // The tab number goes both into the tile's index, which has to change for the switch to be
    // animated, and into the content's key, so that the contents of two tabs are not taken for one
    // another.
    body.push_back(animatedTile(
        {.index = tab_, .duration = std::chrono::milliseconds(135), .slideDistance = 24},
        kit::keyed(kit::Key("settings_content_" + std::to_string(tab_)),
                   kit::column(std::move(content), col))));
    // The content is centred and at most 760 px wide.
    return kit::keyed(
        kit::Key("settings_page"),
        kit::scrollView(
            kit::padding(kit::EdgeInsets::only(32, 28, 32, 40),
                         kit::align(kit::Alignment::topCenter(),
                                    kit::constrained({0, 760.0, 0, kit::kInfinity},
                                                     kit::column(std::move(body), col)))),
            {.controller = scroll_}));
  }

 private:
  // Five equal segments over the shared sliding pill: icon and title, the
  // shown one in the accent (title bold, near white), the others at 65 %.
  ViewPtr tabBar(const SettingsPalette& p) {
    kit::Children tabs;
    for (int i = 0; i < kSettingsTabCount; ++i) {
      const bool shown = i == tab_;
      // The text colour follows the selection, and the icon uses the same ink except on the shown
      // tab, where it takes the accent. The white passed to style() below is only a placeholder
      // that the next line replaces.
      const kit::Color ink =
          shown ? kit::Color::fromARGB(0xFFF5F6F8) : kit::kWhite.withOpacity(0.65);
      kit::TextStyle title = style(13, shown ? 700 : 500, 0xFFFFFFFFu);
      title.color = ink;
      ViewPtr label =
          kit::row({kit::icon(kTabs[i].glyph,
                              {.size = 16, .color = shown ? kit::Color::fromARGB(p.primary) : ink}),
                    kit::sizedBox(6, std::nullopt),
                    kit::flexible(kit::text(translate(kTabs[i].title), title,
                                            {.maxLines = 1, .ellipsis = true, .softWrap = false}))},
                   {.mainAxisAlignment = kit::MainAxisAlignment::center,
                    .crossAxisAlignment = kit::CrossAxisAlignment::center});
      kit::Gestures g;
      g.onTap = [this, i] { selectTab(i); };
      // Opaque hit testing makes the whole segment react, including the empty space around the
      // icon and the title.
      g.behavior = kit::HitBehavior::opaque;
      tabs.push_back(kit::expanded(kit::keyed(
          kit::Key("settings_tab_" + std::to_string(i)),
          kit::gestureDetector(
              std::move(g), kit::padding(kit::EdgeInsets::symmetric(6, 0), kit::center(label))))));
    }
    return segmentedTabs(
        {.selected = tab_,
         .count = kSettingsTabCount,
         .pill = kit::Color::fromARGB(p.primary).withOpacity(0.20),
         .background = kit::kWhite.withOpacity(0.04),
         .height = 44,
         .inset = 4},
        kit::row(std::move(tabs), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

  void selectTab(int index) {
    // A tap on the shown tab ends here, so it neither rebuilds the page nor starts the tab's
    // loading again.
    if (index == tab_ || !settingsTabBuilt(index)) return;
    // Remembers the tab outside the page, where initState finds it when the page is built again.
    // The request counter is left alone, so this does not count as a section request.
    if (view().nav) view().nav->settingsSection = index;
    setState([&] { tab_ = index; });
    onTabShown(index);
  }

  void onTabShown(int index) {
    // Called on each showing of the playback tab; loadPlaybackPrefs itself returns early once a
    // read has succeeded.
    if (index == int(SettingsTab::playback)) loadPlaybackPrefs();
    // The wave state is asked for once per page: switching tabs rebuilds
    // the wave tab, a reopened page asks again.
    if (index == int(SettingsTab::wave) && !waveRequested_) {
      waveRequested_ = true;
      if (WaveService& w = waveService(); w.signedIn()) scope_.spawn(w.fetchWaveState());
    }
    // The storage tab's first showing checks for updates once per page,
    // downloading in the background when automatic updates are on.
    if (index == int(SettingsTab::storage) && !updateCheckStarted_) {
      // The flag is set whether or not a check starts, and callers read it before onTabShown to
      // learn if this was the first showing.
      updateCheckStarted_ = true;
      SelfUpdater* u = view().storage.updater ? view().storage.updater() : nullptr;
      const bool autoOn = view().writers.prefs && view().writers.prefs->autoUpdateEnabled.value();
      // A test binding never starts a check, so tests do not reach the updater. The pointer and
      // the setting are again passed as parameters so that they live in the coroutine's frame.
      if (u && !isTestBinding())
        scope_.spawn([](SelfUpdater* u, bool autoOn) -> kit::Task<void> {
          (void)co_await u->check(true, autoOn);
        }(u, autoOn));
    }
  }

  std::vector<ViewPtr> interfaceTab(const SettingsPalette& p) {
    const SettingsWriters& w = view().writers;
    // Without prefs the tab still draws, with fixed defaults: the violet accent and smooth
    // animations.
    const std::string presetId = w.prefs ? w.prefs->themePresetId.value() : "";
    const std::string accent = w.prefs ? w.prefs->accentName.value() : "violet";
    const auto quality =
        w.prefs ? w.prefs->animationQuality.value() : kit::AnimationQuality::smooth;

    kit::WrapOptions wrapOpts;
    wrapOpts.spacing = 8;
    wrapOpts.runSpacing = 8;

    kit::Children swatches;
    // Every language other than Russian takes the English labels. A label that has no English
    // entry keeps its Russian text instead of becoming empty.
    const bool en = i18n::uiLanguage().value() != "ru";
    for (const auto& a : kAccents) {
      const std::string name = a.name;
      std::string label = a.label;
      if (en) {
        if (auto e = i18n::englishFor(label)) label = std::string(*e);
      }
      swatches.push_back(kit::keyed(kit::Key("settings_accent_" + name),
                                    colorSwatch(
                                        accentColorByName(name).argb, accent == name,
                                        [w, name] { setAccentChoice(w, name); }, label)));
    }
    {
      // The accent setting holds either a table name or a hex colour. A successful parse therefore
      // means a custom accent: no named swatch equals it, and the last swatch is shown as the
      // selected one with that colour.
      const std::optional<Color> custom = parseHexColor(accent);
      auto weak = weakThis<SettingsPageState>();
      // Both pickers open on the accent in use, whether it came from a hex value or from a name.
      const std::uint32_t start = custom ? custom->argb : accentColorByName(accent).argb;
      swatches.push_back(kit::sizedBox(1, 22, kit::colored(kit::kWhite.withOpacity(0.12))));
      swatches.push_back(
          kit::keyed(kit::Key("settings_accent_eyedropper"), eyedropperButton(p, [weak, w, start] {
                       auto s = weak.lock();
                       if (!s || !s->mounted()) return;
                       s->scope_.spawn([](std::weak_ptr<SettingsPageState> weak, SettingsWriters w,
                                          Argb start) -> kit::Task<void> {
                         // The strong pointer is needed only to reach the context and is released
                         // before the wait, so an open eyedropper does not keep a closed page's
                         // state alive.
                         auto s = weak.lock();
                         if (!s) co_return;
                         kit::BuildContext& ctx = s->context();
                         s.reset();
                         const std::optional<Argb> picked = co_await pickAccentColor(ctx, start);
                         // The page may have closed during the picking, so it is looked up again.
                         // A cancelled pick or a vanished page leaves the accent unchanged;
                         // otherwise the colour is stored as hex, the form parseHexColor reads
                         // back on the next build.
                         if (auto again = weak.lock(); picked && again && again->mounted())
                           setAccentChoice(w, colorToHex(Color(*picked)));
                       }(weak, w, start));
                     })));
      swatches.push_back(kit::keyed(
          kit::Key("settings_accent_custom"),
          customColorSwatch(
              custom.has_value(),
              custom ? std::optional<std::uint32_t>(custom->argb) : std::nullopt,
              [weak, w, start] {
                auto s = weak.lock();
                if (!s || !s->mounted()) return;
                auto chosen =
                    showColorPicker(s->context(), translate("Свой акцентный цвет"), start);
                // Started outside scope_, unlike the eyedropper, and without a reference to the
                // page. It needs only the writers, so a colour chosen in the dialog is applied
                // even if the page has been disposed of meanwhile. An empty result means no choice
                // and changes nothing.
                kit::spawn([](kit::Future<std::optional<std::uint32_t>> chosen,
                              SettingsWriters w) -> kit::Task<void> {
                  if (auto c = co_await std::move(chosen); c)
                    setAccentChoice(w, colorToHex(Color(*c)));
                }(std::move(chosen), w));
              },
              translate("Свой акцентный цвет"))));
    }

    kit::Children palette;
    palette.push_back(settingsRow(
        p, {.icon = iconOf(ControlIcon::palette),
            .tint = p.primary,
            .title = translate("Пресеты тем"),
            .subtitle = presetSubtitle(presetId),
            .below = themePresetPicker(presetId, [w](const ThemePreset& preset) {
              // A test binding shows the choice without storing it.
              applyThemePreset({w.prefs, w.store, !isTestBinding(), w.setProfileAccent}, preset);
            })}));
    palette.push_back(settingsRow(p, {.icon = iconOf(ControlIcon::eyedropper),
                                      .tint = p.primary,
                                      .title = translate("Акцентный цвет"),
                                      .subtitle = accentSubtitle(accent),
                                      .below = kit::wrap(std::move(swatches), wrapOpts)}));
    // The row gets functions and not the page's state, so applying a background goes through
    // applyProfileTheme with the same writers as the other controls here.
    palette.push_back(kit::keyed(
        kit::Key("settings_background"),
        backgroundRow({.theme = w.profileTheme,
                       .apply = [w](ProfileTheme t) { applyProfileTheme(w, std::move(t)); },
                       .coverTracks = w.coverTracks})));

    using Q = kit::AnimationQuality;
    std::vector<SelectorOption<Q>> qualities{{{}, translate("Плавно"), Q::smooth},
                                             {{}, translate("Экономно"), Q::reduced},
                                             {{}, translate("Выкл"), Q::off}};
    std::vector<SelectorOption<double>> zooms{
        {{}, "90%", 0.9}, {{}, "100%", 1.0}, {{}, "110%", 1.1}, {{}, "125%", 1.25}};
    std::vector<SelectorOption<std::string>> languages{{{}, "Русский", "ru"},
                                                       {{}, "English", "en"}};
    // Narrows the language to one of the two options, so that the selector has a match: anything
    // that is not "en" selects Russian.
    const std::string lang = i18n::uiLanguage().value() == "en" ? "en" : "ru";

    kit::Children window;
    window.push_back(settingsRow(
        p,
        {.icon = iconOf(ControlIcon::tune),
         .tint = p.primary,
         .title = translate("Анимации и плавность"),
         .subtitle = animationSubtitle(quality),
         .below = kit::keyed(kit::Key("settings_animation"),
                             optionSelector<Q>(p, quality, std::move(qualities),
                                               [w](const Q& q) { setAnimationQuality(w, q); }))}));
    // The pause policy has no default to fall back on here, so without prefs the row is left out.
    if (w.prefs) {
      using P = kit::AnimPausePolicy;
      const P pause = w.prefs->animPausePolicy.value();
      std::vector<SelectorOption<P>> pauses{{{}, translate("Неактивно"), P::unfocused},
                                            {{}, translate("Свёрнуто"), P::minimized},
                                            {{}, translate("Всегда"), P::never}};
      window.push_back(settingsRow(
          p, {.icon = glyphIcon("pause_circle"),
              .tint = p.primary,
              .title = translate("Пауза анимаций в фоне"),
              .subtitle = pauseSubtitle(pause),
              .below = kit::keyed(kit::Key("settings_anim_pause"),
                                  optionSelector<P>(p, pause, std::move(pauses), [w](const P& v) {
                                    setAnimPausePolicy(w, v);
                                  }))}));
    }
    {
      const ProgressBarCompanion current = uiPreferences().progressBarCompanion.value();
      kit::Children chips;
      for (const CompanionEntry& c : kCompanions) {
        // Copied out of the table row for the closure below, which runs long after this loop has
        // ended.
        const ProgressBarCompanion value = c.value;
        const std::string label = c.translated ? translate(c.label) : std::string(c.label);
        // The key ends with companionKey(value), not with the label, so it stays the same in both
        // languages.
        chips.push_back(kit::keyed(
            kit::Key(std::string("settings_companion_") + companionKey(value)),
            settingsOptionChip(label, glyphIcon(c.icon), c.color ? c.color : p.primary,
                               current == value, false,
                               [value] { kit::spawn(setProgressBarCompanion(value)); })));
      }
      window.push_back(settingsRow(p, {.icon = glyphIcon("linear_scale"),
                                       .tint = p.primary,
                                       .title = translate("Стиль прогресс-бара"),
                                       .subtitle = companionSubtitle(current),
                                       .below = kit::wrap(std::move(chips), wrapOpts)}));
    }
    window.push_back(settingsRow(
        p, {.icon = iconOf(ControlIcon::image),
            .tint = p.primary,
            .title = translate("Масштаб интерфейса"),
            .subtitle = translate("Размер текста и элементов управления"),
            .below = kit::keyed(
                kit::Key("settings_zoom"),
                optionSelector<double>(p, nearestUiZoom(uiZoom().value()), std::move(zooms),
                                       [w](const double& z) { setUiZoom(w, z); }))}));
    if (DesktopNavState* nav = view().nav) {
      // Taken from the navigation state and not from prefs. Once the switch has changed it,
      // onNavChanged notices the difference and rebuilds the page with the new value.
      const bool side = nav->rightSideEnabled;
      window.push_back(settingsRow(
          p, {.icon =
                  [side](double size, kit::Color c) {
                    return panelGlyph(PanelSide::right,
                                      side ? PanelState::open : PanelState::closed, c, size);
                  },
              .tint = p.primary,
              .title = translate("Боковая панель"),
              .subtitle = translate("Очередь, текст и похожие треки справа"),
              .trailing =
                  kit::keyed(kit::Key("settings_side_panel"), toggleSwitch(p, side, [nav](bool on) {
                               kit::spawn(nav->setRightSideEnabled(on));
                             }))}));
    }
    // Title and subtitle are written out and not passed through translate, so that the row can be
    // recognised by someone who cannot read the language now set.
    window.push_back(settingsRow(
        p, {.icon = iconOf(ControlIcon::group),
            .tint = p.primary,
            .title = "Язык / Language",
            .subtitle = lang == "en" ? "Interface language" : "Язык интерфейса приложения",
            .below = kit::keyed(
                kit::Key("settings_language"),
                optionSelector<std::string>(p, lang, std::move(languages),
                                            [w](const std::string& l) { setUiLanguage(w, l); }))}));

    auto weak = weakThis<SettingsPageState>();
    window.push_back(kit::keyed(kit::Key("settings_hotkeys"),
                                settingsRow(p, {.icon = glyphIcon("keyboard"),
                                                .tint = p.primary,
                                                .title = translate("Горячие клавиши"),
                                                .subtitle = "Space, ← / →, ↑ / ↓, M, Ctrl+K, Esc",
                                                .trailing = rowChevron(p),
                                                .onTap = [weak] {
                                                  if (auto s = weak.lock(); s && s->mounted())
                                                    showHotkeysDialog(s->context());
                                                }})));

    kit::Children out;
    // The test is required, not only cosmetic, because snowCard reads prefs directly.
    if (w.prefs) out.push_back(kit::keyed(kit::Key("settings_snow"), snowCard(p, w)));
    out.push_back(settingsSection(p, translate("Палитра и фон"), std::move(palette)));
    out.push_back(settingsSection(
        p, translate("Профиль"),
        {kit::keyed(kit::Key("settings_theme_source"),
                    kit::padding(kit::EdgeInsets{16, 14, 16, 14},
                                 profileThemeSourceSheet({.loadOnOpen = !isTestBinding()})))}));
    out.push_back(settingsSection(p, translate("Окно и управление"), std::move(window)));
    return staggeredBlocks(std::move(out), 20);
  }

  ViewPtr playbackTab(const SettingsPalette& p) {
    const SettingsWriters& w = view().writers;
    auto weak = weakThis<SettingsPageState>();
    // The option values are strings because they are compared with the text read from
    // "stream_kbps"; a stored "128" selects the second option without any conversion.
    std::vector<SelectorOption<std::string>> qualities{{{}, translate("Авто"), "0"},
                                                       {{}, translate("Высокое"), "128"},
                                                       {{}, translate("Экономия"), "64"}};
    const std::string sec = translate("с");
    // The values are whole seconds, with 0 for off. A stored number outside 0, 3 and 6 is kept in
    // crossfade_ but equals none of these options.
    std::vector<SelectorOption<int>> fades{
        {{}, translate("Выкл"), 0}, {{}, "3 " + sec, 3}, {{}, "6 " + sec, 6}};
    kit::Children rows;
    rows.push_back(settingsRow(
        p, {.icon = glyphIcon("high_quality"),
            .tint = p.primary,
            .title = translate("Качество потока"),
            .subtitle = translate("Автоматически подбирает оптимальный битрейт"),
            .below = kit::keyed(kit::Key("settings_stream"),
                                optionSelector<std::string>(p, streamQuality_, std::move(qualities),
                                                            [w, weak](const std::string& v) {
                                                              // The page's own copy changes first, because this
                                                              // value is not among the merged notifiers: without
                                                              // the setState the selector would keep showing the
                                                              // old choice. The write follows whether or not the
                                                              // page still exists.
                                                              if (auto s = weak.lock())
                                                                s->setState(
                                                                    [&] { s->streamQuality_ = v; });
                                                              setStreamQuality(w, v);
                                                            }))}));
    rows.push_back(settingsRow(
        p, {.icon = iconOf(ControlIcon::shuffle),
            .tint = p.primary,
            .title = translate("Плавные переходы"),
            .subtitle = translate("Кроссфейд при переключении треков"),
            .below = kit::keyed(
                kit::Key("settings_crossfade"),
                optionSelector<int>(p, crossfade_, std::move(fades), [w, weak](const int& v) {
                  // As with the stream quality, the shown copy is updated here and the setter is
                  // called afterwards.
                  if (auto s = weak.lock()) s->setState([&] { s->crossfade_ = v; });
                  setCrossfade(w, v);
                }))}));
    rows.push_back(
        settingsRow(p, {.icon = glyphIcon("equalizer"),
                        .tint = p.primary,
                        .title = translate("Выравнивание громкости"),
                        .subtitle = translate("Одинаковый уровень громкости между треками"),
                        .trailing = kit::keyed(kit::Key("settings_loudness"),
                                               toggleSwitch(p, loudness_, [w, weak](bool on) {
                                                 // Same order again: the switch redraws from
                                                 // loudness_, then the setter gets the new value.
                                                 if (auto s = weak.lock())
                                                   s->setState([&] { s->loudness_ = on; });
                                                 setLoudnessLevelling(w, on);
                                               }))}));
    kit::Children tools;
    tools.push_back(kit::keyed(
        kit::Key("settings_equalizer"),
        settingsRow(p, {.icon = glyphIcon("tune"),
                        .tint = p.primary,
                        .title = translate("Эквалайзер"),
                        .subtitle = translate("Общий и индивидуальный пресет для каждого трека"),
                        .trailing = rowChevron(p),
                        .onTap = [weak] {
                          if (auto s = weak.lock(); s && s->mounted())
                            showEqualizerDialog(s->context());
                        }})));
    tools.push_back(
        kit::keyed(kit::Key("settings_sleep"),
                   settingsRow(p, {.icon = glyphIcon("bedtime"),
                                   .tint = p.primary,
                                   .title = translate("Таймер сна"),
                                   .subtitle = sleepTimerSummary(w.player ? w.player() : nullptr),
                                   .trailing = rowChevron(p),
                                   .onTap = [weak] {
                                     auto s = weak.lock();
                                     if (!s || !s->mounted()) return;
                                     // The summary is drawn, not counted down:
                                     // it is made again once the sheet closes.
                                     if (kit::RoutePtr r = showSleepTimerSheet(s->context()))
                                       r->onComplete = [weak](const std::any&) {
                                         // An empty setState is enough, since build calls
                                         // sleepTimerSummary again and reads the timer from the
                                         // player.
                                         if (auto p = weak.lock(); p && p->mounted()) p->setState();
                                       };
                                   }})));
    tools.push_back(kit::keyed(
        kit::Key("settings_output"),
        settingsRow(
            p, {.icon = glyphIcon("speaker"),
                .tint = p.primary,
                .title = outputDeviceLabel(),
                .subtitle = outputDevice_ ? *outputDevice_ : translate("Системное по умолчанию"),
                .trailing = rowChevron(p),
                .onTap = [weak] {
                  // Runs in the page's scope, so disposing of the page while the devices are still
                  // being read also ends the task that would open the picker.
                  if (auto s = weak.lock(); s && s->mounted())
                    s->scope_.spawn(s->openOutputDevicePicker());
                }})));
    kit::Children sections;
    sections.push_back(settingsSection(p, translate("Качество и звучание"), std::move(rows)));
    sections.push_back(settingsSection(p, translate("Инструменты и вывод"), std::move(tools)));
    sections = staggeredBlocks(std::move(sections), 20);
    kit::FlexOptions col;
    col.direction = kit::Axis::vertical;
    col.crossAxisAlignment = kit::CrossAxisAlignment::stretch;
    col.mainAxisSize = kit::MainAxisSize::min;
    return kit::column(std::move(sections), col);
  }

  // Reads the playback keys once per page; a failed read keeps the shown
  // values and lets the next showing try again.
  void loadPlaybackPrefs() {
    // Set only after a successful read. Returning to the tab therefore keeps choices made on the
    // page and does not replace them with a second read.
    if (playbackLoaded_) return;
    scope_.spawn(readPlaybackPrefs(weakThis<SettingsPageState>(), view().writers));
  }

  // The playback keys, the stored output device and the engine's devices,
  // in one rebuild; at once when a read is already running.
  static kit::Task<void> readPlaybackPrefs(std::weak_ptr<SettingsPageState> weak,
                                           SettingsWriters w) {
    {
      // This block limits the strong pointer to the checks, so the state is not held during the
      // awaits below. The loading flag stops two showings in quick succession from reading twice;
      // without a store nothing is read and the defaults stay on the page.
      auto self = weak.lock();
      if (!self || self->playbackLoading_ || w.store == nullptr) co_return;
      self->playbackLoading_ = true;
    }
    std::optional<std::string> kbps, fade, norm, device;
    bool ok = true;
    // The four reads form one unit. If any of them throws, none of the values is used, so the page
    // never shows a mixture of stored values and defaults.
    try {
      kbps = co_await w.store->get("stream_kbps");
      fade = co_await w.store->get("audio_fade");
      norm = co_await w.store->get("audio_norm_loudness");
      device = co_await w.store->get("win_audio_device");
    } catch (...) {
      ok = false;
    }
    std::vector<std::string> devices;
    // Listing devices has its own try block because its failure must not discard the stored values
    // already read. The list is then empty.
    if (ok && w.audioDevices) {
      try {
        devices = co_await w.audioDevices();
      } catch (...) {
        // No list: the picker still offers the system default.
      }
    }
    // The page may have closed during the reads, so it is looked up again before anything is
    // written to it.
    auto self = weak.lock();
    if (!self) co_return;
    // Cleared before the failure test. Left set, it would make every later read on this page
    // return at once.
    self->playbackLoading_ = false;
    if (!ok || !self->mounted()) co_return;
    // The player supplies the values for keys that were never stored. It may be missing, in which
    // case the page keeps what it shows.
    PlayerController* pc = w.player ? w.player() : nullptr;
    self->setState([&] {
      self->playbackLoaded_ = true;
      if (kbps && !kbps->empty()) self->streamQuality_ = *kbps;
      // Three cases: with no stored value the player's crossfade is shown; a whole number such as
      // "6" gives 6; other text, such as "3.5", is refused by parseWhole and leaves the shown
      // value as it was.
      if (!fade) {
        if (pc) self->crossfade_ = pc->crossfadeSeconds();
      } else if (auto n = parseWhole(*fade)) {
        self->crossfade_ = *n;
      }
      if (!norm) {
        if (pc) self->loudness_ = pc->normalizeLoudness();
      } else {
        // Only the exact text "0" means off; any other stored value counts as on.
        self->loudness_ = *norm != "0";
      }
      self->outputDevices_ = std::move(devices);
      // An empty stored device stands for the system default, which is what selectOutputDevice
      // writes for it, so it becomes an empty optional and not a device without a name.
      if (device && !device->empty())
        self->outputDevice_ = *device;
      else
        self->outputDevice_.reset();
    });
  }

  // The list and the choice read again, then the picker over this page.
  kit::Task<void> openOutputDevicePicker() {
    auto weak = weakThis<SettingsPageState>();
    // Refreshes the list even when the page has already loaded its values, since devices come and
    // go while it is open. If another read is still running this returns at once, and the picker
    // uses the list the page holds.
    co_await readPlaybackPrefs(weak, view().writers);
    auto self = weak.lock();
    if (!self || !self->mounted()) co_return;
    OutputDevicePickerOptions o;
    o.title = outputDeviceLabel();
    o.devices = self->outputDevices_;
    o.current = self->outputDevice_;
    o.onSelect = [weak](std::optional<std::string> device) -> kit::Task<void> {
      // The picker can outlast the page. Without the page no device is selected, because the
      // writers are taken from its current view.
      auto s = weak.lock();
      if (!s) co_return;
      co_await selectOutputDevice(weak, s->view().writers, std::move(device));
    };
    showOutputDevicePicker(self->context(), std::move(o));
  }

  // The engine first, then "win_audio_device" ("" for the system default);
  // the page shows the device and tells it, or tells the error and keeps
  // the device shown before.
  static kit::Task<void> selectOutputDevice(std::weak_ptr<SettingsPageState> weak,
                                            SettingsWriters w, std::optional<std::string> device) {
    // The text is built inside the handler, where the current exception is still available, and
    // shown only after the page has been found again.
    std::optional<std::string> failure;
    try {
      // The engine is asked before the store is written, so a device it refuses with an exception
      // is not remembered. Either writer may be missing and is then skipped.
      if (w.setAudioDevice) co_await w.setAudioDevice(device);
      if (w.store) co_await w.store->set("win_audio_device", device.value_or(""));
    } catch (...) {
      failure = settingsErrorText(std::current_exception());
    }
    // The choice itself is already done at this point; a closed page only means that there is
    // nowhere to show the result.
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    if (failure) {
      showAppSnackBar(s->context(), *failure);
      co_return;
    }
    s->setState([&] { s->outputDevice_ = device; });
    showAppSnackBar(s->context(), translate("Вывод звука") + ": " +
                                      device.value_or(translate("Системное по умолчанию")));
  }

  static std::optional<int> parseWhole(const std::string& s) {
    // Six digits are at most 999999, so the sum below cannot overflow an int. Empty text is
    // refused as well, so it is not mistaken for 0.
    if (s.empty() || s.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : s) {
      // Signs, spaces and decimal points are refused, so "-3" and "3.5" give no value, not a
      // partial one.
      if (c < '0' || c > '9') return std::nullopt;
      // Shifts the digits read so far and adds the next one: "128" goes through 1, 12 and 128.
      v = v * 10 + (c - '0');
    }
    return v;
  }

  int tab_ = 0;
  // The defaults up to loudness_ are what the playback tab shows until the first read succeeds, or
  // for good when there is no store. The quality is kept as the stored text.
  std::string streamQuality_ = "0";
  int crossfade_ = 0;
  bool loudness_ = true;
  std::optional<std::string> outputDevice_;  // none: the system default
  std::vector<std::string> outputDevices_;
  // Loading guards against overlapping reads, loaded against repeating a successful one. A failed
  // read leaves both false, which allows the next attempt.
  bool playbackLoading_ = false, playbackLoaded_ = false;
  // Declared before sub_, so the subscription is destroyed first and does not outlast the object
  // it listens to.
  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_, navSub_;
  // The request number and panel state last seen, used to tell which part of a navigation notice
  // is new.
  int lastRequest_ = 0;
  bool lastRightSide_ = true;
  bool highlightAbout_ = false;
  // updateCheckStarted_ stays set for the life of the page. scrolledToAbout_ is reset for each
  // request and links the first scroll attempt with its retry.
  bool updateCheckStarted_ = false, scrolledToAbout_ = false;
  bool waveRequested_ = false;
  // Shared with the scroll view that build creates each time, so the scroll position survives
  // rebuilds and scrollToAbout can move the same view.
  std::shared_ptr<kit::ScrollController> scroll_ = std::make_shared<kit::ScrollController>();
  kit::Timer highlightTimer_, scrollTimer_, retryTimer_;
  // Owns the tasks that make sense only while the page exists; dispose cancels them.
  kit::TaskScope scope_;
};

std::unique_ptr<kit::StateBase> SettingsPageView::createState() const {
  return std::make_unique<SettingsPageState>();
}

}  // namespace

// A track count takes precedence over an end time, so with 3 tracks set and an end time as well
// the text names the 3 tracks. A count of 0 is passed over and the end time is looked at. A null
// player reads as switched off.
std::string sleepTimerSummary(const PlayerController* c) {
  if (c && c->sleepAfterTracks() && *c->sleepAfterTracks() > 0)
    return translate("Через треков") + ": " + std::to_string(*c->sleepAfterTracks());
  if (c && c->sleepEndsAt()) {
    // The remaining time is worked out from the clock at the moment of the call, so the text is
    // only as fresh as the last build. An end time that has been reached gives zero or less and
    // falls through to the switched-off text.
    const kit::Duration left = *c->sleepEndsAt() - kit::clock().now();
    if (left > kit::Duration::zero())
      return translate("Через") + " " + std::to_string(sleepMinutesLeft(left)) + " " +
             translate("мин");
  }
  return translate("Выключен");
}

// The range test that selectTab relies on before a number is used as an index: with five tabs, 0
// to 4 pass while -1 and 5 do not.
bool settingsTabBuilt(int tab) {
  return tab >= 0 && tab < kSettingsTabCount;
}

// Creates only the view. Loading and subscriptions begin in the state's initState, so a page that
// is made but never shown does no work.
kit::ViewPtr settingsPage(DesktopNavState* nav, SettingsWriters writers, StorageCalls storage) {
  return std::make_shared<SettingsPageView>(nav, std::move(writers), std::move(storage));
}

// Fills the hooks through which the shell and the profile page reach the settings, so it has to
// run before they are used. The functions installed here fetch the writers and storage calls each
// time they run, not at installation.
void installSettingsPage(ShellSlots& slots) {
  // The profile page's theme editor applies a theme as the settings do.
  profilePageActions().applyProfileTheme = [](ProfileTheme theme) -> kit::Task<void> {
    applyProfileTheme(nativeSettingsWriters(), std::move(theme));
    co_return;
  };
  // The two openers share one view: the first opens it without a section, the second on "my" with
  // an optional ticket number passed along.
  feedbackOpener() = [](kit::BuildContext& ctx) { openFeedbackView(ctx); };
  feedbackTicketsOpener() = [](kit::BuildContext& ctx, std::optional<long long> ticket) {
    openFeedbackView(ctx, "my", ticket);
  };
  accentChoiceMaker() = accentColorChoice;
  // The navigation state comes from the shell's arguments, so a rebuilt shell hands its own one to
  // the page and didUpdateView moves the subscription over to it.
  slots.pageFor(DesktopNavTab::settings) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return settingsPage(args.nav, nativeSettingsWriters(), nativeStorageCalls());
  };
  slots.homeAmbient = [] { return homeHeaderGlow(); };
}

}  // namespace zevo::ui
