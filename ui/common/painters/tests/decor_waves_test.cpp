// The decorative waves painter and the animated decorative tile that drives
// it from the shared animation clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>

#include "tests/support/png_compare.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/memory_profile.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/common/painters/decor_raster.h"
#include "ui/common/painters/decor_waves_painter.h"
#include "ui/common/painters/tests/frame_recorder.h"
#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::ui::testing::blank;
using zevo::ui::testing::FrameRecorder;
using zevo::ui::testing::paintAlone;
using zevo::ui::testing::PainterSheet;
using zevo::ui::testing::pixel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const kit::Color kPrimary = kit::Color::fromARGB(0xFFB69DF8),
                 kSecond = kit::Color::fromARGB(0xFF7FD0FF),
                 kGlow = kit::Color::fromARGB(0xFF5B3FA8);

DecorWavesInputs waves(const kit::ValueNotifier<double>* phase, double level, bool dark) {
  DecorWavesInputs in;
  in.phase = phase;
  in.level = [level] { return level; };
  in.colourA = kPrimary;
  in.colourB = kSecond;
  in.colourC = kGlow;
  in.dark = dark;
  in.glows = true;
  in.thickness = 1.08;
  in.baseLine = 0.56;
  in.spacing = 0.14;
  return in;
}

std::vector<double> stopOffsets(cairo_pattern_t* p) {
  int n = 0;
  cairo_pattern_get_color_stop_count(p, &n);
  std::vector<double> v;
  for (int i = 0; i < n; ++i) {
    double o, r, g, b, a;
    cairo_pattern_get_color_stop_rgba(p, i, &o, &r, &g, &b, &a);
    v.push_back(o);
  }
  return v;
}

// A tile environment of the test's own: clock, quality, wheel glides, test
// binding and a player whose playing flag the test sets.
struct TileHarness {
  explicit TileHarness(kit::Size size = {400, 120}) : rec(size) {
    env.clock = &rec.clock;
    env.quality = &quality;
    env.wheelScrolling = &wheel;
    env.testBinding = [this] { return testBinding; };
    env.playing = [this] { return playing; };
    env.playingChanges = [this](std::function<void(bool)> fn) {
      const int id = next++;
      listeners[id] = std::move(fn);
      return kit::Subscription([this, id] { listeners.erase(id); });
    };
    theme = {kPrimary, kSecond, kGlow, kit::Color::fromARGB(0xFF2E5A73), false, true};
  }
  ~TileHarness() { rec.root.setView(nullptr); }

  void show(AnimatedDecorTileOptions o) {
    o.env = &env;
    o.theme = theme;
    rec.root.setView(animatedDecorTile(std::move(o)));
    rec.frame();
  }
  void setPlaying(bool v) {
    playing = v;
    auto copy = listeners;
    for (auto& [id, fn] : copy) fn(v);
  }
  const DecorWavesPainter* painter() const { return find(rec.root.renderRoot()); }
  double level() const { return painter()->inputs().level(); }
  double phase() const { return painter()->inputs().phase->value(); }
  // In the reduced quality the clock runs a timer only while it has
  // subscribers: 160 ms for the normal set, 85 ms with a fast subscriber.
  std::optional<double> timerMs() const {
    auto t = rec.clock.timerInterval();
    if (!t) return std::nullopt;
    return std::chrono::duration<double, std::milli>(*t).count();
  }

  static const DecorWavesPainter* find(kit::RenderNode* n) {
    if (!n) return nullptr;
    if (auto* c = dynamic_cast<kit::RenderCustomPaint*>(n)) {
      if (auto* p = dynamic_cast<const DecorWavesPainter*>(c->painter())) return p;
    }
    for (const auto& child : n->children())
      if (auto* p = find(child.get())) return p;
    return nullptr;
  }

  FrameRecorder rec;
  kit::ValueNotifier<kit::AnimationQuality> quality{kit::AnimationQuality::smooth};
  kit::ValueNotifier<bool> wheel{false};
  bool testBinding = false;
  std::optional<bool> playing = true;
  std::map<int, std::function<void(bool)>> listeners;
  int next = 0;
  DecorTheme theme;
  DecorTileEnv env;
};

}  // namespace

