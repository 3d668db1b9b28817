// Frame costs of the drawn toolkit on a 1280×820 scene of typical complexity:
// a blurred artwork backdrop, a sidebar, a header, a 10,000-row track list and
// a player bar. Reference: copying one finished 1280×820 frame (the least any
// frame costs); the ratios say how many frame copies a frame is worth.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/ui/painting/blur.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"

using namespace zevo::kit;

namespace {

// The target surfaces and every render call use this one size, so the scene fills exactly the
// frame that the reference copies.
constexpr Size kWindow{1280, 820};

// Draws a square picture: a diagonal gradient with a translucent white disc on it. The hue feeds
// the red and blue of the first stop and the green of the second, so different hues give different
// pixels.
ImageRef makeArtwork(int size, double hue) {
  CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  CairoContext cr(cairo_create(s.get()));
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, size, size);
  cairo_pattern_add_color_stop_rgb(p, 0, hue, 0.3, 1 - hue);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.1, hue, 0.5);
  cairo_set_source(cr.get(), p);
  cairo_paint(cr.get());
  // The context holds its own reference to the pattern while it is the source, so this only gives
  // up the one from creation.
  cairo_pattern_destroy(p);
  cairo_set_source_rgba(cr.get(), 1, 1, 1, 0.4);
  cairo_arc(cr.get(), size * 0.6, size * 0.4, size * 0.25, 0, 6.283);
  cairo_fill(cr.get());
  return shareImage(s.get());
}

// Holds what has to outlive one view tree: the scroll controller and the pictures. build() reads
// them afresh on each call, so a changed backdrop or flag shows only after building again and
// passing the result to setView().
struct Scene {
  std::shared_ptr<ScrollController> list = std::make_shared<ScrollController>();
  std::vector<ImageRef> covers;
  ImageRef backdrop = makeArtwork(256, 0.7);
  bool withBackdrop = true;

  Scene() {
    // Eight hues from 0 to 0.875, shared by all the rows.
    for (int i = 0; i < 8; ++i) covers.push_back(makeArtwork(96, i / 8.0));
  }

