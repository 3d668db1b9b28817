// Image loading against a loopback server: one download per URL, the disk
// cache, refused sources, bad bytes, and the image view's old-picture rule.
#include "toolkit/ui/images/image_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/combinators.h"
#include "toolkit/net/http_client.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

using zevo::test::Reply;
using zevo::test::TempDir;
using zevo::test::TestServer;

// Cairo hands over the encoded PNG in pieces, so each call appends to the string that png() passed
// as the closure. The explicit length matters because PNG data contains zero bytes.
cairo_status_t appendBytes(void* out, const unsigned char* data, unsigned int n) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
  return CAIRO_STATUS_SUCCESS;
}

// Paints one solid colour and encodes it in memory. The write call runs appendBytes synchronously,
// so `out` is complete when it returns.
std::string png(int w, int h, double r, double g, double b) {
  CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  CairoContext cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), r, g, b);
  cairo_paint(cr.get());
  std::string out;
  cairo_surface_write_to_png_stream(s.get(), appendBytes, &out);
  return out;
}

// Each test builds its own loader in its body, so the loader is destroyed before the fixture's
// http and memory, which it holds by reference. Tests with two loaders share the memory cache and
// the disk folder through the fixture.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.route("GET", "/red.png", Reply::bytes(png(300, 300, 1, 0, 0), "image/png"));
    // The delay keeps this download in flight long enough for loads to overlap and for a view to
    // be seen waiting.
    server.route("GET", "/blue.png", Reply::bytes(png(300, 300, 0, 0, 1), "image/png").with_delay(std::chrono::milliseconds(50)));
    // Labelled as a PNG, so it is the bytes and not the declared type that must make the load
    // fail.
    server.route("GET", "/junk.png", Reply::bytes("not an image", "image/png"));
    server.route("GET", "/gone.png", Reply::status_only(404));
  }
  ImageLoaderOptions options() {
    // The policy admits the test server and the `files` folder. The disk cache names a subfolder
    // that the fixture does not create, so the loader has to make it, with the right permissions.
    return {.policy = {server.base_url(), {files.path().string()}}, .diskCache = cache.path() / "images"};
  }
  static int width(const ImageRef& img) { return cairo_image_surface_get_width(img->get()); }

  TestServer server;
  net::HttpClient http;
  ImageCache memory{100, 64u << 20};
  TempDir cache, files;
};

