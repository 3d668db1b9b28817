// Decoding at size, the memory cache, raw pixels and the image source rule.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"
#include "toolkit/ui/images/image_cache.h"

namespace zevo::kit {
namespace {

// Called once per piece of the PNG stream; `out` is the std::string that makePng passes.
cairo_status_t appendBytes(void* out, const unsigned char* data, unsigned int n) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
  return CAIRO_STATUS_SUCCESS;
}

// A w×h PNG: left half opaque red, right half half-transparent blue.
std::string makePng(int w, int h) {
  CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  CairoContext cr(cairo_create(s.get()));
  cairo_set_source_rgba(cr.get(), 1, 0, 0, 1);
  cairo_rectangle(cr.get(), 0, 0, w / 2.0, h);
  cairo_fill(cr.get());
  // Cairo stores this premultiplied, about (0, 0, 128, 128), while PNG holds straight alpha. Read
  // back as straight RGBA, the blue is 255 again and the alpha about 128.
  cairo_set_source_rgba(cr.get(), 0, 0, 1, 0.5);
  cairo_rectangle(cr.get(), w / 2.0, 0, w / 2.0, h);
  cairo_fill(cr.get());
  std::string out;
  cairo_surface_write_to_png_stream(s.get(), appendBytes, &out);
  return out;
}

// Decodes the PNG and lets gdk-pixbuf encode the pixels as `type`. An empty result means that the
// encoder is missing or failed.
std::string reencode(const std::string& png, const char* type) {
  ImageRef img = std::get<ImageRef>(decodeImage(png));
  const auto rgba = rgbaPixels(img);
  const int w = cairo_image_surface_get_width(img->get()), h = cairo_image_surface_get_height(img->get());
  // The pixbuf borrows the pixels without copying them, so `rgba` must outlive `pb`. The rows are
  // tightly packed, hence a stride of w * 4.
  GdkPixbuf* pb = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, w, h, w * 4, nullptr, nullptr);
  gchar* buf = nullptr;
  gsize len = 0;
  std::string out;
  if (gdk_pixbuf_save_to_buffer(pb, &buf, &len, type, nullptr, nullptr)) out.assign(buf, len);
  // After a failed save `buf` is still null, which g_free accepts.
  g_free(buf);
  g_object_unref(pb);
  return out;
}

TEST(Decode, ScalesToTheTargetWhileDecodingAndKeepsColours) {
  auto r = decodeImage(makePng(400, 200), 100);
  // The message is read only if the assertion fails; on a success std::get<DecodeError> would
  // throw.
  ASSERT_TRUE(std::holds_alternative<ImageRef>(r)) << std::get<DecodeError>(r).message;
  ImageRef img = std::get<ImageRef>(r);
  EXPECT_EQ(cairo_image_surface_get_width(img->get()), 100);
  EXPECT_EQ(cairo_image_surface_get_height(img->get()), 50);
  const auto px = rgbaPixels(img);
  EXPECT_EQ(px[0], 255);   // red, straight alpha
  EXPECT_EQ(px[3], 255);
  // Row 10, column 90 of a 100-pixel-wide picture: (10 * 100 + 90) * 4 = 4360, well inside the
  // blue half. Offsets +2 and +3 are its blue and alpha.
  const size_t right = (10 * 100 + 90) * 4;
  EXPECT_EQ(px[right + 2], 255);  // blue
  EXPECT_NEAR(px[right + 3], 128, 2);
  // Small images are never enlarged.
  EXPECT_EQ(cairo_image_surface_get_width(std::get<ImageRef>(decodeImage(makePng(40, 20), 100))->get()), 40);
}

TEST(Decode, JpegAndWebpToo) {
  const std::string png = makePng(64, 64);
  for (const char* type : {"jpeg", "webp"}) {
    const std::string bytes = reencode(png, type);
    if (bytes.empty()) {
      // A missing encoder fails the test instead of being skipped quietly; `continue` still lets
      // the other format run.
      ADD_FAILURE() << "no " << type << " encoder";
      continue;
    }
    auto r = decodeImage(bytes, 32);
    ASSERT_TRUE(std::holds_alternative<ImageRef>(r)) << type;
    EXPECT_EQ(cairo_image_surface_get_width(std::get<ImageRef>(r)->get()), 32) << type;
  }
}

