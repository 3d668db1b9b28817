// When each shared painter repaints: one row per compared field, the new
// painter against the one it replaces; and the repaint source each painter
// carries between rebuilds. Each family of painters adds its rows in a
// function of its own and lists it in the tests below.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "ui/common/artwork/glow_backdrop.h"
#include "ui/common/artwork/panel_glyph.h"
#include "ui/common/painters/decor_waves_painter.h"
#include "ui/common/painters/login_ribbons.h"
#include "ui/common/painters/playback_decorations.h"
#include "ui/common/painters/progress_companion_painter.h"
#include "ui/common/painters/qr_matrix_painter.h"
#include "ui/common/painters/queue_eq_bars_painter.h"
#include "ui/common/painters/seek_track_painter.h"
#include "ui/common/painters/selection_painters.h"
#include "ui/common/painters/service_marks.h"
#include "ui/common/painters/small_painters.h"
#include "ui/common/painters/tester_badge.h"
#include "ui/common/painters/tool_painters.h"
#include "ui/common/painters/vinyl_painters.h"
#include "ui/common/painters/week_rhythm_painter.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using namespace std::chrono_literals;

namespace {

using PainterPtr = std::shared_ptr<const kit::Painter>;

// `next` comes from the new build and `prev` is the painter it replaces. Both are shared pointers
// to const, so one base painter can serve many rows, as the seek and curve tables do.
struct RepaintRow {
  std::string name;
  PainterPtr next, prev;
  bool repaints;
};

// The listenable a painter repaints on between rebuilds (none: only
// rebuilds repaint it).
struct SourceRow {
  std::string name;
  PainterPtr painter;
  // Compared by address with what the painter's repaint() returns; nullptr states that the painter
  // has no source. The pointer does not own its target, which is a member of Env in the rows that
  // have one.
  const kit::Listenable* source;
};

// A painter of another kind always repaints; else its own test decides.
bool repaints(const kit::Painter& next, const kit::Painter& prev) {
  // typeid on a reference to a polymorphic object gives its dynamic type, so two painter classes
  // differ here although both arrive as kit::Painter. The check comes first, so shouldRepaint gets
  // a painter of its own class and does not have to answer for another one.
  if (typeid(next) != typeid(prev)) return true;
  return next.shouldRepaint(prev);
}

// Objects the painters refer to (controllers, notifiers); they outlive
// every row.
struct Env {
  // Members are built in this order and destroyed in reverse. The controllers take the scheduler,
  // and mergedA takes the addresses of controllerA and notifierA, so each has to stay below the
  // members it refers to.
  kit::FrameScheduler scheduler;
  kit::AnimationController controllerA{scheduler, 220ms};
  kit::AnimationController controllerB{scheduler, 220ms};
  kit::ChangeNotifier notifierA, notifierB;
  kit::MergedListenable mergedA = kit::merge({&controllerA, &notifierA});
  kit::ValueNotifier<ProgressPaintState> frameA, frameB;
  // The A and B objects are built alike, with phaseA and phaseB both at 0.45. A row that swaps one
  // for the other therefore tests which object the painter refers to: a rule that compared the
  // current values would see no difference.
  kit::ValueNotifier<double> phaseA{0.45}, phaseB{0.45}, amplitudeA, amplitudeB;
};

// NaN is unequal even to itself. Two painters given this value count as different under a plain
// comparison, which is why the rows with it on both sides expect a repaint where equal numbers
// would not cause one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Built on the first call and kept until the program exits, so the pointers held by painters and
// rows stay valid in both tests. Each call returns the same object, which the source rows need
// because they compare addresses.
Env& env() {
  static Env e;
  return e;
}

const kit::Color kRed = kit::Color::fromARGB(0xFFE53935), kBlue = kit::Color::fromARGB(0xFF1E88E5);

std::vector<RepaintRow> qrRows() {
  auto modules = std::make_shared<const QrMatrix>(encodeQr("VORODU:ABCDEFGH"));
  // A copy with equal modules at another address. Its row expects a repaint, so the matrix is
  // compared by object and not by content: a rebuild that should keep its picture has to pass the
  // same shared pointer again.
  auto sameModules = std::make_shared<const QrMatrix>(*modules);
  // The colour defaults to black. The last row sets white against it and expects no repaint, so a
  // new colour with the same matrix object does not ask for one.
  auto painter = [](std::shared_ptr<const QrMatrix> m, kit::Color dark = kit::kBlack) {
    return std::make_shared<QrMatrixPainter>(std::move(m), 4, dark);
  };
  return {
      {"qr: same matrix object", painter(modules), painter(modules), false},
      {"qr: new matrix with the same modules", painter(sameModules), painter(modules), true},
      {"qr: colours are not compared", painter(modules, kit::kWhite), painter(modules), false},
  };
}

// The fields go in by position: progress, phase, animate, played, rest, segment, best, dragging.
// Played and segment are red and rest is blue, so the rows switch each to the other colour. An
// edit that repeated the base colour would change nothing, and its row would fail.
WaveProgressPainter::Inputs waveInputs() {
  return {0.4, &env().phaseA, true, kRed, kBlue, kRed, BestMoment{0.5, 0.6}, false};
}
// Each call builds a new painter from fresh inputs, so the row without edits compares two separate
// objects with equal fields. The edit is a plain function pointer, which a lambda converts to only
// if it captures nothing; that is why the edits call env() and do not use the local `e`.
PainterPtr wave(void (*edit)(WaveProgressPainter::Inputs&) = nullptr) {
  auto in = waveInputs();
  if (edit) edit(in);
  return std::make_shared<WaveProgressPainter>(in);
}

std::vector<RepaintRow> decorationRows() {
  Env& e = env();
  auto bars = [](const kit::ValueNotifier<double>* phase, bool playing) {
    return std::make_shared<NowPlayingBarsPainter>(phase, playing);
  };
  // Colour, size and radius count for the ring, but its phase source does not: the row that swaps
  // phaseA for phaseB expects no repaint. The wave and the bars do compare theirs, so the same
  // swap repaints them.
  auto ring = [](const kit::ValueNotifier<double>* phase, kit::Color c, double size,
                 double radius) {
    return std::make_shared<PulseRingPainter>(phase, c, size, radius);
  };
  return {
      {"wave: same inputs", wave(), wave(), false},
      {"wave: progress", wave([](auto& in) { in.progress = 0.41; }), wave(), true},
      {"wave: progress not a number", wave([](auto& in) { in.progress = kNaN; }),
       wave([](auto& in) { in.progress = kNaN; }), true},
      {"wave: animate", wave([](auto& in) { in.animate = false; }), wave(), true},
      {"wave: dragging", wave([](auto& in) { in.dragging = true; }), wave(), true},
      {"wave: phase source", wave([](auto& in) { in.phase = &env().phaseB; }), wave(), true},
      {"wave: best moment", wave([](auto& in) {
         // The start stays at 0.5 and the end moves from 0.6 to 0.7, so a rule that looked at the
         // start alone would fail this row. The next row removes the moment, so present and absent
         // have to differ as well.
         in.best = BestMoment{0.5, 0.7};
       }),
       wave(), true},
      {"wave: no best moment", wave([](auto& in) { in.best.reset(); }), wave(), true},
      {"wave: played colour", wave([](auto& in) { in.played = kBlue; }), wave(), true},
      {"wave: rest colour", wave([](auto& in) { in.rest = kRed; }), wave(), true},
      {"wave: segment colour", wave([](auto& in) { in.segment = kBlue; }), wave(), true},
      {"now-playing bars: same inputs", bars(&e.phaseA, true), bars(&e.phaseA, true), false},
      {"now-playing bars: playing", bars(&e.phaseA, false), bars(&e.phaseA, true), true},
      {"now-playing bars: phase source", bars(&e.phaseB, true), bars(&e.phaseA, true), true},
      {"pulse ring: another phase source only", ring(&e.phaseB, kRed, 40, 12),
       ring(&e.phaseA, kRed, 40, 12), false},
      {"pulse ring: colour", ring(&e.phaseA, kBlue, 40, 12), ring(&e.phaseA, kRed, 40, 12), true},
      {"pulse ring: size", ring(&e.phaseA, kRed, 44, 12), ring(&e.phaseA, kRed, 40, 12), true},
      {"pulse ring: radius", ring(&e.phaseA, kRed, 40, 14), ring(&e.phaseA, kRed, 40, 12), true},
      {"pulse ring: size not a number", ring(&e.phaseA, kRed, kNaN, 12),
       ring(&e.phaseA, kRed, kNaN, 12), true},
  };
}

// The ring leaves its phase source out of its repaint rule, yet it still has to return it here,
// since this is what repaints it between rebuilds. The wave is checked with phaseA and the other
// two with phaseB.
std::vector<SourceRow> decorationSources() {
  Env& e = env();
  return {
      {"wave: its phase source", wave(), &e.phaseA},
      {"now-playing bars: their phase source",
       std::make_shared<NowPlayingBarsPainter>(&e.phaseB, true), &e.phaseB},
      {"pulse ring: its phase source", std::make_shared<PulseRingPainter>(&e.phaseB, kRed, 40, 12),
       &e.phaseB},
  };
}

// The record, its sheen and the arm are constant drawings of their box.
std::vector<RepaintRow> vinylRows() {
  // These painters are built without arguments, so each of the first three rows compares two
  // separate objects that cannot differ in their inputs. The last row mixes two classes and is
  // decided by the type check in repaints(), before any painter's own rule.
  return {
      {"vinyl record: never", std::make_shared<VinylRecordPainter>(),
       std::make_shared<VinylRecordPainter>(), false},
      {"vinyl sheen: never", std::make_shared<VinylSheenPainter>(),
       std::make_shared<VinylSheenPainter>(), false},
      {"tone arm: never", std::make_shared<TonearmPainter>(), std::make_shared<TonearmPainter>(),
       false},
      {"vinyl record after its sheen: another kind", std::make_shared<VinylRecordPainter>(),
       std::make_shared<VinylSheenPainter>(), true},
  };
}

// The rectangle is captured by value, so the callback does not depend on the argument's lifetime.
// nullopt stands for something that cannot be measured. Each call makes a new callback, even for
// equal rectangles.
RectCallback rectOf(std::optional<kit::Rect> r) {
  return [r] { return r; };
}

// The three rectangles go in as previous, fallback and target: the previous one is at the top, the
// fallback measures nothing and the target lies 40 lower. The last field is the owner's
// listenable, which selectionSources() expects back from repaint().
SlidingHighlightPainter::Inputs highlightInputs() {
  Env& e = env();
  return {&e.controllerA,
          rectOf(kit::Rect{0, 0, 100, 30}),
          rectOf(std::nullopt),
          rectOf(kit::Rect{0, 40, 100, 70}),
          kRed,
          999,
          &e.mergedA};
}

// Two calls share no callback, since the inputs are made anew each time. The row without edits can
// therefore expect no repaint just because the rule compares the rectangles the callbacks return,
// not the callbacks.
PainterPtr highlight(void (*edit)(SlidingHighlightPainter::Inputs&) = nullptr) {
  auto in = highlightInputs();
  if (edit) edit(in);
  return std::make_shared<SlidingHighlightPainter>(in);
}

std::vector<RepaintRow> selectionRows() {
  Env& e = env();
  auto thumb = [](const kit::AnimationController* c, int count, kit::Color colour) {
    return std::make_shared<SegmentThumbPainter>(c, count, colour);
  };
  return {
      {"highlight: new callbacks measuring equal rectangles", highlight(), highlight(), false},
      {"highlight: radius is not compared", highlight([](auto& in) { in.radius = 12; }),
       highlight(), false},
      {"highlight: controller", highlight([](auto& in) { in.controller = &env().controllerB; }),
       highlight(), true},
      {"highlight: colour", highlight([](auto& in) { in.colour = kBlue; }), highlight(), true},
      {"highlight: previous rectangle", highlight([](auto& in) {
         // The previous rectangle takes the target's place while the target stays where it was, so
         // the starting point counts even when the destination is unchanged.
         in.previousRect = rectOf(kit::Rect{0, 40, 100, 70});
       }),
       highlight(), true},
      {"highlight: fallback rectangle", highlight([](auto& in) {
         // The base fallback measures nothing, so gaining a rectangle is the whole change. It
         // counts although the target can be measured and has not moved.
         in.fallbackRect = rectOf(kit::Rect{0, 0, 100, 30});
       }),
       highlight(), true},
      {"highlight: measured target", highlight([](auto& in) {
         // Moves the target onto the previous rectangle. The row after this one makes the target
         // unmeasurable instead, so a rule that skipped missing rectangles would pass here and
         // fail there.
         in.targetRect = rectOf(kit::Rect{0, 0, 100, 30});
       }),
       highlight(), true},
      {"highlight: target no longer measured",
       highlight([](auto& in) { in.targetRect = rectOf(std::nullopt); }), highlight(), true},
      {"thumb: same inputs", thumb(&e.controllerA, 3, kRed), thumb(&e.controllerA, 3, kRed), false},
      {"thumb: controller", thumb(&e.controllerB, 3, kRed), thumb(&e.controllerA, 3, kRed), true},
      {"thumb: count", thumb(&e.controllerA, 4, kRed), thumb(&e.controllerA, 3, kRed), true},
      {"thumb: colour", thumb(&e.controllerA, 3, kBlue), thumb(&e.controllerA, 3, kRed), true},
  };
}

std::vector<SourceRow> selectionSources() {
  Env& e = env();
  // With the owner's listenable taken out of this copy, the painter has to fall back to its
  // controller. Without that fallback it would have no source, and a running controller would not
  // repaint the highlight between rebuilds.
  auto noOwner = highlightInputs();
  noOwner.repaint = nullptr;
  return {
      {"highlight: the owner's merged listenable", highlight(), &e.mergedA},
      {"highlight: the controller without one", std::make_shared<SlidingHighlightPainter>(noOwner),
       &e.controllerA},
      {"thumb: its controller", std::make_shared<SegmentThumbPainter>(&e.controllerA, 3, kRed),
       &e.controllerA},
  };
}

// The progress layer and the bar's split fill.
ProgressCompanionOptions companionInputs() {
  // Both the frame notifier and the emphasis animation are given as pointers to Env members. The
  // segment from 0.2 to 0.3 is shown, so the rows can hide it or move one of its ends by 0.05
  // while the other stays.
  Env& e = env();
  ProgressCompanionOptions o;
  o.companion = ProgressBarCompanion::duck;
  o.accent = kRed;
  o.playing = true;
  o.frame = &e.frameA;
  o.emphasis = &e.controllerA;
  o.segmentShown = true;
  o.segmentStart = 0.2;
  o.segmentEnd = 0.3;
  return o;
}

// Starts from companionInputs() on each call, so an edit cannot leak into the next painter. In a
// row with one edit, the edited field is the one difference between the two sides.
PainterPtr companion(void (*edit)(ProgressCompanionOptions&) = nullptr) {
  auto o = companionInputs();
  if (edit) edit(o);
  return std::make_shared<ProgressCompanionPainter>(o);
}

std::vector<RepaintRow> progressRows() {
  Env& e = env();
  // The fill holds its progress through a notifier. Swapping phaseA for phaseB has to repaint
  // although both read 0.45, because the new painter follows another object from then on.
  auto fill = [](const kit::ValueNotifier<double>* p, kit::Color c) {
    return std::make_shared<SplitFillPainter>(p, c);
  };
  return {
      {"companion: same inputs (new painter)", companion(), companion(), false},
      {"companion: companion", companion([](auto& o) { o.companion = ProgressBarCompanion::car; }),
       companion(), true},
      {"companion: accent", companion([](auto& o) { o.accent = kBlue; }), companion(), true},
      {"companion: playing", companion([](auto& o) { o.playing = false; }), companion(), true},
      {"companion: frame notifier", companion([](auto& o) { o.frame = &env().frameB; }),
       companion(), true},
      {"companion: emphasis animation", companion([](auto& o) { o.emphasis = &env().controllerB; }),
       companion(), true},
      {"companion: segment shown", companion([](auto& o) { o.segmentShown = false; }), companion(),
       true},
      {"companion: segment start", companion([](auto& o) { o.segmentStart = 0.25; }), companion(),
       true},
      {"companion: segment end", companion([](auto& o) { o.segmentEnd = 0.35; }), companion(),
       true},
      {"companion: a segment end that is not a number",
       companion([](auto& o) { o.segmentEnd = kNaN; }),
       companion([](auto& o) { o.segmentEnd = kNaN; }), true},
      {"split fill: same inputs", fill(&e.phaseA, kRed), fill(&e.phaseA, kRed), false},
      {"split fill: progress notifier", fill(&e.phaseB, kRed), fill(&e.phaseA, kRed), true},
      {"split fill: colour", fill(&e.phaseA, kBlue), fill(&e.phaseA, kRed), true},
  };
}

// The selected day and today start as 3 and 2. The rows change them to 4 and 6, numbers that
// differ from both, so neither edit can match a base value by accident. Accent is red and rim is
// blue.
WeekRhythmPainter::Inputs weekInputs() {
  Env& e = env();
  return {{1, 2, 3, 4, 5, 6, 7}, 3, 2, &e.phaseA, &e.amplitudeA, kRed, kBlue};
}

// The edit runs on a local copy of the inputs before the painter is built, so the painter on the
// other side of the row keeps the base values.
PainterPtr week(void (*edit)(WeekRhythmPainter::Inputs&) = nullptr) {
  auto in = weekInputs();
  if (edit) edit(in);
  return std::make_shared<WeekRhythmPainter>(in);
}

std::vector<RepaintRow> weekAndBarsRows() {
  Env& e = env();
  auto bars = [](bool playing, kit::Color c, const kit::ValueNotifier<double>* phase) {
    return std::make_shared<QueueEqBarsPainter>(playing, c, phase);
  };
  // The week's rule leaves out the seven values and the rim colour: replacing all the values with
  // 9 still expects no repaint. The notifiers, the selected day, today and the accent do count,
  // and a selected day that is absent differs from one that is set.
  return {
      {"week: same inputs", week(), week(), false},
      {"week: values are not compared", week([](auto& in) { in.values = {9, 9, 9, 9, 9, 9, 9}; }),
       week(), false},
      {"week: rim colour is not compared", week([](auto& in) { in.rim = kRed; }), week(), false},
      {"week: phase notifier", week([](auto& in) { in.phase = &env().phaseB; }), week(), true},
      {"week: amplitude notifier", week([](auto& in) { in.amplitude = &env().amplitudeB; }), week(),
       true},
      {"week: selected day", week([](auto& in) { in.selected = 4; }), week(), true},
      {"week: no selected day", week([](auto& in) { in.selected.reset(); }), week(), true},
      {"week: today", week([](auto& in) { in.today = 6; }), week(), true},
      {"week: accent", week([](auto& in) { in.accent = kBlue; }), week(), true},
      {"bars: same inputs", bars(true, kRed, &e.phaseA), bars(true, kRed, &e.phaseA), false},
      {"bars: playing", bars(false, kRed, &e.phaseA), bars(true, kRed, &e.phaseA), true},
      {"bars: colour", bars(true, kBlue, &e.phaseA), bars(true, kRed, &e.phaseA), true},
      {"bars: phase notifier", bars(true, kRed, &e.phaseB), bars(true, kRed, &e.phaseA), true},
  };
}

// Fields not set here keep the defaults of DecorWavesInputs, and the rows in decorRows() depend on
// them: `dark` has to start as true, `glows`, `boost` and `animate` as false, and the intensity,
// thickness, base line and spacing away from 0.9, 1.1, 0.6 and 0.2. A default changed to one of
// the edited values turns its row into a comparison of equals, and the row fails.
DecorWavesInputs decorInputs() {
  DecorWavesInputs in;
  in.phase = &env().phaseA;
  in.level = [] { return 0.5; };
  in.colourA = kRed;
  in.colourB = kBlue;
  in.colourC = kit::kWhite;
  in.spanStart = 100;
  in.spanEnd = 300;
  return in;
}

// Each painter gets a level callback of its own, so the first row also covers two callbacks that
// return the same 0.5. A later row returns 1.0 instead and still expects no repaint.
PainterPtr decor(void (*edit)(DecorWavesInputs&) = nullptr) {
  auto in = decorInputs();
  if (edit) edit(in);
  return std::make_shared<DecorWavesPainter>(in);
}

std::vector<RepaintRow> decorRows() {
  return {
      {"decor: same inputs", decor(), decor(), false},
      {"decor: phase source is not compared", decor([](auto& in) { in.phase = &env().phaseB; }),
       decor(), false},
      {"decor: level callback is not compared",
       decor([](auto& in) { in.level = [] { return 1.0; }; }), decor(), false},
      {"decor: colour A", decor([](auto& in) { in.colourA = kBlue; }), decor(), true},
      {"decor: colour B", decor([](auto& in) { in.colourB = kRed; }), decor(), true},
      {"decor: colour C", decor([](auto& in) { in.colourC = kRed; }), decor(), true},
      {"decor: dark", decor([](auto& in) { in.dark = false; }), decor(), true},
      {"decor: glows", decor([](auto& in) { in.glows = true; }), decor(), true},
      {"decor: boost", decor([](auto& in) { in.boost = true; }), decor(), true},
      {"decor: animate", decor([](auto& in) { in.animate = true; }), decor(), true},
      {"decor: intensity", decor([](auto& in) { in.intensity = 0.9; }), decor(), true},
      {"decor: thickness", decor([](auto& in) { in.thickness = 1.1; }), decor(), true},
      {"decor: base line", decor([](auto& in) { in.baseLine = 0.6; }), decor(), true},
      {"decor: spacing", decor([](auto& in) { in.spacing = 0.2; }), decor(), true},
      {"decor: span start", decor([](auto& in) { in.spanStart = 120; }), decor(), true},
      {"decor: no span end", decor([](auto& in) { in.spanEnd.reset(); }), decor(), true},
      {"decor: an intensity that is not a number", decor([](auto& in) { in.intensity = kNaN; }),
       decor([](auto& in) { in.intensity = kNaN; }), true},
  };
}

// The waves do not compare their phase source in the repaint rule, so this is where the link to it
// is checked. The split fill and the bars are tested on both sides, in their rules and here.
std::vector<SourceRow> companionAndDecorSources() {
  Env& e = env();
  auto fill = std::make_shared<SplitFillPainter>(&e.phaseA, kRed);
  // The companion and the week chart merge two sources of their own (their
  // tests listen to them).
  return {
      {"split fill: its progress notifier", fill, &e.phaseA},
      {"bars: its phase notifier", std::make_shared<QueueEqBarsPainter>(true, kRed, &e.phaseA),
       &e.phaseA},
      {"decor: its phase source", decor(), &e.phaseA},
  };
}

std::vector<RepaintRow> markRows() {
  Env& e = env();
  auto telegram = [](TelegramMarkStyle style, kit::Color c) {
    return std::make_shared<TelegramMarkPainter>(style, c);
  };
  // Trailing fields left out of the braces take their defaults, so badge({kBlue}) has a colour but
  // no shader, image or notifier. Rows can then vary one field without naming the ones after it.
  auto badge = [](TesterBadgePainter::Inputs in) {
    return std::make_shared<TesterBadgePainter>(std::move(in));
  };
  const kit::Gradient shader = kit::LinearGradient{
      kit::Alignment::topLeft(), kit::Alignment::bottomRight(), {kRed, kBlue}, {}};
  // The same alignments as `shader` with the two colours in reverse order, so a rule that compared
  // the kind of gradient, its direction or the number of colours would not see the change.
  const kit::Gradient otherShader = kit::LinearGradient{
      kit::Alignment::topLeft(), kit::Alignment::bottomRight(), {kBlue, kRed}, {}};
  // cairo_image_surface_create returns a reference that the caller owns. The two shareImage calls
  // wrap the same surface in separate objects, so the pixels are identical and a painter can tell
  // `image` from `sameImage` by the object alone.
  auto image = kit::shareImage(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
  auto sameImage = kit::shareImage(image->get());
  cairo_surface_destroy(image->get());  // the two references above keep it
  // An absent badge colour is not the same as white: badge({}) against badge({kWhite}) expects a
  // repaint. The image row uses the second wrapper of the same surface and expects one too, so
  // images count by object and not by content.
  return {
      {"google: never", std::make_shared<GoogleMarkPainter>(),
       std::make_shared<GoogleMarkPainter>(), false},
      {"telegram: same", telegram(TelegramMarkStyle::badge, kRed),
       telegram(TelegramMarkStyle::badge, kRed), false},
      {"telegram: badge", telegram(TelegramMarkStyle::plane, kRed),
       telegram(TelegramMarkStyle::badge, kRed), true},
      {"telegram: colour", telegram(TelegramMarkStyle::plane, kBlue),
       telegram(TelegramMarkStyle::plane, kRed), true},
      {"badge: same", badge({kRed, shader, image, &e.notifierA}),
       badge({kRed, shader, image, &e.notifierA}), false},
      {"badge: colour", badge({kBlue}), badge({kRed}), true},
      {"badge: absent colour", badge({}), badge({kit::kWhite}), true},
      {"badge: shader", badge({kRed, otherShader}), badge({kRed, shader}), true},
      {"badge: new image object", badge({kRed, std::nullopt, sameImage}),
       badge({kRed, std::nullopt, image}), true},
      {"badge: repaint notifier", badge({kRed, std::nullopt, nullptr, &e.notifierB}),
       badge({kRed, std::nullopt, nullptr, &e.notifierA}), true},
  };
}

// A nullptr source means that the painter returns none from repaint(), so it changes on screen
// through rebuilds alone. The tester badge hands back the notifier it was given.
std::vector<SourceRow> markSources() {
  Env& e = env();
  return {
      {"google: none", std::make_shared<GoogleMarkPainter>(), nullptr},
      {"telegram: none", std::make_shared<TelegramMarkPainter>(TelegramMarkStyle::badge, kRed),
       nullptr},
      {"badge: its notifier",
       std::make_shared<TesterBadgePainter>(
           TesterBadgePainter::Inputs{kRed, std::nullopt, nullptr, &e.notifierA}),
       &e.notifierA},
  };
}

std::vector<RepaintRow> glowAndRibbonRows() {
  Env& e = env();
  // Takes any callable, so rows without an edit have to pass `same`, which does nothing; there is
  // no null default here. The options are made inside the lambda, so each painter starts from the
  // same base.
  auto glow = [](auto&& edit) {
    GlowOptions o{kRed, {0, 0}, 0.4, 0.5, 0.8, false};
    edit(o);
    return std::make_shared<GlowPainter>(o);
  };
  auto same = [](GlowOptions&) {};
  // Swapping the ribbons' phase notifier expects no repaint, while both colours and the dark flag
  // count. The notifier is still their repaint source, as glowAndRibbonSources() checks.
  auto ribbons = [](const kit::ValueNotifier<double>* phase, kit::Color a, kit::Color b,
                    bool dark) { return std::make_shared<LoginRibbonsPainter>(phase, a, b, dark); };
  // The radius rows differ from the base by 0.01, from 0.4 to 0.41 and from 0.5 to 0.51, so a rule
  // with a tolerance that wide would fail them. Each axis has its own row because the two factors
  // are separate fields.
  return {
      {"glow: same", glow(same), glow(same), false},
      {"glow: colour", glow([](auto& o) { o.color = kBlue; }), glow(same), true},
      {"glow: alignment", glow([](auto& o) {
         // Moves the alignment along x and leaves y at 0, so one changed coordinate has to be
         // enough.
         o.alignment = {0.5, 0};
       }),
       glow(same), true},
      {"glow: radius x", glow([](auto& o) { o.radiusFactorX = 0.41; }), glow(same), true},
      {"glow: radius y", glow([](auto& o) { o.radiusFactorY = 0.51; }), glow(same), true},
      {"glow: opacity", glow([](auto& o) { o.opacity = 0.7; }), glow(same), true},
      {"glow: opacity not a number", glow([](auto& o) { o.opacity = kNaN; }),
       glow([](auto& o) { o.opacity = kNaN; }), true},
      {"glow: contain", glow([](auto& o) { o.contain = true; }), glow(same), true},
      {"ribbons: same", ribbons(&e.phaseA, kRed, kBlue, true),
       ribbons(&e.phaseA, kRed, kBlue, true), false},
      {"ribbons: phase notifier is not compared", ribbons(&e.phaseB, kRed, kBlue, true),
       ribbons(&e.phaseA, kRed, kBlue, true), false},
      {"ribbons: colour A", ribbons(&e.phaseA, kBlue, kBlue, true),
       ribbons(&e.phaseA, kRed, kBlue, true), true},
      {"ribbons: colour B", ribbons(&e.phaseA, kRed, kRed, true),
       ribbons(&e.phaseA, kRed, kBlue, true), true},
      {"ribbons: dark", ribbons(&e.phaseA, kRed, kBlue, false),
       ribbons(&e.phaseA, kRed, kBlue, true), true},
      {"panel glyph: same", std::make_shared<PanelGlyphPainter>(true, true, kRed),
       std::make_shared<PanelGlyphPainter>(true, true, kRed), false},
      {"panel glyph: left", std::make_shared<PanelGlyphPainter>(false, true, kRed),
       std::make_shared<PanelGlyphPainter>(true, true, kRed), true},
      {"panel glyph: open", std::make_shared<PanelGlyphPainter>(true, false, kRed),
       std::make_shared<PanelGlyphPainter>(true, true, kRed), true},
      {"panel glyph: colour", std::make_shared<PanelGlyphPainter>(true, true, kBlue),
       std::make_shared<PanelGlyphPainter>(true, true, kRed), true},
  };
}

// The glow and the panel glyph draw from fixed values and have no source. The ribbons have to
// return phaseA itself, the object they were built with.
std::vector<SourceRow> glowAndRibbonSources() {
  Env& e = env();
  return {
      {"glow: none", std::make_shared<GlowPainter>(GlowOptions{kRed, {0, 0}, 0.4, 0.5, 0.8, false}),
       nullptr},
      {"ribbons: the phase", std::make_shared<LoginRibbonsPainter>(&e.phaseA, kRed, kBlue, true),
       &e.phaseA},
      {"panel glyph: none", std::make_shared<PanelGlyphPainter>(true, true, kRed), nullptr},
  };
}

std::vector<RepaintRow> seekAndToolRows() {
  // The inputs go in by position, from progress and thickness to the thumb colour. Track is red
  // and progress is blue, so their rows set the opposite colour; the segment is red and the thumb
  // is white.
  auto seek = [](void (*edit)(SeekTrackInputs&)) {
    SeekTrackInputs in{0.4, 4, kRed, kBlue, true, 0.2, 0.3, kRed, 6, 5.5, kit::kWhite};
    if (edit) edit(in);
    return std::make_shared<SeekTrackPainter>(in);
  };
  // One painter serves as `prev` for most seek rows, which works because the comparison does not
  // change it. The row with a progress that is not a number builds both of its sides, since this
  // base holds 0.4.
  auto base = seek(nullptr);
  auto crop = [](kit::Rect r, CropShape s) { return std::make_shared<CropOverlayPainter>(r, s); };
  auto image = kit::shareImage(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
  auto sameImage = kit::shareImage(image->get());
  // Drops the reference that came with the surface's creation; without this call the surface would
  // leak. It stays alive through the two wrappers, which share it.
  cairo_surface_destroy(image->get());
  // The three arguments are compared in two ways. The image counts by object, so the second
  // wrapper of the same surface repaints, while the point counts by value: two separately built
  // {0.5, 0.5} are equal.
  auto loupe = [](kit::ImageRef i, kit::Offset p, kit::Color c) {
    return std::make_shared<ColorLoupePainter>(i, p, c);
  };
  const kit::Rect r{10, 10, 60, 50};
  // The crop row changes the last number of the rectangle from 50 to 51, so a difference of one is
  // enough. The dashed border's radius does not count: 8 against the default expects no repaint,
  // and the border colour alone decides.
  return {
      {"seek: same inputs", seek(nullptr), base, false},
      {"seek: minimum segment width is not compared",
       seek([](auto& in) { in.minSegmentWidth = 2; }), base, false},
      {"seek: progress", seek([](auto& in) { in.progress = 0.5; }), base, true},
      {"seek: progress not a number", seek([](auto& in) { in.progress = kNaN; }),
       seek([](auto& in) { in.progress = kNaN; }), true},
      {"seek: thickness", seek([](auto& in) { in.thickness = 3; }), base, true},
      {"seek: track colour", seek([](auto& in) { in.trackColour = kBlue; }), base, true},
      {"seek: progress colour", seek([](auto& in) { in.progressColour = kRed; }), base, true},
      {"seek: show segment", seek([](auto& in) { in.showSegment = false; }), base, true},
      {"seek: segment start", seek([](auto& in) { in.segmentStart = 0.25; }), base, true},
      {"seek: segment end", seek([](auto& in) { in.segmentEnd = 0.35; }), base, true},
      {"seek: segment colour", seek([](auto& in) { in.segmentColour = kBlue; }), base, true},
      {"seek: thumb radius", seek([](auto& in) { in.thumbRadius = 0; }), base, true},
      {"seek: thumb colour", seek([](auto& in) { in.thumbColour = kRed; }), base, true},
      {"crop: same", crop(r, CropShape::circle), crop(r, CropShape::circle), false},
      {"crop: rectangle", crop({10, 10, 60, 51}, CropShape::circle), crop(r, CropShape::circle),
       true},
      {"crop: circle", crop(r, CropShape::rectangle), crop(r, CropShape::circle), true},
      {"loupe: same image object, equal point", loupe(image, {0.5, 0.5}, kRed),
       loupe(image, {0.5, 0.5}, kRed), false},
      {"loupe: new image object", loupe(sameImage, {0.5, 0.5}, kRed),
       loupe(image, {0.5, 0.5}, kRed), true},
      {"loupe: point", loupe(image, {0.5, 0.6}, kRed), loupe(image, {0.5, 0.5}, kRed), true},
      {"loupe: colour", loupe(image, {0.5, 0.5}, kBlue), loupe(image, {0.5, 0.5}, kRed), true},
      {"dashed: same", std::make_shared<DashedBorderPainter>(kRed),
       std::make_shared<DashedBorderPainter>(kRed), false},
      {"dashed: radius is not compared", std::make_shared<DashedBorderPainter>(kRed, 8),
       std::make_shared<DashedBorderPainter>(kRed), false},
      {"dashed: colour", std::make_shared<DashedBorderPainter>(kBlue),
       std::make_shared<DashedBorderPainter>(kRed), true},
  };
}

std::vector<RepaintRow> smallRows() {
  // The inputs are the gains, the minimum of -12, the maximum of 12, the inset, the line colour
  // and the guide colour. The inset is the one field whose edit expects no repaint.
  auto curve = [](void (*edit)(EqCurvePainter::Inputs&)) {
    EqCurvePainter::Inputs in{{3, -2, 0, 5}, -12, 12, 10, kRed, kBlue};
    if (edit) edit(in);
    return std::make_shared<EqCurvePainter>(in);
  };
  auto base = curve(nullptr);
  auto rings = [](kit::Color a, kit::Color b) {
    return std::make_shared<TogetherRingsPainter>(a, b);
  };
  // No colour means that the flame is drawn in full colour. That state equals itself and differs
  // from any single colour, so the optional has to be compared as a whole and not just by the
  // value inside it.
  auto flame = [](std::optional<kit::Color> c) { return std::make_shared<StreakFlamePainter>(c); };
  return {
      {"eq curve: same", curve(nullptr), base, false},
      {"eq curve: gains moved by 0.004 dB keep the picture", curve([](auto& in) {
         // Each of the four gains moves by 0.004, which adds up to 0.016, more than the single
         // move of 0.006 that repaints in the next row. The limit therefore lies between 0.004 and
         // 0.006 and applies to each value, not to the sum. The row that appends a value keeps the
         // first four equal, so the length has to be checked too.
         in.values = {3.004, -2.004, 0.004, 5.004};
       }),
       base, false},
      {"eq curve: a move of 0.006 dB repaints", curve([](auto& in) { in.values[1] = -2.006; }),
       base, true},
      {"eq curve: one more value", curve([](auto& in) { in.values.push_back(5); }), base, true},
      {"eq curve: inset is not compared", curve([](auto& in) { in.inset = 4; }), base, false},
      {"eq curve: minimum", curve([](auto& in) { in.minimum = -6; }), base, true},
      {"eq curve: maximum", curve([](auto& in) { in.maximum = 6; }), base, true},
      {"eq curve: maximum not a number", curve([](auto& in) { in.maximum = kNaN; }),
       curve([](auto& in) { in.maximum = kNaN; }), true},
      {"eq curve: line colour", curve([](auto& in) { in.lineColour = kBlue; }), base, true},
      {"eq curve: guide colour", curve([](auto& in) { in.guideColour = kRed; }), base, true},
      {"rings: same", rings(kRed, kBlue), rings(kRed, kBlue), false},
      {"rings: colour A", rings(kBlue, kBlue), rings(kRed, kBlue), true},
      {"rings: colour B", rings(kRed, kRed), rings(kRed, kBlue), true},
      {"flame: both full colour", flame(std::nullopt), flame(std::nullopt), false},
      {"flame: same colour", flame(kRed), flame(kRed), false},
      {"flame: a colour against full colour", flame(kRed), flame(std::nullopt), true},
      {"flame: colour", flame(kBlue), flame(kRed), true},
  };
}

}  // namespace

// A family's rows run only if its function is in the list below, so a new function has to be added
// here as well. Rows are gathered first and checked afterwards; their painters stay alive through
// the shared pointers they hold, and what those refer to stays alive in env().
TEST(RepaintRules, Table) {
  std::vector<RepaintRow> rows;
  for (auto family : {qrRows, selectionRows, progressRows, weekAndBarsRows, decorRows, markRows,
                      glowAndRibbonRows, seekAndToolRows, smallRows, vinylRows, decorationRows})
    for (auto& r : family()) rows.push_back(std::move(r));
  for (const RepaintRow& r : rows) {
    // Checked without stopping, so one run reports all the rows that fail, each by its name. The
    // second check swaps the sides, which means that a row cannot describe a rule that works in
    // one direction only, such as repainting when a value appears but not when it goes.
    EXPECT_EQ(repaints(*r.next, *r.prev), r.repaints) << r.name;
    // Every compared field is compared both ways.
    EXPECT_EQ(repaints(*r.prev, *r.next), r.repaints) << r.name << " (reversed)";
  }
}

// The QR code, vinyl, seek and tool, and small painters have no source rows, so the table above is
// what covers them here. The companion and the week chart appear in that table too, but not in
// this list.
TEST(RepaintRules, Sources) {
  std::vector<SourceRow> rows;
  for (auto family : {selectionSources, companionAndDecorSources, markSources, glowAndRibbonSources,
                      decorationSources})
    for (auto& r : family()) rows.push_back(std::move(r));
  // Compares addresses, not values: a painter that returned phaseB in place of phaseA would fail
  // although both hold 0.45. For a painter without a source, both sides are null.
  for (const SourceRow& r : rows) EXPECT_EQ(r.painter->repaint(), r.source) << r.name;
}
