#pragma once
// Colour temperature (warm/cool) and the colours people tend to dislike,
// used to pick a tertiary colour that complements the seed.

#include "toolkit/theme/cam16.h"

namespace zevo::kit {

// -0.5 (cold) .. ~1.4 (warm): how warm a colour looks, from its CIELAB hue and chroma.
double rawTemperature(const Hct& color);
// The hue of the same chroma and tone whose temperature mirrors the input's
// on the scale from the coldest to the warmest hue.
Hct complementOf(const Hct& input);
// Dark yellow-greens look like bile; such a colour is lifted to tone 70.
bool isDisliked(const Hct& color);
Hct fixIfDisliked(const Hct& color);

}  // namespace zevo::kit
