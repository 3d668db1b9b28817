#pragma once
// The desktop side panel at the main window's right edge: the "Далее",
// "Текст" and "Похожие" switcher over the chosen tab's content (the queue,
// the lyrics of the playing track, the similar tracks). The mode lives in
// the shell's navigation state; while the panel closes it keeps the last
// chosen tab. Main thread only.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {

struct ShellSlots;

// Queue 0, lyrics 1, related 2; none counts as queue.
int sideTabIndex(DesktopSideMode mode);
// The mode the panel shows: the current one, else the last chosen.
DesktopSideMode shownSideMode(const DesktopNavState& nav);

// The lyrics tab's content for a track; the lyrics module installs it.
// Until then the "Текст" tab cannot be chosen.
using SideLyricsBuilder =
    std::function<kit::ViewPtr(const core::Track& track, const std::string& key)>;
void setSideLyricsBuilder(SideLyricsBuilder builder);
bool sideLyricsAvailable();

// `nav` outlives the view (the shell owns it).
kit::ViewPtr sidePanel(DesktopNavState& nav);

// Mounts the side panel into the shell's side-panel slots and registers the
// similar-tracks cache's reset for a change of user.
void installSidePanel(ShellSlots& slots);

}  // namespace zevo::ui
