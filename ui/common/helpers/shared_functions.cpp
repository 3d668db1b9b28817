/*
 * Stateless rules over plain values: a saved tile order is repaired against a fixed list, a
 * playback position becomes a lyrics position, a track gets a key, artwork addresses are
 * deduplicated and a clip rectangle is cut. No function keeps state between calls, apart from the
 * constant default tile list that the order repair reads.
 */
#include "ui/common/helpers/shared_functions.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "toolkit/async/gobject_ref.h"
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
  // A repeated id keeps its first place: tiles are keyed by id, so a second
  // one would show the same tile twice.
  for (const auto& id : storedOrder)
    if (isKnown(id) && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  // Membership is tested against the stored list, so a stored {"top"} gives top, listened,
  // dayparts, week, library.
  for (const auto& id : known)
    if (std::find(storedOrder.begin(), storedOrder.end(), id) == storedOrder.end())
      out.push_back(id);
  return out;
}

double lyricsEffectiveTime(double position, double lead, double offset, double tempo) {
  if (!std::isfinite(tempo)) tempo = 1;
  // The shift comes before the scaling, so lead and offset are scaled too: (10 + 0.2 - 0.5) * 1 =
  // 9.7.
  return (position + lead - offset) * kit::clampd(tempo, 0.5, 1.8);
}

std::optional<std::string> remoteTrackKey(const core::Track* track) {
  if (!track || track->source == "local") return std::nullopt;
  return track->source + ":" + track->id;
}

kit::Rect HeaderGlowClip::getClip(kit::Size size) const {
  // The minimum keeps top from passing bottom: a 40 px high layer gives top 40 and bottom 40, an
  // empty rectangle.
  double top = std::min(height, size.height);
  return {0, top, size.width, size.height};
}

std::vector<std::string> distinctArtworkUrls(const std::vector<core::Track>& tracks,
                                             std::size_t limit) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& t : tracks) {
    if (out.size() >= limit) break;
    if (!t.artwork) continue;
    // A padded address is the same picture: compared and kept trimmed.
    const std::string& raw = *t.artwork;
    const auto first = raw.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string::npos) continue;
    std::string art = raw.substr(first, raw.find_last_not_of(" \t\n\r\f\v") - first + 1);
    // The set takes a copy, so the string can still be moved out afterwards.
    if (seen.insert(art).second) out.push_back(std::move(art));
  }
  return out;
}

}  // namespace zevo::ui
