#include "ui/common/painters/decor_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zevo::ui::decor_raster {
namespace {

constexpr int kTableSteps = 4;  // profile samples per pixel

std::uint8_t byteOf(double a) {
  return std::uint8_t(std::clamp(a, 0.0, 1.0) * 255 + 0.5);
}

// Composites the current source through `mask`, whose pixel (0, 0) lies at
// surface pixel (x, y).
void maskAt(cairo_t* cr, cairo_surface_t* mask, int x, int y) {
  double dsx = 1, dsy = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &dsx, &dsy);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_scale(cr, 1 / dsx, 1 / dsy);
  cairo_mask_surface(cr, mask, x, y);
  cairo_restore(cr);
}

}  // namespace

std::optional<PixelSpace> pixelSpaceOf(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (std::fabs(m.xy) > 1e-9 || std::fabs(m.yx) > 1e-9 || !(m.xx > 0) || !(m.yy > 0))
    return std::nullopt;
  double dsx = 1, dsy = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &dsx, &dsy);
  PixelSpace p{m.xx * dsx, m.yy * dsy, m.x0 * dsx, m.y0 * dsy};
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  p.clipLeft = x1 * p.sx + p.ox;
  p.clipTop = y1 * p.sy + p.oy;
  p.clipRight = x2 * p.sx + p.ox;
  p.clipBottom = y2 * p.sy + p.oy;
  if (!std::isfinite(p.sx * p.sy * p.ox * p.oy)) return std::nullopt;
  return p;
}

void maskStrand(cairo_t* cr, const PixelSpace& px, const std::vector<double>& ys, double step,
                double boxWidth, double strokeWidth, double sigma) {
  if (ys.size() < 2 || !(step > 0) || !(strokeWidth > 0)) return;
  const int n = int(ys.size());
  const double lastX = std::min((n - 1) * step, boxWidth);
  const bool blurred = sigma > 0;
  const double sigmaPx = sigma * px.sy;
  const double halfPx = strokeWidth / 2 * px.sy;
  // Steepest slope on the pixel grid, for the tallest band.
  double steepest = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const double run = std::min((k + 1) * step, boxWidth) - k * step;
    if (run > 0) steepest = std::max(steepest, std::fabs(ys[k + 1] - ys[k]) / run * px.sy / px.sx);
  }
  const double reach = blurred ? halfPx + 3 * sigmaPx : halfPx * std::sqrt(1 + steepest * steepest);
  const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
  const int top = int(std::floor(std::max(*lo * px.sy + px.oy - reach - 1, px.clipTop)));
  const int bottom = int(std::ceil(std::min(*hi * px.sy + px.oy + reach + 1, px.clipBottom)));
  const int left = int(std::floor(std::max(px.ox, px.clipLeft)));
  const int right = int(std::ceil(std::min(lastX * px.sx + px.ox, px.clipRight)));
  if (right <= left || bottom <= top) return;
  const int w = right - left, h = bottom - top;
  kit::CairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
  cairo_surface_flush(mask.get());
  std::uint8_t* data = cairo_image_surface_get_data(mask.get());
  const int stride = cairo_image_surface_get_stride(mask.get());

  // The blurred band's profile across d = row centre − line height.
  std::vector<std::uint8_t> profile;
  if (blurred) {
    const int count = int(2 * reach * kTableSteps) + 2;
    profile.resize(size_t(count));
    const double k = 1 / (std::max(sigmaPx, 0.01) * std::sqrt(2.0));
    for (int i = 0; i < count; ++i) {
      const double d = double(i) / kTableSteps - reach;
      profile[size_t(i)] = byteOf(0.5 * (std::erf((d + halfPx) * k) - std::erf((d - halfPx) * k)));
    }
  }
  std::vector<int> first(blurred ? size_t(w) : 0);
  // Rows each run of columns touches, so only those are composited.
  constexpr int kRun = 128;
  std::vector<std::pair<int, int>> rows(size_t((w + kRun - 1) / kRun), {h, 0});
  auto touch = [&](int col, int r0, int r1) {
    auto& span = rows[size_t(col / kRun)];
    span.first = std::min(span.first, r0);
    span.second = std::max(span.second, r1);
  };
  for (int col = 0; col < w; ++col) {
    const double x = std::clamp((left + col + 0.5 - px.ox) / px.sx, 0.0, lastX);
    const int k = std::min(int(x / step), n - 2);
    const double x0 = k * step, x1 = std::min((k + 1) * step, boxWidth);
    const double run = x1 - x0;
    const double t = run > 0 ? (x - x0) / run : 0;
    const double y = (ys[k] + t * (ys[k + 1] - ys[k])) * px.sy + px.oy - top;
    if (blurred) {
      // Row r reads the profile at first[col] + r·kTableSteps; filled row
      // by row below, which keeps the writes in order.
      first[size_t(col)] = int(std::lround((0.5 - y + reach) * kTableSteps));
      touch(col, std::max(0, int(std::floor(y - reach))), std::min(h, int(std::ceil(y + reach))));
    } else {
      const double slope = run > 0 ? (ys[k + 1] - ys[k]) / run * px.sy / px.sx : 0;
      const double half = halfPx * std::sqrt(1 + slope * slope);
      const double a = y - half, b = y + half;
      const int r0 = std::max(0, int(std::floor(a))), r1 = std::min(h, int(std::ceil(b)));
      for (int r = r0; r < r1; ++r)
        data[r * stride + col] = byteOf(std::min(r + 1.0, b) - std::max(double(r), a));
      touch(col, r0, r1);
    }
  }
  if (blurred) {
    const int size = int(profile.size());
    for (size_t run = 0; run < rows.size(); ++run) {
      const int c0 = int(run) * kRun, c1 = std::min(w, c0 + kRun);
      for (int r = rows[run].first; r < rows[run].second; ++r) {
        std::uint8_t* row = data + r * stride;
        const int shift = r * kTableSteps;
        for (int col = c0; col < c1; ++col) {
          const int i = first[size_t(col)] + shift;
          row[col] = unsigned(i) < unsigned(size) ? profile[size_t(i)] : 0;
        }
      }
    }
  }
  cairo_surface_mark_dirty(mask.get());
  double dsx = 1, dsy = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &dsx, &dsy);
  kit::CairoSave save(cr);
  cairo_identity_matrix(cr);
  cairo_scale(cr, 1 / dsx, 1 / dsy);
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto [r0, r1] = rows[i];
    if (r1 <= r0) continue;
    const int c0 = int(i) * kRun, c1 = std::min(w, c0 + kRun);
    cairo_save(cr);
    cairo_rectangle(cr, left + c0, top + r0, c1 - c0, r1 - r0);
    cairo_clip(cr);
    cairo_mask_surface(cr, mask.get(), left, top);
    cairo_restore(cr);
  }
}

