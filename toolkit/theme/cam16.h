#pragma once
// The CAM16 colour-appearance model under the standard viewing conditions
// (D65 white, adapting luminance of L* 50 grey, average surround) and HCT:
// CAM16 hue and chroma with CIE L* as tone. Scheme generation works in HCT
// because equal steps of tone give equal perceived contrast at any hue.

#include <cstdint>

namespace zevo::kit {

struct ViewingConditions {
  double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
  double rgbD[3];
  static const ViewingConditions& standard();
};

struct Cam16 {
  double hue = 0, chroma = 0, j = 0, q = 0, m = 0, s = 0, jstar = 0, astar = 0, bstar = 0;

  static Cam16 fromArgb(uint32_t argb);
  static Cam16 fromXyz(double x, double y, double z, const ViewingConditions& vc);
  static Cam16 fromJch(double j, double chroma, double hue);
  void toXyz(double out[3], const ViewingConditions& vc) const;
  uint32_t toArgb() const;
  // CAM16-UCS distance.
  double distance(const Cam16& other) const;
};

class Hct {
 public:
  Hct() = default;
  static Hct fromArgb(uint32_t argb);
  // The colour nearest to (hue, chroma, tone) that sRGB can show: the tone
  // is kept exactly, chroma is reduced when it is out of gamut.
  static Hct from(double hue, double chroma, double tone);

  double hue() const { return hue_; }
  double chroma() const { return chroma_; }
  double tone() const { return tone_; }
  uint32_t argb() const { return argb_; }

 private:
  double hue_ = 0, chroma_ = 0, tone_ = 0;
  uint32_t argb_ = 0xFF000000u;
};

// Solves (hue, chroma, L*) to the closest sRGB colour, keeping L*.
uint32_t solveHct(double hueDegrees, double chroma, double lstar);

}  // namespace zevo::kit