TEST(DecorWaves, GoldenSheet) {
  kit::ValueNotifier<double> phase(2.4);
  PainterSheet sheet(420, 400, kit::Color::fromARGB(0xFF121016));
  DecorWavesInputs light = waves(&phase, 0, false);
  sheet.cell(10, 10, {400, 120}, DecorWavesPainter(light), kit::Color::fromARGB(0xFFF6F2FA));
  DecorWavesInputs dark = waves(&phase, 1, true);
  dark.boost = true;
  sheet.cell(10, 140, {400, 120}, DecorWavesPainter(dark));
  DecorWavesInputs span = waves(&phase, 1, true);
  span.glows = false;
  span.spanStart = 100;
  span.spanEnd = 300;
  sheet.cell(10, 270, {400, 120}, DecorWavesPainter(span));
  EXPECT_TRUE(sheet.matches("decor_waves"));
}

TEST(DecorWaves, StrandGradientStops) {
  const kit::Rect box{0, 0, 400, 120};
  kit::CairoPattern span = decorWavesGradient(box, false, 400, 0.5, kPrimary, kSecond, 100, 300);
  const std::vector<double> want{0, 0.12, 0.25, 0.36, 0.64, 0.75, 0.88, 1};
  const std::vector<double> got = stopOffsets(span.get());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
  // Too narrow a span, or too narrow a box: the plain fade.
  for (auto [w, s, e] :
       {std::tuple{400.0, 10.0, 30.0}, {100.0, 10.0, 90.0}, {400.0, kNaN, 300.0}}) {
    kit::CairoPattern plain = decorWavesGradient(box, true, w, 0.5, kPrimary, kSecond, s, e);
    EXPECT_EQ(stopOffsets(plain.get()), (std::vector<double>{0, 0.2, 0.8, 1})) << w << " " << s;
  }
}

TEST(DecorWaves, DrawsNothingInTinyBoxesOrAtNoIntensity) {
  kit::ValueNotifier<double> phase(1);
  DecorWavesInputs in = waves(&phase, 1, true);
  EXPECT_TRUE(blank(paintAlone(DecorWavesPainter(in), {7, 100}).get()));
  EXPECT_TRUE(blank(paintAlone(DecorWavesPainter(in), {100, 5}).get()));
  for (double i : {0.01, kNaN}) {
    in.intensity = i;
    EXPECT_TRUE(blank(paintAlone(DecorWavesPainter(in), {100, 50}).get()));
  }
  // Thickness, base line, spacing and phase that are not numbers are drawn
  // as 0 instead of reaching Cairo's paths.
  in.intensity = 1;
  in.thickness = in.baseLine = in.spacing = kNaN;
  phase.set(kNaN);
  paintAlone(DecorWavesPainter(in), {300, 80});
}

// The strands and glows are drawn on the pixel grid while the canvas is
// only scaled and shifted; a mirrored canvas goes through Cairo's stroker,
// blur and radial gradients instead, and shows the same picture.
TEST(DecorWaves, MirroredCanvasShowsTheSamePicture) {
  kit::ValueNotifier<double> phase(3.1);
  DecorWavesInputs in = waves(&phase, 0.8, true);
  in.boost = true;
  DecorWavesPainter painter(in);
  const kit::Size size{360, 120};
  kit::CairoSurface direct = paintAlone(painter, size);
  kit::CairoSurface mirrored(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 360, 120));
  {
    kit::CairoContext cr(cairo_create(mirrored.get()));
    cairo_translate(cr.get(), 360, 0);
    cairo_scale(cr.get(), -1, 1);
    painter.paint(cr.get(), size);
    EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
  }
  kit::CairoSurface back(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 360, 120));
  {
    kit::CairoContext cr(cairo_create(back.get()));
    cairo_translate(cr.get(), 360, 0);
    cairo_scale(cr.get(), -1, 1);
    cairo_set_source_surface(cr.get(), mirrored.get(), 0, 0);
    cairo_paint(cr.get());
  }
  cairo_surface_flush(back.get());
  const auto result =
      zevo::test::compare_surfaces(direct.get(), back.get(), {12, 360 * 120 / 100, {}});
  EXPECT_TRUE(result.match) << result.message;
}

