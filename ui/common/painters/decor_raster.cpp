#include "ui/common/painters/decor_raster.h"

#include <immintrin.h>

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

// x·y / 255 rounded, as Cairo's compositing rounds it.
inline unsigned mulUn8(unsigned x, unsigned y) {
  const unsigned t = x * y + 0x80;
  return ((t >> 8) + t) >> 8;
}

inline std::uint32_t overPixel(std::uint32_t d, std::uint32_t s, unsigned m) {
  const unsigned a = mulUn8(s >> 24, m), ia = 255 - a;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned c = mulUn8((s >> shift) & 0xff, m) + mulUn8((d >> shift) & 0xff, ia);
    out |= std::min(c, 255u) << shift;
  }
  return out;
}

#define ZEVO_AVX2 __attribute__((target("avx2"), always_inline)) inline

// x·y / 255 rounded in each 16-bit lane, as mulUn8.
ZEVO_AVX2 __m256i mulLanes(__m256i x, __m256i y) {
  return _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(0x80)),
                            _mm256_set1_epi16(0x101));
}

// 255 − each pixel's alpha, in all four of its lanes.
ZEVO_AVX2 __m256i inverseAlpha(__m256i v) {
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)),
                                           _MM_SHUFFLE(3, 3, 3, 3));
  return _mm256_sub_epi16(_mm256_set1_epi16(0xff), a);
}

#undef ZEVO_AVX2

// Eight pixels at a time in 16-bit lanes: s·m, then + d·(255 − (s·m)ₐ),
// each product rounded as mulUn8. The source is src[0] for every pixel when
// kSolid, else src[i] for pixel i.
template <bool kSolid>
__attribute__((target("avx2"))) void overRowAvx2(std::uint32_t* dst, const std::uint8_t* mask,
                                                 int n, const std::uint32_t* src) {
  const __m256i zero = _mm256_setzero_si256();
  // Mask bytes to 16-bit lanes, four for each pixel, in the order the
  // pixels' unpacking gives: pixels 0, 1 | 4, 5 (low) and 2, 3 | 6, 7 (high).
  constexpr char Z = char(0x80);
  const __m256i toLo = _mm256_setr_epi8(0, Z, 0, Z, 0, Z, 0, Z, 1, Z, 1, Z, 1, Z, 1, Z,  //
                                        4, Z, 4, Z, 4, Z, 4, Z, 5, Z, 5, Z, 5, Z, 5, Z);
  const __m256i toHi = _mm256_setr_epi8(2, Z, 2, Z, 2, Z, 2, Z, 3, Z, 3, Z, 3, Z, 3, Z,  //
                                        6, Z, 6, Z, 6, Z, 6, Z, 7, Z, 7, Z, 7, Z, 7, Z);
  const __m256i solid = _mm256_set1_epi32(int(src[0]));
  const __m256i solidLo = _mm256_unpacklo_epi8(solid, zero),
                solidHi = _mm256_unpackhi_epi8(solid, zero);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, mask + i, 8);
    if (bytes == 0) continue;
    const __m256i m = _mm256_set1_epi64x(static_cast<long long>(bytes));
    __m256i sLo = solidLo, sHi = solidHi;
    if constexpr (!kSolid) {
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      sLo = _mm256_unpacklo_epi8(s, zero);
      sHi = _mm256_unpackhi_epi8(s, zero);
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i smLo = mulLanes(sLo, _mm256_shuffle_epi8(m, toLo)),
                  smHi = mulLanes(sHi, _mm256_shuffle_epi8(m, toHi));
    const __m256i dLo = mulLanes(_mm256_unpacklo_epi8(d, zero), inverseAlpha(smLo)),
                  dHi = mulLanes(_mm256_unpackhi_epi8(d, zero), inverseAlpha(smHi));
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(dst + i),
        _mm256_packus_epi16(_mm256_add_epi16(smLo, dLo), _mm256_add_epi16(smHi, dHi)));
  }
  for (; i < n; ++i)
    if (mask[i]) dst[i] = overPixel(dst[i], kSolid ? src[0] : src[i], mask[i]);
}

std::uint8_t shortByte(double v) {
  // Cairo keeps a colour as 16-bit premultiplied channels, pixman's solid
  // fill takes their high bytes.
  return std::uint8_t(std::uint16_t(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5) >> 8);
}

}  // namespace

std::optional<DirectPixels> directPixelsOf(cairo_t* cr) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (!avx2) return std::nullopt;
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_get_group_target(cr) != target || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER ||
      cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
      cairo_surface_status(target) != CAIRO_STATUS_SUCCESS)
    return std::nullopt;
  double ox = 0, oy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  if (ox != 0 || oy != 0 || sx != 1 || sy != 1) return std::nullopt;
  std::optional<PixelSpace> space = pixelSpaceOf(cr);
  if (!space) return std::nullopt;
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  const bool oneBox = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1;
  cairo_rectangle_list_destroy(list);
  if (!oneBox) return std::nullopt;
  DirectPixels px;
  px.surface = target;
  // The clip is a region of whole pixels; its user-space box maps back to them.
  px.clipLeft = std::max(0, int(std::lround(space->clipLeft)));
  px.clipTop = std::max(0, int(std::lround(space->clipTop)));
  px.clipRight =
      std::min(cairo_image_surface_get_width(target), int(std::lround(space->clipRight)));
  px.clipBottom =
      std::min(cairo_image_surface_get_height(target), int(std::lround(space->clipBottom)));
  cairo_surface_flush(target);
  px.data = cairo_image_surface_get_data(target);
  px.stride = cairo_image_surface_get_stride(target);
  if (!px.data) return std::nullopt;
  return px;
}

