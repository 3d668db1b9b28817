// Outside text through the proxy and log rules: auto-configuration files,
// environment values, bypass lists, hosts and URLs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/service/proxy_rules.h"
#include "ui/service/service_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)zevo::ui::parsePacProxy(text);
  (void)zevo::ui::normalizeProxyAddress(text);
  (void)zevo::ui::isLocalDestination(text);
  (void)zevo::ui::isLoopbackPacUrl(text);
  (void)zevo::ui::redactForLog(text);
  const auto half = text.substr(0, size / 2);
  zevo::ui::ProxySettings s{
      .httpProxy = std::string(half), .httpsProxy = std::nullopt, .noProxy = {std::string(half)}};
  (void)zevo::ui::routeFor(s, text);
  (void)zevo::ui::matchesNoProxy(text, {std::string(text.substr(size / 2))});
  return 0;
}
