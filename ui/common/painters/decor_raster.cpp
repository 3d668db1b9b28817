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

// 255 − each pixel's alpha, in all four of its lanes (one byte shuffle
// spreads the alpha word).
ZEVO_AVX2 __m256i inverseAlpha(__m256i v) {
  const __m256i spread =
      _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                       6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  return _mm256_sub_epi16(_mm256_set1_epi16(0xff), _mm256_shuffle_epi8(v, spread));
}

#undef ZEVO_AVX2

// Eight pixels in 16-bit lanes: s·m, then + d·(255 − (s·m)ₐ), each product
// rounded as mulUn8. The source is `solid` (unpacked to lanes) when kSolid,
// else src[i] for pixel i.
template <bool kSolid>
__attribute__((target("avx2"), always_inline)) inline void overEight(std::uint32_t* dst,
                                                                     const std::uint8_t* mask,
                                                                     const std::uint32_t* src,
                                                                     __m256i solidLo,
                                                                     __m256i solidHi) {
  const __m256i zero = _mm256_setzero_si256();
  // Mask bytes to 16-bit lanes, four for each pixel, in the order the
  // pixels' unpacking gives: pixels 0, 1 | 4, 5 (low) and 2, 3 | 6, 7 (high).
  constexpr char Z = char(0x80);
  const __m256i toLo = _mm256_setr_epi8(0, Z, 0, Z, 0, Z, 0, Z, 1, Z, 1, Z, 1, Z, 1, Z,  //
                                        4, Z, 4, Z, 4, Z, 4, Z, 5, Z, 5, Z, 5, Z, 5, Z);
  const __m256i toHi = _mm256_setr_epi8(2, Z, 2, Z, 2, Z, 2, Z, 3, Z, 3, Z, 3, Z, 3, Z,  //
                                        6, Z, 6, Z, 6, Z, 6, Z, 7, Z, 7, Z, 7, Z, 7, Z);
  const __m256i m =
      _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)));
  __m256i sLo = solidLo, sHi = solidHi;
  if constexpr (!kSolid) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    sLo = _mm256_unpacklo_epi8(s, zero);
    sHi = _mm256_unpackhi_epi8(s, zero);
  }
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
  const __m256i smLo = mulLanes(sLo, _mm256_shuffle_epi8(m, toLo)),
                smHi = mulLanes(sHi, _mm256_shuffle_epi8(m, toHi));
  const __m256i dLo = mulLanes(_mm256_unpacklo_epi8(d, zero), inverseAlpha(smLo)),
                dHi = mulLanes(_mm256_unpackhi_epi8(d, zero), inverseAlpha(smHi));
  _mm256_storeu_si256(
      reinterpret_cast<__m256i*>(dst),
      _mm256_packus_epi16(_mm256_add_epi16(smLo, dLo), _mm256_add_epi16(smHi, dHi)));
}

// A row of n pixels through n mask bytes; runs of zero bytes are skipped.
// The source is src[0] for every pixel when kSolid, else src[i] for pixel i.
template <bool kSolid>
__attribute__((target("avx2"))) void overRowAvx2(std::uint32_t* dst, const std::uint8_t* mask,
                                                 int n, const std::uint32_t* src) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i solid = _mm256_set1_epi32(int(src[0]));
  const __m256i solidLo = _mm256_unpacklo_epi8(solid, zero),
                solidHi = _mm256_unpackhi_epi8(solid, zero);
  // Sixteen pixels a step where their mask bytes are not all zero: fewer
  // tests and branches across the wide glows.
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    std::uint64_t a, b;
    std::memcpy(&a, mask + i, 8);
    std::memcpy(&b, mask + i + 8, 8);
    if ((a | b) == 0) continue;
    overEight<kSolid>(dst + i, mask + i, kSolid ? src : src + i, solidLo, solidHi);
    overEight<kSolid>(dst + i + 8, mask + i + 8, kSolid ? src : src + i + 8, solidLo, solidHi);
  }
  for (; i + 8 <= n; i += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, mask + i, 8);
    if (bytes != 0) overEight<kSolid>(dst + i, mask + i, kSolid ? src : src + i, solidLo, solidHi);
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

