#pragma once
// The stream proxy: HTTP/1.1 on 127.0.0.1, serving the audio of every
// playable track under
//   /t/TOKEN/SOURCEHEX/IDHEX   audio (GET, HEAD; Range honoured)
//   /l/TOKEN/SOURCEHEX/IDHEX   {"gain_db": number or null}
// where TOKEN is the process's proxy token and the hex parts are the UTF-8
// bytes of source and id. Audio comes from the offline download or a
// complete cache file when there is one (no network), else from the
// provider's resolved stream, fetched in 1 MiB ranges and, for a whole-body
// request while the cache switch is on, written to the audio cache.
//
// Request headers: "X-Zevo-NoCache: 1" keeps the answer out of the cache;
// "X-Zevo-Prewarm: 1" adds "X-Zevo-Gain-Db" when the gain is known.
// Answers: 403 for a wrong or missing token, 400 for a malformed path or
// Range, 416 for an unsatisfiable Range, 404 for an unknown track, 502 when
// upstream fails before the head was sent (afterwards the connection is
// closed mid-body, so a client never takes a short body for a whole one).
//
// Threads: the listener and connections run on the proxy's own thread;
// upstream reads run on the core runtime's blocking threads.

#include <cstdint>

#include "core/components/shared/error.h"

namespace zevo::core {

class Runtime;

// Binds 127.0.0.1:0 and starts the accept loop on the proxy's thread for the
// life of the process, its connections' blocking reads going to `rt`.
// Answers the bound port, or the bind/address failure.
Result<uint16_t> start_stream_proxy(Runtime& rt);

}  // namespace zevo::core
