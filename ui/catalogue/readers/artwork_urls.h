#pragma once
// Artwork addresses: which hosts covers are accepted from, the largest
// usual size a catalogue cover is stored at, the variant a view of a given
// pixel size loads, and service-relative avatar paths made absolute. Pure
// functions of the address (and the configured service address).

#include <optional>
#include <string>
#include <string_view>

namespace zevo::ui {

inline constexpr size_t kMaxImageUrlLength = 600;

// https, 1..600 characters, host on one of the image hosts or the service.
bool isAllowedImageUrl(std::string_view address);
// A catalogue cover enlarged to its usual largest size, when allowed.
std::optional<std::string> normaliseArtworkUrl(const std::optional<std::string>& address);
// The variant of about `size` pixels on the hosts that name sizes in the
// address; any other address (or one that does not parse) unchanged.
std::string upgradeArtworkUrl(const std::string& address, int size);
// A path from "/" on the service's base address; anything else unchanged.
std::string absoluteServiceUrl(const std::string& address);

// Installs upgradeArtworkUrl as the cover cache's variant rule.
void installArtworkUpgrade();

}  // namespace zevo::ui
