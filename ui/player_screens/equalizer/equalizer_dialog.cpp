/*
 * Shows the equaliser dialog and writes its edits to the player. EqualizerState keeps the gains on
 * screen; an edit changes them first and then sends them through applyTo to the track's override,
 * the shared gains or, without a controller, the native player. Slider moves are throttled with
 * one waiting change, while presets and resets discard that change and apply at once. Scope and
 * track changes reload the gains through scopeGains, as do outside revisions when no edit is under
 * way. Closing flushes the waiting change, so applyTo works on copies and never touches the state.
 */
#include "ui/player_screens/equalizer/equalizer_dialog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/painting/path.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/painters/small_painters.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/equalizer/eq_rules.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace settings_detail;

kit::Color lerpColor(kit::Color a, kit::Color b, double t) {
  return kit::Color::lerp(a, b, t);
}

// The shortest gap between an apply and the next one started by a slider move. Moves inside the
// gap replace one another in pending_, so only the latest is sent.
constexpr auto kApplyEvery = std::chrono::milliseconds(35);

// No track gives no key, so going from a track to nothing also compares as a change in
// onTrackChanged.
std::optional<std::string> keyOf(const std::optional<Track>& t) {
  if (!t) return std::nullopt;
  return trackKey(*t);
}

// ---- the band slider ------------------------------------------------------

class SliderPainter : public kit::Painter {
 public:
  SliderPainter(double value, double lowest, double highest, std::uint32_t accent)
      : value_(value), lowest_(lowest), highest_(highest), accent_(accent) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    const double x = size.width / 2;
    // The same geometry as eqSliderThumbY: 10 px insets and a track of at least 1 px. If one
    // changes, the other must follow, or the thumb leaves the line.
    const double top = 10, bottom = std::max(size.height - 10, 11.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, bottom);
    cairo_stroke(cr);
    const double thumb = eqSliderThumbY(value_, size.height, lowest_, highest_);
    // The mark for 0 dB. eqSliderThumbY clamps, so a range that does not contain zero puts the
    // mark at its nearer end.
    const double zero = eqSliderThumbY(0, size.height, lowest_, highest_);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, x - 7, zero);
    cairo_line_to(cr, x + 7, zero);
    cairo_stroke(cr);
    const kit::Color a = kit::Color::fromARGB(accent_);
    // With round caps even a segment of almost no length paints a dot, so a gain at zero draws no
    // accent line.
    if (std::abs(thumb - zero) > 0.5) {
      cairo_set_source_rgba(cr, a.r, a.g, a.b, 0.9);
      cairo_set_line_width(cr, 4);
      cairo_move_to(cr, x, zero);
      cairo_line_to(cr, x, thumb);
      cairo_stroke(cr);
    }
    cairo_arc(cr, x, thumb, 8, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.98);
    // Keeps the circle's path after filling, so that the stroke below outlines the same circle.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, a.r, a.g, a.b);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    // The cast is unchecked: `old` has to be another SliderPainter.
    const auto& o = static_cast<const SliderPainter&>(old);
    return o.value_ != value_ || o.lowest_ != lowest_ || o.highest_ != highest_ ||
           o.accent_ != accent_;
  }

 private:
  double value_, lowest_, highest_;
  std::uint32_t accent_;
};

struct BandSliderOptions {
  double value = 0, lowest = -12, highest = 12, height = 164;
  std::uint32_t accent = 0;
  std::function<void(double)> onChanged;
};

// The slider keeps no state of its own. `o` is copied into the handlers, so each compares against
// the value this build was given, and the thumb moves only when the owner rebuilds the slider with
// a new value.
ViewPtr eqBandSlider(BandSliderOptions o) {
  auto set = [o](double y) {
    const double v = eqSliderValueAt(y, o.height, o.lowest, o.highest);
    // A move that stays within the same half-dB step reports nothing. At height 164 with a range
    // of -12 to 12, one step covers 144 / 48 = 3 px.
    if (std::abs(v - o.value) >= 0.000001 && o.onChanged) o.onChanged(v);
  };
  // The press sets the value at once: a tap would wait for the double tap.
  kit::PointerHandlers press;
  press.onDown = [set](const kit::PointerEvent& e) { set(e.localPosition.y); };
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onVerticalDragStart = [set](const kit::DragStartDetails& d) { set(d.localPosition.y); };
  g.onVerticalDragUpdate = [set](const kit::DragUpdateDetails& d) { set(d.localPosition.y); };
  // The presses that make up the double tap have already set a gain through onDown; this then
  // replaces it with 0. The owner does the clamping for ranges without zero.
  g.onDoubleTap = [o] {
    if (std::abs(o.value) >= 0.000001 && o.onChanged) o.onChanged(0);
  };
  return withCursor(
      "grab",
      kit::listener(std::move(press),
                    kit::gestureDetector(
                        std::move(g), kit::customPaint(std::make_shared<SliderPainter>(
                                                           o.value, o.lowest, o.highest, o.accent),
                                                       {0, o.height})),
                    kit::HitBehavior::opaque));
}