TEST(DecorWaves, OutOfRangeInputsKeepCairoHealthy) {
  kit::ValueNotifier<double> phase(0);
  const double values[] = {kNaN, std::numeric_limits<double>::infinity(), -1, 0, 0.5, 1, 3};
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 100));
  kit::CairoContext cr(cairo_create(img.get()));
  for (double v : values) {
    phase.set(v);
    DecorWavesInputs in = waves(&phase, v, v > 0.5);
    in.animate = true;
    in.thickness = in.baseLine = in.spacing = v;
    in.spanStart = v * 100;
    in.spanEnd = v * 300;
    DecorWavesPainter p(in);
    for (kit::Size size : {kit::Size{8, 6}, kit::Size{130, 40}, kit::Size{300, 100}})
      p.paint(cr.get(), size);
  }
  EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
}

// A glow composited by hand gives Cairo's bytes: over a varied picture,
// through masks of every byte, in colours and alphas from none to full,
// cut by the clip and the surface's edges.
TEST(DecorWaves, GlowCompositedByHandGivesCairosBytes) {
  std::mt19937 random(51);
  auto surfaceOfNoise = [&](cairo_format_t format, int w, int h) {
    kit::CairoSurface s(cairo_image_surface_create(format, w, h));
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (format == CAIRO_FORMAT_A8) {
          // Runs of zeros and of full coverage beside every other byte.
          const unsigned v = random() % 4 == 0 ? 0 : random() % 5 == 0 ? 255 : random() % 256;
          data[y * stride + x] = (x / 9) % 3 == 0 ? 0 : v;
        } else {
          // Premultiplied: no channel above its alpha.
          const unsigned a = random() % 3 == 0 ? 255 : random() % 256;
          std::uint32_t p = a << 24;
          for (int shift : {16, 8, 0}) p |= (random() % (a + 1)) << shift;
          reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = p;
        }
      }
    cairo_surface_mark_dirty(s.get());
    return s;
  };
  struct Case {
    kit::Color colour;
    double a;
    int x, y;                       // the mask's place
    std::optional<kit::Rect> clip;  // whole pixels
  } cases[] = {
      {kGlow, 0.5, 10, 7, {}},
      {kPrimary, 0.2417, -13, -5, {}},                  // cut at the top-left edge
      {kSecond, 0.72, 40, 30, {}},                      // cut at the bottom-right edge
      {kit::Color::fromARGB(0xFFFFFFFF), 1, 3, 3, {}},  // opaque white
      {kit::Color::fromARGB(0xFF000000), 0.999, 5, 0, {}},
      {kit::Color::fromARGB(0xFF123456), 0.003, 0, 0, {}},  // below one step of alpha
      {kGlow, 0.61, 2, 4, kit::Rect{7, 5, 53, 31}},
      {kPrimary, 0.35, -4, 9, kit::Rect{0, 0, 19, 60}},
  };
  const int w = 67, h = 45;
  kit::CairoSurface mask = surfaceOfNoise(CAIRO_FORMAT_A8, 37, 29);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alpha " << c.a << " at " << c.x << "," << c.y);
    kit::CairoSurface base = surfaceOfNoise(CAIRO_FORMAT_ARGB32, w, h);
    kit::CairoSurface byCairo(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
        byHand(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    for (cairo_surface_t* s : {byCairo.get(), byHand.get()}) {
      kit::CairoContext cr(cairo_create(s));
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr.get(), base.get(), 0, 0);
      cairo_paint(cr.get());
    }
    {
      kit::CairoContext cr(cairo_create(byCairo.get()));
      if (c.clip) {
        cairo_rectangle(cr.get(), c.clip->left, c.clip->top, c.clip->width(), c.clip->height());
        cairo_clip(cr.get());
      }
      cairo_set_source_rgba(cr.get(), c.colour.r, c.colour.g, c.colour.b, c.a);
      cairo_mask_surface(cr.get(), mask.get(), c.x, c.y);
    }
    kit::CairoContext cr(cairo_create(byHand.get()));
    if (c.clip) {
      cairo_rectangle(cr.get(), c.clip->left, c.clip->top, c.clip->width(), c.clip->height());
      cairo_clip(cr.get());
    }
    std::optional<decor_raster::DirectPixels> px = decor_raster::directPixelsOf(cr.get());
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2: Cairo composites the glows";
    ASSERT_TRUE(px);
    decor_raster::overSolidMask(*px, mask.get(), c.x, c.y, c.colour, c.a);
    const auto result = zevo::test::compare_surfaces(byCairo.get(), byHand.get(), {});
    EXPECT_TRUE(result.match) << result.message;
  }
}

