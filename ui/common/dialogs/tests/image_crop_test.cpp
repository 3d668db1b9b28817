// The crop dialog's geometry (view size, frame, legal transforms, output
// sizes, the byte budget and its shrink loop), the PNG it renders, and the
// dialog itself drawn headless: a real picture file loads, "Сохранить"
// hands back a PNG of the framed part, an unreadable file says so.
#include "ui/common/dialogs/image_crop.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <variant>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The geometry goes through scaling and division, so results are compared within this tolerance
// and not bit for bit.
constexpr double kEps = 1e-6;

// The expected sizes fit window width − 112 held to 240..460 and height − 260 held to 200..360:
// 460 × 520 gives 348 × 260, while 300 × 400 falls to both lower limits. A NaN width also ends at
// the lower limit.
TEST(CropGeometry, TheViewFollowsTheWindowWithinItsLimits) {
  struct Case {
    kit::Size window, want;
  };
  const Case cases[] = {
      {{1024, 768}, {460, 360}}, {{800, 500}, {460, 240}}, {{300, 400}, {240, 200}},
      {{460, 520}, {348, 260}},  {{NAN, 900}, {240, 360}},
  };
  for (const Case& c : cases) {
    const kit::Size got = cropViewSize(c.window);
    EXPECT_DOUBLE_EQ(got.width, c.want.width) << c.window.width << "x" << c.window.height;
    EXPECT_DOUBLE_EQ(got.height, c.want.height) << c.window.width << "x" << c.window.height;
  }
}

TEST(CropGeometry, TheFrameFitsTheViewAndThePictureCoversIt) {
  // An avatar from a 2000 × 1000 picture in a 460 × 360 view.
  const CropGeometry avatar = fitCropRect({460, 360}, 2000, 1000, 1);
  // The frame keeps 24 px free on the tighter side: 360 − 48 = 312. Centring gives left (460 −
  // 312) / 2 = 74. The picture's shorter side must cover the frame, so the scale is 312 / 1000 and
  // the 2000 px side shows as 624.
  EXPECT_NEAR(avatar.frame.width(), 312, kEps);
  EXPECT_NEAR(avatar.frame.height(), 312, kEps);
  EXPECT_NEAR(avatar.frame.left, 74, kEps);
  EXPECT_NEAR(avatar.frame.top, 24, kEps);
  EXPECT_NEAR(avatar.baseScale, 0.312, kEps);
  EXPECT_NEAR(avatar.shownWidth, 624, kEps);
  EXPECT_NEAR(avatar.shownHeight, 312, kEps);
  // At zoom 1 it moves only sideways.
  const CropTransform start = initialCropTransform(avatar);
  EXPECT_NEAR(start.ty, 24, kEps);
  // The shown height equals the frame height, so 24 is the only legal ty.
  EXPECT_NEAR(clampCropTransform(avatar, {1, start.tx, start.ty + 30}).ty, 24, kEps);
  // The picture's right edge may not pass the frame's right edge, 74 + 312 = 386, which makes 386
  // − 624 = −238 the smallest tx.
  EXPECT_NEAR(clampCropTransform(avatar, {1, start.tx - 500, start.ty}).tx, 386 - 624, kEps);

  // A banner (aspect 3) in the same view.
  const CropGeometry banner = fitCropRect({460, 360}, 3000, 1000, 3);
  // Here the width is the tight side: 460 − 48 = 412, and the height follows from the aspect.
  EXPECT_NEAR(banner.frame.width(), 412, kEps);
  EXPECT_NEAR(banner.frame.height(), 412.0 / 3, kEps);

  // A frame aspect that is not a positive number takes the picture's own.
  EXPECT_DOUBLE_EQ(cropAspect(CropShape::rectangle, 0, 400, 200), 2);
  EXPECT_DOUBLE_EQ(cropAspect(CropShape::rectangle, NAN, 400, 200), 2);
  // A circle ignores the aspect it is given and stays square.
  EXPECT_DOUBLE_EQ(cropAspect(CropShape::circle, 3, 400, 200), 1);
  // A small picture is enlarged to cover the frame.
  EXPECT_NEAR(fitCropRect({460, 360}, 100, 100, 1).baseScale, 3.12, kEps);
}

