#pragma once
// The service's lyrics of one track (signed in only): GET
// "/api/music/lyrics" with the track's title, artist, source, id, whole
// seconds, refresh and variant, 6 s. Lets the client's errors through (the
// chain counts them as nothing).

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "ui/lyrics/lyrics_fetch.h"

namespace zevo::ui {

class ApiClient;

kit::Task<OptLyrics> fetchServiceLyrics(ApiClient& api, core::Track track, int variant,
                                        bool refresh);

}  // namespace zevo::ui