// The whole painter on a plain image, where it composites by hand, gives
// the picture Cairo gives when it composites (inside a group every paint
// goes to Cairo; the group lands on a clear image as it stands): glows,
// blurred under-glow and strands, moved and scaled by whole pixels, with a
// span. A strand's colours may differ by one step in a channel: Cairo
// places a gradient in 32.32 fixed point from where each of its composites
// starts, and the hand-made strand takes them from one line.
TEST(DecorWaves, PaintedByHandAsByCairo) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2: Cairo composites the glows";
  struct Case {
    double level, phase;
    bool dark, animate;
    std::optional<double> spanStart, spanEnd;
    double scale, dx, dy;
  } cases[] = {
      {1, 0.72, true, true, {}, {}, 1, 0, 0},
      {0.4, 5.3, false, true, 60.0, 260.0, 1, 7, 3},
      {0, 2.1, true, false, {}, {}, 2, 4, 0},
      {0.8, 11.9, false, false, 20.0, 300.0, 1, -30, 11},
  };
  const int w = 420, h = 160;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " phase " << c.phase);
    kit::ValueNotifier<double> phase(c.phase);
    DecorWavesInputs in = waves(&phase, c.level, c.dark);
    in.animate = c.animate;
    in.spanStart = c.spanStart;
    in.spanEnd = c.spanEnd;
    DecorWavesPainter painter(in);
    kit::CairoSurface images[2];
    for (int i = 0; i < 2; ++i) {
      images[i] = kit::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
      kit::CairoContext cr(cairo_create(images[i].get()));
      if (i == 1) {
        cairo_push_group(cr.get());
        ASSERT_FALSE(decor_raster::directPixelsOf(cr.get()));
      }
      cairo_translate(cr.get(), c.dx, c.dy);
      cairo_scale(cr.get(), c.scale, c.scale);
      painter.paint(cr.get(), {w / c.scale - 20, h / c.scale - 10});
      if (i == 1) {
        cairo_pop_group_to_source(cr.get());
        cairo_identity_matrix(cr.get());
        cairo_paint(cr.get());
      }
    }
    const auto result = zevo::test::compare_surfaces(images[1].get(), images[0].get(), {1, 0, {}});
    EXPECT_TRUE(result.match) << result.message;
  }
}

// A painter kept across frames reuses what the last frame made (each
// strand's colours, where its pixel columns fall, the glows' masks) only
// while that still holds: each frame gives the bytes a new painter gives,
// as the activity level, the transform, the clip and the size change.
TEST(DecorWaves, KeptPainterPaintsEachFrameAsANewOne) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2: Cairo composites the strands";
  struct Frame {
    const char* change;
    double level, phase;
    double dx, scale;
    std::optional<kit::Rect> clip;
    kit::Size size;
    bool strandsRemade;  // the strands' colours painted anew
  } frames[] = {
      {"first", 1, 0.7, 0, 1, {}, {420, 160}, true},
      {"the waves move", 1, 0.9, 0, 1, {}, {420, 160}, false},
      {"level", 0.4, 1.1, 0, 1, {}, {420, 160}, true},
      {"moved", 0.4, 1.3, 5, 1, {}, {420, 160}, true},
      {"scaled", 0.4, 1.5, 5, 2, {}, {210, 80}, true},
      {"smaller", 0.4, 1.7, 0, 1, {}, {300, 100}, true},
      {"clipped", 0.4, 1.9, 0, 1, kit::Rect{37, 10, 260, 150}, {420, 160}, true},
      {"as first", 1, 0.7, 0, 1, {}, {420, 160}, true},
  };
  kit::ValueNotifier<double> phase(0);
  double level = 0;
  DecorWavesInputs in = waves(&phase, 0, true);
  in.animate = true;
  in.level = [&level] { return level; };
  DecorWavesPainter kept(in);
  int builds = kept.strandLineBuilds();
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.change);
    level = f.level;
    phase.set(f.phase);
    DecorWavesPainter fresh(in);
    kit::CairoSurface images[2];
    for (int i = 0; i < 2; ++i) {
      images[i] = kit::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 160));
      kit::CairoContext cr(cairo_create(images[i].get()));
      cairo_set_source_rgb(cr.get(), 0.07, 0.06, 0.09);
      cairo_paint(cr.get());
      if (f.clip) {
        cairo_rectangle(cr.get(), f.clip->left, f.clip->top, f.clip->width(), f.clip->height());
        cairo_clip(cr.get());
      }
      cairo_translate(cr.get(), f.dx, 0);
      cairo_scale(cr.get(), f.scale, f.scale);
      (i == 0 ? kept : fresh).paint(cr.get(), f.size);
      cairo_surface_flush(images[i].get());
    }
    const auto result = zevo::test::compare_surfaces(images[1].get(), images[0].get(), {});
    EXPECT_TRUE(result.match) << result.message;
    EXPECT_EQ(kept.strandLineBuilds() > builds, f.strandsRemade);
    builds = kept.strandLineBuilds();
  }
}

