#include "core/src/api/core/link_rules.h"

#include <string>

#include "core/components/tracks/normalize_track.h"

namespace zevo::core {

bool track_link_accepted(std::string_view source, std::string_view id) {
  if (source == "youtube") {
    if (id.size() < 6 || id.size() > 20) return false;
    for (char c : id) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      if (!ok) return false;
    }
    return true;
  }
  if (source == "soundcloud") {
    // The provider's own track ids (digits), as its search results carry
    // them and the listening history stores them, or a track page.
    if (!id.empty() && id.size() <= 20 &&
        id.find_first_not_of("0123456789") == std::string_view::npos)
      return true;
    auto host = url_host(id);
    return host && (*host == kSoundcloudDomain || *host == "m." + std::string(kSoundcloudDomain));
  }
  if (source == "bandcamp") {
    auto host = url_host(id);
    return host && host_is(*host, kBandcampDomain);
  }
  return false;
}

}  // namespace zevo::core
