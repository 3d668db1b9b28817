// Painting onto the window's own kind of surface, an X pixmap (GTK hands the
// view one), under the toolkit's rounded clip: frame after frame the heap
// stays where it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/heap_sampler.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_node.h"
#include "ui/common/painters/tool_painters.h"

// Last: Xlib's macros (Bool, None, Status) would break the headers above.
#include <X11/Xlib.h>
#include <cairo-xlib.h>

using namespace zevo::ui;
namespace kit = zevo::kit;
namespace fs = std::filesystem;

namespace {

TEST(WindowSurfacePaint, FillsUnderARoundedClipKeepNoMemory) {
  // Open for the whole process, as GTK's is: Cairo keeps caches for a
  // display (colour sources) that its close leaves behind.
  static Display* const dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr) << "no X display";
  const int w = 320, h = 280;
  const Pixmap pixmap = XCreatePixmap(dpy, DefaultRootWindow(dpy), w, h, DefaultDepth(dpy, 0));
  {
    kit::CairoSurface surface(cairo_xlib_surface_create(dpy, pixmap, DefaultVisual(dpy, 0), w, h));
    auto clip = std::make_shared<kit::RenderClip>(kit::ClipShape::rrect);
    clip->setRadius(kit::BorderRadius::circular(18));
    // The crop dialog's circle frame: its dimming is an even-odd fill with
    // a curved hole.
    clip->setChild(std::make_shared<kit::RenderCustomPaint>(
        std::make_shared<CropOverlayPainter>(kit::Rect{60, 40, 260, 240}, CropShape::circle),
        kit::Size(w, h)));
    kit::PipelineOwner owner;
    owner.setRoot(clip);
    owner.flushLayout({double(w), double(h)});
    auto frame = [&] {
      kit::CairoContext cr(cairo_create(surface.get()));
      kit::PaintContext ctx(cr.get());
      ctx.paintChild(*clip, {0, 0});
      cairo_surface_flush(surface.get());
      ASSERT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
    };
    for (int i = 0; i < 20; ++i) frame();  // caches filled
    XSync(dpy, False);
    malloc_trim(0);
    const std::size_t before = zevo::test::heap_in_use();
    for (int i = 0; i < 400; ++i) frame();
    XSync(dpy, False);
    malloc_trim(0);
    const std::size_t after = zevo::test::heap_in_use();
    // A leak of the clip's outline is 3.5 KB a frame: 1.4 MB here.
    EXPECT_LT(after, before + 256 * 1024) << "the heap grew by " << (after - before) << " bytes";
    owner.setRoot(nullptr);
  }
  XFreePixmap(dpy, pixmap);
  XSync(dpy, False);
}

// Fills and clips keep one antialias everywhere (painter_paint.cpp says
// why): no source of ours asks Cairo for another smooth kind.
TEST(WindowSurfacePaint, NoSourceAsksForAnotherSmoothAntialias) {
  const fs::path root = ZEVO_SOURCE_DIR;
  const std::regex other(
      R"(cairo_set_antialias\s*\([^;]*CAIRO_ANTIALIAS_(GOOD|BEST|FAST|GRAY|SUBPIXEL))");
  std::string report;
  int files = 0;
  for (const char* dir : {"toolkit", "ui", "host"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ++files;
      if (std::regex_search(text.str(), other))
        report += fs::relative(e.path(), root).string() + "\n";
    }
  }
  EXPECT_GT(files, 100) << "the tree was not found under " << root;
  EXPECT_EQ(report, "");
}

}  // namespace
