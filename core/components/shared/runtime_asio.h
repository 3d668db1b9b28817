#pragma once
// Asio access to the core runtime, for code that runs its own I/O on the
// runtime's workers (the stream proxy's listener and connections).

#include <boost/asio/io_context.hpp>

#include "core/components/shared/runtime.h"

namespace zevo::core {

// The io_context the runtime's 4 workers run. Lives as long as the runtime.
boost::asio::io_context& io_context(Runtime& rt);

}  // namespace zevo::core
