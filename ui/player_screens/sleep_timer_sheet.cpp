/*
 * Builds two forms of the sleep timer, a dialog with custom minutes and a compact bottom sheet, on
 * shared presets and minute arithmetic. openSleepTimer picks the form by whether a desktop nav is
 * found from the context. Builds read the time left and the track count afresh from the
 * PlayerController; the states hold just the chosen mode and, in the dialog, the typed text and
 * its error. A choice clears one kind of timer before it sets the other, so that the two do not
 * stay active together, and then pops the route.
 */
#include "ui/player_screens/sleep_timer_sheet.h"

#include <charconv>
#include <cstdlib>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/control_palette.h"
#include "ui/common/controls/segmented_choice.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/motion/segmented_tabs.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/screen_style.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// Translates first and fills in the number after, so a translation may put {n} anywhere. Only the
// first {n} is replaced, and a text without one comes back unchanged. With n = 3 the Russian
// "Активен: через {n} трек(а)" becomes "Активен: через 3 трек(а)".
std::string withNumber(const char* russian, long long n) {
  std::string s = translate(russian);
  const auto at = s.find("{n}");
  if (at != std::string::npos) s.replace(at, 3, std::to_string(n));
  return s;
}

// No value means that no timed sleep is set, which is not the same as no time left: once the end
// has passed on the kit clock the result is negative, and sleepMinutesLeft turns that into 1.
std::optional<kit::Duration> leftOf(const PlayerController& c) {
  if (!c.sleepEndsAt()) return std::nullopt;
  return *c.sleepEndsAt() - kit::clock().now();
}

class SleepTimerView : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SleepTimerState : public kit::State<SleepTimerView> {
 public:
  void initState() override {
    PlayerController* c = playerController();
    // Chosen once, when the dialog opens; later builds keep the tab the user picked even if the
    // controller's count changes. Without a controller it opens on the time mode.
    mode_ = sleepInitialMode(c ? c->sleepAfterTracks() : std::nullopt);
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const auto& s = theme.theme.colors;
    PlayerController* c = playerController();
    const auto tracksLeft = c ? c->sleepAfterTracks() : std::nullopt;
    const auto left = c ? leftOf(*c) : std::nullopt;
    // Tests that a value is present, not how large it is, so a timer with zero time left still
    // counts as active and keeps its reset button.
    const bool active = tracksLeft || left;
    // A handler can outlive the state it was built for. It therefore holds a weak pointer, and fn
    // runs only while the state exists and is mounted.
    auto weak = weakThis<SleepTimerState>();
    auto act = [weak](auto fn) {
      return [weak, fn] {
        if (auto self = weak.lock(); self && self->mounted()) fn(*self);
      };
    };

    kit::TextStyle title;
    title.size = 22;
    title.weight = 800;
    title.color = kc(s.onSurface);
    kit::TextStyle status;
    status.size = 13;
    status.weight = active ? 600 : 400;
    status.color = kc(active ? s.primary : s.onSurfaceVariant);
    kit::BoxDecoration tile;
    tile.color = kc(s.secondaryContainer.withOpacity(0.65));
    tile.borderRadius = kit::BorderRadius::circular(12);
    kit::Children header{
        kit::sizedBox(40, 40,
                      kit::decorated(tile, kit::center(kit::icon(
                                               "bedtime", {.size = 20,
                                                           .color = kc(s.onSecondaryContainer)})))),
        kit::sizedBox(14, std::nullopt),
        kit::expanded(kit::column(
            {kit::text(translate("Таймер сна"), title, {.maxLines = 1}),
             kit::sizedBox(std::nullopt, 2),
             kit::keyed(kit::Key("sleep_status"),
                        kit::text(sleepTimerStatus(tracksLeft, left), status, {.maxLines = 2}))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::start,
             .mainAxisSize = kit::MainAxisSize::min}))};
    // Pushed after the expanded title column, so the button stands at the end of the row. It is
    // there only while there is something to reset.
    if (active) {
      header.push_back(kit::sizedBox(8, std::nullopt));
      header.push_back(kit::keyed(kit::Key("sleep_reset"),
                                  tonalButton(theme, translate("Сбросить"),
                                              act([](SleepTimerState& st) { st.reset(); }), 999)));
    }

    // The two modes.
    kit::Children tabs;
    // The loop index is the mode value itself: 0 is time, 1 is tracks. The order of the tabs
    // therefore can't change without changing what mode_ means.
    for (int i = 0; i < 2; ++i) {
      const bool sel = mode_ == i;
      kit::TextStyle l;
      l.size = 13.5;
      l.weight = sel ? 700 : 600;
      l.color = kc(sel ? s.onPrimaryContainer : s.onSurfaceVariant);
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      // Captures i by value because the tap runs after the loop has ended. The inner lambda may
      // use references, as it serves only the setState call it is passed to.
      g.onTap = act([i](SleepTimerState& st) { st.setState([&] { st.mode_ = i; }); });
      tabs.push_back(kit::expanded(kit::keyed(
          kit::Key(i == 0 ? "sleep_tab_time" : "sleep_tab_tracks"),
          kit::mouseRegion(
              {.cursor = "pointer"},
              kit::gestureDetector(
                  std::move(g),
                  kit::center(kit::row(
                      {kit::icon(i == 0 ? "schedule" : "music_note",
                                 {.size = 16, .color = l.color}),
                       kit::sizedBox(6, std::nullopt),
                       kit::flexible(kit::text(translate(i == 0 ? "По времени" : "По трекам"), l,
                                               {.maxLines = 2}))},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                       .mainAxisSize = kit::MainAxisSize::min})))))));
    }
    // Shared by the tab strip and the option panel below, so both change together.
    const kit::Color panel = kit::Color::fromARGB(0xFF201F24);
    ViewPtr modes = segmentedTabs(
        {.selected = mode_,
         .count = 2,
         .pill = kc(s.primaryContainer),
         .background = panel,
         .height = 40,
         .inset = 4},
        kit::row(std::move(tabs), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));