// int(std::floor(v)) and int(std::ceil(v)) for v within int's range,
// without a call or the rounding sequence SSE2 needs.
inline int floorInt(double v) {
  const int i = int(v);
  return i - (v < i);
}
inline int ceilInt(double v) {
  const int i = int(v);
  return i + (v > i);
}

// std::lround without the call: halves away from zero.
inline long roundHalfAway(double v) {
  const double a = std::fabs(v);
  if (!(a < 0x1p52)) return std::lround(v);
  const long i = long(a);
  const long r = i + (a - double(i) >= 0.5);  // the fraction is exact below 2^52
  return v < 0 ? -r : r;
}

// The mask of a strand, made a tile at a time: column `col`'s coverage of
// row `r`, both counted from the mask's top-left pixel. A plain stroke
// keeps each column's band; a blurred one reads its profile.
struct StrandMask {
  int w = 0, h = 0;
  bool blurred = false;
  // Blurred: row r of column col reads profile[first[col] + r·kTableSteps],
  // the profile padded with zeros so every row of the mask reads within it.
  std::vector<std::uint8_t> profile;
  std::vector<int> first;
  // Plain: the band's rows [r0, r1) and its edges a, b.
  std::vector<int> r0, r1;
  std::vector<double> a, b;
  // The profile split by phase: phases[p·phaseLength + j] = profile[4j + p],
  // so a column's rows read one after another.
  std::vector<std::uint8_t> phases;
  int phaseLength = 0;
  // Rows each run of columns touches, so only those are made and composited:
  // narrow runs keep a sloping strand's tiles short.
  static constexpr int kRun = 32;
  std::vector<std::pair<int, int>> rows;

  // Rows [y0, y1) of run `run` into a tile of kRun columns a row and rows
  // rounded up to a multiple of 8; the bytes past the run's columns and
  // rows are left undefined. A blurred tile is made in blocks of 8×8: each
  // column's eight rows are one load from its phase, turned to rows.
  void fillTile(size_t run, int y0, int y1, std::uint8_t* out) const {
    if (!blurred) {
      fill(run, y0, y1, out, kRun);
      return;
    }
    const int c0 = int(run) * kRun;
    for (int r = y0; r < y1; r += 8)
      for (int cb = 0; cb < kRun; cb += 8) {
        __m128i c[8];
        for (int k = 0; k < 8; ++k) {
          const int f = first[size_t(c0 + cb + k)];
          c[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(
              phases.data() + (f & 3) * phaseLength + (f >> 2) + r));
        }
        const __m128i t0 = _mm_unpacklo_epi8(c[0], c[1]), t1 = _mm_unpacklo_epi8(c[2], c[3]),
                      t2 = _mm_unpacklo_epi8(c[4], c[5]), t3 = _mm_unpacklo_epi8(c[6], c[7]);
        const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1),
                      u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
        const __m128i v[4] = {_mm_unpacklo_epi32(u0, u2), _mm_unpackhi_epi32(u0, u2),
                              _mm_unpacklo_epi32(u1, u3), _mm_unpackhi_epi32(u1, u3)};
        std::uint8_t* o = out + (r - y0) * kRun + cb;
        for (int k = 0; k < 4; ++k) {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 2 * k * kRun), v[k]);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(o + (2 * k + 1) * kRun),
                           _mm_unpackhi_epi64(v[k], v[k]));
        }
      }
  }

  // Rows [y0, y1) of run `run` into `out` (row stride `stride`), its first
  // column at out[0].
  void fill(size_t run, int y0, int y1, std::uint8_t* out, int stride) const {
    const int c0 = int(run) * kRun, c1 = std::min(w, c0 + kRun);
    if (blurred) {
      const int* __restrict from = first.data() + c0;
      const int n = c1 - c0;
      for (int r = y0; r < y1; ++r) {
        const std::uint8_t* __restrict p = profile.data() + r * kTableSteps;
        std::uint8_t* __restrict row = out + (r - y0) * stride;
        for (int i = 0; i < n; ++i) row[i] = p[from[i]];
      }
      return;
    }
    for (int r = y0; r < y1; ++r) std::memset(out + (r - y0) * stride, 0, size_t(c1 - c0));
    for (int col = c0; col < c1; ++col) {
      const size_t i = size_t(col);
      for (int r = std::max(r0[i], y0); r < std::min(r1[i], y1); ++r)
        out[(r - y0) * stride + col - c0] =
            byteOf(std::min(r + 1.0, b[i]) - std::max(double(r), a[i]));
    }
  }
};

}  // namespace