// ---- the preset grid ------------------------------------------------------

ViewPtr presetTile(const SettingsPalette& p, const EqPreset& preset, bool selected, bool compact,
                   std::function<void()> onTap) {
  const double iconBox = compact ? 26 : 30;
  kit::ImplicitOptions anim{std::chrono::milliseconds(180), easeOutCubic()};
  // `t` runs from 0 to 1 as the tile becomes selected and drives the fill, the border (1 to 1.4
  // wide), the icon box and the dot. The name's weight does not animate: it follows `selected`
  // directly.
  return kit::animatedValue<double>(
      selected ? 1.0 : 0.0, anim,
      [p, preset, selected, compact, iconBox, onTap](kit::BuildContext&, double t) {
        kit::BoxDecoration d;
        d.borderRadius = kit::BorderRadius::circular(16);
        d.color = lerpColor(white(0.04), at(p.primary, 0.20), t);
        d.border = kit::BorderSide{lerpColor(white(0.08), at(p.primary, 0.75), t), 1 + 0.4 * t, {}};
        kit::Children top{
            kit::sizedBox(
                iconBox, iconBox,
                kit::decorated(rounded(at(p.primary, 0.16 + 0.14 * t), 9),
                               kit::center(kit::icon(preset.icon, {.size = compact ? 15.0 : 17.0,
                                                                   .color = col(p.primary)})))),
            kit::spacer()};
        // An unselected tile at rest has no dot child at all, rather than an invisible one.
        if (t > 0.01)
          top.push_back(
              kit::opacity(t, kit::sizedBox(7, 7, kit::decorated(rounded(col(p.primary), 4)))));
        kit::Children body{
            kit::row(std::move(top), {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
            kit::sizedBox(std::nullopt, compact ? 6.0 : 8.0),
            kit::text(translate(preset.name),
                      textStyle(compact ? 12.5 : 13.5, selected ? 800 : 600, col(p.onSurface)),
                      {.maxLines = 1, .ellipsis = true}),
            kit::text(translate(preset.subtitle),
                      textStyle(compact ? 10.5 : 11.5, 400, col(p.onSurfaceVariant)),
                      {.maxLines = 1, .ellipsis = true})};
        return tappable(
            onTap,
            withCursor(
                "pointer",
                kit::decorated(
                    d, kit::padding(
                           kit::EdgeInsets::all(compact ? 9 : 11),
                           kit::column(std::move(body),
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min})))));
      });
}

ViewPtr eqPresetGrid(const SettingsPalette& p, const std::optional<std::string>& selected,
                     bool compact, std::function<void(const EqPreset&)> onSelected) {
  kit::Children rows;
  // The table is a function-local static, so the tap handlers below may hold references to its
  // entries long after this function has returned.
  const auto& presets = eqPresets();
  for (int r = 0; r < 2; ++r) {
    kit::Children cells;
    for (int c = 0; c < 3; ++c) {
      // Row by row: row 1, column 2 is entry 5, the last of six. The loop bounds must change
      // together with the table's size.
      const EqPreset& preset = presets[r * 3 + c];
      if (c > 0) cells.push_back(kit::sizedBox(8, std::nullopt));
      cells.push_back(kit::expanded(
          kit::keyed(kit::Key(std::string("eq_preset_") + std::to_string(r * 3 + c)),
                     presetTile(p, preset, selected && *selected == preset.name, compact,
                                [onSelected, &preset] { onSelected(preset); }))));
    }
    if (r > 0) rows.push_back(kit::sizedBox(std::nullopt, 8.0));
    rows.push_back(kit::row(std::move(cells)));
  }
  return kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .mainAxisSize = kit::MainAxisSize::min});
}

// ---- the dialog -----------------------------------------------------------

class EqualizerView : public kit::StatefulView {
 public:
  explicit EqualizerView(EqualizerDialogInputs i) : in(std::move(i)) {}
  EqualizerDialogInputs in;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// `gains_` is what the sliders show and may run ahead of the player by the throttle interval.
// Timers, subscriptions and coroutines hold only weak pointers to the state and look at `closed_`
// or `mounted()` where they could arrive after the dialog has gone.
class EqualizerState : public kit::State<EqualizerView> {
 public:
  void initState() override {
    params_ = view().in.parameters;
    // Counts opening as an apply, so a slider moved within the first 35 ms waits for the timer.
    lastApply_ = kit::clock().now();
    const auto track = currentTrack();
    trackKey_ = keyOf(track);
    // A track with its own preset opens in track scope, so the gains shown are the ones stored for
    // it.
    scope_ = hasTrackPreset(track) ? EqScopeMode::track : EqScopeMode::universal;
    gains_ = scopeGains(scope_, track);
    auto weak = weakThis<EqualizerState>();
    // The native player knows its parameters from the start: nothing to
    // wait for when the opener did not pass them.
    if (!params_ && view().in.player) {
      params_ = view().in.player->equalizerParameters();
      // Loaded a second time because the parameters just read can change the number of bands, and
      // scopeGains sizes its result by them.
      gains_ = scopeGains(scope_, track);
    }
    languageSub_ = i18n::uiLanguage().listen([weak] {
      // Nothing in the state changes; the rebuild is what runs the texts through translate again.
      if (auto s = weak.lock()) s->setState();
    });
    if (PlayerController* c = view().in.controller) {
      revisionSub_ = c->eqRevision.listen([weak] {
        if (auto s = weak.lock()) s->onEqRevision();
      });
      // The index itself is ignored. onTrackChanged compares track keys, so a new index for the
      // same track changes nothing.
      trackSub_ = c->currentIndexStream().listen([weak](const std::optional<int>&) {
        if (auto s = weak.lock()) s->onTrackChanged();
      });
    }
  }

