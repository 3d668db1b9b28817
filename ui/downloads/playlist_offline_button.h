#pragma once
// A collection's offline control for the header of a playlist or the
// favourites: "Скачать всё для офлайна" runs the offline store's job for
// the collection under its id, the ring of that job cancels it, and once
// every track that can be downloaded is in, "Удалить из офлайна" asks and
// removes the downloads. It follows downloadsRevision and the store's job.
// A collection of local tracks only shows nothing. Main thread only.

#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/tracks/shared_track_list.h"
#include "ui/downloads/action_scope.h"

namespace zevo::ui {

struct PlaylistOfflineButtonOptions {
  std::string id;          // the collection's id, also the job's key
  std::string name;        // shown in the messages and the question
  SharedTrackList tracks;  // the collection's own list, not a copy
  double size = 40;
};
kit::ViewPtr playlistOfflineButton(PlaylistOfflineButtonOptions options);

// Asks "Удалить загрузки?" for the collection `name`; when confirmed
// removes the downloads of its tracks. True when they were removed.
kit::Task<bool> confirmRemoveCollectionDownloads(ActionScope scope, std::string name,
                                                 std::vector<core::Track> tracks);

}  // namespace zevo::ui
