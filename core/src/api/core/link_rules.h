#pragma once
// Which outside track references the core turns into playable tracks.

#include <string_view>

namespace zevo::core {

// "youtube": 6..20 of [A-Za-z0-9_-]; "soundcloud": an https address on the
// site or its mobile site; "bandcamp": an https address on the site or an
// artist's subdomain. Every other source, "local" included, is refused.
bool track_link_accepted(std::string_view source, std::string_view id);

}  // namespace zevo::core