  // closeDown reads the controller and player from the view's inputs, so it has to run while the
  // view is still reachable.
  void dispose() override { closeDown(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    const bool compact = view().in.compact;
    const auto track = currentTrack();
    const bool own = hasTrackPreset(track);
    const bool disabled = isDisabled(track);
    const auto centres = eqBandCentres(activeParams());
    const double lo = minDb(), hi = maxDb();
    // Recomputed from the gains in each build: moving a slider far enough drops the preset's
    // highlight, and moving it back restores it. A disabled dialog highlights none.
    const auto recognised = disabled ? std::nullopt : matchEqPreset(gains_, centres, lo, hi);
    auto weak = weakThis<EqualizerState>();
    // Wraps a handler so that it runs only while the state is alive, mounted and not closed. The
    // locked pointer keeps the state alive for the duration of the call, and the handler receives
    // it by reference instead of capturing `this`.
    auto act = [weak](auto fn) {
      return [weak, fn](auto&&... args) {
        if (auto s = weak.lock(); s && s->mounted() && !s->closed_) fn(*s, args...);
      };
    };

    kit::Children body;
    // Header.
    body.push_back(kit::row(
        {kit::sizedBox(
             40, 40,
             kit::decorated(rounded(at(p.secondaryContainer, 0.65), 12),
                            kit::center(kit::icon(
                                "equalizer", {.size = 20, .color = col(p.onSecondaryContainer)})))),
         kit::sizedBox(14, std::nullopt),
         kit::expanded(kit::column(
             {kit::text(translate("Эквалайзер"),
                        textStyle(compact ? 19 : 22, 800, col(p.onSurface)), {.maxLines = 1}),
              kit::keyed(
                  kit::Key("eq_subtitle"),
                  kit::text(recognised ? translate(*recognised) : translate("Ручная настройка"),
                            textStyle(13, 500, col(p.onSurfaceVariant)),
                            {.maxLines = 1, .ellipsis = true}))},
             {.crossAxisAlignment = kit::CrossAxisAlignment::start,
              .mainAxisSize = kit::MainAxisSize::min})),
         kit::keyed(
             kit::Key("eq_close"),
             withTooltip(
                 translate("Закрыть"),
                 tappable(view().in.onClose,
                          withCursor("pointer",
                                     kit::sizedBox(
                                         36, 36,
                                         kit::center(kit::icon(
                                             "close",
                                             {.size = 20, .color = col(p.onSurfaceVariant)})))))))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    body.push_back(kit::sizedBox(std::nullopt, 16.0));

    // Scope switch.
    kit::Children scopes;
    for (EqScopeMode m : {EqScopeMode::universal, EqScopeMode::track}) {
      const bool sel = scope_ == m;
      const bool isTrack = m == EqScopeMode::track;
      ViewPtr label = kit::row(
          {kit::icon(
               isTrack ? "music_note" : "public",
               {.size = 16, .color = sel ? col(p.onPrimaryContrast) : col(p.onSurfaceVariant)}),
           kit::sizedBox(6, std::nullopt),
           kit::flexible(
               kit::text(translate(isTrack ? "Для этого трека" : "Для всех треков"),
                         textStyle(13, sel ? 800 : 600,
                                   sel ? col(p.onPrimaryContrast) : col(p.onSurfaceVariant)),
                         {.maxLines = 1, .ellipsis = true}))},
          {.mainAxisAlignment = kit::MainAxisAlignment::center,
           .crossAxisAlignment = kit::CrossAxisAlignment::center});
      kit::Children layers{kit::center(label)};
      // The dot tells that the current track has its own preset, and it shows in universal scope
      // too.
      if (isTrack && own)
        layers.push_back(
            kit::positioned({.top = 6, .right = 10},
                            kit::sizedBox(6, 6, kit::decorated(rounded(col(p.primary), 3)))));
      ViewPtr option = kit::animatedValue<double>(
          sel ? 1.0 : 0.0, {std::chrono::milliseconds(170), easeOutCubic()},
          [p, layers](kit::BuildContext&, double t) {
            return kit::decorated(
                rounded(lerpColor(white(0.0), col(p.primary), t), 12),
                kit::sizedBox(std::nullopt, 38.0,
                              kit::stack(layers, kit::Alignment::center(), kit::StackFit::expand)));
          });
      // The scope already chosen gets no tap handler; setScope checks for the same case again.
      if (!sel)
        option =
            tappable(act([m](EqualizerState& s) { s.setScope(m); }), withCursor("pointer", option));
      scopes.push_back(
          kit::expanded(kit::keyed(kit::Key(isTrack ? "eq_scope_track" : "eq_scope_all"), option)));
    }
    body.push_back(
        kit::decorated(rounded(white(0.05), 15),
                       kit::padding(kit::EdgeInsets::all(3), kit::row(std::move(scopes)))));

    // Scope card.
    if (scope_ == EqScopeMode::track || own) {
      body.push_back(kit::sizedBox(std::nullopt, 12.0));
      // The card is left out only in universal scope for a track without its own preset, when
      // there is nothing to tell.
      body.push_back(scopeCard(p, track, own, act));
    }
    body.push_back(kit::sizedBox(std::nullopt, 16.0));

    // Controls.
    kit::Children controls;
    controls.push_back(eqPresetGrid(
        p, recognised, compact,
        act([](EqualizerState& s, const EqPreset& preset) { s.selectPreset(preset); })));
    controls.push_back(kit::sizedBox(std::nullopt, 16.0));
    controls.push_back(bandEditor(p, centres, lo, hi, act));
    ViewPtr controlBlock =
        kit::column(std::move(controls), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min});
    // Blocks the pointer as well as dimming. selectPreset and reset repeat the check for a missing
    // track, so the rule does not rest on the drawing alone.
    if (disabled) controlBlock = kit::opacity(0.45, kit::ignorePointer(true, controlBlock));
    body.push_back(kit::keyed(kit::Key("eq_controls"), controlBlock));
    body.push_back(kit::sizedBox(std::nullopt, 18.0));

    // Footer.
    const bool removes = scope_ == EqScopeMode::track && own;
    // The label and icon have to agree with reset(): in track scope with an own preset the button
    // removes that preset, otherwise it sets the gains to zero.
    body.push_back(kit::row(
        {kit::keyed(kit::Key("eq_reset"),
                    pillButton(p, {.label = translate(removes ? "Убрать для трека" : "Сбросить"),
                                   .enabled = !disabled,
                                   .onTap = act([](EqualizerState& s) { s.reset(); }),
                                   .leading = kit::icon(
                                       removes ? "layers_clear" : "restart_alt",
                                       {.size = 17, .color = col(p.onSecondaryContainer)})})),
         kit::spacer(),
         kit::keyed(kit::Key("eq_done"), pillButton(p, {.label = translate("Готово"),
                                                        .filled = true,
                                                        .onTap = view().in.onClose}))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center}));

    return kit::padding(
        kit::EdgeInsets::all(compact ? 16 : 22),
        kit::column(std::move(body), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min}));
  }

  // ---- operations ---------------------------------------------------------

  template <class Act>
  ViewPtr scopeCard(const SettingsPalette& p, const std::optional<Track>& track, bool own,
                    Act act) {
    kit::Children line;
    // Three cases are left by the condition in build: track scope without a track, track scope
    // with one, and universal scope while the track has its own preset. Testing for the missing
    // track first is what makes `track->` valid in the second branch.
    if (scope_ == EqScopeMode::track && !track) {
      line.push_back(kit::icon("info", {.size = 18, .color = col(p.onSurfaceVariant)}));
      line.push_back(kit::sizedBox(10, std::nullopt));
      line.push_back(kit::expanded(
          kit::text(translate("Включите трек, чтобы сохранить для него свой пресет эквалайзера"),
                    textStyle(12.5, 500, col(p.onSurfaceVariant)), {.maxLines = 3})));
    } else if (scope_ == EqScopeMode::track) {
      line.push_back(kit::sizedBox(
          36, 36,
          kit::decorated(
              rounded(at(p.primary, 0.18), 9),
              kit::center(kit::icon("music_note", {.size = 18, .color = col(p.primary)})))));
      line.push_back(kit::sizedBox(10, std::nullopt));
      line.push_back(kit::expanded(
          kit::column({kit::text(track->title, textStyle(13.5, 700, col(p.onSurface)),
                                 {.maxLines = 1, .ellipsis = true}),
                       kit::text(track->artist, textStyle(12, 400, col(p.onSurfaceVariant)),
                                 {.maxLines = 1, .ellipsis = true})},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                       .mainAxisSize = kit::MainAxisSize::min})));
      line.push_back(kit::sizedBox(8, std::nullopt));
      line.push_back(kit::decorated(
          rounded(own ? at(p.primary, 0.22) : white(0.08), 999),
          kit::padding(
              kit::EdgeInsets::symmetric(10, 5),
              kit::text(translate(own ? "Свой пресет" : "Общий звук"),
                        textStyle(11.5, 700, own ? col(p.primary) : col(p.onSurfaceVariant))))));
    } else {
      line.push_back(
          kit::expanded(kit::text(translate("У текущего трека активен свой пресет"),
                                  textStyle(12.5, 500, col(p.onSurface)), {.maxLines = 2})));
      line.push_back(kit::sizedBox(8, std::nullopt));
      line.push_back(kit::keyed(
          kit::Key("eq_remove_track"),
          pillButton(p, {.label = translate("Отключить"), .onTap = act([](EqualizerState& s) {
                                                            kit::spawn(s.removeTrackPreset());
                                                          })})));
    }
    return kit::decorated(
        rounded(white(0.05), 14),
        kit::padding(
            kit::EdgeInsets::all(12),
            kit::row(std::move(line), {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  }

  template <class Act>
  ViewPtr bandEditor(const SettingsPalette& p, const std::vector<double>& centres, double lo,
                     double hi, Act act) {
    const bool compact = view().in.compact;
    const double textSize = compact ? 10.5 : 11.5;
    // The width of the dB scale. `inset` puts the same width before the chips and the frequency
    // labels, which keeps them in line with the slider columns.
    const double axis = compact ? 28 : 34;
    const double graph = compact ? 148 : 164;
    kit::Children chips, sliders, labels;
    for (std::size_t i = 0; i < centres.size(); ++i) {
      // There may be fewer gains than bands; a missing one shows as 0.
      const double g = i < gains_.size() ? gains_[i] : 0;
      // The same 0.05 dB below which formatGainDb prints 0.0, so a chip reading 0.0 is not
      // coloured.
      const bool lit = std::abs(g) > 0.05;
      chips.push_back(kit::expanded(kit::center(kit::keyed(
          kit::Key("eq_gain_" + std::to_string(i)),
          kit::decorated(
              rounded(white(0.06), 999),
              kit::padding(kit::EdgeInsets::symmetric(9, 4),
                           kit::text(formatGainDb(g),
                                     textStyle(textSize, 700,
                                               lit ? col(p.primary) : col(p.onSurfaceVariant)),
                                     {.maxLines = 1})))))));
      // The index is captured by value, since each handler outlives the loop. The slider has the
      // same height as the curve's box behind it.
      sliders.push_back(kit::expanded(kit::keyed(
          kit::Key("eq_band_" + std::to_string(i)),
          eqBandSlider(
              {.value = g,
               .lowest = lo,
               .highest = hi,
               .height = graph,
               .accent = p.primary,
               .onChanged = act([i](EqualizerState& s, double v) { s.onBandChanged(i, v); })}))));
      labels.push_back(kit::expanded(kit::center(kit::text(
          formatEqFrequency(centres[i]), textStyle(textSize, 600, col(p.onSurfaceVariant)),
          {.align = kit::TextAlign::center, .maxLines = 1}))));
    }
    auto axisLabel = [&](std::string s) {
      return kit::text(std::move(s), textStyle(textSize, 600, white(0.45)), {.maxLines = 1});
    };
    // std::to_string writes no plus sign, so it is added by hand; the lower label brings its own
    // minus.
    const std::string top = "+" + std::to_string(std::lround(hi));
    EqCurvePainter::Inputs curve{gains_, lo, hi, 10, col(p.primary), white(0.10)};
    ViewPtr area = kit::row(
        {kit::sizedBox(axis, graph,
                       kit::column({kit::padding(kit::EdgeInsets::only(0, 3, 0, 0), axisLabel(top)),
                                    kit::spacer(), axisLabel("0"), kit::spacer(),
                                    kit::padding(kit::EdgeInsets::only(0, 0, 0, 3),
                                                 axisLabel(std::to_string(std::lround(lo))))},
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::start})),
         kit::expanded(kit::sizedBox(
             std::nullopt, graph,
             kit::stack(
                 {kit::fill(kit::customPaint(std::make_shared<EqCurvePainter>(curve), {0, graph})),
                  kit::fill(kit::row(std::move(sliders)))})))});
    auto inset = [axis](ViewPtr v) {
      return kit::row({kit::sizedBox(axis, std::nullopt), kit::expanded(v)});
    };
    return kit::decorated(
        rounded(white(0.04), 18),
        kit::padding(
            kit::EdgeInsets::all(12),
            kit::column({inset(kit::row(std::move(chips))), kit::sizedBox(std::nullopt, 8.0), area,
                         kit::sizedBox(std::nullopt, 6.0), inset(kit::row(std::move(labels)))},
                        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                         .mainAxisSize = kit::MainAxisSize::min})));
  }

  // The state's own parameters win over the opener's. Both may be empty: the range then falls back
  // to -12 to 12 dB and eqBandCentres supplies three bands, so the dialog can still be drawn.
  const std::optional<EqualizerParameters>& activeParams() const {
    return params_ ? params_ : view().in.parameters;
  }
  double minDb() const { return activeParams() ? activeParams()->minDb : -12; }
  double maxDb() const { return activeParams() ? activeParams()->maxDb : 12; }

  // A missing controller and a throwing one both read as no track. build calls this, so an
  // exception must not get out.
  std::optional<Track> currentTrack() const {
    PlayerController* c = view().in.controller;
    if (!c) return std::nullopt;
    try {
      return c->currentTrack();
    } catch (...) {
      return std::nullopt;
    }
  }
  // A failed lookup counts as no preset, which leaves the dialog showing the shared gains.
  bool hasTrackPreset(const std::optional<Track>& t) const {
    PlayerController* c = view().in.controller;
    if (!t || !c) return false;
    try {
      return c->hasTrackEq(&*t);
    } catch (...) {
      return false;
    }
  }
  // Track scope without a track has nothing to store a preset for.
  bool isDisabled(const std::optional<Track>& t) const {
    return scope_ == EqScopeMode::track && !t;
  }

  // Looks for gains in order: the track's override in track scope, the controller's shared gains,
  // then the gains in the parameters. A track without an override therefore shows the shared gains
  // until it is edited.
  std::vector<double> scopeGains(EqScopeMode scope, const std::optional<Track>& track) const {
    const auto centres = eqBandCentres(activeParams());
    const int n = static_cast<int>(centres.size());
    if (n == 0) return {};
    if (PlayerController* c = view().in.controller) {
      try {
        if (scope == EqScopeMode::track && track) {
          if (auto own = fitEqOverride(c->trackEqOverride(*track), n)) return *own;
        }
        // Fits the shared gains to the bands: with five bands and three stored gains the last two
        // read 0, as does any value that is not finite.
        std::vector<double> out(n, 0.0);
        if (const auto& g = c->eqGains())
          for (int i = 0; i < n && i < int(g->size()); ++i)
            if (std::isfinite((*g)[i])) out[i] = (*g)[i];
        return out;
      } catch (...) {
      }
    }
    // Reached without a controller, or after it threw. The band gains are used only when their
    // count equals n; without bands n is 3 from the default centres, so the result is three zeros.
    const auto& params = activeParams();
    std::vector<double> out(n, 0.0);
    if (params && int(params->bands.size()) == n)
      for (int i = 0; i < n; ++i) out[i] = params->bands[i].gainDb;
    return out;
  }

  // Changes the display only; sending the gains to the player is up to the caller.
  void show(std::vector<double> gains) {
    setState([&] { gains_ = std::move(gains); });
  }

  void onBandChanged(std::size_t i, double v) {
    std::vector<double> g = gains_;
    // Ignores a band for which no gain is held, rather than growing the list.
    if (i >= g.size()) return;
    g[i] = v;
    for (double& x : g) x = std::clamp(x, minDb(), maxDb());
    show(g);
    const kit::Duration since = kit::clock().now() - lastApply_;
    // The first move after a quiet spell goes out at once. While the timer is active, later moves
    // only replace `pending_`, so a drag never sets up a second timer.
    if (!applyTimer_.active() && since >= kApplyEvery) {
      pending_.reset();
      startApply(std::move(g));
      return;
    }
    pending_ = std::move(g);
    if (!applyTimer_.active()) {
      // If the last apply was 20 ms ago the wait is 15 ms; if it was 30 ms ago the remaining 5 ms
      // are raised to 10.
      const auto wait = std::max<kit::Duration>(std::chrono::milliseconds(10), kApplyEvery - since);
      auto weak = weakThis<EqualizerState>();
      applyTimer_ = kit::Timer::once(wait, [weak] {
        auto s = weak.lock();
        if (!s || s->closed_) return;
        // The gains are read when the timer fires, not when it was set, so the latest move is the
        // one sent. Emptying `pending_` also lets onEqRevision reload again.
        auto p = std::exchange(s->pending_, std::nullopt);
        if (p) s->startApply(std::move(*p));
      });
    }
  }

  // What an apply needs, taken when it starts: it may run on after the
  // dialog has gone.
  struct ApplyTarget {
    PlayerController* controller = nullptr;
    NativeAudioPlayer* player = nullptr;
    // A copy, so the gains go to the track that was current when the apply began even if playback
    // moves on meanwhile.
    std::optional<Track> track;
    EqScopeMode scope = EqScopeMode::universal;
    bool hasBands = false;
  };
  // Static, so that it cannot depend on the state. The arguments are taken by value because a
  // coroutine's parameters live in its frame, while references could outlast what they refer to.
  static kit::Task<void> applyTo(ApplyTarget t, std::vector<double> gains) {
    if (t.scope == EqScopeMode::track && t.track && t.controller) {
      co_await t.controller->setTrackEqOverride(*t.track, std::move(gains));
    } else if (t.controller) {
      co_await t.controller->setEqGains(std::move(gains));
    } else if (t.player && t.hasBands) {
      // The effect is switched on only if some gain exceeds 0.05 dB; a flat curve switches it off.
      bool wanted = false;
      for (double g : gains) wanted = wanted || std::abs(g) > 0.05;
      // Failing to switch the effect does not stop the gains from being sent. A failure in the
      // loop below does end the apply, leaving the remaining bands unsent.
      try {
        co_await t.player->setEffectEnabled(AudioEffectType::equalizer, wanted);
      } catch (...) {
      }
      for (std::size_t i = 0; i < gains.size(); ++i)
        co_await t.player->setBandGain(int(i), gains[i]);
    }
  }

  kit::Task<void> applyGains(std::vector<double> gains) {
    // Presets and resets pass through here too, so they also delay the next slider apply.
    lastApply_ = kit::clock().now();
    applying_ = true;
    const auto params = activeParams();
    // Gathered before the first suspension, since after it the state may be gone.
    ApplyTarget target{view().in.controller, view().in.player, currentTrack(), scope_,
                       params && !params->bands.empty()};
    auto weak = weakThis<EqualizerState>();
    auto done = [weak] {
      if (auto s = weak.lock()) s->applying_ = false;
    };
    // applying_ has to be cleared on failure as well, or onEqRevision would go on ignoring
    // revisions. The exception is then passed on.
    try {
      co_await applyTo(std::move(target), std::move(gains));
    } catch (...) {
      done();
      throw;
    }
    done();
  }
  void startApply(std::vector<double> gains) { kit::spawn(applyGains(std::move(gains))); }

  kit::Task<void> setGains(std::vector<double> gains) {
    if (eqBandCentres(activeParams()).empty()) co_return;
    // A slider move still waiting would otherwise fire later and overwrite these gains.
    applyTimer_.cancel();
    pending_.reset();
    for (double& g : gains) g = std::clamp(g, minDb(), maxDb());
    // Shown before the player has taken them, so the sliders respond at once.
    show(gains);
    co_await applyGains(std::move(gains));
  }

  void selectPreset(const EqPreset& preset) {
    if (isDisabled(currentTrack())) return;
    // With the default centres 100, 1000 and 8000, the bass preset becomes about 5.4, 0 and -3.3
    // dB. matchEqPreset samples the same curve in the same way, so the tile tapped is the one
    // highlighted next.
    kit::spawn(
        setGains(sampleEqCurve(preset.gains, eqBandCentres(activeParams()), minDb(), maxDb())));
  }

  // In track scope an own preset is removed without asking, and a track without one gets a flat
  // override. In universal scope a confirmation comes first, but only if there is something to
  // lose.
  void reset() {
    const auto track = currentTrack();
    const std::size_t n = eqBandCentres(activeParams()).size();
    if (scope_ == EqScopeMode::track) {
      if (!track) return;
      if (hasTrackPreset(track)) {
        kit::spawn(removeTrackPreset());
      } else {
        kit::spawn(setGains(std::vector<double>(n, 0.0)));
      }
      return;
    }
    bool shaped = false;
    for (double g : gains_) shaped = shaped || std::abs(g) > 0.05;
    // Already flat: the zeros are still sent, just without a question.
    if (!shaped) {
      kit::spawn(setGains(std::vector<double>(n, 0.0)));
      return;
    }
    kit::BuildContext& ctx = context();
    const ThemeContext& theme = themeContextOf(ctx);
    auto answer =
        showConfirmDialog(ctx, dialogPalette(theme), layoutMetricsOf(ctx),
                          {.title = translate("Сбросить эквалайзер?"),
                           .message = translate("Все полосы эквалайзера вернутся к 0 дБ."),
                           .destructive = false});
    // The lambda captures nothing and takes its values as parameters, because those are kept in
    // the coroutine's frame, whereas captures would die with the temporary lambda while the answer
    // is awaited.
    kit::spawn([](kit::Future<bool> answer, std::weak_ptr<EqualizerState> weak,
                  std::size_t n) -> kit::Task<void> {
      const bool yes = co_await std::move(answer);
      auto s = weak.lock();
      // The dialog may have closed while the question was open, so everything is checked again
      // after the wait.
      if (!yes || !s || !s->mounted() || s->closed_) co_return;
      co_await s->setGains(std::vector<double>(n, 0.0));
    }(std::move(answer), weakThis<EqualizerState>(), n));
  }

  kit::Task<void> removeTrackPreset() {
    PlayerController* c = view().in.controller;
    const auto track = currentTrack();
    if (!c || !track) co_return;
    // Taken before the wait; after it `this` may be gone, and only the locked `s` may be used.
    auto weak = weakThis<EqualizerState>();
    co_await c->clearTrackEqOverride(*track);
    auto s = weak.lock();
    if (!s || !s->mounted() || s->closed_) co_return;
    // With the override cleared, scopeGains falls through to the shared gains in either scope.
    s->show(s->scopeGains(s->scope_, track));
  }

  void setScope(EqScopeMode m) {
    if (m == scope_) return;
    // An apply reads the scope when it starts, so a slider move waiting from the old scope would
    // be written into the new one. It is dropped instead.
    applyTimer_.cancel();
    pending_.reset();
    setState([&] {
      scope_ = m;
      gains_ = scopeGains(m, currentTrack());
    });
  }

  // ---- reactions ----------------------------------------------------------

  void onTrackChanged() {
    if (closed_ || !mounted()) return;
    const auto track = currentTrack();
    const auto key = keyOf(track);
    // The same track under another index keeps its scope and any edit that is waiting.
    if (key == trackKey_) return;
    trackKey_ = key;
    // A waiting move was meant for the previous track; started now, it would go to the new one.
    applyTimer_.cancel();
    pending_.reset();
    setState([&] {
      // No track falls back to universal scope, and a track with its own preset switches to track
      // scope. Any other track leaves the scope as it was, so someone editing per track stays
      // there.
      if (!track) {
        scope_ = EqScopeMode::universal;
      } else if (hasTrackPreset(track)) {
        scope_ = EqScopeMode::track;
      }
      gains_ = scopeGains(scope_, track);
    });
  }

  void onEqRevision() {
    // While an edit is waiting or being applied, the controller may still hold older gains, and
    // reloading them would pull the slider back under the pointer.
    if (closed_ || !mounted() || applying_ || pending_) return;
    show(scopeGains(scope_, currentTrack()));
  }

  // The close-down: a change still waiting for the throttle is applied now.
  void closeDown() {
    // Makes a second call harmless, so the waiting change is sent at most once.
    if (closed_) return;
    applyTimer_.cancel();
    auto p = std::exchange(pending_, std::nullopt);
    if (p) {
      const auto params = activeParams();
      ApplyTarget target{view().in.controller, view().in.player, currentTrack(), scope_,
                         params && !params->bands.empty()};
      // Uses applyTo directly rather than applyGains: it runs on copies alone and can finish after
      // the state is destroyed. The controller and player themselves must still outlive it.
      kit::spawn(applyTo(std::move(target), std::move(*p)));
    }
    closed_ = true;
    languageSub_.cancel();
    revisionSub_.cancel();
    trackSub_.cancel();
  }

 private:
  EqScopeMode scope_ = EqScopeMode::universal;
  std::optional<EqualizerParameters> params_;
  // One gain in dB per band centre, as loaded by scopeGains or set by the last edit.
  std::vector<double> gains_;
  // The track the dialog last loaded gains for; empty when there was none.
  std::optional<std::string> trackKey_;
  kit::Subscription trackSub_, revisionSub_, languageSub_;
  kit::Timer applyTimer_;
  // The newest slider gains not yet sent. Non-empty only while applyTimer_ is due to send them.
  std::optional<std::vector<double>> pending_;
  // The clock reading at the start of the last apply, or at opening; the throttle measures from
  // it.
  kit::Duration lastApply_{0};
  bool applying_ = false;
  bool closed_ = false;
};

std::unique_ptr<kit::StateBase> EqualizerView::createState() const {
  return std::make_unique<EqualizerState>();
}

}  // namespace

kit::ViewPtr equalizerDialog(EqualizerDialogInputs inputs) {
  return std::make_shared<EqualizerView>(std::move(inputs));
}

kit::ViewPtr buildEqualizerDialog(kit::BuildContext& dialogCtx, PlayerController* controller,
                                  NativeAudioPlayer* player) {
  kit::NavigatorState* nav = kit::navigatorOf(dialogCtx);
  EqualizerDialogInputs in;
  in.controller = controller;
  in.player = player;
  in.compact = false;
  // The navigator is looked up once, while the dialog's context is at hand, and the close handler
  // keeps the raw pointer. Without a navigator closing does nothing.
  in.onClose = [nav] {
    if (nav) nav->pop();
  };
  const ThemeContext& theme = themeContextOf(dialogCtx);
  return dialogFrame(
      dialogPalette(theme), {560, 680}, layoutMetricsOf(dialogCtx).size,
      kit::keyed(kit::Key("eq_dialog"), kit::scrollView(equalizerDialog(std::move(in)))));
}

void showEqualizerDialog(kit::BuildContext& ctx) {
  PlayerController* c = playerController();
  // The player is picked once, on opening. Without a controller both pointers are null, and the
  // sliders then change only what the dialog shows.
  NativeAudioPlayer* player = c ? &c->activePlayer() : nullptr;
  // The builder keeps raw pointers, so the controller and player must outlive the dialog. The 560
  // here is the frame width in buildEqualizerDialog; the two should change together.
  kit::showDialog(ctx,
                  [c, player](kit::BuildContext& dialogCtx) {
                    return buildEqualizerDialog(dialogCtx, c, player);
                  },
                  {.maxWidth = dialogFrameRouteWidth(560)});
}

}  // namespace zevo::ui
