/*
 * Checks how a picture file becomes an accent colour: decoding to a small pixel buffer, deriving
 * the colour from those pixels, and sharing results per address. Fixtures are written to a
 * temporary directory, either drawn with cairo or assembled byte by byte, so the decoder reads
 * files from disk. A failed decode is expected as an empty optional, so results are asserted
 * before they are dereferenced. The address cache is tested without files, through loaders whose
 * completion callback the test holds back or calls at once.
 */
#include "ui/common/theme_colors/artwork_accent.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "toolkit/theme/scheme.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

namespace {

// A 200 × 120 PNG: `main` over most of it and a stripe of `stripe`.
std::string writeFixture(const std::filesystem::path& dir, const char* name, uint32_t main, uint32_t stripe) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 120);
  cairo_t* cr = cairo_create(s);
  auto set = [&](uint32_t c) {
    // Each 8-bit channel is cut out of 0xRRGGBB and scaled to cairo's 0..1 range: 0xD32F2F gives
    // red 211 / 255, about 0.83.
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  };
  set(main);
  cairo_paint(cr);
  set(stripe);
  // The stripe takes rows 90 to 119, a quarter of the picture, so `main` stays the dominant
  // colour.
  cairo_rectangle(cr, 0, 90, 200, 30);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::string path = (dir / name).string();
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  return path;
}

}  // namespace

TEST(ArtworkAccent, FixtureImagesGiveTheirDominantHue) {
  zevo::test::TempDir tmp;
  struct Case {
    const char* name;
    uint32_t main, stripe;
    double hueLo, hueHi;  // HSL hue of the accent
  } cases[] = {
      {"red.png", 0xD32F2F, 0x202020, 340, 380},
      {"blue.png", 0x1E56D8, 0xF0F0F0, 200, 250},
      {"green.png", 0x2E9E4F, 0x101010, 100, 160},
  };
  for (const Case& c : cases) {
    auto pixels = decodeArtworkPixels(writeFixture(tmp.path(), c.name, c.main, c.stripe));
    ASSERT_TRUE(pixels);
    // The longer side sets the scale, 48 / 200 = 0.24, so the height becomes 120 × 0.24 = 28.8,
    // rounded to 29.
    EXPECT_EQ(pixels->size(), 48u * 29u);  // 200 × 120 fitted into 48 px
    Color accent = artworkAccentFromPixels(*pixels);
    double hue = kit::toHsl(accent).h;
    // Hue wraps at 360, so the range around red is written as 340..380. A hue of 0 lies below 340
    // and becomes 360; a blue hue of 222 is already above its lower bound of 200 and stays.
    if (hue < c.hueLo) hue += 360;
    EXPECT_GE(hue, c.hueLo) << c.name << " " << accent.hex();
    EXPECT_LE(hue, c.hueHi) << c.name << " " << accent.hex();
    // Exactly the vibrant scheme's container moved 34 % toward primary.
    kit::ColorScheme s = kit::darkSchemeFromImage(*pixels, kit::SchemeVariant::vibrant);
    EXPECT_EQ(accent, kit::mix(s.primaryContainer, s.primary, 0.34));
  }
}

// One path does not exist, the other opens but holds no picture; both must end in an empty result.
TEST(ArtworkAccent, BadFilesDecodeToNothing) {
  zevo::test::TempDir tmp;
  EXPECT_FALSE(decodeArtworkPixels((tmp.path() / "missing.png").string()));
  auto junk = tmp.path() / "junk.png";
  FILE* f = fopen(junk.c_str(), "wb");
  fputs("not a png", f);
  fclose(f);
  EXPECT_FALSE(decodeArtworkPixels(junk.string()));
}

TEST(ArtworkAccents, SharedComputationCacheCapAndRetryAfterFailure) {
  std::map<std::string, std::function<void(ArtworkAccents::Pixels)>> loads;
  int started = 0;
  ArtworkAccents accents([&](const std::string& a, std::function<void(ArtworkAccents::Pixels)> done) {
    ++started;
    // Keeping the callback instead of calling it leaves the load pending, so the state between
    // request and completion can be checked.
    loads[a] = std::move(done);
  });
  std::vector<std::optional<Color>> got;
  accents.request("https://a", [&](auto c) { got.push_back(c); });
  accents.request("https://a", [&](auto c) { got.push_back(c); });
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(accents.inFlight("https://a"));
  // This one completion must answer both waiting requests before it returns, since the results are
  // counted right after it.
  loads["https://a"](std::vector<uint32_t>(100, 0xFFD32F2Fu));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0]);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_FALSE(accents.inFlight("https://a"));
  accents.request("https://a", [&](auto c) { got.push_back(c); });  // cached: at once
  EXPECT_EQ(started, 1);
  EXPECT_EQ(got.size(), 3u);

  // A failed load stores nothing; the next request tries again.
  accents.request("https://bad", [&](auto c) { got.push_back(c); });
  loads["https://bad"](std::nullopt);
  EXPECT_FALSE(got.back());
  EXPECT_FALSE(accents.cached("https://bad"));
  accents.request("https://bad", [](auto) {});
  // One start for the first address and two for the failed one.
  EXPECT_EQ(started, 3);

  // The 65th colour pushes out the first stored one.
  ArtworkAccents instant([](const std::string&, std::function<void(ArtworkAccents::Pixels)> done) {
    // This loader completes before it returns, so the callback runs while `request` is still on
    // the stack.
    done(std::vector<uint32_t>(16, 0xFF3050D0u));
  });
  // u0 to u64 are 65 distinct keys for 64 places.
  for (int i = 0; i < 65; ++i) instant.request("u" + std::to_string(i), [](auto) {});
  EXPECT_EQ(instant.size(), 64u);
  EXPECT_FALSE(instant.cached("u0"));
  EXPECT_TRUE(instant.cached("u1"));
  EXPECT_TRUE(instant.cached("u64"));
}

