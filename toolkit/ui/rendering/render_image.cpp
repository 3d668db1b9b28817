/*
 * Sizes a box for a picture and draws a region of it there, scaled and aligned by the options.
 * Layout and paint both start from sourceRect, so a null image or an empty region has no natural
 * size and paints nothing. The setters ask for layout only when an input to the box size changes,
 * and otherwise just for a repaint.
 */
#include "toolkit/ui/rendering/render_image.h"

#include <cairo.h>

#include <algorithm>

namespace zevo::kit {

ImageRef shareImage(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  return std::make_shared<const CairoSurface>(cairo_surface_reference(surface));
}

void RenderImage::setImage(ImageRef image) {
  if (image == image_) return;
  // Taken before the swap, since sourceRect reads image_.
  const Rect before = sourceRect();
  image_ = std::move(image);
  if (!(sourceRect().size() == before.size()) && !(options_.width && options_.height))
    markNeedsLayout();
  else
    markNeedsPaint();
}

void RenderImage::setOptions(const ImageOptions& o) {
  if (o == options_) return;
  const bool relayout = o.width != options_.width || o.height != options_.height || o.source != options_.source;
  options_ = o;
  if (relayout)
    markNeedsLayout();
  else
    markNeedsPaint();
}

Rect RenderImage::sourceRect() const {
  if (!image_ || !*image_) return {};
  cairo_surface_t* s = image_->get();
  const Rect all = Rect::fromLTWH(0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  // A source outside the image is cut to it, never read beyond it.
  return options_.source ? options_.source->intersect(all) : all;
}

void RenderImage::performLayout() {
  const Size natural = sourceRect().size();
  Size want{options_.width.value_or(natural.width), options_.height.value_or(natural.height)};
  // A single given dimension derives the other from the picture's ratio: width 200 with a 400 by
  // 300 source gives height 150. The zero test avoids dividing by an empty source.
  if (options_.width && !options_.height && natural.width > 0) want.height = *options_.width * natural.height / natural.width;
  if (options_.height && !options_.width && natural.height > 0) want.width = *options_.height * natural.width / natural.height;
  setSize(constrainPreservingAspect(constraints(), want));
}

void RenderImage::performPaint(PaintContext& ctx, Offset offset) {
  const Rect src = sourceRect();
  if (src.isEmpty() || size().width <= 0 || size().height <= 0 || options_.opacity <= 0) return;
  const Size box = size();
  // For a 400 by 200 source in a 100 by 100 box, rx is 0.25 and ry 0.5: contain draws 100 by 50,
  // while cover draws 200 by 100 and the box clip trims the excess.
  const double rx = box.width / src.width(), ry = box.height / src.height();
  double sx = 1, sy = 1;
  switch (options_.fit) {
    case BoxFit::fill: sx = rx; sy = ry; break;
    case BoxFit::contain: sx = sy = std::min(rx, ry); break;
    case BoxFit::cover: sx = sy = std::max(rx, ry); break;
    case BoxFit::fitWidth: sx = sy = rx; break;
    case BoxFit::fitHeight: sx = sy = ry; break;
    case BoxFit::none: break;
    case BoxFit::scaleDown: sx = sy = std::min(1.0, std::min(rx, ry)); break;
  }
  const Size dest{src.width() * sx, src.height() * sy};
  const Offset at = offset + options_.alignment.inscribe(box, dest);
  cairo_t* cr = ctx.cr();
  CairoSave save(cr);
  cairo_rectangle(cr, offset.x, offset.y, box.width, box.height);
  cairo_clip(cr);
  // The paint calls below have no shape of their own. Without this second clip, pixels beside the
  // source rect or repeated edge pixels would fill the rest of the box.
  cairo_rectangle(cr, at.x, at.y, dest.width, dest.height);
  cairo_clip(cr);
  cairo_translate(cr, at.x, at.y);
  cairo_scale(cr, sx, sy);
  // After the scale one unit is one image pixel, so the negative offset puts the source rect's
  // corner at the destination corner.
  cairo_set_source_surface(cr, image_->get(), -src.left, -src.top);
  cairo_pattern_t* p = cairo_get_source(cr);
  cairo_pattern_set_filter(p, options_.filter == FilterQuality::nearest ? CAIRO_FILTER_NEAREST
                              : options_.filter == FilterQuality::low   ? CAIRO_FILTER_BILINEAR
                                                                         : CAIRO_FILTER_GOOD);
  // Edge pixels repeat outward so a source rect inside the image does not
  // fade at its border when filtered.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  const double alpha = options_.opacity * ctx.alpha();
  if (const auto& f = options_.colorFilter) {
    if (f->mode == ColorFilter::Mode::srcIn) {
      // The picture's alpha as a mask for the colour: one pass, no layer.
      CairoPattern picture(cairo_pattern_reference(p));
      // This replaces the context's source; the reference held by picture keeps the pattern usable
      // as the mask.
      cairo_set_source_rgba(cr, f->color.r, f->color.g, f->color.b, f->color.a * alpha);
      cairo_mask(cr, picture.get());
    } else {
      // Atop colours whatever the target already covers, so without a group the tint would also
      // reach what lies behind the picture.
      cairo_push_group(cr);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
      cairo_set_source_rgba(cr, f->color.r, f->color.g, f->color.b, f->color.a);
      cairo_paint(cr);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, alpha);
    }
    return;
  }
  if (alpha >= 1)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, alpha);
}

}  // namespace zevo::kit
