// Decoding at buckets, the shared decoded copies, the cover cache's source
// rule, and the network artwork view's fade and size tracking.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/artwork_decode.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/service/cover_cache.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::ui::testing::FakeCovers;
using zevo::ui::testing::fixturePng;
using zevo::ui::testing::runUntil;

namespace {

int widthOf(const kit::ImageRef& i) { return cairo_image_surface_get_width(i->get()); }
int heightOf(const kit::ImageRef& i) { return cairo_image_surface_get_height(i->get()); }

kit::ImageRef loadNow(ArtworkImages& images, SizedArtworkImage s) {
  return kit::block_on(images.load(std::move(s)));
}

}  // namespace

TEST(ArtworkDecode, ShorterSideBecomesTheDecodeSizeNeverEnlarged) {
  struct Case {
    int w, h, d;
    PixelSize want;
  } cases[] = {
      {1200, 800, 192, {288, 192}}, {800, 1200, 192, {192, 288}}, {100, 100, 192, {100, 100}},
      {192, 300, 192, {192, 300}},  {1000, 3, 64, {1000, 3}},     {640, 480, 64, {85, 64}},
  };
  for (const Case& c : cases) EXPECT_EQ(artworkDecodeTarget(c.w, c.h, c.d), c.want) << c.w << "x" << c.h;

  auto big = decodeArtwork(fixturePng(1200, 800), 192);
  ASSERT_TRUE(std::holds_alternative<kit::ImageRef>(big)) << std::get<kit::DecodeError>(big).message;
  EXPECT_EQ(widthOf(std::get<kit::ImageRef>(big)), 288);
  EXPECT_EQ(heightOf(std::get<kit::ImageRef>(big)), 192);
  auto small = decodeArtwork(fixturePng(100, 100), 192);
  EXPECT_EQ(widthOf(std::get<kit::ImageRef>(small)), 100);
  EXPECT_TRUE(std::holds_alternative<kit::DecodeError>(decodeArtwork("not an image", 64)));
  EXPECT_TRUE(std::holds_alternative<kit::DecodeError>(decodeArtwork("", 64)));
}

TEST(SizedArtworkImage, DecodeSizesEqualityAndHash) {
  struct Case {
    std::optional<double> size;
    double ratio;
    int decode;
  } cases[] = {
      {44, 3, 192},  {48, 3, 192},   {52, 1, 64},   {52, 2, 128},          {300, 3, 1024},
      {100, 1, 128}, {std::nullopt, 3, 512}, {INFINITY, 3, 1024}, {NAN, 3, 512}, {-4, 3, 512}, {0, 1, 512},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SizedArtworkImage("https://a/x.jpg", c.size, c.ratio).decodeSize(), c.decode)
        << (c.size ? *c.size : -1) << " @" << c.ratio;

  SizedArtworkImage a("https://a/x.jpg", 44, 3), b("https://a/x.jpg", 48, 3), c("https://a/y.jpg", 44, 3);
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashValue(a), hashValue(b));
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_NE(a, c);
  EXPECT_NE(a, SizedArtworkImage("https://a/x.jpg", 52, 1));
  std::unordered_set<SizedArtworkImage, SizedArtworkImageHash> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
}

TEST(ArtworkImages, OneDecodedCopyPerBucketAndCachedFor) {
  kit::ImageCache memory(50, 64u << 20);
  FakeCovers covers;
  covers.files["https://c/1.png"] = fixturePng(1200, 800);
  ArtworkImages images(memory, covers.source());

  kit::ImageRef at44 = loadNow(images, SizedArtworkImage("https://c/1.png", 44, 3));
  EXPECT_EQ(covers.sizesAsked["https://c/1.png"], 192);  // the cover cache is asked for the pixel size
  EXPECT_EQ(heightOf(at44), 192);
  EXPECT_EQ(widthOf(at44), 288);
  kit::ImageRef at48 = loadNow(images, SizedArtworkImage("https://c/1.png", 48, 3));
  EXPECT_EQ(at44, at48);  // one decoded copy
  EXPECT_EQ(images.reads(), 1);

  // Nothing held: the 48 px source; one held at 150: that one.
  EXPECT_EQ(images.cachedFor("https://c/2.png", 3), SizedArtworkImage("https://c/2.png", 48, 3));
  covers.files["https://c/2.png"] = fixturePng(600, 600);
  loadNow(images, SizedArtworkImage("https://c/2.png", 150, 3));
  EXPECT_EQ(images.cachedFor("https://c/2.png", 3).decodeSize(), 512);
  EXPECT_EQ(images.cachedFor("https://c/2.png", 3), SizedArtworkImage("https://c/2.png", 150, 3));
  // A load still running counts as held.
  covers.files["https://c/3.png"] = fixturePng(64, 64);
  kit::Future<kit::ImageRef> pending = kit::start(images.load(SizedArtworkImage("https://c/3.png", 240, 3)));
  EXPECT_EQ(images.cachedFor("https://c/3.png", 3).decodeSize(), 768);  // 240 × 3
  runUntil([&] { return pending.ready(); });

  EXPECT_THROW(loadNow(images, SizedArtworkImage("https://c/missing.png", 48, 3)), ArtworkLoadError);
  covers.files["https://c/junk.png"] = "<html>";
  EXPECT_THROW(loadNow(images, SizedArtworkImage("https://c/junk.png", 48, 3)), ArtworkLoadError);
}

