#include "ui/common/helpers/shared_functions.h"

#include <algorithm>
#include <cmath>

#include "toolkit/theme/color.h"

namespace zevo::ui {

const std::vector<std::string>& defaultShowcaseOrder() {
  static const std::vector<std::string> order{"listened", "top", "dayparts", "week", "library"};
  return order;
}

std::vector<std::string> showcaseBlockOrder(const std::vector<std::string>& storedOrder) {
  const auto& known = defaultShowcaseOrder();
  auto isKnown = [&](const std::string& id) {
    return std::find(known.begin(), known.end(), id) != known.end();
  };
  std::vector<std::string> out;
  for (const auto& id : storedOrder)
    if (isKnown(id)) out.push_back(id);
  for (const auto& id : known)
    if (std::find(storedOrder.begin(), storedOrder.end(), id) == storedOrder.end())
      out.push_back(id);
  return out;
}

double lyricsEffectiveTime(double position, double lead, double offset, double tempo) {
  if (!std::isfinite(tempo)) tempo = 1;
  return (position + lead - offset) * kit::clampd(tempo, 0.5, 1.8);
}

std::optional<std::string> remoteTrackKey(const core::Track* track) {
  if (!track || track->source == "local") return std::nullopt;
  return track->source + ":" + track->id;
}

kit::Rect HeaderGlowClip::getClip(kit::Size size) const {
  double top = std::min(height, size.height);
  return {0, top, size.width, size.height};
}

}  // namespace zevo::ui
