// The cover thumb and the cover collage: which artworks they show, their
// placeholders, and how they look with pictures, failed pictures and none.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/artwork/cover_pieces.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/common/helpers/shared_functions.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::ui::testing::FakeCovers;
using zevo::ui::testing::fixturePng;
using zevo::ui::testing::runUntil;

namespace {

const CoverThumbPalette kThumbs{kit::Color::fromARGB(0xFF2B2930), kit::Color::fromARGB(0xFFCAC4D0)};

struct Drawn {
  std::vector<std::string> glyphs;  // the placeholder icons shown
  int artworks = 0;                 // pictures asked for
};

zevo::core::Track withArt(const char* art) {
  zevo::core::Track t;
  t.source = "youtube";
  t.id = art;
  t.artwork = art;
  return t;
}

}  // namespace

// Fewer than four addresses show the first one alone, and four or more show the first four:
// "three" asks only for a, and "five" leaves e out. The evidence is the list of addresses the fake
// source was asked for, not pixels.
TEST(CoverCollage, ShowsTheFirstArtworkAloneOrFourAndAPlaceholderForNone) {
  struct Case {
    const char* name;
    std::vector<std::string> urls;
    std::vector<std::string> asked;  // the artworks loaded
    const char* glyph;               // a placeholder icon, or none
  } cases[] = {
      {"none", {}, {}, "queue_music"},
      {"three", {"https://c/a", "https://c/b", "https://c/c"}, {"https://c/a"}, nullptr},
      {"four",
       {"https://c/a", "https://c/b", "https://c/c", "https://c/d"},
       {"https://c/a", "https://c/b", "https://c/c", "https://c/d"},
       nullptr},
      {"five",
       {"https://c/a", "https://c/b", "https://c/c", "https://c/d", "https://c/e"},
       {"https://c/a", "https://c/b", "https://c/c", "https://c/d"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh caches: every picture shown is asked for.
    kit::ImageCache memory(50, 32u << 20);
    // Declared before the loader because source() keeps a pointer to this object, and the loader
    // keeps a reference to the memory cache. Destruction runs in reverse, so the root and its
    // views go first.
    FakeCovers covers;
    for (const char* u :
         {"https://c/a", "https://c/b", "https://c/c", "https://c/d", "https://c/e"})
      covers.files[u] = fixturePng(48, 48);
    ArtworkImages images(memory, covers.source());
    kit::UiRoot root;
    root.setView(kit::align(kit::Alignment::topLeft(),
                            coverCollage(c.urls, 96, kThumbs, std::nullopt, &images)));
    kit::testing::pump(root, {200, 200});
    // An address is recorded as its read starts, so this waits for requests and not for pictures.
    // With >= a surplus request ends the wait too, and the list comparison below then fails on it.
    if (!c.asked.empty()) runUntil([&] { return covers.sizesAsked.size() >= c.asked.size(); });
    std::vector<std::string> asked;
    // The map hands its keys out sorted, so the expected lists are in address order, whatever
    // order the views asked in.
    for (const auto& [url, size] : covers.sizesAsked) asked.push_back(url);
    EXPECT_EQ(asked, c.asked);
    const auto texts = kit::testing::textsOf(root);
    // Icons are text in the view tree, so the placeholder is found by its glyph name.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "queue_music"), c.glyph ? 1 : 0);
  }
  // Three tracks with artworks A, B and A give two distinct addresses: one
  // picture. A padded address counts as the same one.
  const auto distinct = distinctArtworkUrls({withArt("https://c/a"), withArt(" https://c/b"),
                                             withArt("https://c/a "), withArt("https://c/b")});
  // The second track comes first with a padded b, yet the result holds the trimmed form.
  EXPECT_EQ(distinct, (std::vector<std::string>{"https://c/a", "https://c/b"}));
}

// One row of five cells: a thumb with a picture, one without an address, one whose load fails, an
// empty collage and a collage of four.
TEST(CoverCollage, GoldenThumbsAndCollages) {
  registerSourceTreeFonts();  // the placeholders' icons
  kit::ImageCache memory(50, 32u << 20);
  FakeCovers covers;
  // Red rises from 0.2 to 0.8 and blue falls from 0.9 to 0.3 over the four covers, so a swapped
  // quarter would show.
  for (int i = 0; i < 4; ++i)
    covers.files["https://c/m" + std::to_string(i)] =
        fixturePng(96, 96, 0.2 * i + 0.2, 0.5, 0.9 - 0.2 * i);
  ArtworkImages images(memory, covers.source());
  // Loaded ahead so that the pictures are in memory for the first frame and no fade gets into the
  // golden.
  for (int i = 0; i < 4; ++i)
    kit::block_on(images.load(SizedArtworkImage("https://c/m" + std::to_string(i), 48, 1)));
  // A copy is found only under its own decode size, so the cover of the 96 px thumb is loaded for
  // that size as well.
  kit::block_on(images.load(SizedArtworkImage("https://c/m0", 96, 1)));
  auto gap = [] { return kit::sizedBox(12.0, 12.0); };
  const std::vector<std::string> four{"https://c/m0", "https://c/m1", "https://c/m2",
                                      "https://c/m3"};
  kit::ViewPtr sheet = kit::row({
      coverThumb("https://c/m0", 96, kThumbs, &images),
      gap(),
      coverThumb(std::nullopt, 96, kThumbs, &images),
      gap(),
      coverThumb("https://c/missing", 96, kThumbs, &images),
      gap(),
      coverCollage({}, 96, kThumbs, std::nullopt, &images),
      gap(),
      coverCollage(four, 96, kThumbs, std::nullopt, &images),
  });
  kit::UiRoot root;
  root.setView(kit::colored(kit::Color::fromARGB(0xFF141318),
                            kit::align(kit::Alignment::topLeft(), kit::padding(12, sheet))));
  // Five cells of 96, four gaps of 12 and a padding of 12 on both sides make 552; the height is 96
  // + 24 = 120.
  const kit::Size size{552, 120};
  kit::testing::pump(root, size);
  // The failed picture shows its note once its load has failed.
  runUntil([&] { return covers.sizesAsked.count("https://c/missing") != 0; });
  // The fake source records the address before it throws, so the failure may still be on its way
  // to the view when the wait ends.
  for (int i = 0; i < 10; ++i) kit::drain_main_context();
  kit::CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  zevo::test::TempDir tmp;
  auto golden =
      std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/artwork/tests/golden/cover_collage.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 300, {}}));
}
