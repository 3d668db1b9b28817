#pragma once
// The identity the lyrics views use to tell whether two tracks are the
// same song. Pure.

#include <string>

#include "contract/track.h"

namespace zevo::ui {

// "source:id" when both are set; else the trimmed, lower-cased artist, "|",
// the trimmed, lower-cased title, "|" and the duration rounded to whole
// seconds (halves away from zero).
std::string trackMatchKey(const core::Track& track);

}  // namespace zevo::ui