TEST(CropGeometry, TransformsStayLegal) {
  // The square picture shows as 312 × 312 at zoom 1, exactly the frame, so {1, 74, 24} is the only
  // legal transform at that zoom.
  const CropGeometry g = fitCropRect({460, 360}, 1000, 1000, 1);  // frame 74..386 × 24..336
  // The frame's centre: 74 + 156 and 24 + 156, where 156 is half the frame's side.
  const double cx = 230, cy = 180;
  struct Case {
    const char* name;
    CropTransform in, want;
  };
  const Case cases[] = {
      {"a gap on the left snaps the edge onto the frame", {1, 120, 24}, {1, 74, 24}},
      {"a gap at the bottom snaps back", {1, 74, -100}, {1, 74, 24}},
      {"below zoom 1 returns to 1 about the frame's centre", {0.5, 74, 24}, {1, 74, 24}},
      {"no zoom counts as 1", {NAN, 74, 24}, {1, 74, 24}},
      {"above 5 comes back to 5",
       {10, cx - 10 * 156, cy - 10 * 156},
       {5, cx - 5 * 156, cy - 5 * 156}},
  };
  for (const Case& c : cases) {
    // The zoom is limited about the frame's centre before the edges are checked. Zoom 10 centred
    // on the frame therefore returns as zoom 5 still centred, with tx = 230 − 780 = −550 and ty =
    // 180 − 780 = −600.
    const CropTransform got = clampCropTransform(g, c.in);
    EXPECT_NEAR(got.zoom, c.want.zoom, kEps) << c.name;
    EXPECT_NEAR(got.tx, c.want.tx, kEps) << c.name;
    EXPECT_NEAR(got.ty, c.want.ty, kEps) << c.name;
  }
  // The slider at 5 zooms about the frame's centre: the centre stays on the
  // same picture pixel.
  const CropTransform five = zoomCropTo(g, initialCropTransform(g), 5);
  EXPECT_NEAR(five.zoom, 5, kEps);
  // Subtracting the offset and dividing by the total scale turns a view point into a picture
  // pixel: (230 + 550) / (0.312 × 5) = 500.
  EXPECT_NEAR((cx - five.tx) / (g.baseScale * five.zoom), 500, kEps);
  EXPECT_NEAR((cy - five.ty) / (g.baseScale * five.zoom), 500, kEps);
  // The wheel zooms about the pointer, within the limits.
  const CropTransform wheel = zoomCropAbout(g, initialCropTransform(g), 2, {100, 50});
  EXPECT_NEAR(wheel.zoom, 2, kEps);
  EXPECT_NEAR(zoomCropAbout(g, initialCropTransform(g), 100, {100, 50}).zoom, 5, kEps);
  // The framed part of the picture at zoom 1 is all of it; at zoom 5 about
  // the centre, its middle fifth.
  const kit::Rect all = cropSourceRect(g, initialCropTransform(g), 1000, 1000);
  EXPECT_NEAR(all.left, 0, kEps);
  EXPECT_NEAR(all.right, 1000, kEps);
  // The frame's left edge maps to (74 + 550) / 1.56 = 400, and its 312 px cover 312 / 1.56 = 200
  // picture pixels.
  const kit::Rect middle = cropSourceRect(g, five, 1000, 1000);
  EXPECT_NEAR(middle.left, 400, kEps);
  EXPECT_NEAR(middle.width(), 200, kEps);
}

TEST(CropGeometry, OutputSizesBudgetsAndTheShrinkLoop) {
  EXPECT_EQ(cropOutputSize(1, 512, 512), (CropPixels{512, 512}));
  // The longer side takes its bound and the other follows the aspect: 1024 / 3 rounds to 341.
  // Bounds of zero or below still give at least one pixel.
  EXPECT_EQ(cropOutputSize(3, 1024, 1024), (CropPixels{1024, 341}));
  EXPECT_EQ(cropOutputSize(0.5, 1024, 1024), (CropPixels{512, 1024}));
  EXPECT_EQ(cropOutputSize(1, 0, -4), (CropPixels{1, 1}));
  // A circle gets the smaller budget even at 1024 × 1024, where a rectangle gets the larger one.
  EXPECT_EQ(cropByteBudget(CropShape::circle, 1024, 1024), 501760u);
  EXPECT_EQ(cropByteBudget(CropShape::rectangle, 512, 512), 501760u);
  EXPECT_EQ(cropByteBudget(CropShape::rectangle, 1024, 1024), 1945600u);

  // Lists the sizes tried until either side reaches the smallest allowed. The expected values fit
  // a factor of 0.78 with rounding: 512 → 399 → 311 → 243, then 189.5 is raised to 192. Each side
  // is raised separately, so the last step of 1024 × 341 is 486 × 192 and no longer has the aspect
  // of 3.
  auto steps = [](CropPixels s) {
    std::vector<CropPixels> out{s};
    while (s.width > kCropSmallestSide && s.height > kCropSmallestSide) {
      s = shrunkCropSize(s);
      out.push_back(s);
    }
    return out;
  };
  EXPECT_EQ(steps({512, 512}),
            (std::vector<CropPixels>{{512, 512}, {399, 399}, {311, 311}, {243, 243}, {192, 192}}));
  EXPECT_EQ(steps({1024, 341}),
            (std::vector<CropPixels>{{1024, 341}, {799, 266}, {623, 207}, {486, 192}}));
}

