#pragma once
// The "Похожие" tab of the side panel: follows the playing track, asks the
// core for its related tracks (one request per track at a time, answers kept
// in the process's similar-tracks cache) and lists them with the queue row;
// a tap plays the list from that row. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// Where the panels' related tracks come from: the core's relatedTracks
// unless a test installs its own (empty puts the core's back).
using RelatedTracksFetch = std::function<kit::Task<std::vector<core::Track>>(core::Track)>;
void setRelatedTracksFetch(RelatedTracksFetch fetch);
kit::Task<std::vector<core::Track>> fetchRelatedTracks(core::Track track);

class SimilarPanel : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr similarPanel();

}  // namespace zevo::ui
