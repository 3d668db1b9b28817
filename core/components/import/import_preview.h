#pragma once
// The import preview: the pasted text to a link, the link to a service and
// list, the list read by that service's reader. BLOCKS its caller (short-link
// requests; the reader runs as a core-runtime task and is joined).

#include <span>
#include <string>
#include <string_view>

#include "contract/records.h"
#include "core/components/shared/error.h"

namespace zevo::core::import {

Result<ImportPreview> preview_link(std::string_view pasted_text);

// The link a SoundCloud short link points to: one request without
// redirects, the Location header cut at "?"; empty without a usable one.
Result<std::string> resolve_soundcloud_short_link(std::string_view link);

// Follows a Spotify short link by hand, at most 4 requests, stopping at a
// web player host. A Location is followed only to the hosts in `hosts`
// (the service's short-link hosts) or a web player host.
Result<std::string> resolve_spotify_short_link(std::string_view link, std::span<const std::string_view> hosts);

}  // namespace zevo::core::import