// A picture of noise, which PNG cannot make small.
kit::ImageRef noise(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo must finish its pending drawing before the pixels are touched directly.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // A fixed seed gives the same picture, and so the same PNG sizes, on each run.
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    // ARGB32 holds premultiplied colour, in which no channel may exceed alpha; full alpha makes
    // any random colour valid.
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
  }
  // Tells cairo that the pixels were changed behind its back.
  cairo_surface_mark_dirty(s);
  kit::ImageRef out = kit::shareImage(s);
  // This drops only the creator's reference; the returned image has to keep the pixels alive by
  // itself.
  cairo_surface_destroy(s);
  return out;
}

// Left half red, right half blue.
kit::ImageRef halves(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  // Use an even width: an odd one puts the border inside a column, where antialiasing would mix
  // the two colours.
  cairo_rectangle(cr, 0, 0, w / 2.0, h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, w / 2.0, 0, w / 2.0, h);
  cairo_fill(cr);
  cairo_destroy(cr);
  kit::ImageRef out = kit::shareImage(s);
  cairo_surface_destroy(s);
  return out;
}

kit::ImageRef decodePng(const std::string& png) {
  auto decoded = kit::decodeImage(png);
  // A result without an image becomes null, so that tests can assert on it.
  if (!std::holds_alternative<kit::ImageRef>(decoded)) return nullptr;
  return std::get<kit::ImageRef>(decoded);
}

// Returns the raw premultiplied ARGB word, so opaque blue reads 0xFF0000FF. Nothing checks x and
// y; they must lie inside an image surface with 32-bit pixels.
std::uint32_t pixel(const kit::ImageRef& image, int x, int y) {
  cairo_surface_t* s = image->get();
  cairo_surface_flush(s);
  const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                           y * cairo_image_surface_get_stride(s));
  return row[x];
}

TEST(CropRendering, TheFramedPartIsDrawnAtTheOutputSize) {
  const kit::ImageRef picture = halves(400, 200);
  // The right half only.
  const auto png = renderCropPng(picture, {200, 0, 400, 200}, 64, 64);
  ASSERT_TRUE(png);
  const kit::ImageRef out = decodePng(*png);
  ASSERT_TRUE(out);
  EXPECT_EQ(cairo_image_surface_get_width(out->get()), 64);
  EXPECT_EQ(cairo_image_surface_get_height(out->get()), 64);
  // Two points near opposite corners are enough to show that no red from the left half got into
  // the output.
  EXPECT_EQ(pixel(out, 2, 2), 0xFF0000FFu);
  EXPECT_EQ(pixel(out, 61, 61), 0xFF0000FFu);
  EXPECT_FALSE(renderCropPng(picture, {10, 10, 10, 40}, 64, 64)) << "an empty frame";
  // A null picture gives no PNG, just like the frame of zero width above.
  EXPECT_FALSE(renderCropPng(nullptr, {0, 0, 10, 10}, 64, 64));
}

