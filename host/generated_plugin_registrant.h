#pragma once
// Registers the platform plugins this host provides on the engine.

#include "toolkit/engine/plugin_registry.h"

namespace zevo::host {

void register_plugins(kit::PluginRegistry& registry);

}  // namespace zevo::host
