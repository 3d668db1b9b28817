/*
 * Reduces an image to a few representative colours and ranks them as theme seeds. quantizeImage
 * drops pixels that are not opaque, lets Wu split a coarse RGB histogram into boxes, and hands the
 * box averages to a k-means in Lab that refines them against the exact pixel colours. Wu turns its
 * histograms into prefix sums once, in the constructor, and each later box query depends on that.
 * scoreColors then groups the refined colours by hue, scores them by share and chroma, and picks
 * hues that lie well apart.
 */
#include "toolkit/theme/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "toolkit/theme/cam16.h"
#include "toolkit/theme/color.h"

namespace zevo::kit {

namespace {

// The histogram keeps the top five bits of each channel, giving 32 levels, while the moment sums
// still use the full 8-bit values.
constexpr int kBits = 5;
constexpr int kSide = 33;  // 2^kBits + 1: index 0 is the zero border of the prefix sums
constexpr int kTotal = kSide * kSide * kSide;

int idx(int r, int g, int b) { return r * kSide * kSide + g * kSide + b; }

// A box covers cells above r0 up to and including r1, and likewise for green and blue.
// Neighbouring boxes can therefore share a bound without sharing a cell. vol counts cells, not
// pixels.
struct Box {
  int r0 = 0, r1 = 0, g0 = 0, g1 = 0, b0 = 0, b1 = 0, vol = 0;
};

enum class Axis { red, green, blue };

class Wu {
 public:
  // Counts equal pixels first, so the channel sums are computed once per distinct colour, then
  // builds the prefix sums that run needs.
  explicit Wu(const std::vector<uint32_t>& pixels)
      : weights_(kTotal), mr_(kTotal), mg_(kTotal), mb_(kTotal), m2_(kTotal) {
    std::unordered_map<uint32_t, int64_t> counts;
    for (uint32_t p : pixels)
      if ((p >> 24) == 0xFF) ++counts[p];
    for (auto [p, n] : counts) {
      int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
      // The + 1 keeps index 0 empty as the border: channel value 0 lands in cell 1 and 255 in 31 +
      // 1 = 32.
      int i = idx((r >> (8 - kBits)) + 1, (g >> (8 - kBits)) + 1, (b >> (8 - kBits)) + 1);
      weights_[i] += n;
      mr_[i] += n * r;
      mg_[i] += n * g;
      mb_[i] += n * b;
      m2_[i] += double(n) * (r * r + g * g + b * b);
    }
    computeMoments();
  }

  // Starts with one box over the whole cube and keeps splitting the box with the largest variance
  // until the colours run out or no box is worth splitting. Slot i is the one being filled, and
  // next is the box to cut.
  std::vector<uint32_t> run(int maxColors) {
    std::vector<Box> cubes(size_t(std::max(1, maxColors)));
    cubes[0] = {0, 32, 0, 32, 0, 32, 0};
    std::vector<double> variance(cubes.size(), 0.0);
    int generated = int(cubes.size());
    int next = 0;
    for (int i = 1; i < int(cubes.size()); ++i) {
      if (cut(cubes[size_t(next)], cubes[size_t(i)])) {
        // A box of one cell cannot be cut, so its variance is set to 0 and the search below passes
        // over it.
        variance[size_t(next)] = cubes[size_t(next)].vol > 1 ? boxVariance(cubes[size_t(next)]) : 0.0;
        variance[size_t(i)] = cubes[size_t(i)].vol > 1 ? boxVariance(cubes[size_t(i)]) : 0.0;
      } else {
        // A box that refuses to split gets variance 0 so it is not chosen again, and stepping i
        // back lets another box fill the same slot. Each failure removes a candidate, so the loop
        // ends.
        variance[size_t(next)] = 0.0;
        --i;
      }
      next = 0;
      double best = variance[0];
      for (int j = 1; j <= i; ++j)
        if (variance[size_t(j)] > best) {
          best = variance[size_t(j)];
          next = j;
        }
      // With no variance left, only slots 0 to i hold real boxes; the later ones are still default
      // and must not be read as colours.
      if (best <= 0.0) {
        generated = i + 1;
        break;
      }
    }
    std::vector<uint32_t> colors;
    for (int i = 0; i < generated; ++i) {
      const Box& c = cubes[size_t(i)];
      int64_t w = volume(c, weights_);
      // Happens for the starting box when there are no opaque pixels. It also guards the division
      // in avg.
      if (w <= 0) continue;
      auto avg = [&](const std::vector<int64_t>& m) {
        return uint32_t(clampi(int(std::lround(double(volume(c, m)) / double(w))), 0, 255));
      };
      colors.push_back(0xFF000000u | avg(mr_) << 16 | avg(mg_) << 8 | avg(mb_));
    }
    return colors;
  }

