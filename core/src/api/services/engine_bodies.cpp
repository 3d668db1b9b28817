// start_engine: the stream proxy's listener, once per process.
#include "core/components/proxy/stream_proxy.h"
#include "core/components/shared/runtime.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"

namespace zevo::core::api {

Result<uint16_t> start_engine() {
  if (uint16_t port = proxy_port(); port != 0) return port;
  auto port = start_stream_proxy(core_runtime());
  if (!port) return fail(std::move(port.error()));
  set_proxy_port(*port);
  return *port;
}

}  // namespace zevo::core::api