TEST_F(LoaderTest, DecodesAtTheBucketAndServesRepeatsFromMemory) {
  ImageLoader loader(http, memory, options());
  const std::string url = server.url("/red.png");
  // A lookup before any load gives null; it does not start one.
  EXPECT_EQ(loader.cached(url, 64), nullptr);
  ImageRef img = block_on(loader.load(url, 64));
  EXPECT_EQ(width(img), 64);
  // ImageRef is a shared pointer, so this compares identity: the cache returns the very surface
  // that load() gave.
  EXPECT_EQ(loader.cached(url, 64), img);  // a synchronous hit now
  block_on(loader.load(url, 64));
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(LoaderTest, ViewsAskingAtOnceShareOneDownload) {
  ImageLoader loader(http, memory, options());
  const std::string url = server.url("/blue.png");
  std::vector<Task<ImageRef>> tasks;
  tasks.push_back(loader.load(url, 64));
  tasks.push_back(loader.load(url, 64));
  tasks.push_back(loader.load(url, 128));  // another size: another decode, same download
  auto all = block_on(when_all(std::move(tasks)));
  // Pointer equality again: the two requests for bucket 64 end with one surface, not two equal
  // ones.
  EXPECT_EQ(all[0], all[1]);
  EXPECT_EQ(width(all[2]), 128);
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_EQ(loader.downloads(), 1);
}

TEST_F(LoaderTest, TheDiskCacheAnswersANewProcessAndIsPrivate) {
  const std::string url = server.url("/red.png");
  {
    ImageLoader first(http, memory, options());
    block_on(first.load(url, 64));
  }
  // The second loader uses the same memory cache, so clearing it leaves the disk as the only
  // source besides the network.
  memory.clear();
  ImageLoader second(http, memory, options());
  // A different bucket from the first load, so a picture decoded for 64 would not do; the request
  // count below shows that the network was not asked again.
  block_on(second.load(url, 256));
  EXPECT_EQ(server.request_count(), 1u);
  const auto perms = std::filesystem::status(cache.path() / "images").permissions();
  // The mask drops the set-id and sticky bits, leaving the nine access bits to compare: 0700 for
  // the folder and 0600 for each file.
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  for (const auto& f : std::filesystem::directory_iterator(cache.path() / "images"))
    EXPECT_EQ(f.status().permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LoaderTest, RefusedSourcesAndBadAnswersFailClearly) {
  ImageLoader loader(http, memory, options());
  // Returns the error text, or an empty string when the load succeeds. Searching an empty string
  // gives npos, so an unexpected success fails the EXPECT_NE lines too. Other exception types pass
  // through and fail the test.
  auto fails = [&](std::string source) {
    try {
      block_on(loader.load(source, 64));
    } catch (const ImageLoadError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_NE(fails("/etc/passwd").find("not allowed"), std::string::npos);
  // The message must be the policy's refusal and not a connection error, which shows that the
  // source is checked before a download is tried.
  EXPECT_NE(fails("http://example.invalid/x.png").find("not allowed"), std::string::npos);
  EXPECT_NE(fails(server.url("/junk.png")).find("cannot decode"), std::string::npos);
  EXPECT_NE(fails(server.url("/gone.png")).find("404"), std::string::npos);
  const auto local = files.path() / "cover.png";
  zevo::test::write_file(local, png(10, 10, 0, 1, 0));
  // The picture is 10 pixels wide and bucket 64 does not enlarge it.
  EXPECT_EQ(width(block_on(loader.load(local.string(), 64))), 10);
}

TEST_F(LoaderTest, DecodingPastItsTimeLimitFails) {
  // A large picture (16 MB of pixels) against a limit of one
  // millisecond: the decode cannot finish in time.
  const auto big = files.path() / "big.png";
  zevo::test::write_file(big, png(2000, 2000, 0, 1, 0));
  auto o = options();
  o.decodeLimit = std::chrono::milliseconds(1);
  ImageLoader loader(http, memory, o);
  try {
    block_on(loader.load(big.string(), 1024));
    ADD_FAILURE() << "no time limit";
  } catch (const ImageLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("too long"), std::string::npos) << e.what();
  }
  // A decode that ran out of time must leave nothing in the shared memory cache; otherwise the
  // second loader below could be answered without decoding.
  EXPECT_EQ(loader.cached(big.string(), 1024), nullptr);
  // With the usual limit the same file decodes.
  ImageLoader patient(http, memory, options());
  EXPECT_EQ(width(block_on(patient.load(big.string(), 1024))), 1024);
}

TEST_F(LoaderTest, AMemoryHitShowsInTheFirstFrameWithoutAFade) {
  ImageLoader loader(http, memory, options());
  const std::string url = server.url("/red.png");
  // Loads at the bucket the view will ask for: a 40 box at scale 1 gives 64. Another bucket would
  // be a miss and the view would start with its placeholder.
  block_on(loader.load(url, decodeBucket(40, 1)));
  UiRoot root;
  root.setView(align(Alignment::topLeft(), networkImage(url, {.width = 40, .height = 40, .loader = &loader})));
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100));
  CairoContext cr(cairo_create(img.get()));
  // A single frame at time 0: had a fade begun here, the pixel below would not yet be fully
  // opaque.
  root.beginFrame(FrameTime(0));
  root.render(cr.get(), {100, 100});
  const auto px = zevo::kit::testing::pixelAt(img.get(), 20, 20);
  EXPECT_EQ(px.a, 255);
  EXPECT_EQ(px.r, 255);
  EXPECT_FALSE(root.needsFrame());  // no fade running
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(LoaderTest, TheViewKeepsTheOldPictureUntilTheNewOneArrives) {
  ImageLoader loader(http, memory, options());
  UiRoot root;
  // Sets a tree of the same shape with only the path changed, then pumps it, so the second call is
  // a change of source on an existing view.
  auto show = [&](const std::string& path) {
    root.setView(align(Alignment::topLeft(), networkImage(server.url(path), {.width = 40, .height = 40, .loader = &loader})));
    testing::pump(root, {100, 100});
  };
  show("/red.png");
  auto findImage = [&]() -> RenderNode* {
    // A std::function because the lambda calls itself, which a plain `auto` lambda cannot do by
    // name. The walk is depth first and stops at the first RenderImage.
    std::function<RenderNode*(RenderNode*)> walk = [&](RenderNode* n) -> RenderNode* {
      if (dynamic_cast<RenderImage*>(n)) return n;
      for (auto& c : n->children())
        if (auto* f = walk(c.get())) return f;
      return nullptr;
    };
    return walk(root.renderRoot());
  };
  EXPECT_EQ(findImage(), nullptr);  // placeholder while loading
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  // The load completes through the main loop and the view then needs a frame to show it, so the
  // two alternate. The five-second limit turns a load that hangs into a failed assertion.
  while (!findImage() && g_get_monotonic_time() < deadline) {
    iterate_main_context();
    testing::pump(root, {100, 100});
  }
  ASSERT_NE(findImage(), nullptr);
  auto at = [&] {
    CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100));
    CairoContext cr(cairo_create(img.get()));
    // The surface is new and blank on each call, so a partial repaint would leave (20, 20) empty.
    root.markNeedsFullRepaint();
    // Two frames a second apart: a fade that started is over by the second.
    const gint64 t = g_get_monotonic_time();
    root.beginFrame(FrameTime(t));
    root.render(cr.get(), {100, 100});
    root.beginFrame(FrameTime(t + 1'000'000));
    root.markNeedsFullRepaint();
    root.render(cr.get(), {100, 100});
    return zevo::kit::testing::pixelAt(img.get(), 20, 20);
  };
  EXPECT_EQ(at().r, 255);
  show("/blue.png");  // slow: the red one stays meanwhile
  EXPECT_EQ(at().r, 255);
  // Each check of the loop condition renders two frames through at(), so here only the main loop
  // has to be turned between checks.
  const gint64 deadline2 = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (at().b != 255 && g_get_monotonic_time() < deadline2) iterate_main_context();
  EXPECT_EQ(at().b, 255);
}

}  // namespace
}  // namespace zevo::kit