TEST(Decode, BadBytesGiveAnError) {
  EXPECT_TRUE(std::holds_alternative<DecodeError>(decodeImage("")));
  // The signature is valid, so the input is recognised as a PNG and the error has to come from
  // reading what follows.
  auto r = decodeImage("\x89PNG\r\n\x1a\n not really a png");
  ASSERT_TRUE(std::holds_alternative<DecodeError>(r));
  EXPECT_FALSE(std::get<DecodeError>(r).message.empty());
  std::string cut = makePng(100, 100);
  // The signature takes 8 bytes and the header chunk 25, so 40 bytes end just inside the next
  // chunk, before any pixel data starts.
  cut.resize(40);  // the header and no pixels
  EXPECT_TRUE(std::holds_alternative<DecodeError>(decodeImage(cut)));
}

// A PNG whose header claims `w` × `h` 8-bit RGB pixels, cut off at the start
// of its pixel data (the PNG reader reports the size when that starts).
std::string claimedPng(std::uint32_t w, std::uint32_t h) {
  // The bitwise CRC that PNG uses. `0u - (c & 1u)` is all ones when the low bit is set and zero
  // otherwise, so the polynomial is applied without a branch.
  auto crc32 = [](const unsigned char* p, size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  };
  // PNG integers are big-endian: 13 becomes 00 00 00 0D.
  auto be = [](std::string& out, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(char((v >> shift) & 0xFF));
  };
  std::string ihdr = "IHDR";
  be(ihdr, w);
  be(ihdr, h);
  // The length is given because the bytes include zeros; without it the string would end after
  // two. With the two sizes the chunk data is 4 + 4 + 5 = 13 bytes, the length written below.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  std::string f = "\x89PNG\r\n\x1a\n";
  be(f, 13);
  f += ihdr;
  be(f, crc32(reinterpret_cast<const unsigned char*>(ihdr.data()), ihdr.size()));
  const std::string idat = std::string("IDAT") + "\x78\x9c";
  // A chunk's length counts its data alone, while its CRC also covers the four-letter type. So 2
  // is written for a six-byte `idat`, and the CRC runs over all six.
  be(f, 2);
  f += idat;
  be(f, crc32(reinterpret_cast<const unsigned char*>(idat.data()), idat.size()));
  return f;
}

TEST(Decode, PicturesClaimingAHugeSizeAreRefusedAtTheHeader) {
  struct Geometry {
    int w, h;
    bool ok;
  } sizes[] = {{1, 1, true},       {16384, 4096, true},   {0, 10, false},   {10, -1, false},
               {16385, 10, false}, {16384, 16384, false}, {8192, 8192, true}};
  // Both a side and an area limit show here. 16384x4096 and 8192x8192 are each 67,108,864 pixels
  // and pass; 16385x10 is small but has too long a side; 16384x16384 has allowed sides but too
  // many pixels.
  for (const Geometry& g : sizes) EXPECT_EQ(decodeGeometryAcceptable(g.w, g.h), g.ok) << g.w << "x" << g.h;
  // The first size breaks both limits, 16385x16 the side alone, and 12000x12000 the area alone
  // with 144 million pixels.
  for (auto [w, h] : {std::pair{100000u, 100000u}, {16385u, 16u}, {12000u, 12000u}}) {
    // The small target must not help: the limit applies to the size the header claims, not to the
    // size asked for.
    auto r = decodeImage(claimedPng(w, h), 256);
    ASSERT_TRUE(std::holds_alternative<DecodeError>(r)) << w << "x" << h;
    EXPECT_EQ(std::get<DecodeError>(r).message, "image too large") << w << "x" << h;
  }
  // The same cut-off picture at an acceptable size is read as far as it goes.
  auto r = decodeImage(claimedPng(64, 64));
  ASSERT_TRUE(std::holds_alternative<ImageRef>(r));
  EXPECT_EQ(cairo_image_surface_get_width(std::get<ImageRef>(r)->get()), 64);
}