TEST(CropRendering, APictureOverTheBudgetShrinksDownToTheSmallestSide) {
  const kit::ImageRef picture = noise(600, 600);
  const auto png = encodeCropWithinBudget(picture, {0, 0, 600, 600}, {512, 512}, 501760);
  ASSERT_TRUE(png);
  const kit::ImageRef out = decodePng(*png);
  ASSERT_TRUE(out);
  // Noise stays large: 512 (about 1 MB), 399, 311 and 243 are all over the
  // budget of 501760 bytes... until one fits.
  const int side = cairo_image_surface_get_width(out->get());
  EXPECT_LT(side, 512);
  // The final size is left open: either the PNG fits or shrinking has ended at the smallest side.
  EXPECT_TRUE(png->size() <= 501760u || side == kCropSmallestSide) << side << " " << png->size();
  // A plain picture fits at once.
  const auto plain = encodeCropWithinBudget(halves(600, 600), {0, 0, 600, 600}, {512, 512}, 501760);
  ASSERT_TRUE(plain);
  EXPECT_EQ(cairo_image_surface_get_width(decodePng(*plain)->get()), 512);
  // Over a tiny budget the loop stops at 192 whatever the size.
  const auto tiny = encodeCropWithinBudget(picture, {0, 0, 600, 600}, {512, 512}, 10);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(cairo_image_surface_get_width(decodePng(*tiny)->get()), kCropSmallestSide);
}

// Runs the main context until the condition holds, or returns false after 20 seconds. The limit
// uses real time because the fixture's virtual clock moves only when told to. The condition is
// tested first and may itself do work, such as drawing a frame.
bool pumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // Sleeps only when nothing was ready, so queued work runs without delay and waiting does not
    // spin.
    if (kit::drain_main_context() == 0) g_usleep(1000);
  }
  return true;
}

bool writePng(const kit::ImageRef& image, const fs::path& path) {
  return cairo_surface_write_to_png(image->get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Runs the dialog without a window. show() mounts it and draws once; afterwards the tests
// alternate between letting work run, advancing clock_ and calling frame(), since text lookups and
// taps see the tree as the last frame left it.
class CropDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerSourceTreeFonts();
    i18n::uiLanguage().set("ru");
  }
  void TearDown() override {
    // The dialog's callback writes closed_ and result_, which are destroyed before root_, so the
    // view is dropped while they still exist.
    root_.setView(nullptr);
    // The language is shared by the whole process and one test switches it to English.
    i18n::uiLanguage().set("ru");
  }
  void show(ImageCropRequest r) {
    kit::MediaData media;
    media.size = size_;
    media.disableAnimations = true;
    // The builder may run again after show() has returned, so it holds copies of media and the
    // request.
    root_.setView(kit::navigator([this, media, r](kit::BuildContext&) {
      return kit::mediaScope(media,
                             kit::center(imageCropDialog(r, [this](std::optional<std::string> png) {
                               // Cancelling hands back nullopt, the same value result_ starts
                               // with; only closed_ tells a cancelled dialog from an open one.
                               closed_ = true;
                               result_ = std::move(png);
                             })));
    }));
    frame();
  }
  void frame() {
    // Each frame starts on a new surface with an opaque ground, so nothing of the previous frame
    // shows through.
    img_ = kit::CairoSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img_.get()));
    cairo_set_source_rgb(cr.get(), 0.027, 0.027, 0.043);
    cairo_paint(cr.get());
    root_.render(cr.get(), size_);
  }
  bool hasText(const std::string& text) {
    // The whole paragraph must match; part of a longer text does not count.
    for (const auto& t : kit::testing::textsOf(root_))
      if (t == text) return true;
    return false;
  }
  // Loading finishes through the main context, so each round moves the clock by 1 ms and redraws
  // before looking again.
  bool showsText(const std::string& text) {
    return pumpUntil([&] {
      clock_.advance(1ms);
      frame();
      return hasText(text);
    });
  }
  void tapText(const std::string& text) {
    kit::RenderParagraph* found = nullptr;
    std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* n) {
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
        found = p;
      for (auto& c : n->children()) walk(c.get());
    };
    walk(root_.renderRoot());
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(found) << text;
    const kit::Rect r = found->rectIn(nullptr);
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.tap({r.left + r.width() / 2, r.top + r.height() / 2});
    // Time moves on and a frame is drawn, so checks right after the tap see its effect.
    clock_.advance(60ms);
    frame();
  }
  ::testing::AssertionResult golden(const std::string& name) {
    // Compares the picture drawn by the last frame(), so the wanted state must already be on
    // screen.
    auto path = fs::path(ZEVO_SOURCE_DIR) / "ui/common/dialogs/tests/golden" / (name + ".png");
    return zevo::test::matches_golden(img_.get(), path, tmp_.path(), {24, 400, {}});
  }

  zevo::test::TempDir tmp_;
  kit::VirtualClock clock_;
  // Declared after clock_, which it refers to, so the override ends before the clock is destroyed.
  kit::ClockOverride use_{clock_};
  kit::UiRoot root_;
  kit::CairoSurface img_;
  kit::Size size_{1024, 768};
  bool closed_ = false;
  std::optional<std::string> result_;
};