TEST(ArtworkImages, RemoteDataNeverReadsAnArbitraryLocalPath) {
  zevo::test::TempDir cacheDir, own, elsewhere;
  const auto inside = own.path() / "cover.png";
  const auto outside = elsewhere.path() / "secret.png";
  for (const auto& p : {inside, outside}) std::ofstream(p, std::ios::binary) << fixturePng(40, 40);
  CoverCache::Options o;
  o.directory = cacheDir.path() / "covers";
  o.fileRoots = {own.path()};
  o.pruneAtOnce = true;
  CoverCache covers(o);
  kit::ImageCache memory(50, 16u << 20);
  ArtworkImages images(memory, [&](std::string url, int size) { return covers.loadBytes(std::move(url), size); });

  EXPECT_EQ(widthOf(loadNow(images, SizedArtworkImage("file://" + inside.string(), 40, 1))), 40);
  for (const std::string& bad :
       {"file://" + outside.string(), "file://" + (own.path() / ".." / elsewhere.path().filename() / "secret.png").string(),
        outside.string(), std::string("http://example.com/a.png"), std::string("ftp://x/y.png"),
        std::string("data:image/png;base64,AAAA")})
    EXPECT_THROW(loadNow(images, SizedArtworkImage(bad, 40, 1)), ArtworkLoadError) << bad;
}

namespace {

// A root showing one artwork view, with a fake cover source.
struct ArtworkHarness {
  kit::ImageCache memory{50, 64u << 20};
  FakeCovers covers;
  ArtworkImages images{memory, covers.source()};
  kit::UiRoot root;
  kit::Size size{320, 320};
  std::int64_t now = 1'000'000;

  void show(kit::ViewPtr v) { root.setView(kit::align(kit::Alignment::topLeft(), std::move(v))); }
  kit::ViewPtr artwork(const std::string& url, std::optional<double> sz, double box) {
    return kit::sizedBox(box, box, networkArtwork(url, {.size = sz, .images = &images}));
  }
  // A frame `ms` after the previous one.
  kit::CairoSurface frame(double ms = 0) {
    now += std::int64_t(ms * 1000);
    root.beginFrame(kit::FrameTime(now));
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.markNeedsFullRepaint();
    root.render(cr.get(), size);
    return img;
  }
  int alphaAt(double x, double y, double ms = 0) {
    kit::CairoSurface img = frame(ms);
    return kit::testing::pixelAt(img.get(), int(x), int(y)).a;
  }
};

}  // namespace

TEST(NetworkArtwork, CachedCopyShowsAtOnceFirstLoadFadesIn) {
  ArtworkHarness h;
  h.covers.files["https://c/a.png"] = fixturePng(200, 200);
  loadNow(h.images, SizedArtworkImage("https://c/a.png", 52, 1));
  h.show(h.artwork("https://c/a.png", 52, 52));
  EXPECT_EQ(h.alphaAt(4, 4), 255);  // the first frame already shows it

  h.covers.files["https://c/b.png"] = fixturePng(200, 200);
  ArtworkHarness f;
  f.covers.files = h.covers.files;
  f.show(f.artwork("https://c/b.png", 52, 52));
  EXPECT_EQ(f.alphaAt(4, 4), 0);  // an empty box while it loads
  runUntil([&] { return f.images.cached(SizedArtworkImage("https://c/b.png", 52, 1)) != nullptr; });
  f.frame(16);  // the picture arrives and its fade starts
  const int mid = f.alphaAt(4, 4, 70);
  EXPECT_GT(mid, 60);
  EXPECT_LT(mid, 200);
  EXPECT_EQ(f.alphaAt(4, 4, 80), 255);
  // A changed artwork replaces the old one without a fade; the old one
  // stays meanwhile.
  f.covers.files["https://c/c.png"] = fixturePng(200, 200, 0.1, 0.3, 0.9);
  f.covers.hold("https://c/c.png");
  f.show(f.artwork("https://c/c.png", 52, 52));
  kit::CairoSurface during = f.frame(16);
  EXPECT_EQ(kit::testing::pixelAt(during.get(), 6, 44).a, 255);
  EXPECT_GT(kit::testing::pixelAt(during.get(), 6, 44).r, 150);  // still the old (orange) one
  f.covers.release("https://c/c.png");
  runUntil([&] { return f.images.cached(SizedArtworkImage("https://c/c.png", 52, 1)) != nullptr; });
  kit::CairoSurface after = f.frame(16);
  EXPECT_EQ(kit::testing::pixelAt(after.get(), 6, 44).a, 255);
  EXPECT_GT(kit::testing::pixelAt(after.get(), 6, 44).b, 150);  // the new (blue) one, at full strength
}

