#pragma once
// The desktop's share facility for one file. Linux desktops have no share
// sheet; the nearest thing is the XDG desktop portal's "open with" chooser
// (org.freedesktop.portal.OpenURI.OpenFile, always asking), which is handed
// the file as a descriptor, so a sandboxed or other program gets the file
// itself and never a path it has to trust. Where no portal answers the
// caller falls back on the clipboard. Main thread only.

#include <chrono>
#include <filesystem>

#include "toolkit/async/clock.h"
#include "toolkit/async/task.h"

namespace zevo::kit {

enum class PortalOpen {
  opened,      // a program was chosen (or the chooser is still up at the limit)
  cancelled,   // the user closed the chooser
  unavailable  // no session bus, no portal, or the portal could not open it
};

// How long the chooser may stay up before the share counts as handed over.
inline constexpr Duration kPortalAnswerLimit = std::chrono::minutes(2);

// Asks the portal to open `file` with a program the user picks. Throws
// PluginError when the file cannot be opened for reading.
Task<PortalOpen> open_with_portal(const std::filesystem::path& file,
                                  Duration answer_limit = kPortalAnswerLimit);

}  // namespace zevo::kit
