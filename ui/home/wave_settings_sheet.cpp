/*
 * Builds the dialog for tuning the personal wave, the dialog that lists hidden artists, and the
 * small lock and text rules shown in them. openWaveSettings is the way in: it notes mood,
 * character and duration filter, shows the sheet, waits for its route to finish and, if one of the
 * three differs, calls onChanged and refills a wave that is playing. The sheet keeps no copy of
 * the settings: taps start setters on the WaveService, and the sheet redraws when the service's
 * values notify. The service must therefore outlive both dialogs and the tasks they start.
 */
#include "ui/home/wave_settings_sheet.h"

#include <algorithm>

#include "toolkit/async/completer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/painters/small_painters.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/home/home_view_helpers.h"
#include "ui/shell/banner/width_switch.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
// The same 30 is written out in the "{n} из 30 треков" text and in the "/30" of the counter, so a
// new threshold has to be changed there too.
constexpr int kUnlockAt = 30;
constexpr const char* kWaveFailed = "Не удалось собрать волну — проверь интернет";

// Fills the first occurrence of the slot and leaves text without one unchanged. Callers translate
// first and fill in the number afterwards, so one template serves as the lookup key for every
// count.
std::string withNumber(std::string text, const char* slot, long long n) {
  if (auto at = text.find(slot); at != std::string::npos)
    text.replace(at, std::string_view(slot).size(), std::to_string(n));
  return text;
}

// The text is looked up as written and put in capitals only for display, so translation keys stay
// in normal case.
ViewPtr sectionLabel(const std::string& text, const HomePalette& p) {
  kit::TextStyle t = homeText(12, 800, p.onSurfaceVariant);
  t.letterSpacing = 0.8;
  return kit::padding(kit::EdgeInsets::only(4, 18, 4, 10),
                      kit::text(translate(text), t, {.maxLines = 1, .upperCase = true}));
}

// Rows of `perLine` chips sharing the width, 10 px apart both ways; the
// last row keeps the columns of the rows above.
ViewPtr chipGrid(const std::vector<ViewPtr>& chips, int perLine) {
  std::vector<ViewPtr> rows;
  // perLine must be at least 1, since with 0 the index would never advance. Five chips at three a
  // line give a row of chips 0 to 2, then a row of 3, 4 and a blank; no chips give no rows.
  for (std::size_t i = 0; i < chips.size(); i += std::size_t(perLine)) {
    std::vector<ViewPtr> cells;
    for (int k = 0; k < perLine; ++k) {
      const std::size_t at = i + std::size_t(k);
      // Blank cells are expanded like real ones and take their share of the width; without them
      // the chips of a short last row would stretch.
      cells.push_back(kit::expanded(at < chips.size() ? chips[at] : kit::sizedBox(0.0, 0.0)));
    }
    rows.push_back(kit::row(std::move(cells),
                            {.crossAxisAlignment = kit::CrossAxisAlignment::start, .spacing = 10}));
  }
  return kit::column(std::move(rows), {.direction = kit::Axis::vertical,
                                       .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .mainAxisSize = kit::MainAxisSize::min,
                                       .spacing = 10});
}

// A service given in the deps wins over the shared one, which lets a caller run the sheet on its
// own instance. The pointer is only borrowed.
WaveService& waveOf(const WaveSettingsDeps& d) {
  return d.wave ? *d.wave : waveService();
}

}  // namespace

// Either condition is enough: a warm wave is open at 3 tracks, a cold one opens at exactly 30.
bool waveCharacterUnlocked(bool warm, int listenedCount) {
  return warm || listenedCount >= kUnlockAt;
}

// The sheet passes the same 540 to widthSwitch, so the two numbers must change together.
int moodChipsPerLine(double width) {
  return width >= 540 ? 3 : 2;
}

// Value 0 is never locked, so a new listener always has one character to use.
WaveChipState characterChipState(int value, int selectedValue, bool unlocked, int listenedCount) {
  WaveChipState s;
  s.locked = !unlocked && value != 0;
  // Returns before the selection is worked out: a locked chip shows progress instead of its
  // description and stays unselected even when its value is the stored one.
  if (s.locked) {
    s.description =
        withNumber(translate("{n} из 30 треков"), "{n}", std::clamp(listenedCount, 0, kUnlockAt));
    return s;
  }
  // A value that matches no option keeps an empty description.
  for (const auto& o : waveCharacterOptions())
    if (o.value == value) s.description = translate(o.description);
  s.selected = value == selectedValue;
  return s;
}

