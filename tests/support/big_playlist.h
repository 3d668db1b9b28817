#pragma once
// The tracks of a large playlist, for the tests and benches that measure
// one. A module of its own, linked without the core's library code: a
// program that opens libzevo_core.so (the benches through the binding)
// takes this one piece and none of the core's symbols.

#include "contract/track.h"

namespace zevo::test {

// Track `i` of a large playlist: a YouTube id, a short title and one of a
// few hundred artists, as a list collected over years would have them.
core::Track big_playlist_track(int i);

}  // namespace zevo::test