// A frame recorded for later keeps its glows when the painter makes new
// ones for the next frame's radii.
TEST(DecorWaves, RecordedFrameKeepsItsGlows) {
  kit::ValueNotifier<double> phase(0.4);
  DecorWavesInputs in = waves(&phase, 1, true);
  const kit::Size first{300, 120}, next{240, 90};
  auto record = [&](const DecorWavesPainter& painter) {
    kit::CairoSurface rec(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    kit::CairoContext cr(cairo_create(rec.get()));
    painter.paint(cr.get(), first);
    return rec;
  };
  auto replay = [&](cairo_surface_t* rec) {
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 120));
    kit::CairoContext cr(cairo_create(img.get()));
    cairo_set_source_surface(cr.get(), rec, 0, 0);
    cairo_paint(cr.get());
    cairo_surface_flush(img.get());
    return img;
  };
  DecorWavesPainter kept(in);
  kit::CairoSurface recorded = record(kept);
  const int builds = kept.glowMaskBuilds();
  paintAlone(kept, next);
  ASSERT_GT(kept.glowMaskBuilds(), builds);
  kit::CairoSurface want = record(DecorWavesPainter(in));
  const auto result =
      zevo::test::compare_surfaces(replay(want.get()).get(), replay(recorded.get()).get(), {});
  EXPECT_TRUE(result.match) << result.message;
}

// Pixels are written by hand only where nothing stands between the
// painter and the image: anything else is left to Cairo.
TEST(DecorWaves, HandCompositingOnlyOnAPlainImage) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2: Cairo composites the glows";
  using OnSurface = std::function<void(cairo_surface_t*)>;
  using OnCanvas = std::function<void(cairo_t*)>;
  struct Case {
    const char* canvas;
    bool direct;
    OnCanvas onCanvas;
    OnSurface onSurface = nullptr;
  } cases[] = {
      {"plain image", true, nullptr},
      {"scaled and moved by whole pixels", true,
       [](cairo_t* cr) {
         cairo_translate(cr, 3, 4);
         cairo_scale(cr, 2, 2);
       }},
      {"clip of whole pixels", true,
       [](cairo_t* cr) {
         cairo_rectangle(cr, 2, 3, 20, 10);
         cairo_clip(cr);
       }},
      {"clip of two boxes", false,
       [](cairo_t* cr) {
         cairo_rectangle(cr, 0, 0, 10, 10);
         cairo_rectangle(cr, 20, 20, 10, 10);
         cairo_clip(cr);
       }},
      {"clip through half pixels", false,
       [](cairo_t* cr) {
         cairo_rectangle(cr, 0.5, 0, 10, 10);
         cairo_clip(cr);
       }},
      {"round clip", false,
       [](cairo_t* cr) {
         cairo_arc(cr, 20, 20, 10, 0, 6.3);
         cairo_clip(cr);
       }},
      {"group", false, [](cairo_t* cr) { cairo_push_group(cr); }},
      {"another operator", false, [](cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_ADD); }},
      {"rotated", false, [](cairo_t* cr) { cairo_rotate(cr, 0.3); }},
      {"device offset", false, nullptr,
       [](cairo_surface_t* s) { cairo_surface_set_device_offset(s, 2, 0); }},
      {"device scale", false, nullptr,
       [](cairo_surface_t* s) { cairo_surface_set_device_scale(s, 2, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.canvas);
    kit::CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 40));
    if (c.onSurface) c.onSurface(s.get());
    kit::CairoContext cr(cairo_create(s.get()));
    if (c.onCanvas) c.onCanvas(cr.get());
    EXPECT_EQ(decor_raster::directPixelsOf(cr.get()).has_value(), c.direct);
    if (cairo_get_group_target(cr.get()) != s.get())
      cairo_pattern_destroy(cairo_pop_group(cr.get()));
  }
  kit::CairoSurface a8(cairo_image_surface_create(CAIRO_FORMAT_A8, 20, 20));
  kit::CairoContext cr(cairo_create(a8.get()));
  EXPECT_FALSE(decor_raster::directPixelsOf(cr.get()));
}

