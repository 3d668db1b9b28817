#pragma once
// Which command-line arguments are deep links.

#include <string>
#include <string_view>

namespace zevo::host {

// The service's web host for share links: the host name of the
// "ZEVO_SERVICE_URL" environment variable, lower-cased; empty when unset.
std::string service_web_host();
// The port that variable names; -1 when it names none.
int service_web_port();

// True when `arg` begins, in any letter case, with "redadarur://" or with
// "https://" or "http://" followed by `web_host`, optionally ":" and
// `web_port` (when it is not -1), and "/" (web links only when `web_host`
// is not empty).
bool is_deep_link(std::string_view arg, std::string_view web_host, int web_port = -1);

}  // namespace zevo::host
