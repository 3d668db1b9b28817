/*
 * Paints render trees into ARGB32 images in memory and stores images as PNG files. renderToImage
 * sets up a temporary PipelineOwner, lays the tree out and hands it to paintToImage, which relies
 * on layout being done. captureNode works without an owner and paints one node through its own
 * PaintContext.
 */
#include "toolkit/ui/rendering/headless.h"

#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace zevo::kit {

CairoSurface paintToImage(PipelineOwner& owner, Size size, HeadlessOptions options) {
  // Rounds up to keep a partly covered last pixel: 30.2 at ratio 1.5 is 45.3 and becomes 46. An
  // empty size still gives one pixel.
  const int w = std::max(1, int(std::ceil(size.width * options.pixelRatio)));
  const int h = std::max(1, int(std::ceil(size.height * options.pixelRatio)));
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  CairoContext cr(cairo_create(img.get()));
  const Color& b = options.background;
  if (!b.isTransparent()) {
    cairo_set_source_rgba(cr.get(), b.r, b.g, b.b, b.a);
    cairo_paint(cr.get());
  }
  cairo_scale(cr.get(), options.pixelRatio, options.pixelRatio);
  owner.paint(cr.get());
  cairo_surface_flush(img.get());
  return img;
}

CairoSurface renderToImage(const RenderNodePtr& root, Size size, HeadlessOptions options) {
  PipelineOwner owner;
  owner.setRoot(root);
  owner.flushLayout(size);
  CairoSurface img = paintToImage(owner, size, options);
  // Detaches the tree, which the caller may keep longer than this local owner lives.
  owner.setRoot(nullptr);
  return img;
}

CairoSurface captureNode(RenderNode& node, double pixelRatio) {
  const Size s = node.size();
  const int w = std::max(1, int(std::ceil(s.width * pixelRatio))), h = std::max(1, int(std::ceil(s.height * pixelRatio)));
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  CairoContext cr(cairo_create(img.get()));
  cairo_scale(cr.get(), pixelRatio, pixelRatio);
  PaintContext ctx(cr.get());
  ctx.paintChild(node, {0, 0});
  cairo_surface_flush(img.get());
  return img;
}

namespace {
cairo_status_t writeToFd(void* closure, const unsigned char* data, unsigned int length) {
  const int fd = *static_cast<int*>(closure);
  // A write may take only part of the data, so continue from where it stopped.
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += n;
    length -= unsigned(n);
  }
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

bool writePng(cairo_surface_t* image, const std::string& path) {
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = cairo_surface_write_to_png_stream(image, writeToFd, &fd) == CAIRO_STATUS_SUCCESS;
  // close can report a late write error, so it must succeed before the rename replaces the old
  // file.
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace zevo::kit