// Held at 1 or more, because past the threshold the difference turns negative: 30 - 45 is -15 and
// reads as 1, while 3 tracks give 27.
std::string waveLockHint(int listenedCount) {
  return withNumber(translate("Послушайте ещё {n} треков, чтобы открыть выбор характера потока"),
                    "{n}", std::max(kUnlockAt - listenedCount, 1));
}

// Clamped at both ends, so 45 reads 30/30 and a negative count reads 0/30.
std::string waveLockCounter(int listenedCount) {
  return std::to_string(std::clamp(listenedCount, 0, kUnlockAt)) + "/30";
}

// The streak needs both the switch and a value above zero; otherwise its separator is left out as
// well.
std::string waveSummaryLine(int mood, int character, bool showStreak, int streak) {
  std::string s = translate(waveMoodLabel(mood)) + " · " + translate(waveCharacterLabel(character));
  if (showStreak && streak > 0) s += " · " + translate("серия") + " " + std::to_string(streak);
  return s;
}

// Zero gets a sentence explaining the entry instead of a count.
std::string hiddenArtistsSubtitle(std::size_t count) {
  if (count == 0) return translate("Исполнители, которых волна пропускает");
  return withNumber(translate("Скрыто исполнителей: {n}"), "{n}", static_cast<long long>(count));
}

// The 0.65 is multiplied by the colour's own alpha, so a palette colour that is already
// translucent stays so in proportion: an alpha of 0.5 gives 0.325.
ViewPtr waveOptionIcon(const std::string& icon, const HomePalette& p) {
  return kit::sizedBox(
      40, 40,
      kit::decorated(homeBox(p.secondaryContainer.withOpacity(0.65 * p.secondaryContainer.a), 12),
                     kit::center(kit::icon(icon, {.size = 20, .color = p.onSurface}))));
}

ViewPtr waveOptionChip(const WaveOptionChipArgs& a, const HomePalette& p) {
  // Forces the alpha byte to full, so a colour given as plain RGB does not come out transparent
  // where the icon uses it directly.
  const kit::Color option = kit::Color::fromARGB(0xFF000000u | a.color);
  const kit::Color fill = a.selected ? p.primaryContainer : p.surfaceLow;
  const kit::BorderSide border = a.selected ? kit::BorderSide{p.primary, 1.5}
                                            : kit::BorderSide{kit::kWhite.withOpacity(0.07), 1};
  const kit::Color label = a.selected ? p.onPrimaryContainer : p.onSurface;
  const kit::Color desc = a.selected ? p.onPrimaryContainer.withOpacity(0.84) : p.onSurfaceVariant;
  kit::BoxDecoration check;
  check.shape = kit::BoxShape::circle;
  check.color = p.primary;
  ViewPtr tile = kit::sizedBox(
      36, 36,
      kit::decorated(
          homeBox(option.withOpacity(a.selected ? 0.24 : 0.14), 11),
          kit::center(kit::icon(a.icon, {.size = 20, .color = a.selected ? p.primary : option}))));
  // The tick is in the row whether or not the chip is selected, with only its opacity changing.
  // That lets it fade over 140 ms and keeps the layout from shifting.
  ViewPtr top = kit::row(
      {tile, kit::spacer(),
       kit::animatedOpacity(
           a.selected ? 1.0 : 0.0,
           kit::sizedBox(22, 22,
                         kit::decorated(check, kit::center(kit::icon(
                                                   "check", {.size = 14, .color = p.onPrimary})))),
           {.duration = std::chrono::milliseconds(140)})});
  ViewPtr card = kit::decorated(
      homeBox(fill, 20, border),
      kit::padding(14,
                   kit::column({top, kit::sizedBox(std::nullopt, 10),
                                kit::text(a.label, homeText(14, 700, label), {.maxLines = 2}),
                                kit::sizedBox(std::nullopt, 4),
                                kit::text(a.description, homeText(12, 400, desc), {.maxLines = 4})},
                               {.direction = kit::Axis::vertical,
                                .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                .mainAxisSize = kit::MainAxisSize::min})));
  // A disabled chip is dimmed and gets no tap area, so a.onTap is ignored even if the caller set
  // it.
  if (a.disabled) return kit::opacity(0.5, card);
  return homeTap(a.onTap, card);
}