// Level 1, dark, boosted, at rest: the first glow peaks at
// clamp((0.78 + 0.28) · 1.14 · 0.5, 0, 0.72) = 0.6042 at its centre.
TEST(DecorWaves, FirstGlowPeak) {
  kit::ValueNotifier<double> phase(0);
  DecorWavesInputs in = waves(&phase, 1, true);
  in.boost = true;
  in.baseLine = 0.08;  // strands out of the way
  in.spacing = 0.01;
  in.thickness = 0.4;
  kit::CairoSurface img = paintAlone(DecorWavesPainter(in), {400, 200});
  EXPECT_NEAR(pixel(img.get(), 104, 100).a, 0.6042 * 255, 3);
}

TEST(DecorTile, FirstBuildShowsTheTargetLevel) {
  struct Case {
    std::optional<bool> playing;
    bool strong;
    std::optional<bool> active;
    double level;
  } cases[] = {{true, false, {}, 0.82},
               {true, true, {}, 1.0},
               {false, false, {}, 0},
               {std::nullopt, false, {}, 0},
               {std::nullopt, false, true, 0.82},
               {true, false, false, 0}};
  for (const Case& c : cases) {
    TileHarness h;
    h.playing = c.playing;
    h.show({.strong = c.strong, .active = c.active});
    EXPECT_DOUBLE_EQ(h.level(), c.level);
  }
}

// Playback stops: the level decays by 4.4/s, the phase keeps moving while
// the level is above 0.006, then the level is exactly 0 and the tile leaves
// the clock; its picture stands still from then on.
TEST(DecorTile, PlaybackStopsFadesAndLeavesTheClock) {
  TileHarness h;
  h.show({.glows = true});
  EXPECT_TRUE(h.rec.clock.framePending());
  h.setPlaying(false);
  double level = h.level(), phase = h.phase();
  h.rec.frame(20);
  const double dt = h.rec.clock.dt();
  EXPECT_NEAR(h.level(), level + (0 - level) * 4.4 * dt, 1e-9);
  EXPECT_NEAR(h.phase(), phase + dt * (1.15 * h.level() + 0.38), 1e-9);
  int frames = 0;
  while (h.level() > 0 && frames < 400) {
    phase = h.phase();
    level = h.level();
    h.rec.frame(20);
    ++frames;
    if (h.level() > 0) {
      EXPECT_GT(h.phase(), phase);
    }
  }
  EXPECT_EQ(h.level(), 0);
  EXPECT_LE(level, 0.0065);
  EXPECT_NEAR(h.phase(), phase + 0.000001, 1e-12);
  h.rec.frame(20);
  EXPECT_FALSE(h.rec.clock.framePending());
  EXPECT_EQ(h.rec.changedFrames(3, 20), 0);
  // Playing again: back on the clock, easing up.
  h.setPlaying(true);
  h.rec.frame(20);
  EXPECT_GT(h.level(), 0);
  EXPECT_LT(h.level(), 0.82);
  EXPECT_TRUE(h.rec.clock.framePending());
}

TEST(DecorTile, AnimationsOffJumpWithOneRepaint) {
  TileHarness h;
  h.quality.set(kit::AnimationQuality::off);
  h.playing = false;
  h.show({});
  const double phase = h.phase();
  h.setPlaying(true);
  EXPECT_DOUBLE_EQ(h.level(), 0.82);
  EXPECT_NEAR(h.phase(), phase + 0.000001, 1e-12);
  EXPECT_TRUE(h.rec.frame());
  EXPECT_FALSE(h.rec.clock.framePending());
  EXPECT_EQ(h.rec.changedFrames(3), 0);
}