void overSolidMask(const DirectPixels& px, cairo_surface_t* mask, int x, int y, kit::Color colour,
                   double a, const std::vector<std::pair<int, int>>* spans) {
  const int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
  const int top = std::max(y, px.clipTop), bottom = std::min(y + h, px.clipBottom);
  const int left = std::max(x, px.clipLeft), right = std::min(x + w, px.clipRight);
  if (right <= left || bottom <= top) return;
  const double alpha = std::clamp(a, 0.0, 1.0);
  const std::uint32_t src =
      std::uint32_t(shortByte(alpha)) << 24 | std::uint32_t(shortByte(colour.r * alpha)) << 16 |
      std::uint32_t(shortByte(colour.g * alpha)) << 8 | shortByte(colour.b * alpha);
  if (src == 0) return;
  cairo_surface_flush(mask);
  const std::uint8_t* m = cairo_image_surface_get_data(mask);
  const int mstride = cairo_image_surface_get_stride(mask);
  for (int row = top; row < bottom; ++row) {
    int c0 = left - x, c1 = right - x;
    if (spans) {
      const auto& span = (*spans)[size_t(row - y)];
      c0 = std::max(c0, span.first);
      c1 = std::min(c1, span.second);
    }
    if (c1 <= c0) continue;
    overRowAvx2<true>(reinterpret_cast<std::uint32_t*>(px.data + row * px.stride) + x + c0,
                      m + (row - y) * mstride + c0, c1 - c0, &src);
  }
  cairo_surface_mark_dirty_rectangle(px.surface, left, top, right - left, bottom - top);
}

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

namespace {

// The current source of `cr`, a gradient that runs across only (its colour
// a function of x), composited through `mask` (pixel (0, 0) at left, top)
// within each run of columns and its rows. The colours are Cairo's own:
// it paints them once into a line with the same source and transform.
void compositeStrand(cairo_t* cr, const DirectPixels& px, cairo_surface_t* mask, int left, int top,
                     const std::vector<std::pair<int, int>>& rows, int run) {
  const int width = cairo_image_surface_get_width(mask);
  const int x0 = std::max(left, px.clipLeft), x1 = std::min(left + width, px.clipRight);
  int y0 = px.clipBottom;
  for (const auto& r : rows)
    if (r.second > r.first) y0 = std::min(y0, top + r.first);
  y0 = std::max(y0, px.clipTop);
  if (x1 <= x0 || y0 >= px.clipBottom) return;
  // The line stands for row y0 of the target (the gradient is the same on
  // every row) and keeps its pixel columns, so the gradient's transform is
  // the target's.
  kit::CairoSurface line(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                                    cairo_image_surface_get_width(px.surface), 1));
  if (cairo_surface_status(line.get()) != CAIRO_STATUS_SUCCESS) return;
  cairo_surface_set_device_offset(line.get(), 0, -y0);
  {
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    kit::CairoContext lc(cairo_create(line.get()));
    cairo_set_matrix(lc.get(), &user);
    cairo_set_source(lc.get(), cairo_get_source(cr));
    cairo_identity_matrix(lc.get());
    cairo_set_operator(lc.get(), CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(lc.get(), x0, y0, x1 - x0, 1);
    cairo_fill(lc.get());
  }
  cairo_surface_flush(line.get());
  const auto* colours =
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(line.get()));
  const std::uint8_t* m = cairo_image_surface_get_data(mask);
  const int mstride = cairo_image_surface_get_stride(mask);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int c0 = std::max(left + int(i) * run, x0), c1 = std::min(left + int(i + 1) * run, x1);
    const int r0 = std::max(top + rows[i].first, px.clipTop),
              r1 = std::min(top + rows[i].second, px.clipBottom);
    if (c1 <= c0 || r1 <= r0) continue;
    for (int y = r0; y < r1; ++y)
      overRowAvx2<false>(reinterpret_cast<std::uint32_t*>(px.data + y * px.stride) + c0,
                         m + (y - top) * mstride + (c0 - left), c1 - c0, colours + c0);
    cairo_surface_mark_dirty_rectangle(px.surface, c0, r0, c1 - c0, r1 - r0);
  }
}

}  // namespace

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
  cairo_pattern_t* source = cairo_get_source(cr);
  if (std::optional<DirectPixels> direct = directPixelsOf(cr);
      direct && cairo_pattern_get_type(source) == CAIRO_PATTERN_TYPE_LINEAR) {
    double gx0, gy0, gx1, gy1;
    cairo_pattern_get_linear_points(source, &gx0, &gy0, &gx1, &gy1);
    cairo_matrix_t sourceMatrix;
    cairo_pattern_get_matrix(source, &sourceMatrix);
    if (gy0 == gy1 && sourceMatrix.xy == 0 && sourceMatrix.yx == 0) {
      compositeStrand(cr, *direct, mask.get(), left, top, rows, kRun);
      return;
    }
  }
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
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(h));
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
      int first = 0;
      while (first <= rxp && row[first] == 0) ++first;
      spans[size_t(j)] = spans[size_t(h - 1 - j)] = {first, w - first};
    }
    cairo_surface_mark_dirty(img.get());
    image_ = std::move(img);
    spans_ = std::move(spans);
    rx_ = rxp;
    ry_ = ryp;
    ++rebuilds_;
  }
  const int x = int(std::lround(cx * px.sx + px.ox)) - rxp,
            y = int(std::lround(cy * px.sy + px.oy)) - ryp;
  if (auto direct = directPixelsOf(cr)) {
    overSolidMask(*direct, image_.get(), x, y, colour, a, &spans_);
    return;
  }
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, a);
  maskAt(cr, image_.get(), x, y);
}

}  // namespace zevo::ui::decor_raster