// The results fit rounding the logical size up first and multiplying by the scale afterwards: 65
// becomes 128, times 2 is 256, and 100 becomes 128, times 1.5 is 192. 3000 stops at 1024.
TEST(Decode, Buckets) {
  EXPECT_EQ(decodeBucket(40, 1), 64);
  EXPECT_EQ(decodeBucket(64, 1), 64);
  EXPECT_EQ(decodeBucket(65, 2), 256);
  EXPECT_EQ(decodeBucket(3000, 1), 1024);
  EXPECT_EQ(decodeBucket(100, 1.5), 192);
}

// ARGB32 takes four bytes a pixel, so a 10x10 blank counts as 400 bytes in the cache tests.
ImageRef blank(int w, int h) {
  CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  return std::make_shared<const CairoSurface>(std::move(s));
}

TEST(ImageCacheTest, EvictsByEntriesAndBytesLeastRecentFirst) {
  ImageCache cache(3, 1u << 30);
  cache.put("a", blank(10, 10));
  cache.put("b", blank(10, 10));
  cache.put("c", blank(10, 10));
  // The lookup itself renews "a", which makes "b" the oldest entry when "d" goes over the limit of
  // three.
  ASSERT_NE(cache.get("a"), nullptr);  // a is now the most recent
  cache.put("d", blank(10, 10));
  EXPECT_EQ(cache.get("b"), nullptr);
  EXPECT_NE(cache.get("a"), nullptr);
  EXPECT_EQ(cache.bytes(), 3u * 400);

  // The entry limit rises but the byte budget now decides: three pictures are 1200 bytes, two are
  // 800, so one has to go.
  cache.setLimits(10, 900);  // lowered at run time: evicts at once
  EXPECT_EQ(cache.size(), 2u);
  // 100 * 100 * 4 = 40,000 bytes against a budget of 900.
  cache.put("big", blank(100, 100));  // larger than the whole budget: not kept
  EXPECT_EQ(cache.get("big"), nullptr);
  cache.setLimits(0, 900);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST(ImageSources, OnlyHttpsTheServiceAndTheAppsOwnFiles) {
  zevo::test::TempDir dir;
  const auto root = dir / "covers";
  std::filesystem::create_directories(root);
  std::ofstream(root / "a.png") << "x";
  // The link's own path lies under the root while its target does not, so a check on the path text
  // alone would accept files reached through it.
  std::filesystem::create_symlink("/etc", root / "out");
  const ImageSourcePolicy policy{"http://127.0.0.1:8080", {root.string()}};
  struct Case {
    std::string source;
    ImageSourceKind kind;
  } cases[] = {
      {"https://cdn.example/x.jpg", ImageSourceKind::network},
      {"http://127.0.0.1:8080/covers/1.jpg", ImageSourceKind::network},
      {"http://127.0.0.1:8080.evil.example/x", ImageSourceKind::refused},
      {"http://cdn.example/x.jpg", ImageSourceKind::refused},
      {(root / "a.png").string(), ImageSourceKind::file},
      {"file://" + (root / "a.png").string(), ImageSourceKind::file},
      {(root / ".." / "covers" / "a.png").string(), ImageSourceKind::file},
      {(root / ".." / "secret.png").string(), ImageSourceKind::refused},
      {(root / "out" / "passwd").string(), ImageSourceKind::refused},  // a link out of the folder
      {root.string(), ImageSourceKind::refused},
      {"covers/a.png", ImageSourceKind::refused},
      {"/etc/passwd", ImageSourceKind::refused},
      {"ftp://x/y.png", ImageSourceKind::refused},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyImageSource(c.source, policy), c.kind) << c.source;
}

}  // namespace
}  // namespace zevo::kit