  ViewPtr build() {
    const TextStyle base{.family = "DejaVu Sans", .size = 14, .color = kWhite};
    const TextStyle dim = base.withColor(Color{1, 1, 1, 0.6}).withSize(12);
    Children nav;
    for (const char* name : {"Главная", "Поиск", "Библиотека", "Избранное", "Неделя", "История", "Профиль",
                             "Настройки", "Аккаунт", "Уведомления", "Вместе", "Плеер"}) {
      nav.push_back(padding(EdgeInsets::symmetric(16, 10),
                            row({decorated({.color = Color{1, 1, 1, 0.15}, .borderRadius = BorderRadius::circular(6)},
                                           sizedBox(20, 20)),
                                 sizedBox(12, {}), text(name, base)})));
    }
    auto sidebar = repaintBoundary(decorated({.color = Color{0, 0, 0, 0.35}},
                                             sizedBox(240, {}, column(nav, {.crossAxisAlignment = CrossAxisAlignment::start}))));
    // A local copy hides the member so that the row builder can capture the pictures by value; it
    // then does not depend on the Scene when the list calls it later.
    auto covers = this->covers;
    // Builds one row from its index alone, so a row looks the same whenever it is built again. Row
    // 9 takes cover 9 % 8 = 1 and shows the length 6:19; the seconds run from 10 to 59 and need no
    // zero padding.
    auto rowView = [covers, base, dim](BuildContext&, int i) -> ViewPtr {
      const std::string n = std::to_string(i + 1);
      // The vertical padding of 8 on both sides and the 40 pixel cover add up to 56, the row
      // height given to the list below. Change them together.
      return repaintBoundary(padding(
          EdgeInsets::symmetric(24, 8),
          row({clipRRect(BorderRadius::circular(6),
                         image(covers[size_t(i) % covers.size()], {.width = 40, .height = 40, .fit = BoxFit::cover})),
               sizedBox(14, {}),
               expanded(column({text("Трек номер " + n + " — длинное название", base.withWeight(600),
                                     {.maxLines = 1}),
                                text("Исполнитель " + n, dim, {.maxLines = 1})},
                               {.crossAxisAlignment = CrossAxisAlignment::start, .mainAxisSize = MainAxisSize::min})),
               text(std::to_string(2 + i % 5) + ":" + std::to_string(10 + i % 50),
                    TextStyle{.family = "DejaVu Sans", .size = 13, .color = Color{1, 1, 1, 0.6},
                              .tabularFigures = true})})));
    };
    auto header = padding(EdgeInsets::only(24, 28, 24, 12),
                          column({text("Моя волна", base.withSize(28).withWeight(700)),
                                  text("10 000 треков · 612 часов", dim)},
                                 {.crossAxisAlignment = CrossAxisAlignment::start, .mainAxisSize = MainAxisSize::min}));
    // The list takes the height that the header and the player leave. Its content is 10000 * 56 =
    // 560,000 pixels high, and the controller is the Scene's own, so a benchmark can scroll it
    // from outside.
    auto list = expanded(repaintBoundary(listView(10000, 56, rowView, {.controller = this->list})));
    // The height of 80 is the 56 pixel cover plus 12 of padding above and below. The bar and its
    // round button each cast a blurred shadow, which is what the shadow counter of the full
    // repaint is about.
    auto player = repaintBoundary(decorated(
        {.color = Color::fromARGB(0xF0181820),
         .boxShadow = {BoxShadow{.color = Color{0, 0, 0, 0.5}, .offset = {0, -2}, .blurRadius = 24}}},
        sizedBox({}, 80,
                 padding(EdgeInsets::symmetric(24, 12),
                         row({clipRRect(BorderRadius::circular(8), image(covers[0], {.width = 56, .height = 56})),
                              sizedBox(16, {}),
                              expanded(column({text("Сейчас играет", base.withWeight(600)),
                                               decorated({.gradient = LinearGradient{.colors = {Color{1, 0.4, 0.4, 1},
                                                                                                  Color{0.5, 0.4, 1, 1}}},
                                                          .borderRadius = BorderRadius::circular(999)},
                                                         sizedBox({}, 4))},
                                              {.mainAxisAlignment = MainAxisAlignment::center,
                                               .crossAxisAlignment = CrossAxisAlignment::stretch})),
                              sizedBox(16, {}),
                              decorated({.color = kWhite,
                                         .boxShadow = {BoxShadow{.color = Color{1, 1, 1, 0.3}, .blurRadius = 16}},
                                         .shape = BoxShape::circle},
                                        sizedBox(44, 44))})))));
    auto content = column({header, list, player}, {.crossAxisAlignment = CrossAxisAlignment::stretch});
    // The blur keeps its own device-resolution picture while its input is
    // unchanged, so a repaint boundary around it would only add a layer.
    auto backdrop = opacity(0.6, blur(24, image(this->backdrop, {.fit = BoxFit::cover})));
    // An empty box takes the backdrop's place, so the stack keeps its three layers and the tree
    // holds no blur at all.
    if (!withBackdrop) backdrop = sizedBox(0, 0);
    // Painted from the bottom up: an opaque ground, the backdrop at 60%, then the sidebar and
    // content. As the ground covers the window, a render leaves nothing of the previous frame
    // showing through.
    return stack({fill(colored(Color::fromARGB(0xFF101014))), fill(backdrop),
                  fill(row({sidebar, expanded(content)}, {.crossAxisAlignment = CrossAxisAlignment::stretch}))});
  }
};

// Marks the node and everything below it for painting. Layout is not marked, so the repaint
// benchmarks measure painting rather than measuring text and boxes again. The tree must have been
// rendered once before, so that the list has its visible rows.
void markAllDirty(RenderNode* n) {
  n->markNeedsPaint();
  for (auto& c : n->children()) markAllDirty(c.get());
}

struct Frame {
  // The surface is declared before the context because the context is created from it; members are
  // also destroyed in reverse order.
  CairoSurface target{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWindow.width), int(kWindow.height))};
  CairoContext cr{cairo_create(target.get())};
  // Sets every pixel to transparent. The save and restore bring the normal operator back;
  // otherwise the next render would erase instead of draw.
  void clear() {
    cairo_save(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
    cairo_restore(cr.get());
  }
};

void BM_Reference_CopyFrame(benchmark::State& state) {
  Frame src, dst;
  // The source is 90% opaque, so OVER has to blend each pixel with the one below. The reference is
  // therefore a blended copy, not a plain memory copy.
  cairo_set_source_rgba(src.cr.get(), 0.2, 0.3, 0.4, 0.9);
  cairo_paint(src.cr.get());
  cairo_set_operator(dst.cr.get(), CAIRO_OPERATOR_OVER);
  for (auto _ : state) {
    cairo_set_source_surface(dst.cr.get(), src.target.get(), 0, 0);
    cairo_paint(dst.cr.get());
    // Flushing inside the loop, here and in the other benchmarks, keeps any pending drawing within
    // the time measured.
    cairo_surface_flush(dst.target.get());
  }
}
BENCHMARK(BM_Reference_CopyFrame)->Unit(benchmark::kMillisecond);

