#include "host/generated_plugin_registrant.h"

namespace zevo::host {

// The plugins live in the UI's own process and are called directly on the
// main thread (toolkit/plugins), so none needs a host-side channel; the
// registry records which ones this host provides, and the UI answers
// "unavailable" for the rest.
void register_plugins(kit::PluginRegistry& registry) {
  for (const char* name : {"deep_links", "system_accent_color", "secure_storage", "url_launcher"}) {
    registry.add(name, nullptr);
  }
}

}  // namespace zevo::host
