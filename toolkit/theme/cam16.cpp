/*
 * Measures sRGB colours in the CAM16 appearance model, turns such measurements back into colours,
 * and finds the sRGB colour for a wanted hue, chroma and tone. The forward path goes from ARGB
 * through XYZ and compressed cone responses to hue, J and chroma, and toXyz undoes it step by
 * step. Both directions must use the same ViewingConditions, and the ARGB entry points share the
 * standard set. solveHct works in linear RGB from 0 to 100 with matrices derived from that set,
 * first trying an exact answer and then falling back to the gamut's edge.
 */
#include "toolkit/theme/cam16.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "toolkit/theme/color.h"

namespace zevo::kit {

namespace {

constexpr double kPi = std::numbers::pi;

// XYZ to the CAM16 cone space and back.
constexpr double kM16[3][3] = {
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
};
// Has to stay the inverse of kM16, or toXyz no longer undoes fromXyz.
constexpr double kM16Inv[3][3] = {
    {1.8620678, -1.0112547, 0.14918678},
    {0.38752654, 0.62144744, -0.00897398},
    {-0.0158415, -0.03412294, 1.0499644},
};

double signum(double x) { return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0; }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

ViewingConditions makeStandard() {
  const double white[3] = {95.047, 100.0, 108.883};
  // An L* of 50 is a Y of about 18.42, which gives an adapting luminance of about 11.73.
  const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
  const double backgroundLstar = 50.0, surround = 2.0;
  double rW = white[0] * kM16[0][0] + white[1] * kM16[0][1] + white[2] * kM16[0][2];
  double gW = white[0] * kM16[1][0] + white[1] * kM16[1][1] + white[2] * kM16[1][2];
  double bW = white[0] * kM16[2][0] + white[1] * kM16[2][1] + white[2] * kM16[2][2];
  // The surround of 2.0 gives f = 1.0, and so c = 0.69, the top of the upper range.
  double f = 0.8 + surround / 10.0;
  double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
  double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
  d = clampd(d, 0.0, 1.0);
  ViewingConditions vc{};
  vc.nc = f;
  vc.c = c;
  // Each gain moves the white point's cone response towards 100 by the degree d: at d = 1 white
  // lands exactly on 100, at d = 0 the gain is 1 and nothing changes. Here d is about 0.845.
  vc.rgbD[0] = d * (100.0 / rW) + 1.0 - d;
  vc.rgbD[1] = d * (100.0 / gW) + 1.0 - d;
  vc.rgbD[2] = d * (100.0 / bW) + 1.0 - d;
  double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  double k4 = k * k * k * k, k4F = 1.0 - k4;
  vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
  vc.flRoot = std::pow(vc.fl, 0.25);
  vc.n = yFromLstar(backgroundLstar) / white[1];
  vc.z = 1.48 + std::sqrt(vc.n);
  vc.nbb = 0.725 / std::pow(vc.n, 0.2);
  vc.ncb = vc.nbb;
  double rgbA[3];
  const double w[3] = {rW, gW, bW};
  for (int i = 0; i < 3; ++i) {
    double factor = std::pow(vc.fl * vc.rgbD[i] * w[i] / 100.0, 0.42);
    rgbA[i] = 400.0 * factor / (factor + 27.13);
  }
  // The achromatic response of white. fromXyz divides by it, which is what puts white at J = 100,
  // so the weights here must match p2 there (40/20, 20/20 and 1/20).
  vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
  return vc;
}

}  // namespace

const ViewingConditions& ViewingConditions::standard() {
  // Built on the first call, so other static initialisers can use it whatever their order, and C++
  // makes that first call thread-safe.
  static const ViewingConditions vc = makeStandard();
  return vc;
}

Cam16 Cam16::fromArgb(uint32_t argb) {
  double xyz[3];
  xyzFromArgb(argb, xyz);
  return fromXyz(xyz[0], xyz[1], xyz[2], ViewingConditions::standard());
}

Cam16 Cam16::fromXyz(double x, double y, double z, const ViewingConditions& vc) {
  double rgbA[3];
  const double xyz[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    double cone = kM16[i][0] * xyz[0] + kM16[i][1] * xyz[1] + kM16[i][2] * xyz[2];
    double d = vc.rgbD[i] * cone;
    // A cone response can be negative, and a fractional power of a negative number is NaN, so the
    // magnitude is compressed and the sign put back afterwards.
    double af = std::pow(vc.fl * std::fabs(d) / 100.0, 0.42);
    rgbA[i] = signum(d) * 400.0 * af / (af + 27.13);
  }
  double a = (11.0 * rgbA[0] + -12.0 * rgbA[1] + rgbA[2]) / 11.0;
  double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
  double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
  double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
  double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
  double hueRadians = hue * kPi / 180.0;
  double ac = p2 * vc.nbb;
  Cam16 out;
  out.hue = hue;
  out.j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
  out.q = 4.0 / vc.c * std::sqrt(out.j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
  // A hue of 10 becomes 370. A full turn leaves the cosine below unchanged, which is why toXyz and
  // findResultByJ get the same eHue from the plain hue.
  double huePrime = hue < 20.14 ? hue + 360 : hue;
  double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
  double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
  // The 0.305 keeps the divisor above zero for black, where u is 0.
  double t = p1 * std::hypot(a, b) / (u + 0.305);
  double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  out.chroma = alpha * std::sqrt(out.j / 100.0);
  out.m = out.chroma * vc.flRoot;
  out.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
  // The starred values are coordinates for distance(). Lightness is stretched but keeps its ends:
  // J = 50 becomes about 63, J = 100 stays 100.
  out.jstar = (1.0 + 100.0 * 0.007) * out.j / (1.0 + 0.007 * out.j);
  double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * out.m);
  out.astar = mstar * std::cos(hueRadians);
  out.bstar = mstar * std::sin(hueRadians);
  return out;
}

// Fills in the remaining fields with the same formulas as fromXyz, under the standard conditions.
// Nothing checks that an sRGB colour with these values exists.
Cam16 Cam16::fromJch(double j, double chroma, double hue) {
  const auto& vc = ViewingConditions::standard();
  Cam16 out;
  out.j = j;
  out.chroma = chroma;
  out.hue = hue;
  out.q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
  out.m = chroma * vc.flRoot;
  double alpha = chroma / std::sqrt(j / 100.0);
  out.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
  double hueRadians = hue * kPi / 180.0;
  out.jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
  double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * out.m);
  out.astar = mstar * std::cos(hueRadians);
  out.bstar = mstar * std::sin(hueRadians);
  return out;
}