namespace {

class WaveSettingsView : public kit::StatefulView {
 public:
  explicit WaveSettingsView(WaveSettingsDeps d) : deps(std::move(d)) {}
  WaveSettingsDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds what belongs to one open sheet: the subscription to the service, the start button's busy
// flag and the tasks begun by taps. Settings are read from the service on each build.
class WaveSettingsState : public kit::State<WaveSettingsView> {
 public:
  void initState() override {
    WaveService& w = waveOf(view().deps);
    // Merges the service values that the sheet shows, so a change to one of them redraws all of
    // it. A new value used in build() has to be added here, or it stays outdated until something
    // else notifies.
    merged_ = std::make_unique<kit::MergedListenable>(std::vector<const kit::Listenable*>{
        &w.waveMood, &w.waveCharacter, &w.waveDurationFilter, &w.waveShowStreak, &w.waveWarm,
        &w.waveListenedCount, &w.waveStreak, &w.waveBans});
    sub_ = merged_->listen([this] { setState(); });
  }
  // Ends the subscription with the state; a later change in the service would otherwise call
  // setState on a sheet that is gone.
  void dispose() override { sub_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const HomePalette p = homePalette(theme);
    const SettingsPalette sp = settingsPalette(theme);
    WaveService& w = waveOf(view().deps);
    const int mood = w.waveMood.value(), character = w.waveCharacter.value();
    const int listened = w.waveListenedCount.value();
    const bool unlocked = waveCharacterUnlocked(w.waveWarm.value(), listened);

    std::vector<ViewPtr> body{summaryCard(p, w)};
    body.push_back(sectionLabel("Настроение", p));
    std::vector<ViewPtr> moods;
    for (const auto& o : waveMoodOptions()) {
      WaveOptionChipArgs a{translate(o.label),
                           translate(o.description),
                           o.icon,
                           o.color,
                           o.value == mood,
                           false,
                           nullptr};
      // `o` is a loop reference and the tap comes later, so the callback keeps its own copy of the
      // number.
      const int v = o.value;
      a.onTap = [this, v] { scope_.spawn(waveOf(view().deps).setWaveMood(v)); };
      moods.push_back(kit::keyed(kit::Key("wave_mood_" + std::to_string(v)), waveOptionChip(a, p)));
    }
    // Three a line from 540 px of width, else two.
    body.push_back(widthSwitch(540, chipGrid(moods, moodChipsPerLine(540)),
                               chipGrid(moods, moodChipsPerLine(539))));
    body.push_back(sectionLabel("Характер потока", p));
    std::vector<ViewPtr> characters;
    for (const auto& o : waveCharacterOptions()) {
      // Lock, description and selection come from one rule, so a chip cannot look chosen while it
      // shows a lock.
      const WaveChipState s = characterChipState(o.value, character, unlocked, listened);
      WaveOptionChipArgs a{
          translate(o.label), s.description, s.locked ? "lock" : o.icon, o.color, s.selected,
          s.locked,           nullptr};
      const int v = o.value;
      // A locked chip has no callback in addition to its disabled flag, so the setter cannot be
      // reached from it.
      if (!s.locked) a.onTap = [this, v] { scope_.spawn(waveOf(view().deps).setWaveCharacter(v)); };
      characters.push_back(
          kit::keyed(kit::Key("wave_character_" + std::to_string(v)), waveOptionChip(a, p)));
    }
    // Two a line at every width, unlike the moods.
    body.push_back(chipGrid(characters, 2));
    if (!unlocked) {
      kit::TextStyle counter = homeText(14, 800, p.onSurface);
      // Digits of equal width keep the counter from shifting the hint beside it as the count
      // grows.
      counter.tabularFigures = true;
      body.push_back(kit::sizedBox(std::nullopt, 10));
      body.push_back(kit::keyed(
          kit::Key("wave_lock_hint"),
          kit::decorated(
              homeBox(p.surfaceLow, 18),
              kit::padding(
                  14,
                  kit::row({waveOptionIcon("model_training", p), kit::sizedBox(12, std::nullopt),
                            kit::expanded(kit::text(waveLockHint(listened),
                                                    homeText(13, 500, p.onSurfaceVariant))),
                            kit::sizedBox(12, std::nullopt),
                            kit::text(waveLockCounter(listened), counter)})))));
    }
    body.push_back(sectionLabel("Параметры волны", p));
    ViewPtr flame = kit::sizedBox(
        38, 38,
        kit::decorated(
            homeBox(p.secondaryContainer.withOpacity(0.65 * p.secondaryContainer.a), 12),
            kit::center(kit::customPaint(std::make_shared<StreakFlamePainter>(), {20, 20}))));
    // Translates the title itself but takes the subtitle ready made, because a subtitle may
    // already carry a number, as the hidden artists one does.
    auto line = [&](ViewPtr lead, const char* title, std::string subtitle, ViewPtr tail) {
      return kit::padding(
          kit::EdgeInsets::symmetric(14, 10),
          kit::row(
              {lead, kit::sizedBox(12, std::nullopt),
               kit::expanded(kit::column(
                   {kit::text(translate(title), homeText(14, 700, p.onSurface)),
                    kit::text(subtitle, homeText(12, 400, p.onSurfaceVariant), {.maxLines = 2})},
                   {.direction = kit::Axis::vertical,
                    .crossAxisAlignment = kit::CrossAxisAlignment::start,
                    .mainAxisSize = kit::MainAxisSize::min})),
               tail}));
    };
    auto divider = [&] {
      return kit::sizedBox(std::nullopt, 1, kit::colored(p.outlineVariant.withOpacity(0.3)));
    };
    const std::size_t bans = w.waveBans.value().size();
    std::vector<ViewPtr> tail{
        kit::icon("chevron_right", {.size = 20, .color = p.onSurfaceVariant})};
    // The badge goes in front of the chevron and is left out at zero, so an empty list shows the
    // chevron alone.
    if (bans > 0)
      tail.insert(tail.begin(),
                  kit::decorated(
                      homeBox(p.primary.withOpacity(0.18), 999),
                      kit::padding(kit::EdgeInsets::symmetric(8, 2),
                                   kit::text(std::to_string(bans), homeText(12, 800, p.primary)))));
    body.push_back(kit::decorated(
        homeBox(p.surfaceLow, 20),
        kit::column(
            {line(flame, "Огонёк треков подряд",
                  translate("Показывать счётчик серии без пропусков на Моей волне"),
                  toggleSwitch(sp, w.waveShowStreak.value(),
                               [this](bool on) {
                                 // The callback only asks the service to change. The switch is
                                 // drawn from waveShowStreak, so its new position comes with the
                                 // next redraw.
                                 scope_.spawn(waveOf(view().deps).setWaveShowStreak(on));
                               })),
             divider(),
             line(waveOptionIcon("timelapse", p), "Фильтр длительности",
                  translate("Исключать короткие отрывки и длинные миксы"),
                  toggleSwitch(sp, w.waveDurationFilter.value(),
                               [this](bool on) {
                                 scope_.spawn(waveOf(view().deps).setWaveDurationFilter(on));
                               })),
             divider(),
             homeTap([this] { showHidden(); },
                     line(waveOptionIcon("person_off", p), "Скрытые исполнители",
                          hiddenArtistsSubtitle(bans),
                          kit::row(std::move(tail), {.mainAxisSize = kit::MainAxisSize::min})),
                     "wave_hidden_artists")},
            {.direction = kit::Axis::vertical,
             .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
             .mainAxisSize = kit::MainAxisSize::min})));

    kit::TextStyle title = homeText(22, 800, p.onSurface);
    ViewPtr header = kit::row(
        {kit::expanded(kit::text(translate("Моя волна"), title, {.maxLines = 1})),
         homeTap([this] { close(); },
                 kit::sizedBox(36, 36,
                               kit::center(kit::icon("close", {.size = 22, .color = p.onSurface}))),
                 "wave_settings_close")});
    // The header sits outside the scroll view, so the title and close button stay in place; the
    // expanded part gives the scrolling body the height that is left.
    return kit::keyed(
        kit::Key("wave_settings"),
        kit::column({kit::padding(kit::EdgeInsets::only(24, 20, 16, 8), header),
                     kit::expanded(kit::scrollView(kit::padding(
                         kit::EdgeInsets::only(24, 4, 24, 24),
                         kit::column(std::move(body),
                                     {.direction = kit::Axis::vertical,
                                      .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min}))))},
                    {.direction = kit::Axis::vertical,
                     .crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

 private:
  ViewPtr summaryCard(const HomePalette& p, WaveService& w) {
    const int mood = w.waveMood.value(), character = w.waveCharacter.value();
    std::vector<ViewPtr> row{
        kit::sizedBox(
            44, 44,
            kit::decorated(homeBox(p.primary.withOpacity(0.18), 14),
                           kit::center(kit::icon("waves", {.size = 24, .color = p.primary})))),
        kit::sizedBox(12, std::nullopt),
        kit::expanded(kit::column(
            {kit::text(translate("Персональный поток"), homeText(15, 800, p.onSurface),
                       {.maxLines = 1}),
             kit::keyed(kit::Key("wave_summary"),
                        kit::text(waveSummaryLine(mood, character, w.waveShowStreak.value(),
                                                  w.waveStreak.value().streak),
                                  homeText(12.5, 500, p.onSurfaceVariant), {.maxLines = 2}))},
            {.direction = kit::Axis::vertical,
             .crossAxisAlignment = kit::CrossAxisAlignment::start,
             .mainAxisSize = kit::MainAxisSize::min}))};
    // 0 is the neutral value of both settings, so the reset button appears only when there is
    // something to reset. The duration filter does not count here, and resetFilters leaves it
    // alone.
    if (mood != 0 || character != 0)
      row.push_back(kit::tooltip(
          translate("Сбросить фильтры волны"),
          homeTap([this] { scope_.spawn(resetFilters()); },
                  kit::sizedBox(
                      40, 40,
                      kit::decorated(homeBox(p.secondaryContainer, 999),
                                     kit::center(kit::icon("restart_alt",
                                                           {.size = 20, .color = p.onSurface})))),
                  "wave_reset_filters")));
    kit::BoxDecoration disc;
    disc.shape = kit::BoxShape::circle;
    disc.color = p.primary;
    row.push_back(kit::sizedBox(8, std::nullopt));
    // While a start is running the button gets an empty callback and a progress icon; startWave
    // checks the flag as well.
    row.push_back(kit::tooltip(
        translate("Запустить Мою волну"),
        homeTap(
            busy_ ? std::function<void()>{} : [this] { scope_.spawn(startWave()); },
            kit::sizedBox(44, 44,
                          kit::decorated(disc, kit::center(kit::icon(
                                                   busy_ ? "progress_activity" : "play_arrow",
                                                   {.size = busy_ ? 18.0 : 24.0,
                                                    .color = p.onPrimary,
                                                    .filled = true})))),
            "wave_settings_start")));
    return kit::decorated(homeBox(p.surfaceLow, 20), kit::padding(14, kit::row(std::move(row))));
  }

  // The setters run one after the other, so if setting the mood throws, the character is not
  // touched.
  kit::Task<void> resetFilters() {
    WaveService& w = waveOf(view().deps);
    co_await w.setWaveMood(0);
    co_await w.setWaveCharacter(0);
  }

  // Fetches a first batch, hands it to the player as a wave and closes the sheet. A failure puts
  // the button back and shows a notice, so the user can try again from the same sheet.
  kit::Task<void> startWave() {
    // Stops a second tap that arrives before the redraw has taken the callback off the button.
    if (busy_) co_return;
    setState([&] { busy_ = true; });
    // Navigator, notice and service are fetched before the first co_await, because the sheet may
    // be closed during the wait and its context and view are then no longer usable.
    kit::NavigatorState* nav = kit::navigatorOf(context());
    auto notice = view().deps.notice;
    WaveService& w = waveOf(view().deps);
    try {
      // Without a player nothing is fetched and the sheet simply closes.
      PlayerController* player = view().deps.player ? view().deps.player() : nullptr;
      if (player) {
        std::vector<Track> batch = co_await w.fetchWave();
        // An empty batch leaves the player's current queue as it is.
        if (!batch.empty()) {
          PlayQueueOptions o;
          o.wave = true;
          // Captures the service and not the sheet, because the player may ask for more tracks
          // long after the sheet has closed.
          o.nextBatch = [&w] { return w.fetchWave(); };
          co_await player->playQueue(std::move(batch), 0, std::move(o));
        }
      }
      // If the user closed the sheet during the wait, a pop here would take away whatever route is
      // now on top. busy_ stays set, since the sheet is leaving.
      if (mounted() && nav) nav->pop();
    } catch (...) {
      // With the sheet gone there is no button to put back, and the failure is not announced.
      if (mounted()) {
        setState([&] { busy_ = false; });
        if (notice) notice(kWaveFailed, 4);
      }
    }
  }

  void close() {
    if (kit::NavigatorState* nav = kit::navigatorOf(context())) nav->pop();
  }

  void showHidden() {
    // The dialog's builder gets the service pointer and a copy of the palette instead of `this`,
    // so it does not depend on the sheet's state.
    WaveService* w = &waveOf(view().deps);
    const DialogPalette dp = dialogPalette(themeContextOf(context()));
    kit::DialogOptions o;
    // The route's width is derived from the same 440 that the frame below uses; change both
    // together.
    o.maxWidth = dialogFrameRouteWidth(440);
    kit::showDialog(
        context(),
        [w, dp](kit::BuildContext& inner) {
          return dialogFrame(dp, {440, 460}, kit::mediaOf(inner).size, hiddenArtistsDialog(w));
        },
        o);
  }

  // Declared before sub_, so it is destroyed after the subscription that came from it.
  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_;
  // Set when a start begins and cleared only on failure, since success closes the sheet.
  bool busy_ = false;
  // Declared last and so destroyed first, while the members its tasks may use still exist.
  kit::TaskScope scope_;
};

// Defined down here because WaveSettingsState has to be a complete type before it can be created.
std::unique_ptr<kit::StateBase> WaveSettingsView::createState() const {
  return std::make_unique<WaveSettingsState>();
}

}  // namespace

// Only wraps the deps and fetches nothing; openWaveSettings is what asks the service for fresh
// values.
ViewPtr waveSettingsSheet(WaveSettingsDeps deps) {
  return std::make_shared<WaveSettingsView>(std::move(deps));
}

// A null pointer selects the shared service. The whole content is built from waveBans and rebuilt
// when it notifies, so rows come and go without the dialog keeping a list of its own.
ViewPtr hiddenArtistsDialog(WaveService* wave) {
  WaveService& w = wave ? *wave : waveService();
  return kit::listenableBuilder(w.waveBans, [&w](kit::BuildContext& ctx) -> ViewPtr {
    const HomePalette p = homePaletteOf(ctx);
    kit::NavigatorState* nav = kit::navigatorOf(ctx);
    // Shared by the cross and the text button; without a navigator a tap does nothing.
    auto closeThis = [nav] {
      if (nav) nav->pop();
    };
    const auto& bans = w.waveBans.value();
    ViewPtr list;
    if (bans.empty()) {
      list = kit::center(kit::text(translate("Список пуст — в Моей волне разрешены все артисты"),
                                   homeText(13.5, 500, p.onSurfaceVariant),
                                   {.align = kit::TextAlign::center}));
    } else {
      std::vector<ViewPtr> rows;
      for (const auto& b : bans) {
        // Copies, because `b` refers into the service's list, which may be replaced while the row
        // and its callback still exist.
        const std::string key = b.key, name = b.name;
        rows.push_back(kit::padding(
            kit::EdgeInsets::only(0, 0, 0, 4),
            kit::row(
                {kit::icon("person_off", {.size = 20, .color = p.onSurfaceVariant}),
                 kit::sizedBox(10, std::nullopt),
                 kit::expanded(kit::text(name, homeText(14, 600, p.onSurface), {.maxLines = 1})),
                 homeTap(
                     [&w, key, name] {
                       // Service, key and name are passed as parameters, not captured. A coroutine
                       // keeps its parameters in its own frame, whereas captures live in the
                       // lambda object, a temporary that is gone once this statement ends.
                       kit::spawn(
                           [](WaveService* s, std::string k, std::string n) -> kit::Task<void> {
                             // A failed restore is dropped without a message.
                             try {
                               co_await s->unhideArtist(k, n);
                             } catch (...) {
                             }
                           }(&w, key, name));
                     },
                     kit::padding(
                         kit::EdgeInsets::symmetric(10, 6),
                         kit::text(translate("Вернуть"), homeText(13, 700, p.primary))))})));
      }
      list = kit::scrollView(
          kit::column(std::move(rows), {.direction = kit::Axis::vertical,
                                        .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min}));
    }
    return kit::keyed(
        kit::Key("wave_hidden_dialog"),
        kit::padding(
            20, kit::column(
                    {kit::row(
                         {kit::expanded(kit::text(translate("Скрытые исполнители"),
                                                  homeText(18, 800, p.onSurface), {.maxLines = 1})),
                          kit::tooltip(
                              translate("Закрыть"),
                              homeTap(closeThis,
                                      kit::icon("close", {.size = 22, .color = p.onSurface})))}),
                     kit::sizedBox(std::nullopt, 12), kit::expanded(list),
                     kit::sizedBox(std::nullopt, 12),
                     kit::align(kit::Alignment::centerRight(),
                                homeTap(closeThis,
                                        kit::padding(kit::EdgeInsets::symmetric(12, 8),
                                                     kit::text(translate("Закрыть"),
                                                               homeText(13.5, 700, p.primary)))))},
                    {.direction = kit::Axis::vertical,
                     .crossAxisAlignment = kit::CrossAxisAlignment::stretch})));
  });
}

// Stays suspended for as long as the dialog is open, so the code after the wait sees the settings
// the user left behind.
kit::Task<void> openWaveSettings(kit::BuildContext& ctx, WaveSettingsDeps deps,
                                 std::function<void()> onChanged) {
  WaveService& w = waveOf(deps);
  // Not awaited, so the dialog opens at once with the values the service already holds; newer ones
  // reach the sheet through its subscription.
  kit::spawn(w.fetchWaveState());
  // Only these three values decide whether something changed. Switching the streak counter or
  // restoring an artist does not by itself lead to onChanged or a refill.
  const WaveShape before{w.waveMood.value(), w.waveCharacter.value(), w.waveDurationFilter.value()};
  const DialogPalette dp = dialogPalette(themeContextOf(ctx));
  // Turns the route's completion callback into something this coroutine can await. The future is
  // taken before the dialog is shown, so it is ready whenever the callback fires.
  kit::Completer<bool> closed;
  kit::Future<bool> done = closed.future();
  kit::DialogOptions o;
  o.maxWidth = dialogFrameRouteWidth(680);
  // The builder holds its own copies and passes deps on by copy, so it can run more than once
  // while the dialog is open.
  kit::RoutePtr route = kit::showDialog(
      ctx,
      [dp, deps](kit::BuildContext& inner) {
        return dialogFrame(dp, {680, 720}, kit::mediaOf(inner).size, waveSettingsSheet(deps));
      },
      o);
  // With no route nothing would ever complete the future, and the wait below would not end.
  if (!route) co_return;
  route->onComplete = [closed](const std::any&) { closed.complete(true); };
  // A broken promise counts as a closed dialog, so the comparison below still runs.
  try {
    (void)co_await std::move(done);
  } catch (const kit::BrokenPromise&) {
  }
  const WaveShape after{w.waveMood.value(), w.waveCharacter.value(), w.waveDurationFilter.value()};
  // Compares the start with the end, not the steps between: going from mood 2 to 3 and back to 2
  // counts as no change.
  if (after == before) co_return;
  if (onChanged) onChanged();
  // The player is asked for now rather than at opening, since the start button may have set a wave
  // playing in the meantime.
  PlayerController* p = deps.player ? deps.player() : nullptr;
  if (p && p->waveMode()) {
    // Runs detached, so the caller does not wait for the refill, and a failure ends here. The
    // player is a parameter because the lambda object does not outlive the statement.
    kit::spawn([](PlayerController* pc) -> kit::Task<void> {
      try {
        co_await pc->refillWave();
      } catch (...) {
      }
    }(p));
  }
}

}  // namespace zevo::ui