struct StrandCacheAccess {
  // The colours of the current source of `cr` (a gradient that runs across
  // only: its colour a function of x) at pixel columns [x0, x1), indexed
  // by column, as Cairo paints them: into one line with the same source and
  // transform, kept in `cache` for as long as those stay.
  static const std::uint32_t* colours(cairo_t* cr, const DirectPixels& px, int x0, int x1, int y0,
                                      StrandCache* cache, std::vector<std::uint32_t>& scratch) {
    cairo_pattern_t* source = cairo_get_source(cr);
    const int width = cairo_image_surface_get_width(px.surface);
    std::vector<double> key;
    if (cache) {
      cairo_matrix_t user, pattern;
      cairo_get_matrix(cr, &user);
      cairo_pattern_get_matrix(source, &pattern);
      double gx0, gy0, gx1, gy1;
      cairo_pattern_get_linear_points(source, &gx0, &gy0, &gx1, &gy1);
      int stops = 0;
      cairo_pattern_get_color_stop_count(source, &stops);
      key = {double(width), double(x0), double(x1), gx0,
             gy0,           gx1,        gy1,        user.xx,
             user.yx,       user.xy,    user.yy,    user.x0,
             user.y0,       pattern.xx, pattern.yx, pattern.xy,
             pattern.yy,    pattern.x0, pattern.y0, double(cairo_pattern_get_extend(source)),
             double(stops)};
      for (int i = 0; i < stops; ++i) {
        double v[5];
        cairo_pattern_get_color_stop_rgba(source, i, &v[0], &v[1], &v[2], &v[3], &v[4]);
        key.insert(key.end(), v, v + 5);
      }
      if (key == cache->lineKey_ && cache->line_.size() == size_t(width))
        return cache->line_.data();
    }
    std::vector<std::uint32_t>& out = cache ? cache->line_ : scratch;
    out.clear();
    // The line stands for row y0 of the target (the gradient is the same on
    // every row) and keeps its pixel columns, so the gradient's transform is
    // the target's.
    kit::CairoSurface line(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 1));
    if (cairo_surface_status(line.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_set_device_offset(line.get(), 0, -y0);
    {
      cairo_matrix_t user;
      cairo_get_matrix(cr, &user);
      kit::CairoContext lc(cairo_create(line.get()));
      cairo_set_matrix(lc.get(), &user);
      cairo_set_source(lc.get(), source);
      cairo_identity_matrix(lc.get());
      cairo_set_operator(lc.get(), CAIRO_OPERATOR_SOURCE);
      cairo_rectangle(lc.get(), x0, y0, x1 - x0, 1);
      cairo_fill(lc.get());
    }
    cairo_surface_flush(line.get());
    const auto* data =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(line.get()));
    out.assign(data, data + width);
    if (cache) {
      cache->lineKey_ = std::move(key);
      ++cache->lineBuilds_;
    }
    return out.data();
  }

