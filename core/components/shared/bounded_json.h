#pragma once
// The core's name for the shared bounded JSON reader (toolkit/json).

#include "toolkit/json/bounded_json.h"

namespace zevo::core {

using kit::json_nesting_depth;
using kit::kMaxOutsideJsonBytes;
using kit::kMaxOutsideJsonDepth;
using kit::parse_bounded_json;

}  // namespace zevo::core