void GlowMask::paint(cairo_t* cr, const PixelSpace& px, double cx, double cy, double rx, double ry,
                     kit::Color colour, double a) {
  const int rxp = int(std::lround(rx * px.sx)), ryp = int(std::lround(ry * px.sy));
  if (rxp < 1 || ryp < 1) return;
  if (rxp != rx_ || ryp != ry_ || !image_) {
    const int w = 2 * rxp + 1, h = 2 * ryp + 1;
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    if (cairo_surface_status(img.get()) != CAIRO_STATUS_SUCCESS) return;
    // The ramp by squared radius, so no square root per pixel.
    constexpr int kSteps = 2048;
    std::array<std::uint8_t, kSteps + 1> ramp;
    for (int i = 0; i <= kSteps; ++i) {
      const double d = std::sqrt(double(i) / kSteps);
      double v;
      if (d < 0.45)
        v = 1 + (0.52 - 1) * d / 0.45;
      else if (d < 0.78)
        v = 0.52 + (0.14 - 0.52) * (d - 0.45) / 0.33;
      else
        v = 0.14 * (1 - d) / 0.22;
      ramp[size_t(i)] = byteOf(v);
    }
    std::vector<float> u2(static_cast<size_t>(rxp + 1));
    for (int i = 0; i <= rxp; ++i) {
      const float u = float(i - rxp) / float(rxp);
      u2[size_t(i)] = u * u;
    }
    cairo_surface_flush(img.get());
    std::uint8_t* data = cairo_image_surface_get_data(img.get());
    const int stride = cairo_image_surface_get_stride(img.get());
    // The ellipse is symmetric about both axes and (i − r)² = (r − i)² in
    // floats too, so the top-left quarter is computed and mirrored.
    for (int j = 0; j <= ryp; ++j) {
      const float v = float(j - ryp) / float(ryp), v2 = v * v;
      std::uint8_t* row = data + j * stride;
      for (int i = 0; i <= rxp; ++i) {
        const float d2 = u2[size_t(i)] + v2;
        row[i] = d2 < 1 ? ramp[size_t(d2 * kSteps)] : 0;
      }
      for (int i = rxp + 1; i < w; ++i) row[i] = row[w - 1 - i];
      if (j < ryp) std::memcpy(data + (h - 1 - j) * stride, row, size_t(w));
    }
    cairo_surface_mark_dirty(img.get());
    image_ = std::move(img);
    rx_ = rxp;
    ry_ = ryp;
    ++rebuilds_;
  }
  const int x = int(std::lround(cx * px.sx + px.ox)) - rxp,
            y = int(std::lround(cy * px.sy + px.oy)) - ryp;
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, a);
  maskAt(cr, image_.get(), x, y);
}

}  // namespace zevo::ui::decor_raster