  // For each pixel column of [left, left + w): the polyline's segment under
  // its centre and where along the segment the centre lies.
  static void columns(const PixelSpace& px, int left, int w, double step, double boxWidth,
                      double lastX, int n, StrandCache* cache, std::vector<int>*& segments,
                      std::vector<double>*& along, std::vector<int>& scratchSegments,
                      std::vector<double>& scratchAlong) {
    std::vector<double> key;
    if (cache) {
      key = {double(left), double(w), px.ox, px.sx, step, boxWidth, lastX, double(n)};
      segments = &cache->segments_;
      along = &cache->along_;
      if (key == cache->columnsKey_) return;
    } else {
      segments = &scratchSegments;
      along = &scratchAlong;
    }
    segments->resize(size_t(w));
    along->resize(size_t(w));
    for (int col = 0; col < w; ++col) {
      const double x = std::clamp((left + col + 0.5 - px.ox) / px.sx, 0.0, lastX);
      const int k = std::min(int(x / step), n - 2);
      const double x0 = k * step, x1 = std::min((k + 1) * step, boxWidth);
      const double run = x1 - x0;
      (*segments)[size_t(col)] = k;
      (*along)[size_t(col)] = run > 0 ? (x - x0) / run : 0;
    }
    if (cache) cache->columnsKey_ = std::move(key);
  }

  // The blurred band's profile across d = row centre − line height, from
  // −reach in steps of 1/kTableSteps px.
  static const std::vector<std::uint8_t>& profile(double sigmaPx, double halfPx, double reach,
                                                  int count, StrandCache* cache,
                                                  std::vector<std::uint8_t>& scratch) {
    std::vector<double> key;
    if (cache) {
      key = {sigmaPx, halfPx, reach, double(count)};
      if (key == cache->profileKey_) return cache->profile_;
    }
    std::vector<std::uint8_t>& out = cache ? cache->profile_ : scratch;
    out.resize(size_t(count));
    const double k = 1 / (std::max(sigmaPx, 0.01) * std::sqrt(2.0));
    for (int i = 0; i < count; ++i) {
      const double d = double(i) / kTableSteps - reach;
      out[size_t(i)] = byteOf(0.5 * (std::erf((d + halfPx) * k) - std::erf((d - halfPx) * k)));
    }
    if (cache) cache->profileKey_ = std::move(key);
    return out;
  }
};

namespace {

// The current source of `cr`, a gradient that runs across only, composited
// through `mask` (pixel (0, 0) at left, top) within each run of columns and
// its rows, each run's tile made as it is composited.
void compositeStrand(cairo_t* cr, const DirectPixels& px, const StrandMask& mask, int left, int top,
                     StrandCache* cache) {
  const int x0 = std::max(left, px.clipLeft), x1 = std::min(left + mask.w, px.clipRight);
  int y0 = px.clipBottom;
  for (const auto& r : mask.rows)
    if (r.second > r.first) y0 = std::min(y0, top + r.first);
  y0 = std::max(y0, px.clipTop);
  if (x1 <= x0 || y0 >= px.clipBottom) return;
  std::vector<std::uint32_t> scratch;
  const std::uint32_t* colours = StrandCacheAccess::colours(cr, px, x0, x1, y0, cache, scratch);
  if (!colours) return;
  constexpr int kRun = StrandMask::kRun;
  std::vector<std::uint8_t> tile;
  for (size_t i = 0; i < mask.rows.size(); ++i) {
    const int c0 = std::max(left + int(i) * kRun, x0), c1 = std::min(left + int(i + 1) * kRun, x1);
    const int r0 = std::max(top + mask.rows[i].first, px.clipTop),
              r1 = std::min(top + mask.rows[i].second, px.clipBottom);
    if (c1 <= c0 || r1 <= r0) continue;
    tile.resize(size_t((r1 - r0 + 7) / 8 * 8) * kRun);
    mask.fillTile(i, r0 - top, r1 - top, tile.data());
    const int skip = c0 - (left + int(i) * kRun);
    for (int y = r0; y < r1; ++y)
      overRowAvx2<false>(reinterpret_cast<std::uint32_t*>(px.data + y * px.stride) + c0,
                         tile.data() + (y - r0) * kRun + skip, c1 - c0, colours + c0);
    cairo_surface_mark_dirty_rectangle(px.surface, c0, r0, c1 - c0, r1 - r0);
  }
}

}  // namespace