TEST(DecorTile, FrozenWhileNotEnabled) {
  TileHarness h;
  kit::ValueNotifier<bool> enabled(true);
  h.show({.enabled = &enabled});
  h.rec.changedFrames(3);
  enabled.set(false);
  h.rec.frame();
  const double level = h.level(), phase = h.phase();
  h.setPlaying(false);
  EXPECT_EQ(h.rec.changedFrames(5), 0);
  EXPECT_EQ(h.level(), level);
  EXPECT_EQ(h.phase(), phase);
  EXPECT_FALSE(h.rec.clock.framePending());
  // Enabled again: resumes from there and fades out.
  enabled.set(true);
  EXPECT_GE(h.rec.changedFrames(5), 4);
  EXPECT_LT(h.level(), level);
}

TEST(DecorTile, WheelGlidesPauseItWhenAsked) {
  TileHarness h;
  h.show({.pauseWhileWheelScrolling = true});
  h.wheel.set(true);
  h.rec.frame();
  const double level = h.level();
  h.setPlaying(false);
  EXPECT_EQ(h.rec.changedFrames(3), 0);
  EXPECT_EQ(h.level(), level);
  h.wheel.set(false);
  EXPECT_GE(h.rec.changedFrames(3), 2);
  EXPECT_LT(h.level(), level);
  // A tile that does not pause for glides keeps moving through them.
  TileHarness other;
  other.show({});
  other.wheel.set(true);
  EXPECT_GE(other.rec.changedFrames(3), 2);
}

// Every closed gate keeps the tile off the clock while music plays, and the
// waves stand at the target level.
TEST(DecorTile, ClosedGatesKeepItOffTheClock) {
  struct Case {
    const char* gate;
    std::function<void(TileHarness&)> close;
    std::function<kit::ViewPtr(kit::ViewPtr)> wrap;
  } cases[] = {
      {"platform animations off", [](TileHarness& h) { h.rec.root.setDisableAnimations(true); },
       nullptr},
      {"tickers muted", nullptr, [](kit::ViewPtr v) { return kit::tickerMode(false, v); }},
      {"quality off", [](TileHarness& h) { h.quality.set(kit::AnimationQuality::off); }, nullptr},
      {"test binding", [](TileHarness& h) { h.testBinding = true; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gate);
    TileHarness h;
    if (c.close) c.close(h);
    AnimatedDecorTileOptions o;
    o.env = &h.env;
    o.theme = h.theme;
    kit::ViewPtr tile = animatedDecorTile(o);
    h.rec.root.setView(c.wrap ? c.wrap(tile) : tile);
    h.rec.frame();
    EXPECT_DOUBLE_EQ(h.level(), 0.82);
    EXPECT_FALSE(h.rec.clock.framePending());
    EXPECT_FALSE(h.painter()->inputs().animate);
    EXPECT_EQ(h.rec.changedFrames(3), 0);
  }
}

// A rebuild with another enabled notifier moves the listening to it.
TEST(DecorTile, FollowsAReplacedEnabledNotifier) {
  TileHarness h;
  kit::ValueNotifier<bool> first(true), second(false);
  h.show({.enabled = &first});
  EXPECT_TRUE(h.rec.clock.framePending());
  h.show({.enabled = &second});
  h.rec.frame();
  second.set(false);
  first.set(false);
  first.set(true);
  EXPECT_EQ(h.rec.changedFrames(3), 0);
  EXPECT_FALSE(h.rec.clock.framePending());
  second.set(true);
  EXPECT_GE(h.rec.changedFrames(3), 2);
}

TEST(DecorTile, NeverSubscribesUnderATestBinding) {
  TileHarness h;
  h.testBinding = true;
  h.show({.strong = true});
  EXPECT_EQ(h.level(), 1.0);
  EXPECT_EQ(h.rec.changedFrames(3), 0);
  EXPECT_FALSE(h.rec.clock.framePending());
  h.quality.set(kit::AnimationQuality::reduced);
  h.rec.clock.configure(kit::AnimationQuality::reduced);
  EXPECT_EQ(h.timerMs(), std::nullopt);
}

// Reduced quality: a plain tile at rest rides the normal set (160 ms); a
// strong one or one still easing rides the fast set (85 ms).
TEST(DecorTile, FastOrNormalClockSet) {
  TileHarness plain;
  plain.rec.clock.configure(kit::AnimationQuality::reduced);
  plain.quality.set(kit::AnimationQuality::reduced);
  plain.show({});
  EXPECT_EQ(plain.timerMs(), 160);
  plain.setPlaying(false);  // far from the new target: fast
  EXPECT_EQ(plain.timerMs(), 85);

  TileHarness strong;
  strong.rec.clock.configure(kit::AnimationQuality::reduced);
  strong.quality.set(kit::AnimationQuality::reduced);
  strong.show({.strong = true});
  EXPECT_EQ(strong.timerMs(), 85);
  // Strong ticks run the phase 1.08 times faster.
  const double phase = strong.phase();
  strong.rec.clock.timerTick();
  const double dt = strong.rec.clock.dt();
  EXPECT_NEAR(strong.phase(), phase + dt * (1.15 * 1.0 + 0.38) * 1.08, 1e-9);
  // The quality turned off: the tile leaves the clock.
  strong.quality.set(kit::AnimationQuality::off);
  EXPECT_EQ(strong.timerMs(), std::nullopt);
}

// The program's environment: before the playback controller exists the
// tile follows only an explicit active input, and under the headless test
// binding it never joins the process-wide clock.
TEST(DecorTile, ProgramEnvironment) {
  kit::UiRoot root;
  root.setView(animatedDecorTile({}));
  kit::testing::pump(root, {200, 60});
  const DecorWavesPainter* p = TileHarness::find(root.renderRoot());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->inputs().level(), 0);
  setTestBinding(true);
  root.setView(animatedDecorTile({.strong = true, .active = true}));
  kit::testing::pump(root, {200, 60});
  EXPECT_EQ(TileHarness::find(root.renderRoot())->inputs().level(), 1.0);
  EXPECT_FALSE(kit::AnimationClock::instance().framePending());
  EXPECT_EQ(kit::AnimationClock::instance().timerInterval(), std::nullopt);
  root.setView(nullptr);
  setTestBinding(false);
}

