#pragma once
// The core's exports that the binding calls, resolved from the opened library.

#include <cstdint>
#include <string>

#include "toolkit/bridge/bridge_abi.h"

namespace zevo::ui::native {

struct CoreWire {
  decltype(&core_ffi_dispatch) dispatch = nullptr;
  decltype(&core_ffi_dispatch_sync) dispatch_sync = nullptr;
  decltype(&core_content_hash) content_hash = nullptr;
  decltype(&zevo_bridge_alloc) alloc = nullptr;
  decltype(&zevo_bridge_resize) resize = nullptr;
  decltype(&zevo_bridge_free) free = nullptr;
  decltype(&zevo_bridge_free_sync_result) free_sync_result = nullptr;
  decltype(&zevo_bridge_set_post) set_post = nullptr;
  decltype(&zevo_bridge_shutdown_callback) shutdown_callback = nullptr;
};

}  // namespace zevo::ui::native