TEST(NetworkArtwork, FailedLoadLeavesThePlaceEmpty) {
  ArtworkHarness h;
  h.show(h.artwork("https://c/none.png", 52, 52));
  h.frame();
  runUntil([&] { return h.covers.sizesAsked.count("https://c/none.png") != 0; });
  for (int i = 0; i < 20; ++i) kit::drain_main_context();
  EXPECT_EQ(h.alphaAt(20, 20, 200), 0);
  // A view that names its fallback shows it once the load has failed, and
  // a bad answer fails like a missing one.
  h.covers.files["https://c/junk.png"] = "<html>not a picture</html>";
  for (const char* url : {"https://c/none.png", "https://c/junk.png"}) {
    h.show(kit::sizedBox(52, 52,
                         networkArtwork(url, {.size = 52, .images = &h.images,
                                              .errorView = kit::colored(kit::Color::fromARGB(0xFFFF0000))})));
    kit::CairoSurface img = h.frame(16);
    runUntil([&] {
      img = h.frame(16);
      return kit::testing::pixelAt(img.get(), 20, 20).r == 255;
    });
    EXPECT_EQ(kit::testing::pixelAt(img.get(), 20, 20).r, 255) << url;
  }
}

TEST(NetworkArtwork, UnsizedViewDecodesForTheLargestPlaceSeen) {
  ArtworkHarness h;
  h.root.setPixelRatio(3);
  h.covers.files["https://c/big.png"] = fixturePng(1200, 1200);
  h.show(h.artwork("https://c/big.png", std::nullopt, 300));
  h.frame();
  runUntil([&] { return h.images.reads() == 1 && h.images.cached(SizedArtworkImage("https://c/big.png", 300, 3)); });
  EXPECT_EQ(h.covers.sizesAsked["https://c/big.png"], 1024);  // 300 × 3 → bucket 1024
  h.frame(16);
  h.show(h.artwork("https://c/big.png", std::nullopt, 100));  // the place shrinks
  h.frame(16);
  h.frame(200);
  EXPECT_EQ(h.images.reads(), 1);  // the same decoded copy
  EXPECT_EQ(h.alphaAt(50, 50), 255);
  // A new address on the same view keeps the largest place seen: it
  // decodes for 300 px although it is shown at 100.
  h.covers.files["https://c/next.png"] = fixturePng(1200, 1200);
  h.show(h.artwork("https://c/next.png", std::nullopt, 100));
  h.frame(16);
  runUntil([&] { return h.covers.sizesAsked.count("https://c/next.png") != 0; });
  EXPECT_EQ(h.covers.sizesAsked["https://c/next.png"], 1024);

  // An infinite size fills the place and decodes at 512, not 1024.
  h.covers.files["https://c/inf.png"] = fixturePng(1200, 1200);
  h.show(h.artwork("https://c/inf.png", INFINITY, 120));
  h.frame();
  runUntil([&] { return h.covers.sizesAsked.count("https://c/inf.png") != 0; });
  EXPECT_EQ(h.covers.sizesAsked["https://c/inf.png"], 512);
}

TEST(NetworkArtwork, GoldenSheetAtTheDecodeBuckets) {
  // The same 1200 × 800 picture shown at 36 px, 52 px, 112 px and in a
  // 150 px place: decoded at 64, 64, 128 and 256 at ratio 1, so the fine
  // stripes blur more in the smaller decodes.
  ArtworkHarness h;
  h.size = {420, 170};
  const std::string url = "https://c/sheet.png";
  h.covers.files[url] = fixturePng(1200, 800);
  for (double s : {36.0, 52.0, 112.0, 150.0}) loadNow(h.images, SizedArtworkImage(url, s, 1));
  kit::Children cells;
  for (double s : {36.0, 52.0, 112.0}) {
    cells.push_back(h.artwork(url, s, s));
    cells.push_back(kit::sizedBox(10.0, std::nullopt));
  }
  cells.push_back(h.artwork(url, std::nullopt, 150));
  h.root.setView(kit::colored(kit::Color::fromARGB(0xFF141318),
                              kit::align(kit::Alignment::topLeft(), kit::padding(10, kit::row(std::move(cells))))));
  h.frame();
  kit::CairoSurface img = h.frame(16);  // the unsized cell finds its copy after its first layout
  zevo::test::TempDir tmp;
  auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/artwork/tests/golden/artwork_buckets.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 200, {}}));
  EXPECT_EQ(h.images.reads(), 3);  // 36 and 52 share the 64 px copy
}