TEST_F(CropDialogTest, APictureLoadsAndSaveHandsBackTheFramedSquare) {
  const fs::path file = tmp_.path() / "wide picture.png";
  ASSERT_TRUE(writePng(halves(800, 400), file));
  show({.image = file,
        .shape = CropShape::rectangle,
        .aspect = 1,
        .widthBound = 512,
        .heightBound = 512});
  EXPECT_TRUE(hasText("Обрезать обложку"));
  ASSERT_TRUE(showsText("Сбросить"));  // the zoom row comes with the picture
  EXPECT_TRUE(golden("crop_dialog_ru_1024"));
  tapText("Сохранить");
  // The PNG does not have to be ready when the tap returns, so the test pumps until the callback
  // has run.
  ASSERT_TRUE(pumpUntil([&] {
    clock_.advance(1ms);
    frame();
    return closed_;
  }));
  ASSERT_TRUE(result_);
  const kit::ImageRef out = decodePng(*result_);
  ASSERT_TRUE(out);
  // The frame takes columns 200..600 of the 800 px picture. Scaled from 400 to 512, the colour
  // border at 400 lands on output column 256.
  EXPECT_EQ(cairo_image_surface_get_width(out->get()), 512);
  EXPECT_EQ(cairo_image_surface_get_height(out->get()), 512);
  // The centred square of a red | blue picture: red on the left, blue on
  // the right.
  EXPECT_EQ(pixel(out, 10, 256), 0xFFFF0000u);
  EXPECT_EQ(pixel(out, 501, 256), 0xFF0000FFu);
}

TEST_F(CropDialogTest, TheDialogSpeaksEnglish) {
  const fs::path file = tmp_.path() / "wide picture.png";
  ASSERT_TRUE(writePng(halves(800, 400), file));
  // Set before show(), so the dialog's first build already uses English.
  i18n::uiLanguage().set("en");
  show({.image = file,
        .shape = CropShape::rectangle,
        .aspect = 1,
        .widthBound = 512,
        .heightBound = 512});
  EXPECT_TRUE(hasText("Crop cover"));
  ASSERT_TRUE(showsText("Reset"));
  EXPECT_TRUE(hasText("Save"));
  EXPECT_TRUE(golden("crop_dialog_en_1024"));
}

TEST_F(CropDialogTest, AFileThatIsNoPictureSaysSoAndCannotBeSaved) {
  const fs::path file = tmp_.path() / "notes.png";
  // The name ends in .png, so it is the content that has to be rejected.
  zevo::test::write_file(file, "not a picture at all");
  show({.image = file, .shape = CropShape::circle});
  EXPECT_TRUE(hasText("Обрезать аватар"));
  ASSERT_TRUE(showsText("Не получилось открыть картинку"));
  // The button is still found and tapped, but the dialog must stay open.
  tapText("Сохранить");
  EXPECT_FALSE(closed_);
  tapText("Отмена");
  EXPECT_TRUE(closed_);
  EXPECT_FALSE(result_);
}

TEST_F(CropDialogTest, PickAndCropReturnsNothingWhenTheChooserIsCancelled) {
  // The chooser is a process-wide slot, so it is put back for later tests.
  ImageFileChooser saved = imageFileChooser();
  int asked = 0;
  // The coroutine reaches asked through the lambda object, so the lambda must stay in the slot
  // until block_on has returned.
  imageFileChooser() = [&asked]() -> kit::Task<std::optional<fs::path>> {
    ++asked;
    co_return std::nullopt;
  };
  bool shown = false;
  ShownContext where = [&shown]() -> kit::BuildContext* {
    shown = true;
    return nullptr;
  };
  const auto got = kit::block_on(pickAndCropImage(where, 512, 512, CropShape::rectangle));
  imageFileChooser() = saved;
  EXPECT_FALSE(got);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(shown) << "no dialog, and the caller was not even asked for its context";
}

}  // namespace
}  // namespace zevo::ui