void maskStrand(cairo_t* cr, const PixelSpace& px, const std::vector<double>& ys, double step,
                double boxWidth, double strokeWidth, double sigma, StrandCache* cache) {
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
  constexpr int kRun = StrandMask::kRun;
  StrandMask mask;
  mask.w = w;
  mask.h = h;
  mask.blurred = blurred;
  mask.rows.assign(size_t((w + kRun - 1) / kRun), {h, 0});
  auto touch = [&](int col, int r0, int r1) {
    auto& span = mask.rows[size_t(col / kRun)];
    span.first = std::min(span.first, r0);
    span.second = std::max(span.second, r1);
  };
  // The blurred band's profile, with `pad` zeros before it and after it.
  int pad = 0, count = 0;
  if (blurred) {
    count = int(2 * reach * kTableSteps) + 2;
    // Row r < h + 8 (a tile's rows are rounded up to 8) reads first +
    // r·kTableSteps: a first kept within [−pad, count] reads the profile
    // or the zeros beside it alike.
    pad = (h + 8) * kTableSteps;
    std::vector<std::uint8_t> scratch;
    const std::vector<std::uint8_t>& profile =
        StrandCacheAccess::profile(sigmaPx, halfPx, reach, count, cache, scratch);
    const int size = count + 2 * pad;
    mask.profile.assign(size_t(size), 0);
    std::copy(profile.begin(), profile.end(), mask.profile.begin() + pad);
    mask.phaseLength = size / kTableSteps + 9;  // eight bytes read from any row
    mask.phases.assign(size_t(kTableSteps * mask.phaseLength), 0);
    for (int i = 0; i < size; ++i)
      mask.phases[size_t(i % kTableSteps * mask.phaseLength + i / kTableSteps)] =
          mask.profile[size_t(i)];
    // Columns past the strand, up to the last tile's edge, read zeros.
    mask.first.assign(size_t((w + kRun - 1) / kRun * kRun), 0);
  } else {
    mask.r0.resize(size_t(w));
    mask.r1.resize(size_t(w));
    mask.a.resize(size_t(w));
    mask.b.resize(size_t(w));
  }
  std::vector<int>* segments = nullptr;
  std::vector<double>* along = nullptr;
  std::vector<int> scratchSegments;
  std::vector<double> scratchAlong;
  StrandCacheAccess::columns(px, left, w, step, boxWidth, lastX, n, cache, segments, along,
                             scratchSegments, scratchAlong);
  // A segment's band is the same for all its columns.
  int segment = -1;
  double half = 0;
  for (int col = 0; col < w; ++col) {
    const size_t c = size_t(col);
    const int k = (*segments)[c];
    const double t = (*along)[c];
    const double y = (ys[k] + t * (ys[k + 1] - ys[k])) * px.sy + px.oy - top;
    if (blurred) {
      mask.first[c] = pad + int(std::clamp(roundHalfAway((0.5 - y + reach) * kTableSteps),
                                           -long(pad), long(count)));
      touch(col, std::max(0, floorInt(y - reach)), std::min(h, ceilInt(y + reach)));
    } else {
      if (k != segment) {
        segment = k;
        const double run = std::min((k + 1) * step, boxWidth) - k * step;
        const double slope = run > 0 ? (ys[k + 1] - ys[k]) / run * px.sy / px.sx : 0;
        half = halfPx * std::sqrt(1 + slope * slope);
      }
      mask.a[c] = y - half;
      mask.b[c] = y + half;
      mask.r0[c] = std::max(0, floorInt(mask.a[c]));
      mask.r1[c] = std::min(h, ceilInt(mask.b[c]));
      touch(col, mask.r0[c], mask.r1[c]);
    }
  }
  cairo_pattern_t* source = cairo_get_source(cr);
  if (std::optional<DirectPixels> direct = directPixelsOf(cr);
      direct && cairo_pattern_get_type(source) == CAIRO_PATTERN_TYPE_LINEAR) {
    double gx0, gy0, gx1, gy1;
    cairo_pattern_get_linear_points(source, &gx0, &gy0, &gx1, &gy1);
    cairo_matrix_t sourceMatrix;
    cairo_pattern_get_matrix(source, &sourceMatrix);
    if (gy0 == gy1 && sourceMatrix.xy == 0 && sourceMatrix.yx == 0) {
      compositeStrand(cr, *direct, mask, left, top, cache);
      return;
    }
  }
  // Elsewhere Cairo composites the mask, made whole.
  kit::CairoSurface image(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return;
  cairo_surface_flush(image.get());
  std::uint8_t* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (size_t i = 0; i < mask.rows.size(); ++i) {
    const auto [r0, r1] = mask.rows[i];
    if (r1 > r0) mask.fill(i, r0, r1, data + r0 * stride + int(i) * kRun, stride);
  }
  cairo_surface_mark_dirty(image.get());
  double dsx = 1, dsy = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &dsx, &dsy);
  kit::CairoSave save(cr);
  cairo_identity_matrix(cr);
  cairo_scale(cr, 1 / dsx, 1 / dsy);
  // Cairo composites boxes of four runs: fewer calls, and the bytes of
  // each call's box are made whichever runs it unites (a column's bytes
  // outside its own rows are zeros).
  constexpr int kGroup = 4;
  for (size_t g = 0; g < mask.rows.size(); g += kGroup) {
    int r0 = h, r1 = 0;
    for (size_t i = g; i < std::min(mask.rows.size(), g + kGroup); ++i) {
      r0 = std::min(r0, mask.rows[i].first);
      r1 = std::max(r1, mask.rows[i].second);
    }
    if (r1 <= r0) continue;
    const int c0 = int(g) * kRun, c1 = std::min(w, c0 + kGroup * kRun);
    cairo_save(cr);
    cairo_rectangle(cr, left + c0, top + r0, c1 - c0, r1 - r0);
    cairo_clip(cr);
    cairo_mask_surface(cr, image.get(), left, top);
    cairo_restore(cr);
  }
}