namespace {

// CRC-32 in the bit-reflected form of PNG chunks, computed bit by bit without a table. The
// register starts as all ones and is inverted at the end.
uint32_t crc32(const unsigned char* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // `0u - (c & 1u)` is all ones for a set low bit and zero otherwise, so the polynomial is XORed
    // in only when a one is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A PNG whose header claims `w` × `h` pixels and that holds no image data.
std::string writeClaimedPng(const std::filesystem::path& dir, uint32_t w, uint32_t h) {
  // After the eight signature bytes comes the chunk length, 13 in big-endian order; it counts the
  // header's data but not its type or checksum.
  std::vector<unsigned char> f{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  unsigned char ihdr[17] = {'I', 'H', 'D', 'R'};
  auto be = [](unsigned char* at, uint32_t v) {
    // PNG stores integers high byte first: 100000 is 0x000186A0 and becomes 00 01 86 A0.
    at[0] = v >> 24, at[1] = v >> 16, at[2] = v >> 8, at[3] = v;
  };
  be(ihdr + 4, w);
  be(ihdr + 8, h);
  ihdr[12] = 8, ihdr[13] = 2;  // 8-bit RGB
  f.insert(f.end(), ihdr, ihdr + 17);
  unsigned char crc[4];
  // The checksum covers type and data, 17 bytes, without the length. It has to match, or the file
  // could be refused for a damaged header instead of its claimed size.
  be(crc, crc32(ihdr, 17));
  f.insert(f.end(), crc, crc + 4);
  std::string path = (dir / "claimed.png").string();
  FILE* out = fopen(path.c_str(), "wb");
  fwrite(f.data(), 1, f.size(), out);
  fclose(out);
  return path;
}

}  // namespace

TEST(ArtworkAccent, OutsideImagesAreCheckedBeforeDecoding) {
  zevo::test::TempDir tmp;
  struct Geometry {
    int w, h;
    bool ok;
  } sizes[] = {{1, 1, true},      {16384, 4096, true},   {0, 10, false},     {10, -1, false},
               {16385, 10, false}, {16384, 16384, false}, {3000, 3000, true}};
  // Both side and area count: 16385 × 10 fails on its width alone, while 16384 × 16384 has allowed
  // sides but about 268 million pixels. 16384 × 4096, about 67 million, still passes.
  for (const Geometry& g : sizes) EXPECT_EQ(artworkGeometryAcceptable(g.w, g.h), g.ok) << g.w << "x" << g.h;
  // A header that claims 100000 × 100000 pixels is refused, not decoded.
  EXPECT_FALSE(decodeArtworkPixels(writeClaimedPng(tmp.path(), 100000, 100000)));
  // Not an image, missing, or an absurd decode size: none.
  std::string junk = (tmp.path() / "junk.png").string();
  FILE* out = fopen(junk.c_str(), "wb");
  fputs("<html>not a picture</html>", out);
  fclose(out);
  EXPECT_FALSE(decodeArtworkPixels(junk));
  EXPECT_FALSE(decodeArtworkPixels((tmp.path() / "missing.jpg").string()));
  std::string red = writeFixture(tmp.path(), "small.png", 0xD32F2F, 0x202020);
  EXPECT_FALSE(decodeArtworkPixels(red, 0));
  EXPECT_FALSE(decodeArtworkPixels(red, 1 << 20));
}

TEST(ArtworkAccent, JpegCoversDecodeToo) {
  zevo::test::TempDir tmp;
  // Most covers are JPEG: the same accent path must read them.
  std::string png = writeFixture(tmp.path(), "cover.png", 0x1E56D8, 0xF0F0F0);
  GError* error = nullptr;
  GdkPixbuf* pix = gdk_pixbuf_new_from_file(png.c_str(), &error);
  ASSERT_NE(pix, nullptr);
  std::string jpeg = (tmp.path() / "cover.jpg").string();
  // The options are pairs of key and value strings, and the list must end with a null pointer.
  ASSERT_TRUE(gdk_pixbuf_save(pix, jpeg.c_str(), "jpeg", &error, "quality", "92", nullptr));
  g_object_unref(pix);
  auto pixels = decodeArtworkPixels(jpeg);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->size(), 48u * 29u);
  // JPEG is lossy, so the hue is held to a range and not to an exact colour.
  double hue = kit::toHsl(artworkAccentFromPixels(*pixels)).h;
  EXPECT_GE(hue, 200);
  EXPECT_LE(hue, 250);
  // Small pictures are not enlarged.
  auto tiny = decodeArtworkPixels(png, 1000);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->size(), 200u * 120u);
}