void BM_FirstFrame(benchmark::State& state) {
  Scene scene;
  Frame f;
  for (auto _ : state) {
    // A new root in each iteration means no render tree carries over: building the views, layout,
    // painting and tearing down are all timed. The pictures and the target are made once, outside
    // the loop.
    UiRoot root;
    root.setView(scene.build());
    root.render(f.cr.get(), kWindow);
    cairo_surface_flush(f.target.get());
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
  Scene scene;
  // Must be set before build(), which reads it to decide whether the blur goes into the tree.
  scene.withBackdrop = state.range(0) != 0;
  Frame f;
  UiRoot root;
  root.setView(scene.build());
  // The first frame is rendered outside the loop, so layout and the first build of the rows are
  // not counted.
  root.render(f.cr.get(), kWindow);
  for (auto _ : state) {
    markAllDirty(root.renderRoot());  // every cache invalid: a full repaint
    f.clear();
    root.render(f.cr.get(), kWindow);
    cairo_surface_flush(f.target.get());
  }
  // Read once at the end: the cache's total of misses, not a figure per frame. Marking nodes dirty
  // does not by itself empty this cache, so a total that grows with the iterations would mean
  // shadows are blurred again on every frame.
  state.counters["shadow_blurs"] = double(shadowCacheStats().misses);
}

// A new backdrop picture on every frame: the blur cannot reuse its last
// result (what a track change costs once).
void BM_FullRepaintNewBackdrop(benchmark::State& state) {
  Scene scene;
  Frame f;
  UiRoot root;
  root.setView(scene.build());
  root.render(f.cr.get(), kWindow);
  int i = 0;
  for (auto _ : state) {
    // Drawing the picture and rebuilding the views are left out of the time; what is timed is the
    // repaint with the new blur.
    state.PauseTiming();
    // The hues repeat after ten frames, but each frame still gets a newly made image. It has to be
    // assigned before build(), which puts the current backdrop into the tree.
    scene.backdrop = makeArtwork(256, (i++ % 10) / 10.0);
    root.setView(scene.build());
    state.ResumeTiming();
    markAllDirty(root.renderRoot());
    f.clear();
    root.render(f.cr.get(), kWindow);
    cairo_surface_flush(f.target.get());
  }
}
BENCHMARK(BM_FullRepaintNewBackdrop)->Unit(benchmark::kMillisecond);
// Argument: 1 with the blurred backdrop, 0 without (what the backdrop costs).
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  Scene scene;
  Frame f;
  UiRoot root;
  root.setView(scene.build());
  root.render(f.cr.get(), kWindow);
  double y = 0;
  for (auto _ : state) {
    // At 7 pixels a frame and 56 a row, a new row comes into view every eighth frame; the frames
    // between only move rows already there.
    y += 7;  // a wheel glide step
    // Goes back to the top after row 9000, about 72,000 frames on, well before the end of the
    // list, where the offset could no longer advance.
    if (y > 56 * 9000) y = 0;
    // Nothing is marked dirty by hand here: the controller's change alone decides what the next
    // render has to redo, which is the cost being measured.
    scene.list->jumpTo(y);
    root.render(f.cr.get(), kWindow);
    cairo_surface_flush(f.target.get());
  }
  // Once nothing changes nothing should be scheduled.
  root.render(f.cr.get(), kWindow);
  // Expected to be 0; a 1 means the scene keeps asking for frames although nothing moves.
  state.counters["idle_needs_frame"] = root.needsFrame() ? 1 : 0;
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// ZEVO_BENCH_PNG=path writes the scene's first frame, to look at.
int main(int argc, char** argv) {
  if (const char* png = std::getenv("ZEVO_BENCH_PNG")) {
    // The picture has a scene, target and root of its own, all gone before the first benchmark
    // starts.
    Scene scene;
    Frame f;
    UiRoot root;
    root.setView(scene.build());
    root.render(f.cr.get(), kWindow);
    cairo_surface_flush(f.target.get());
    // Any older file at the path is removed first, so a picture found there afterwards comes from
    // this run.
    std::remove(png);
    writePng(f.target.get(), png);
  }
  benchmark::Initialize(&argc, argv);
  // Initialize() takes the flags it knows out of argv; anything left over is an error and ends the
  // program before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