namespace {

// The glow's alpha ramp by squared radius, kGlowSteps steps to radius 1 (so
// no square root per pixel), then zeros up to twice that.
constexpr int kGlowSteps = 2048;
const std::array<std::uint8_t, 2 * kGlowSteps + 1>& glowRamp() {
  static const auto table = [] {
    std::array<std::uint8_t, 2 * kGlowSteps + 1> ramp{};
    for (int i = 0; i < kGlowSteps; ++i) {
      const double d = std::sqrt(double(i) / kGlowSteps);
      double v;
      if (d < 0.45)
        v = 1 + (0.52 - 1) * d / 0.45;
      else if (d < 0.78)
        v = 0.52 + (0.14 - 0.52) * (d - 0.45) / 0.33;
      else
        v = 0.14 * (1 - d) / 0.22;
      ramp[size_t(i)] = byteOf(v);
    }
    return ramp;
  }();
  return table;
}

// A glow image's bytes, owned by the image.
const cairo_user_data_key_t kGlowBytesKey{};

std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// row[c + 1 + k] = row[c − 1 − k] for k < c: the right half of a row of
// 2c + 1 bytes from its left half.
__attribute__((target("ssse3"))) void mirrorRowSsse3(std::uint8_t* row, int c) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  int k = 0;
  for (; k + 16 <= c; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c - k - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c + 1 + k), _mm_shuffle_epi8(v, reverse));
  }
  for (; k < c; ++k) row[c + 1 + k] = row[c - 1 - k];
}