 private:
  // Turns each histogram into a three-dimensional running sum in place, so that a cell holds the
  // total of all cells at or below it on every axis. line runs along blue, area adds the lines
  // across green, and the previous red slice supplies the rest.
  void computeMoments() {
    for (int r = 1; r < kSide; ++r) {
      std::array<int64_t, kSide> area{}, areaR{}, areaG{}, areaB{};
      std::array<double, kSide> area2{};
      for (int g = 1; g < kSide; ++g) {
        int64_t line = 0, lineR = 0, lineG = 0, lineB = 0;
        double line2 = 0;
        for (int b = 1; b < kSide; ++b) {
          int i = idx(r, g, b);
          // Each raw cell must be read before it is overwritten further down, and the slice at r -
          // 1 must already be finished, so the loop order matters.
          line += weights_[i];
          lineR += mr_[i];
          lineG += mg_[i];
          lineB += mb_[i];
          line2 += m2_[i];
          area[b] += line;
          areaR[b] += lineR;
          areaG[b] += lineG;
          areaB[b] += lineB;
          area2[b] += line2;
          int p = idx(r - 1, g, b);
          weights_[i] = weights_[p] + area[b];
          mr_[i] = mr_[p] + areaR[b];
          mg_[i] = mg_[p] + areaG[b];
          mb_[i] = mb_[p] + areaB[b];
          m2_[i] = m2_[p] + area2[b];
        }
      }
    }
  }

  // Gets the sum over a box from its eight corners by inclusion and exclusion, so the cost does
  // not depend on the box's size. Valid only after computeMoments.
  template <class T>
  static T volume(const Box& c, const std::vector<T>& m) {
    return m[idx(c.r1, c.g1, c.b1)] - m[idx(c.r1, c.g1, c.b0)] - m[idx(c.r1, c.g0, c.b1)] +
           m[idx(c.r1, c.g0, c.b0)] - m[idx(c.r0, c.g1, c.b1)] + m[idx(c.r0, c.g1, c.b0)] +
           m[idx(c.r0, c.g0, c.b1)] - m[idx(c.r0, c.g0, c.b0)];
  }

  // Holds the four corner terms of volume that lie on the box's lower face along the axis. Adding
  // top at a position gives the sum of the part from that face up to the position, so a scan
  // computes bottom only once.
  static int64_t bottom(const Box& c, Axis a, const std::vector<int64_t>& m) {
    switch (a) {
      case Axis::red:
        return -m[idx(c.r0, c.g1, c.b1)] + m[idx(c.r0, c.g1, c.b0)] + m[idx(c.r0, c.g0, c.b1)] -
               m[idx(c.r0, c.g0, c.b0)];
      case Axis::green:
        return -m[idx(c.r1, c.g0, c.b1)] + m[idx(c.r1, c.g0, c.b0)] + m[idx(c.r0, c.g0, c.b1)] -
               m[idx(c.r0, c.g0, c.b0)];
      case Axis::blue:
        return -m[idx(c.r1, c.g1, c.b0)] + m[idx(c.r1, c.g0, c.b0)] + m[idx(c.r0, c.g1, c.b0)] -
               m[idx(c.r0, c.g0, c.b0)];
    }
    return 0;
  }

  static int64_t top(const Box& c, Axis a, int pos, const std::vector<int64_t>& m) {
    switch (a) {
      case Axis::red:
        return m[idx(pos, c.g1, c.b1)] - m[idx(pos, c.g1, c.b0)] - m[idx(pos, c.g0, c.b1)] +
               m[idx(pos, c.g0, c.b0)];
      case Axis::green:
        return m[idx(c.r1, pos, c.b1)] - m[idx(c.r1, pos, c.b0)] - m[idx(c.r0, pos, c.b1)] +
               m[idx(c.r0, pos, c.b0)];
      case Axis::blue:
        return m[idx(c.r1, c.g1, pos)] - m[idx(c.r1, c.g0, pos)] - m[idx(c.r0, c.g1, pos)] +
               m[idx(c.r0, c.g0, pos)];
    }
    return 0;
  }

