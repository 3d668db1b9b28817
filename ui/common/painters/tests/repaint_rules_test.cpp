// When each shared painter repaints: one row per compared field, the new
// painter against the one it replaces; and the repaint source each painter
// carries between rebuilds. Each family of painters adds its rows in a
// function of its own and lists it in the tests below.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/animation_controller.h"
#include "toolkit/ui/frame_scheduler.h"
#include "toolkit/ui/render_effects.h"
#include "ui/common/painters/qr_matrix_painter.h"
#include "ui/common/painters/selection_painters.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using namespace std::chrono_literals;

namespace {

using PainterPtr = std::shared_ptr<const kit::Painter>;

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
  const kit::Listenable* source;
};

// A painter of another kind always repaints; else its own test decides.
bool repaints(const kit::Painter& next, const kit::Painter& prev) {
  if (typeid(next) != typeid(prev)) return true;
  return next.shouldRepaint(prev);
}

// Objects the painters refer to (controllers, notifiers); they outlive
// every row.
struct Env {
  kit::FrameScheduler scheduler;
  kit::AnimationController controllerA{scheduler, 220ms};
  kit::AnimationController controllerB{scheduler, 220ms};
  kit::ChangeNotifier notifierA, notifierB;
  kit::MergedListenable mergedA = kit::merge({&controllerA, &notifierA});
};

Env& env() {
  static Env e;
  return e;
}

const kit::Color kRed = kit::Color::fromARGB(0xFFE53935), kBlue = kit::Color::fromARGB(0xFF1E88E5);

std::vector<RepaintRow> qrRows() {
  auto modules = std::make_shared<const QrMatrix>(encodeQr("VORODU:ABCDEFGH"));
  auto sameModules = std::make_shared<const QrMatrix>(*modules);
  auto painter = [](std::shared_ptr<const QrMatrix> m, kit::Color dark = kit::kBlack) {
    return std::make_shared<QrMatrixPainter>(std::move(m), 4, dark);
  };
  return {
      {"qr: same matrix object", painter(modules), painter(modules), false},
      {"qr: new matrix with the same modules", painter(sameModules), painter(modules), true},
      {"qr: colours are not compared", painter(modules, kit::kWhite), painter(modules), false},
  };
}

RectCallback rectOf(std::optional<kit::Rect> r) {
  return [r] { return r; };
}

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
         in.previousRect = rectOf(kit::Rect{0, 40, 100, 70});
       }),
       highlight(), true},
      {"highlight: fallback rectangle", highlight([](auto& in) {
         in.fallbackRect = rectOf(kit::Rect{0, 0, 100, 30});
       }),
       highlight(), true},
      {"highlight: measured target", highlight([](auto& in) {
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

}  // namespace

TEST(RepaintRules, Table) {
  std::vector<RepaintRow> rows;
  for (auto family : {qrRows, selectionRows})
    for (auto& r : family()) rows.push_back(std::move(r));
  for (const RepaintRow& r : rows) {
    EXPECT_EQ(repaints(*r.next, *r.prev), r.repaints) << r.name;
    // Every compared field is compared both ways.
    EXPECT_EQ(repaints(*r.prev, *r.next), r.repaints) << r.name << " (reversed)";
  }
}

TEST(RepaintRules, Sources) {
  std::vector<SourceRow> rows;
  for (auto family : {selectionSources})
    for (auto& r : family()) rows.push_back(std::move(r));
  for (const SourceRow& r : rows) EXPECT_EQ(r.painter->repaint(), r.source) << r.name;
}