void mirrorRow(std::uint8_t* row, int c, int w) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    mirrorRowSsse3(row, c);
    return;
  }
  for (int i = c + 1; i < w; ++i) row[i] = row[w - 1 - i];
}

}  // namespace

void GlowMask::paint(cairo_t* cr, const PixelSpace& px, double cx, double cy, double rx, double ry,
                     kit::Color colour, double a) {
  const int rxp = int(std::lround(rx * px.sx)), ryp = int(std::lround(ry * px.sy));
  if (rxp < 1 || ryp < 1) return;
  if (rxp != rx_ || ryp != ry_ || !image_) {
    const int w = 2 * rxp + 1, h = 2 * ryp + 1;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    if (stride <= 0 || size_t(stride) * size_t(h) > size_t(1) << 30) return;
    // The image owns its bytes. They are taken back for the new radii only
    // when nothing else (a pattern, a recording) still holds the image, and
    // only once it is gone (its snapshots copy them as it goes).
    std::vector<std::uint8_t> bytes;
    if (image_ && cairo_surface_get_reference_count(image_.get()) == 1)
      if (auto* owned = static_cast<std::vector<std::uint8_t>*>(
              cairo_surface_get_user_data(image_.get(), &kGlowBytesKey)))
        bytes = std::move(*owned);
    image_.reset();
    bytes.resize(size_t(stride) * size_t(h));
    const std::array<std::uint8_t, 2 * kGlowSteps + 1>& ramp = glowRamp();
    std::vector<float> u2(static_cast<size_t>(rxp + 1));
    for (int i = 0; i <= rxp; ++i) {
      const float u = float(i - rxp) / float(rxp);
      u2[size_t(i)] = u * u;
    }
    std::uint8_t* data = bytes.data();
    std::vector<int> step(static_cast<size_t>(rxp + 1));
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(h));
    // The ellipse is symmetric about both axes and (i − r)² = (r − i)² in
    // floats too, so the top-left quarter is computed and mirrored.
    for (int j = 0; j <= ryp; ++j) {
      const float v = float(j - ryp) / float(ryp), v2 = v * v;
      std::uint8_t* row = data + j * stride;
      // Outside the ellipse (d² ≥ 1) the ramp's last entries are zeros. The
      // steps are found four at a time, then looked up.
      int i = 0;
      for (; i + 4 <= rxp + 1; i += 4) {
        // As std::min(d², 2) · kGlowSteps, truncated.
        const __m128 d2 = _mm_add_ps(_mm_loadu_ps(u2.data() + i), _mm_set1_ps(v2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(step.data() + i),
                         _mm_cvttps_epi32(_mm_mul_ps(_mm_min_ps(_mm_set1_ps(2.0f), d2),
                                                     _mm_set1_ps(float(kGlowSteps)))));
      }
      for (; i <= rxp; ++i) step[size_t(i)] = int(std::min(u2[size_t(i)] + v2, 2.0f) * kGlowSteps);
      for (int i = 0; i <= rxp; ++i) row[i] = ramp[size_t(step[size_t(i)])];
      mirrorRow(row, rxp, w);
      if (j < ryp) std::memcpy(data + (h - 1 - j) * stride, row, size_t(w));
      int first = 0;
      while (first + 8 <= rxp && load64(row + first) == 0) first += 8;
      while (first <= rxp && row[first] == 0) ++first;
      spans[size_t(j)] = spans[size_t(h - 1 - j)] = {first, w - first};
    }
    kit::CairoSurface img(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_A8, w, h, stride));
    if (cairo_surface_status(img.get()) != CAIRO_STATUS_SUCCESS) return;
    auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
    if (cairo_surface_set_user_data(img.get(), &kGlowBytesKey, owned, [](void* p) {
          delete static_cast<std::vector<std::uint8_t>*>(p);
        }) != CAIRO_STATUS_SUCCESS) {
      img.reset();
      delete owned;
      return;
    }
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
