#pragma once
// The "Далее" tab of the side panel: the track that plays now and the
// loaded tracks after it, a live search over the loaded window, the shuffle
// toggle, "Очистить" for the upcoming tracks, and "Моя волна" while nothing
// is loaded. It reads the process's player controller and keeps no copy of
// the queue; tracks still pending beyond the loaded window are not listed.
// Main thread only.

#include <functional>
#include <memory>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class DesktopNavState;

struct QueuePanelOptions {
  // The shell's navigation (album and artist pages); none outside it.
  DesktopNavState* nav = nullptr;
  // Plays My Wave; empty: the wave builder's default wave.
  std::function<kit::Task<bool>()> startWave;
};

class QueuePanel : public kit::StatefulView {
 public:
  explicit QueuePanel(QueuePanelOptions o) : options(std::move(o)) {}
  QueuePanelOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr queuePanel(QueuePanelOptions options = {});

}  // namespace zevo::ui