TEST(DecorTile, TearDownLeavesTheClock) {
  TileHarness h;
  h.rec.clock.configure(kit::AnimationQuality::reduced);
  h.quality.set(kit::AnimationQuality::reduced);
  h.show({});
  EXPECT_TRUE(h.timerMs());
  h.rec.root.setView(kit::sizedBox(10, 10));
  h.rec.frame();
  EXPECT_EQ(h.timerMs(), std::nullopt);
  EXPECT_TRUE(h.listeners.empty());
}

TEST(DecorTile, ColoursFromTheTheme) {
  AnimatedDecorTileOptions o;
  o.theme = {kPrimary, kSecond, kGlow, kit::Color::fromARGB(0xFF2E5A73), false, true};
  DecorColours c = decorColours(o);
  EXPECT_EQ(c.a, kPrimary);
  EXPECT_EQ(c.b, kit::Color::lerp(kPrimary, kSecond, 0.55));
  EXPECT_EQ(c.c, kGlow);
  o.theme.monochrome = true;
  c = decorColours(o);
  EXPECT_EQ(c.b, kSecond);
  EXPECT_EQ(c.c, kit::Color::lerp(kGlow, kit::Color::fromARGB(0xFF2E5A73), 0.55));
  o.baseColour = kit::kWhite;
  o.secondColour = kit::kBlack;
  o.glowColour = kSecond;
  c = decorColours(o);
  EXPECT_EQ(c.a, kit::kWhite);
  EXPECT_EQ(c.b, kit::kBlack);
  EXPECT_EQ(c.c, kSecond);
}

TEST(DecorTile, GoldenSheet) {
  PainterSheet sheet(420, 270, kit::Color::fromARGB(0xFF121016));
  auto shot = [&](AnimatedDecorTileOptions o, double y) {
    TileHarness h({400, 120});
    h.show(std::move(o));
    cairo_set_source_surface(sheet.cr(), h.rec.last(), 10, y);
    cairo_paint(sheet.cr());
  };
  shot({.glows = true, .intensity = 1.05, .amplitude = 1.16, .centre = 0.62, .spacing = 0.14}, 10);
  shot({.strong = true,
        .intensity = 1.0,
        .amplitude = 1.02,
        .centre = 0.5,
        .spacing = 0.12,
        .highlightStart = 80,
        .highlightEnd = 320},
       140);
  EXPECT_TRUE(sheet.matches("decor_tile"));
}