void Cam16::toXyz(double out[3], const ViewingConditions& vc) const {
  // Greys and black take alpha = 0, which makes t, a and b zero too and avoids dividing by the
  // root of a zero J.
  double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
  double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
  double hRad = hue * kPi / 180.0;
  double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
  double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
  double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  double p2 = ac / vc.nbb;
  double hSin = std::sin(hRad), hCos = std::cos(hRad);
  // Recovers the length of the (a, b) vector from t and p2; the hue then gives its direction.
  double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
  double a = gamma * hCos, b = gamma * hSin;
  double rgbA[3] = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                    (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                    (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
  double f[3];
  for (int i = 0; i < 3; ++i) {
    // Inverts 400 * af / (af + 27.13). A response beyond 400 would make the quotient negative and
    // its fractional power NaN, so it is held at 0.
    double base = std::max(0.0, 27.13 * std::fabs(rgbA[i]) / (400.0 - std::fabs(rgbA[i])));
    double cone = signum(rgbA[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
    // The white point gains come off before the matrix, the reverse of the order in fromXyz.
    f[i] = cone / vc.rgbD[i];
  }
  for (int i = 0; i < 3; ++i) out[i] = kM16Inv[i][0] * f[0] + kM16Inv[i][1] * f[1] + kM16Inv[i][2] * f[2];
}

uint32_t Cam16::toArgb() const {
  double xyz[3];
  toXyz(xyz, ViewingConditions::standard());
  return argbFromXyz(xyz[0], xyz[1], xyz[2]);
}

double Cam16::distance(const Cam16& o) const {
  double dJ = jstar - o.jstar, dA = astar - o.astar, dB = bstar - o.bstar;
  // Straight-line distance in jstar, astar and bstar, then compressed: a length of 10 gives about
  // 6.0. The curve only rises, so it never changes which of two colours is nearer.
  return 1.41 * std::pow(std::sqrt(dJ * dJ + dA * dA + dB * dB), 0.63);
}

Hct Hct::fromArgb(uint32_t argb) {
  Cam16 cam = Cam16::fromArgb(argb);
  Hct h;
  h.hue_ = cam.hue;
  h.chroma_ = cam.chroma;
  // Tone is L* computed from the colour itself, not CAM16's J.
  h.tone_ = lstarFromArgb(argb);
  h.argb_ = argb;
  return h;
}

Hct Hct::from(double hue, double chroma, double tone) {
  // The solved colour is measured again, so hue and chroma describe the colour really obtained,
  // and chroma can be lower than the one asked for.
  return fromArgb(solveHct(hue, chroma, tone));
}

// ---- The solver: Newton's method on J for the in-gamut case, else a walk
// along the edge of the sRGB cube on the plane of constant Y. ----

namespace {

using Vec3 = std::array<double, 3>;

// The same weights as the Y row of srgbToXyz in tables(). They add up to 1, so linear white (100,
// 100, 100) has Y = 100.
constexpr double kYFromLinrgb[3] = {0.2126, 0.7152, 0.0722};

// Constants for the solver, computed once by tables(): the matrices between linear RGB and scaled
// cone responses, and the 255 boundaries between the 256 values of an 8-bit channel.
struct SolverTables {
  double scaledDiscountFromLinrgb[3][3];
  double linrgbFromScaledDiscount[3][3];
  double criticalPlanes[255];
};

// Divides the cofactors by the determinant, so m must not be singular.
void invert3(const double m[3][3], double out[3][3]) {
  double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
}

const SolverTables& tables() {
  static const SolverTables t = [] {
    SolverTables s{};
    const auto& vc = ViewingConditions::standard();
    constexpr double srgbToXyz[3][3] = {
        {0.41233895, 0.35762064, 0.18051042},
        {0.2126, 0.7152, 0.0722},
        {0.01932141, 0.11916382, 0.95034478},
    };
    // linear RGB (0..100) -> XYZ -> cone space -> discounted and scaled by
    // the luminance adaptation, ready for the compression of each channel.
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        double sum = 0;
        for (int m = 0; m < 3; ++m) sum += kM16[i][m] * srgbToXyz[m][k];
        // With the gain and fl / 100 folded in, one multiplication replaces several steps of
        // fromXyz, and chromaticAdaptation only has to compress.
        s.scaledDiscountFromLinrgb[i][k] = sum * vc.rgbD[i] * vc.fl / 100.0;
      }
    invert3(s.scaledDiscountFromLinrgb, s.linrgbFromScaledDiscount);
    // The linear value halfway between two neighbouring 8-bit sRGB values.
    for (int i = 0; i < 255; ++i) {
      // Entry 0 lies between the values 0 and 1: 0.5 / 255 is about 0.00196, on the straight part
      // of the curve, giving about 0.0152 on the 0 to 100 scale.
      double n = (i + 0.5) / 255.0;
      s.criticalPlanes[i] =
          (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
    }
    return s;
  }();
  return t;
}

Vec3 mul(const Vec3& v, const double m[3][3]) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
          m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// fmod keeps the sign of its input, so four full turns are added first; angles from -8 pi up then
// land between 0 and 2 pi.
double sanitizeRadians(double angle) { return std::fmod(angle + kPi * 8, kPi * 2); }

// Gives the sRGB value on a 0 to 255 scale without rounding, so that a point can be placed between
// two critical planes.
double trueDelinearized(double component) {
  double n = component / 100.0;
  double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
  return d * 255.0;
}

double chromaticAdaptation(double component) {
  double af = std::pow(std::fabs(component), 0.42);
  return signum(component) * 400.0 * af / (af + 27.13);
}

// Uses the a and b formulas of fromXyz and must agree with them. The result is in radians from -pi
// to pi, so hues are compared through areInCyclicOrder.
double hueOf(const Vec3& linrgb) {
  Vec3 sd = mul(linrgb, tables().scaledDiscountFromLinrgb);
  double rA = chromaticAdaptation(sd[0]), gA = chromaticAdaptation(sd[1]),
         bA = chromaticAdaptation(sd[2]);
  double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  double b = (rA + gA - 2.0 * bA) / 9.0;
  return std::atan2(b, a);
}

// True when turning upwards from a meets b before c, also across the wrap: for a = 6, b = 0.1, c =
// 1 the turns are about 0.38 and 1.28, so it holds.
bool areInCyclicOrder(double a, double b, double c) {
  return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

// Finds the point on the line from source to target with the given value on one axis. The two ends
// must differ on that axis, which is why bisectToLimit skips axes where they are equal.
Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, int axis) {
  double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
  return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
          source[2] + (target[2] - source[2]) * t};
}

bool isBounded(double x) { return 0.0 <= x && x <= 100.0; }

// The n-th of the 12 points where the plane of constant Y can cut an edge of
// the RGB cube; {-1,-1,-1} when it does not.
Vec3 nthVertex(double y, int n) {
  double kR = kYFromLinrgb[0], kG = kYFromLinrgb[1], kB = kYFromLinrgb[2];
  // Two channels sit at 0 or 100 and the third follows from Y. For n = 5 and y = 50, blue is 0,
  // red is 100 and green is (50 - 21.26) / 0.7152, about 40.2, so the vertex exists.
  double coordA = n % 4 <= 1 ? 0.0 : 100.0;
  double coordB = n % 2 == 0 ? 0.0 : 100.0;
  if (n < 4) {
    double g = coordA, b = coordB, r = (y - g * kG - b * kB) / kR;
    return isBounded(r) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
  }
  if (n < 8) {
    double b = coordA, r = coordB, g = (y - r * kR - b * kB) / kG;
    return isBounded(g) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
  }
  double r = coordA, g = coordB, b = (y - r * kR - g * kG) / kB;
  return isBounded(b) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
}

// Picks the two cube-edge points whose hues most closely enclose the target hue. The first point
// found serves as both ends, standing for the whole circle, and each later point inside the
// current arc replaces one end.
void bisectToSegment(double y, double targetHue, Vec3& left, Vec3& right) {
  left = {-1, -1, -1};
  right = left;
  double leftHue = 0, rightHue = 0;
  bool initialized = false, uncut = true;
  for (int n = 0; n < 12; ++n) {
    Vec3 mid = nthVertex(y, n);
    if (mid[0] < 0) continue;
    double midHue = hueOf(mid);
    if (!initialized) {
      left = right = mid;
      leftHue = rightHue = midHue;
      initialized = true;
      continue;
    }
    // While both ends are the same point the cyclic test is false for any hue, so uncut lets the
    // second point through to make the first cut.
    if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
      uncut = false;
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = mid;
        rightHue = midHue;
      } else {
        left = mid;
        leftHue = midHue;
      }
    }
  }
}

// Plane i stands at i + 0.5 on the 0 to 255 scale. For x = 128.3 the plane below is 127 (at 127.5)
// and the one above is 128 (at 128.5).
int criticalPlaneBelow(double x) { return int(std::floor(x - 0.5)); }
int criticalPlaneAbove(double x) { return int(std::ceil(x - 0.5)); }

// Shrinks the segment one axis at a time, keeping the target hue between its ends, until they are
// at most one critical plane apart on that axis. Finer steps would not change the 8-bit channel,
// so the midpoint is close enough.
Vec3 bisectToLimit(double y, double targetHue) {
  Vec3 left, right;
  bisectToSegment(y, targetHue, left, right);
  double leftHue = hueOf(left);
  for (int axis = 0; axis < 3; ++axis) {
    if (left[axis] == right[axis]) continue;
    int lPlane, rPlane;
    // The planes are rounded outwards, away from the segment, so the search range covers all of it
    // whichever way the channel runs.
    if (left[axis] < right[axis]) {
      lPlane = criticalPlaneBelow(trueDelinearized(left[axis]));
      rPlane = criticalPlaneAbove(trueDelinearized(right[axis]));
    } else {
      lPlane = criticalPlaneAbove(trueDelinearized(left[axis]));
      rPlane = criticalPlaneBelow(trueDelinearized(right[axis]));
    }
    // The planes run from -1 to 255 at the widest, 256 steps, and eight halvings bring that down
    // to one.
    for (int i = 0; i < 8; ++i) {
      if (std::abs(rPlane - lPlane) <= 1) break;
      int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
      double coordinate = tables().criticalPlanes[clampi(mPlane, 0, 254)];
      Vec3 mid = setCoordinate(left, coordinate, right, axis);
      double midHue = hueOf(mid);
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = mid;
        rPlane = mPlane;
      } else {
        left = mid;
        leftHue = midHue;
        lPlane = mPlane;
      }
    }
  }
  return {(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2};
}

double inverseChromaticAdaptation(double adapted) {
  double a = std::fabs(adapted);
  double base = std::max(0.0, 27.13 * a / (400.0 - a));
  return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// 0 when no in-gamut colour has this hue and chroma at this Y.
uint32_t findResultByJ(double hueRadians, double chroma, double y) {
  const auto& vc = ViewingConditions::standard();
  // Only a starting guess for J; the rounds below correct it. A Y of 18.42 starts at about 47.2.
  double j = std::sqrt(y) * 11.0;
  double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
  double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  double hSin = std::sin(hueRadians), hCos = std::cos(hueRadians);
  for (int round = 0; round < 5; ++round) {
    double jn = j / 100.0;
    double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(jn);
    double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
    double ac = vc.aw * std::pow(jn, 1.0 / vc.c / vc.z);
    double p2 = ac / vc.nbb;
    double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
    double a = gamma * hCos, b = gamma * hSin;
    double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    Vec3 scaled = {inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                   inverseChromaticAdaptation(bA)};
    Vec3 lin = mul(scaled, tables().linrgbFromScaledDiscount);
    // A negative channel means the colour lies outside the RGB cube, so the search gives up and
    // the caller uses the edge instead.
    if (lin[0] < 0 || lin[1] < 0 || lin[2] < 0) return 0;
    double fnj = kYFromLinrgb[0] * lin[0] + kYFromLinrgb[1] * lin[1] + kYFromLinrgb[2] * lin[2];
    if (fnj <= 0) return 0;
    // The fifth round is accepted however close it came; earlier ones need Y within 0.002.
    if (round == 4 || std::fabs(fnj - y) < 0.002) {
      // The extra 0.01 lets through colours on the cube's face that rounding has pushed slightly
      // over 100.
      if (lin[0] > 100.01 || lin[1] > 100.01 || lin[2] > 100.01) return 0;
      return argbFromLinrgb(lin.data());
    }
    // A Newton step that treats Y as growing with the square of J, so its slope is 2 * fnj / j.
    // With j = 50, fnj = 22 and y = 20, J moves to about 47.7.
    j = j - (fnj - y) * j / (2 * fnj);
  }
  return 0;
}

}  // namespace

uint32_t solveHct(double hueDegrees, double chroma, double lstar) {
  // NaN and infinities become 0 before any comparison, since NaN would pass through the range
  // tests below.
  if (!std::isfinite(hueDegrees)) hueDegrees = 0;
  if (!std::isfinite(chroma)) chroma = 0;
  if (!std::isfinite(lstar)) lstar = 0;
  // Without chroma the hue means nothing, and near L* 0 or 100 the plane of constant Y shrinks to
  // a corner of the cube, so a grey of that tone is the answer. This also keeps y strictly inside
  // the range where bisectToSegment finds vertices.
  if (chroma < 0.0001 || lstar < 0.0001 || lstar > 99.9999) return argbFromLstar(lstar);
  hueDegrees = sanitizeDegrees(hueDegrees);
  double hueRadians = hueDegrees / 180.0 * kPi;
  double y = yFromLstar(lstar);
  if (uint32_t exact = findResultByJ(hueRadians, chroma, y)) return exact;
  // No colour has the full chroma here, so hue and Y are kept and chroma drops to what the cube's
  // edge allows.
  Vec3 lin = bisectToLimit(y, hueRadians);
  return argbFromLinrgb(lin.data());
}

}  // namespace zevo::kit