  // Sum of squared distances from the box's mean colour, weighted by pixels and not divided by
  // their number. Two pixels with red 10 and 20 give 500 - 30 * 30 / 2 = 50. The weight is never
  // zero here, since maximize rejects cuts that leave a side empty.
  double boxVariance(const Box& c) const {
    double dr = double(volume(c, mr_)), dg = double(volume(c, mg_)), db = double(volume(c, mb_));
    double xx = volume(c, m2_);
    return xx - (dr * dr + dg * dg + db * db) / double(volume(c, weights_));
  }

  struct Cut {
    // Stays -1 when no position leaves pixels on both sides with a positive score.
    int at = -1;
    double max = 0;
  };

  // Tries each cut position along one axis. The sum of squares is the same wherever the box is
  // cut, so the least remaining variance is found by maximising squared sum over weight for the
  // two halves together.
  Cut maximize(const Box& c, Axis a, int first, int last, int64_t wr, int64_t wg, int64_t wb,
               int64_t ww) const {
    int64_t br = bottom(c, a, mr_), bg = bottom(c, a, mg_), bb = bottom(c, a, mb_),
            bw = bottom(c, a, weights_);
    Cut out;
    for (int i = first; i < last; ++i) {
      int64_t hr = br + top(c, a, i, mr_), hg = bg + top(c, a, i, mg_), hb = bb + top(c, a, i, mb_),
              hw = bw + top(c, a, i, weights_);
      if (hw == 0) continue;
      double t = (double(hr) * hr + double(hg) * hg + double(hb) * hb) / double(hw);
      // The upper half is the whole box minus the lower half, which saves a second set of corner
      // lookups.
      hr = wr - hr;
      hg = wg - hg;
      hb = wb - hb;
      hw = ww - hw;
      if (hw == 0) continue;
      t += (double(hr) * hr + double(hg) * hg + double(hb) * hb) / double(hw);
      if (t > out.max) {
        out.max = t;
        out.at = i;
      }
    }
    return out;
  }

  // Splits one at the best position over all three axes, leaving the lower part in one and the
  // upper part in two. On failure neither box is changed.
  bool cut(Box& one, Box& two) const {
    int64_t wr = volume(one, mr_), wg = volume(one, mg_), wb = volume(one, mb_),
            ww = volume(one, weights_);
    // Starting at r0 + 1 and stopping before r1 leaves each side at least one cell thick.
    Cut r = maximize(one, Axis::red, one.r0 + 1, one.r1, wr, wg, wb, ww);
    Cut g = maximize(one, Axis::green, one.g0 + 1, one.g1, wr, wg, wb, ww);
    Cut b = maximize(one, Axis::blue, one.b0 + 1, one.b1, wr, wg, wb, ww);
    Axis dir;
    if (r.max >= g.max && r.max >= b.max) {
      dir = Axis::red;
      // Checking red is enough: if no axis found a cut, all scores are 0 and this branch is taken.
      // Green or blue wins only with a score above 0, which means its position is set.
      if (r.at < 0) return false;
    } else if (g.max >= r.max && g.max >= b.max) {
      dir = Axis::green;
    } else {
      dir = Axis::blue;
    }
    // two must take the upper corner before the switch below shrinks one.
    two.r1 = one.r1;
    two.g1 = one.g1;
    two.b1 = one.b1;
    switch (dir) {
      case Axis::red:
        one.r1 = r.at;
        two.r0 = one.r1, two.g0 = one.g0, two.b0 = one.b0;
        break;
      case Axis::green:
        one.g1 = g.at;
        two.r0 = one.r0, two.g0 = one.g1, two.b0 = one.b0;
        break;
      case Axis::blue:
        one.b1 = b.at;
        two.r0 = one.r0, two.g0 = one.g0, two.b0 = one.b1;
        break;
    }
    one.vol = (one.r1 - one.r0) * (one.g1 - one.g0) * (one.b1 - one.b0);
    two.vol = (two.r1 - two.r0) * (two.g1 - two.g0) * (two.b1 - two.b0);
    return true;
  }

