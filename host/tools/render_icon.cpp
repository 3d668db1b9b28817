// Build tool: renders the SVG app icon to a square PNG.
//   zevo_render_icon <in.svg> <size> <out.png>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s in.svg size out.png\n", argv[0]);
    return 2;
  }
  // atoi gives 0 for text that is no number, so "abc" is refused by the same range check as 0 or
  // 5000.
  int size = std::atoi(argv[2]);
  if (size <= 0 || size > 4096) return 2;
  GError* error = nullptr;
  RsvgHandle* svg = rsvg_handle_new_from_file(argv[1], &error);
  if (!svg) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error ? error->message : "cannot read");
    return 1;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // The drawing is scaled to fit this square with its proportions kept, and what it leaves
  // uncovered stays transparent.
  RsvgRectangle viewport{0, 0, double(size), double(size)};
  bool ok = rsvg_handle_render_document(svg, cr, &viewport, &error);
  cairo_destroy(cr);
  // The PNG is written only after a good render. A failed write leaves `error` null, so the
  // message then names just the input.
  if (ok) ok = cairo_surface_write_to_png(surface, argv[3]) == CAIRO_STATUS_SUCCESS;
  if (!ok) std::fprintf(stderr, "cannot render %s: %s\n", argv[1], error ? error->message : "");
  cairo_surface_destroy(surface);
  g_object_unref(svg);
  return ok ? 0 : 1;
}