    // The options.
    kit::Children rows;
    // Captures the locals of build by reference, so it may be used only within this build. It puts
    // a divider before each row but the first: the time mode's six rows get five dividers. Without
    // a controller it drops the tap and passes null, which optionRow shows as disabled.
    auto addRow = [&](std::string key, const char* glyph, std::string label, bool selected,
                      std::function<void()> tap) {
      if (!rows.empty()) rows.push_back(divider());
      rows.push_back(kit::keyed(
          kit::Key(std::move(key)),
          optionRow(theme, glyph, std::move(label), selected, c ? std::move(tap) : nullptr)));
    };
    if (mode_ == 1) {
      for (const auto& p : sleepTrackPresets()) {
        const int n = p.value;
        const std::string label = translate(p.label);
        // An empty optional equals no number, so no row is marked while no tracks are counted. A
        // count that is not a preset, such as 4, marks none either.
        addRow("sleep_tracks_" + std::to_string(n), "music_note", label, tracksLeft == n,
               act([n, label](SleepTimerState& st) { st.applyTracks(n, label); }));
      }
    } else {
      // The 0 stands for no timer and is never matched, since the selection test below first asks
      // whether left has a value.
      const int minutesLeft = left ? sleepMinutesLeft(*left) : 0;
      for (const auto& p : sleepMinutePresets()) {
        const int n = p.value;
        const std::string label = translate(p.label);
        // The minute count is rounded up and shifts by one right after setting: exactly 15 minutes
        // left gives 16, a moment later 15, then 14. All three mark the 15 minute row. The presets
        // lie at least 15 apart, so this tolerance can't mark two rows.
        addRow("sleep_minutes_" + std::to_string(n), "schedule", label,
               left && std::abs(minutesLeft - n) < 2,
               act([n, label](SleepTimerState& st) { st.applyMinutes(n, label); }));
      }
      // Stands in the time mode but sets a track count of 1. That is why sleepInitialMode opens on
      // time for a count of 1: the checked row is here. The announcement uses the wording of the
      // one-track preset, not this row's label.
      addRow(
          "sleep_track_end", "music_note", translate("До конца текущего трека"), tracksLeft == 1,
          act([](SleepTimerState& st) { st.applyTracks(1, translate("После текущего трека")); }));
    }
    kit::BoxDecoration panelBox;
    panelBox.color = panel;
    panelBox.borderRadius = kit::BorderRadius::circular(22);
    // The decoration paints only the rounded background. The clip keeps the tint of a selected
    // first or last row from covering the round corners.
    kit::Children scroll{kit::decorated(
        panelBox,
        kit::clipRRect(
            kit::BorderRadius::circular(22),
            kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min})))};
    if (mode_ == 0) {
      kit::TextStyle field;
      field.size = 14;
      field.color = kc(s.onSurface);
      kit::BoxDecoration fieldBox;
      fieldBox.color = kit::Color::fromARGB(0xFF1C1B20);
      fieldBox.borderRadius = kit::BorderRadius::circular(16);
      kit::TextFieldOptions fo;
      // The controller belongs to the state, not to this build, so the typed text survives
      // rebuilds and a visit to the tracks mode.
      fo.controller = minutes_;
      fo.style = field;
      fo.hint = translate("Своё время в минутах…");
      fo.caretColor = kc(s.primary);
      // Leaves room for more than the three digits of 720, so the range is enforced by
      // parseSleepMinutes and not by the field.
      fo.maxLength = 4;
      fo.prefix = kit::padding(kit::EdgeInsets::only(0, 0, 8, 0),
                               kit::icon("timer", {.size = 19, .color = kc(s.onSurfaceVariant)}));
      // The first edit after a refusal removes the error. Testing error_ first spares a rebuild on
      // each keystroke while none is shown.
      fo.onChanged = [weak](const std::string&) {
        if (auto self = weak.lock(); self && self->mounted() && self->error_)
          self->setState([&] { self->error_.reset(); });
      };
      // Submitting from the keyboard takes the same path as the button, but is not disabled
      // without a controller. A valid number then ends in applyMinutes, which returns before it
      // sets or announces anything.
      fo.onSubmitted = [weak](const std::string&) {
        if (auto self = weak.lock(); self && self->mounted()) self->applyCustom();
      };
      kit::Children fieldColumn{kit::decorated(
          fieldBox,
          kit::padding(kit::EdgeInsets::symmetric(14, 13),
                       kit::keyed(kit::Key("sleep_custom_field"), kit::textField(std::move(fo)))))};
      if (error_) {
        kit::TextStyle e;
        e.size = 12;
        e.color = kc(s.error);
        fieldColumn.push_back(
            kit::padding(kit::EdgeInsets::only(12, 6, 12, 0),
                         kit::keyed(kit::Key("sleep_error"), kit::text(*error_, e))));
      }
      // act yields a callable in any case, which tonalButton would take for an enabled button, so
      // the disabled form has to pass null itself.
      ViewPtr setButton = c ? tonalButton(theme, translate("Задать"),
                                          act([](SleepTimerState& st) { st.applyCustom(); }), 16)
                            : tonalButton(theme, translate("Задать"), nullptr, 16);
      scroll.push_back(kit::sizedBox(std::nullopt, 12));
      // Aligned to the top so that the button stays beside the field when the error line below the
      // field makes the column taller.
      scroll.push_back(kit::row(
          {kit::expanded(kit::column(std::move(fieldColumn),
                                     {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min})),
           kit::sizedBox(8, std::nullopt), kit::keyed(kit::Key("sleep_custom_apply"), setButton)},
          {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
    }
    kit::TextStyle close;
    close.size = 14;
    close.weight = 600;
    close.color = kc(s.primary);
    kit::Gestures cg;
    cg.behavior = kit::HitBehavior::opaque;
    cg.onTap = act([](SleepTimerState& st) { st.close(); });
    ViewPtr closeButton = kit::keyed(
        kit::Key("sleep_close"),
        kit::mouseRegion({.cursor = "pointer"},
                         kit::gestureDetector(
                             std::move(cg), kit::padding(kit::EdgeInsets::symmetric(12, 10),
                                                         kit::text(translate("Закрыть"), close)))));
    // Only the options and the custom field scroll, in the height that the header, the tabs and
    // the close button leave over.
    ViewPtr body = kit::padding(
        kit::EdgeInsets::only(24, 20, 24, 18),
        kit::column(
            {kit::row(std::move(header), {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
             kit::sizedBox(std::nullopt, 16), modes, kit::sizedBox(std::nullopt, 14),
             kit::expanded(kit::scrollView(kit::column(
                 std::move(scroll), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                     .mainAxisSize = kit::MainAxisSize::min}))),
             kit::sizedBox(std::nullopt, 14),
             kit::align(kit::Alignment::centerRight(), closeButton)},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
    // The fixed height gives the column a bound, which its expanded scroll view needs to work out
    // its share.
    return buildAppDialog(dialogPalette(theme), kit::sizedBox(480, 640, body), 480, 640);
  }

 private:
  // Inset by the same 16 as the content of optionRow, so the line begins where the glyph does.
  ViewPtr divider() {
    return kit::padding(kit::EdgeInsets::symmetric(16, 0),
                        kit::sizedBox(std::nullopt, 1, kit::colored(kit::Color{1, 1, 1, 0.06})));
  }

  // An empty tap is the sign for a disabled row: the label fades, the cursor is no pointer and the
  // gesture gets no handler. Selection is separate from this and adds the tint and the check mark,
  // so a row could be both selected and disabled.
  ViewPtr optionRow(const ThemeContext& theme, const char* glyph, std::string label, bool selected,
                    std::function<void()> tap) {
    const auto& s = theme.theme.colors;
    const bool enabled = static_cast<bool>(tap);
    kit::TextStyle t;
    t.size = 14.5;
    t.weight = 600;
    t.color = kc(selected ? s.onPrimaryContainer : s.onSurface);
    if (!enabled) t.color = t.color.withOpacity(0.38);
    kit::Children row{
        kit::icon(glyph, {.size = 20, .color = kc(selected ? s.primary : s.onSurfaceVariant)}),
        kit::sizedBox(14, std::nullopt),
        kit::expanded(kit::text(std::move(label), t, {.maxLines = 2}))};
    if (selected) row.push_back(kit::icon("check", {.size = 18, .color = kc(s.primary)}));
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = tap;
    ViewPtr body = kit::sizedBox(
        std::nullopt, 50,
        kit::colored(
            selected ? kc(s.primaryContainer.withOpacity(0.55)) : kit::kTransparent,
            kit::padding(kit::EdgeInsets::symmetric(16, 0),
                         kit::row(std::move(row),
                                  {.crossAxisAlignment = kit::CrossAxisAlignment::center}))));
    return kit::mouseRegion({.cursor = enabled ? "pointer" : ""},
                            kit::gestureDetector(std::move(g), body));
  }

  // Follows the same rule as optionRow, with an empty tap meaning disabled, and fades the fill as
  // well. The button is at least 36 high and may grow with its text. The radius is the caller's:
  // 999 for the round reset button, 16 to match the custom field.
  ViewPtr tonalButton(const ThemeContext& theme, std::string label, std::function<void()> tap,
                      double radius) {
    const auto& s = theme.theme.colors;
    const bool enabled = static_cast<bool>(tap);
    kit::TextStyle t;
    t.size = 13.5;
    t.weight = 700;
    t.color = kc(s.onSecondaryContainer);
    if (!enabled) t.color = t.color.withOpacity(0.38);
    kit::BoxDecoration b;
    b.color = kc(s.secondaryContainer.withOpacity(enabled ? 1.0 : 0.4));
    b.borderRadius = kit::BorderRadius::circular(radius);
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = tap;
    return kit::mouseRegion(
        {.cursor = enabled ? "pointer" : ""},
        kit::gestureDetector(
            std::move(g),
            kit::constrained(
                {0, kit::kInfinity, 36, kit::kInfinity},
                kit::decorated(b, kit::padding(kit::EdgeInsets::symmetric(14, 10),
                                               kit::center(kit::text(std::move(label), t)))))));
  }

  // The snack bar lives in the window's overlay, so it stays after the
  // dialog closes.
  void announce(const std::string& text) { showAppSnackBar(context(), text); }

  // Does nothing when there is no navigator above the dialog.
  void close() {
    if (kit::NavigatorState* nav = kit::navigatorOf(context())) nav->pop();
  }

  // Clears the track count before setting the time, so the controller does not hold both kinds.
  // The length is counted in sleepMinute units: 15 gives 15 minutes, or 1.5 seconds in a test
  // build with a minute of 100 ms. Without a controller it returns early, so the dialog stays open
  // and no timer is announced.
  void applyMinutes(int n, const std::string& label) {
    PlayerController* c = playerController();
    if (!c) return;
    c->setSleepAfterTracks(std::nullopt);
    c->setSleepTimer(sleepMinute() * n);
    finish(translate("Таймер сна") + ": " + label);
  }

  // The mirror of applyMinutes: the timed sleep is cleared first, then the count is set. Here n =
  // 1 means the end of the current track.
  void applyTracks(int n, const std::string& label) {
    PlayerController* c = playerController();
    if (!c) return;
    c->setSleepTimer(std::nullopt);
    c->setSleepAfterTracks(n);
    finish(translate("Таймер сна") + ": " + label);
  }

  // Announces first because showAppSnackBar needs this state's context, which is still in the tree
  // before the route is popped.
  void finish(const std::string& message) {
    announce(message);
    close();
  }

  // Announces the parsed number, not the typed text, so "015" is reported as 15. Refused input
  // leaves a timer that is already running as it was and keeps the dialog open with the error.
  void applyCustom() {
    if (auto n = parseSleepMinutes(minutes_->text())) {
      applyMinutes(*n, std::to_string(*n) + " " + translate("мин"));
      return;
    }
    // The limits in this text repeat those in parseSleepMinutes, so the two have to change
    // together, along with the translations.
    setState([&] { error_ = translate("Укажите время от 1 до 720 минут"); });
  }

  // Clears both kinds without asking which one is active. Unlike a choice it does not go through
  // finish, so the dialog stays open.
  void reset() {
    if (PlayerController* c = playerController()) {
      c->setSleepTimer(std::nullopt);
      c->setSleepAfterTracks(std::nullopt);
    }
    // Needed even when there is no error: the controller's values are read in build, so it is this
    // rebuild that updates the status line and removes the reset button.
    setState([&] { error_.reset(); });
    announce(translate("Таймер сна сброшен"));
  }

  // 0 is time and 1 is tracks; also the index of the selected tab.
  int mode_ = 0;
  // Already translated. Set by a refused custom time and cleared by the next edit or a reset. It
  // is shown only in the time mode but kept while the tracks mode is open.
  std::optional<std::string> error_;
  std::shared_ptr<kit::TextEditingController> minutes_ =
      std::make_shared<kit::TextEditingController>();
};

std::unique_ptr<kit::StateBase> SleepTimerView::createState() const {
  return std::make_unique<SleepTimerState>();
}

class CompactSleepView : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Sets the controller straight from its tap handlers and, unlike the dialog, announces nothing:
// the sheet just closes.
class CompactSleepState : public kit::State<CompactSleepView> {
 public:
  void initState() override {
    PlayerController* c = playerController();
    // A count of 1 opens on tracks here, since this form's time list has no row for the end of the
    // current track.
    mode_ = compactSleepInitialMode(c ? c->sleepAfterTracks() : std::nullopt);
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const auto& s = theme.theme.colors;
    PlayerController* c = playerController();
    const auto tracksLeft = c ? c->sleepAfterTracks() : std::nullopt;
    const auto left = c ? leftOf(*c) : std::nullopt;
    const std::optional<std::string> status = compactSleepStatus(tracksLeft, left);
    auto weak = weakThis<CompactSleepState>();
    // Makes a tap handler that changes the controller and then closes the sheet; the reset and all
    // presets go through it. The controller is looked up twice: during build, where none gives a
    // null handler and so a dead row, and again on the tap, because it may have been removed in
    // between.
    auto act = [weak](std::function<void(PlayerController&)> fn) -> std::function<void()> {
      if (!playerController()) return nullptr;
      return [weak, fn] {
        auto self = weak.lock();
        PlayerController* pc = playerController();
        if (!self || !self->mounted() || !pc) return;
        fn(*pc);
        if (kit::NavigatorState* nav = kit::navigatorOf(self->context())) nav->pop();
      };
    };

    kit::BoxDecoration badge;
    badge.color = kc(s.secondaryContainer.withOpacity(0.65));
    badge.borderRadius = kit::BorderRadius::circular(12);
    kit::TextStyle title;
    title.size = 20;
    title.weight = 800;
    title.color = kc(s.onSurface);
    kit::Children titles{kit::text(translate("Таймер сна"), title)};
    if (status) {
      kit::TextStyle st;
      st.size = 13;
      st.weight = 600;
      st.color = kc(s.primary);
      titles.push_back(kit::keyed(kit::Key("compact_sleep_status"), kit::text(*status, st)));
    }
    kit::Children header{
        kit::sizedBox(
            38, 38,
            kit::decorated(
                badge, kit::center(kit::icon("bedtime",
                                             {.size = 20, .color = kc(s.onSecondaryContainer)})))),
        kit::sizedBox(12, std::nullopt),
        kit::expanded(
            kit::column(std::move(titles), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                            .mainAxisSize = kit::MainAxisSize::min}))};
    // The same value decides the status line and this button, so a reset is offered exactly when a
    // status is shown.
    if (status) {
      kit::TextStyle t;
      t.size = 13.5;
      t.weight = 700;
      t.color = kc(s.onSecondaryContainer);
      kit::BoxDecoration b;
      b.color = kc(s.secondaryContainer);
      b.borderRadius = kit::BorderRadius::circular(999);
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      // Either kind may be the active one, so both are cleared.
      g.onTap = act([](PlayerController& pc) {
        pc.setSleepTimer(std::nullopt);
        pc.setSleepAfterTracks(std::nullopt);
      });
      header.push_back(kit::sizedBox(8, std::nullopt));
      header.push_back(kit::keyed(
          kit::Key("compact_sleep_reset"),
          kit::gestureDetector(
              std::move(g), kit::decorated(b, kit::padding(kit::EdgeInsets::symmetric(14, 8),
                                                           kit::text(translate("Сбросить"), t))))));
    }

    // The position in this list is the mode value, 0 for time and 1 for tracks, as the callback
    // below stores the index directly in mode_.
    std::vector<SegmentOption> modes{{std::nullopt, translate("По времени")},
                                     {ControlIcon::musicNote, translate("По трекам")}};
    // The mode change does not use act: that would close the sheet, and without a controller it
    // would leave the choice without a handler.
    ViewPtr choice = segmentedChoice(
        controlPalette(theme), std::move(modes), mode_,
        [weak](int i) {
          if (auto self = weak.lock(); self && self->mounted())
            self->setState([&] { self->mode_ = i; });
        },
        false, std::nullopt);

    kit::Children rows;
    const auto& presets = mode_ == 1 ? sleepTrackPresets() : sleepMinutePresets();
    for (const auto& p : presets) {
      // Between rows only. The line is half a unit thick, centred in a box one unit high.
      if (!rows.empty()) {
        rows.push_back(kit::padding(
            kit::EdgeInsets::symmetric(20, 0),
            kit::sizedBox(
                std::nullopt, 1,
                kit::center(kit::sizedBox(std::nullopt, 0.5,
                                          kit::colored(kc(s.outlineVariant.withOpacity(0.35))))))));
      }
      // The tap runs after this loop, so it carries its own copies of the number and of the kind
      // of preset.
      const int n = p.value;
      const bool tracks = mode_ == 1;
      kit::TextStyle t;
      t.size = 15;
      t.weight = 700;
      t.color = kc(s.onSurface);
      // Only the look of a disabled row; the tap itself is already null, as act returns null
      // without a controller.
      if (!c) t.color = t.color.withOpacity(0.38);
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      g.onTap = act([n, tracks](PlayerController& pc) {
        // The other kind is cleared before the new one is set, in the same order as in the dialog.
        if (tracks) {
          pc.setSleepTimer(std::nullopt);
          pc.setSleepAfterTracks(n);
        } else {
          pc.setSleepAfterTracks(std::nullopt);
          pc.setSleepTimer(sleepMinute() * n);
        }
      });
      rows.push_back(kit::keyed(
          kit::Key(std::string(tracks ? "compact_sleep_tracks_" : "compact_sleep_minutes_") +
                   std::to_string(n)),
          kit::gestureDetector(
              std::move(g),
              kit::sizedBox(
                  std::nullopt, 54,
                  kit::padding(
                      kit::EdgeInsets::symmetric(20, 0),
                      kit::row({kit::expanded(kit::text(translate(p.label), t)),
                                kit::icon("chevron_right",
                                          {.size = 22, .color = kc(s.onSurfaceVariant)})},
                               {.crossAxisAlignment = kit::CrossAxisAlignment::center}))))));
    }
    kit::BoxDecoration card;
    card.color = kc(s.surfaceContainer);
    card.borderRadius = kit::BorderRadius::circular(24);
    ViewPtr list = kit::decorated(
        card, kit::clipRRect(kit::BorderRadius::circular(24),
                             kit::column(std::move(rows),
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min})));
    // Caps the sheet at 88 percent of the window: 633.6 in a window 720 high. With fewer rows the
    // sheet keeps its own smaller height, and above the cap its content scrolls.
    const double maxHeight = kit::mediaOf(ctx).size.height * 0.88;
    return kit::constrained(
        {0, kit::kInfinity, 0, maxHeight},
        kit::scrollView(kit::padding(
            kit::EdgeInsets::only(16, 0, 16, 16),
            kit::column(
                {kit::row(std::move(header),
                          {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
                 kit::sizedBox(std::nullopt, 16), choice, kit::sizedBox(std::nullopt, 12), list},
                {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                 .mainAxisSize = kit::MainAxisSize::min}))));
  }

 private:
  int mode_ = 0;
};

std::unique_ptr<kit::StateBase> CompactSleepView::createState() const {
  return std::make_unique<CompactSleepState>();
}

}  // namespace

// Built at the first call and shared from then on. The labels stay Russian here and are translated
// whenever a form is built, so a change of language needs no new list.
const std::vector<SleepPreset>& sleepMinutePresets() {
  static const std::vector<SleepPreset> p{
      {15, "15 минут"}, {30, "30 минут"}, {45, "45 минут"}, {60, "1 час"}, {90, "1,5 часа"}};
  return p;
}

// The value 1 is the same count as the dialog's end-of-track row, so both stand for the same
// setting.
const std::vector<SleepPreset>& sleepTrackPresets() {
  static const std::vector<SleepPreset> p{
      {1, "После текущего трека"}, {3, "Через 3 трека"}, {5, "Через 5 треков"}};
  return p;
}

kit::Duration sleepMinute() {
#ifdef ZEVO_TEST_HOOKS
  if (const char* v = std::getenv("ZEVO_TEST_MINUTE_MS")) {
    // Text that is no number gives 0 and so falls through to the real minute, as do negative
    // values. Trailing text is ignored: "50ms" counts as 50.
    long ms = std::strtol(v, nullptr, 10);
    if (ms > 0) return std::chrono::milliseconds(ms);
  }
#endif
  return std::chrono::minutes(1);
}

// The division truncates toward zero, so 14 min 30 s gives 14 + 1 = 15, exactly 15 min gives 16,
// and 5 s past the end gives 0 + 1 = 1. The clamp is done in long long, before the value is
// narrowed to int.
int sleepMinutesLeft(kit::Duration left) {
  const long long m = left / sleepMinute();
  return int(std::clamp<long long>(m + 1, 1, 999));
}

// The order decides: a track count wins over a time if both are given, and a count of 1 has to be
// tested before the general text with a number.
std::string sleepTimerStatus(std::optional<int> tracksLeft, std::optional<kit::Duration> left) {
  if (tracksLeft == 1) return translate("Активен: до конца трека");
  if (tracksLeft) return withNumber("Активен: через {n} трек(а)", *tracksLeft);
  if (left) return withNumber("Активен: через {n} мин", sleepMinutesLeft(*left));
  return translate("Музыка плавно остановится сама");
}

std::string sleepTimerStatus(const PlayerController& c) {
  return sleepTimerStatus(c.sleepAfterTracks(), leftOf(c));
}

// A count of 1 belongs to the time mode, whose last row shows it as checked.
int sleepInitialMode(std::optional<int> tracksLeft) {
  return tracksLeft && *tracksLeft >= 2 ? 1 : 0;
}

// from_chars skips no spaces, hence the trimming. It must also consume the whole text: "1.5" stops
// at the point and is refused. "-5" does parse and fails on the range, and "99999999999" fails as
// too large for int.
std::optional<int> parseSleepMinutes(std::string_view text) {
  text = trimmed(text);
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (n < 1 || n > 720) return std::nullopt;
  return n;
}

kit::ViewPtr sleepTimerSheet() {
  return std::make_shared<SleepTimerView>();
}

// The builder makes a new view, and with it a new state, so a typed time or a chosen tab does not
// carry over to the next opening.
kit::RoutePtr showSleepTimerSheet(kit::BuildContext& ctx) {
  return kit::showDialog(ctx, [](kit::BuildContext&) { return sleepTimerSheet(); },
                         {.maxWidth = 480});
}

kit::ViewPtr compactSleepTimerSheet() {
  return std::make_shared<CompactSleepView>();
}

// Like sleepTimerStatus, the count goes before the time, but 1 gets no text of its own: "Пауза
// через 1 трек(а)". An empty result is what hides both the status line and the reset button.
std::optional<std::string> compactSleepStatus(std::optional<int> tracksLeft,
                                              std::optional<kit::Duration> left) {
  if (tracksLeft) return withNumber("Пауза через {n} трек(а)", *tracksLeft);
  if (left) return withNumber("Пауза через {n} мин", sleepMinutesLeft(*left));
  return std::nullopt;
}

int compactSleepInitialMode(std::optional<int> tracksLeft) {
  return tracksLeft ? 1 : 0;
}

// Drops the route of the dialog; a caller that has to know when it closes uses showSleepTimerSheet
// directly.
void openSleepTimer(kit::BuildContext& ctx) {
  if (desktopNavOf(ctx)) {
    showSleepTimerSheet(ctx);
    return;
  }
  kit::showBottomSheet(ctx, [](kit::BuildContext&) { return compactSleepTimerSheet(); },
                       {.maxWidth = 560});
}

}  // namespace zevo::ui