  std::vector<int64_t> weights_, mr_, mg_, mb_;
  std::vector<double> m2_;
};

using Lab = std::array<double, 3>;

Lab toLab(uint32_t argb) {
  Lab l;
  labFromArgb(argb, l.data());
  return l;
}

// Squared distance is enough for comparisons and saves a root, but bounds on it must be squared
// too.
double dist2(const Lab& a, const Lab& b) {
  double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

}  // namespace

std::vector<uint32_t> quantizeWu(const std::vector<uint32_t>& pixels, int maxColors) {
  return Wu(pixels).run(maxColors);
}

// Moves cluster centres towards the pixels nearest to them, working on distinct colours weighted
// by their counts. Alternates between assigning points and averaging them until nothing moves or
// the iterations run out.
ColorCounts quantizeWsmeans(const std::vector<uint32_t>& pixels, const std::vector<uint32_t>& start,
                            int maxColors, int maxIterations) {
  // Distinct colours in first-seen order, with their counts.
  std::unordered_map<uint32_t, size_t> slot;
  std::vector<Lab> points;
  std::vector<uint32_t> distinct;
  std::vector<uint32_t> counts;
  for (uint32_t p : pixels) {
    auto [it, added] = slot.try_emplace(p, distinct.size());
    if (added) {
      distinct.push_back(p);
      points.push_back(toLab(p));
      counts.push_back(0);
    }
    ++counts[it->second];
  }
  const size_t pointCount = points.size();
  // There are never more clusters than distinct colours, so an image with three colours yields at
  // most three entries.
  const size_t clusterCount = std::min<size_t>(size_t(std::max(0, maxColors)), pointCount);
  ColorCounts out;
  if (clusterCount == 0) return out;
  std::vector<Lab> clusters;
  for (uint32_t s : start)
    if (clusters.size() < clusterCount) clusters.push_back(toLab(s));
  // Too few starting colours: take further ones from the image, evenly spaced.
  for (size_t i = 0; clusters.size() < clusterCount; ++i)
    clusters.push_back(points[(i * pointCount) / clusterCount % pointCount]);

  std::vector<size_t> assigned(pointCount);
  // A provisional spread that only gives the first pass something to compare against; that pass
  // moves each point to a nearer centre if there is one.
  for (size_t i = 0; i < pointCount; ++i) assigned[i] = i % clusterCount;
  std::vector<std::vector<double>> between(clusterCount, std::vector<double>(clusterCount, 0));
  std::vector<uint64_t> population(clusterCount, 0);
  for (int iteration = 0; iteration < maxIterations; ++iteration) {
    for (size_t i = 0; i < clusterCount; ++i)
      for (size_t j = i + 1; j < clusterCount; ++j)
        between[i][j] = between[j][i] = dist2(clusters[i], clusters[j]);
    size_t moved = 0;
    for (size_t i = 0; i < pointCount; ++i) {
      size_t previous = assigned[i];
      // Distances are squared, so the rule that a centre twice as far from the current one as the
      // point is cannot win becomes a factor of 4. With the point 3 away (9), a centre 6 from the
      // current one (36) is skipped.
      double previousDistance = dist2(points[i], clusters[previous]);
      double best = previousDistance;
      size_t bestIndex = previous;
      for (size_t j = 0; j < clusterCount; ++j) {
        // By the triangle inequality this cluster cannot be nearer.
        if (between[previous][j] >= 4 * previousDistance) continue;
        double d = dist2(points[i], clusters[j]);
        if (d < best) {
          best = d;
          bestIndex = j;
        }
      }
      if (bestIndex != previous) {
        ++moved;
        assigned[i] = bestIndex;
      }
    }
    // The first pass always goes on to the averaging, even if nothing moved, because the
    // populations and centres have not been computed yet.
    if (moved == 0 && iteration > 0) break;
    std::vector<Lab> sums(clusterCount, Lab{0, 0, 0});
    std::fill(population.begin(), population.end(), 0);
    for (size_t i = 0; i < pointCount; ++i) {
      size_t c = assigned[i];
      population[c] += counts[i];
      for (int k = 0; k < 3; ++k) sums[c][size_t(k)] += points[i][size_t(k)] * counts[i];
    }
    for (size_t c = 0; c < clusterCount; ++c) {
      // An empty cluster has no mean, so it is parked at Lab black instead of dividing by zero. It
      // may win points again in a later pass, and is left out of the result if it doesn't.
      if (population[c] == 0) {
        clusters[c] = {0, 0, 0};
        continue;
      }
      for (int k = 0; k < 3; ++k) clusters[c][size_t(k)] = sums[c][size_t(k)] / double(population[c]);
    }
  }
  // Reached with points present only when maxIterations is zero or less; the provisional
  // assignment then supplies the populations.
  if (std::all_of(population.begin(), population.end(), [](uint64_t p) { return p == 0; })) {
    for (size_t i = 0; i < pointCount; ++i) population[assigned[i]] += counts[i];
  }
  for (size_t c = 0; c < clusterCount; ++c) {
    if (population[c] == 0) continue;
    uint32_t argb = argbFromLab(clusters[c][0], clusters[c][1], clusters[c][2]);
    if (out.contains(argb)) continue;
    out[argb] = uint32_t(std::min<uint64_t>(population[c], UINT32_MAX));
  }
  return out;
}

ColorCounts quantizeImage(const std::vector<uint32_t>& pixels, int maxColors) {
  // The filter is needed here because quantizeWsmeans does not look at alpha and would count
  // transparent pixels.
  std::vector<uint32_t> opaque;
  opaque.reserve(pixels.size());
  for (uint32_t p : pixels)
    if ((p >> 24) == 0xFF) opaque.push_back(p);
  return quantizeWsmeans(opaque, quantizeWu(opaque, maxColors), maxColors);
}

std::vector<uint32_t> scoreColors(const ColorCounts& counts, int desired, uint32_t fallback,
                                  bool filter) {
  struct Entry {
    Hct hct;
    uint32_t population;
  };
  std::vector<Entry> colors;
  // One bin per degree of hue, holding pixels rather than colours, so a large area outweighs many
  // rare shades.
  std::array<double, 360> huePopulation{};
  double total = 0;
  for (auto [argb, n] : counts) {
    Hct h = Hct::fromArgb(argb);
    colors.push_back({h, n});
    huePopulation[size_t(std::floor(h.hue())) % 360] += n;
    total += n;
  }
  std::array<double, 360> excited{};
  if (total > 0)
    for (int hue = 0; hue < 360; ++hue) {
      double proportion = huePopulation[size_t(hue)] / total;
      // Spreads each hue's share over the 30 bins from 14 below to 15 above, so close shades
      // support one another. The double modulo wraps negatives: -14 becomes 346.
      for (int i = hue - 14; i < hue + 16; ++i) excited[size_t((i % 360 + 360) % 360)] += proportion;
    }
  struct Scored {
    Hct hct;
    double score;
  };
  std::vector<Scored> scored;
  for (auto& e : colors) {
    size_t hue = size_t(std::lround(e.hct.hue())) % 360;
    double proportion = excited[hue];
    // Near-greys have no dependable hue, and a hue neighbourhood with 1% of the pixels or less
    // says little about the image.
    if (filter && (e.hct.chroma() < 5.0 || proportion <= 0.01)) continue;
    // A share of 0.5 scores 35; chroma 68 then adds 20 * 0.3 = 6, while chroma 28 takes off 20 *
    // 0.1 = 2. Share therefore usually outweighs chroma.
    double proportionScore = proportion * 100.0 * 0.7;
    double chromaWeight = e.hct.chroma() < 48.0 ? 0.1 : 0.3;
    scored.push_back({e.hct, proportionScore + (e.hct.chroma() - 48.0) * chromaWeight});
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  std::vector<Hct> chosen;
  // Starts by demanding hues 90 degrees apart and relaxes one degree at a time, restarting the
  // greedy pick, until enough colours fit. At 15 it settles for whatever was found.
  for (int difference = 90; difference >= 15; --difference) {
    chosen.clear();
    for (auto& s : scored) {
      bool duplicate = std::any_of(chosen.begin(), chosen.end(), [&](const Hct& c) {
        // Shifting by 180 before wrapping measures the shorter way round: 350 and 10 give 520,
        // wrapped to 160, so 20 degrees apart.
        return std::fabs(sanitizeDegrees(s.hct.hue() - c.hue() + 180) - 180) < difference;
      });
      if (!duplicate) chosen.push_back(s.hct);
      if (int(chosen.size()) >= desired) break;
    }
    if (int(chosen.size()) >= desired) break;
  }
  std::vector<uint32_t> out;
  // Keeps the result from ever being empty, which seedFromImage relies on when it takes the front.
  if (chosen.empty()) out.push_back(fallback);
  for (auto& c : chosen) out.push_back(c.argb());
  return out;
}

}  // namespace zevo::kit
