#pragma once
// Where the statistics posters are saved and shared, and how: saved to the
// user's downloads folder, else the temporary folder; shared from the
// temporary folder through the desktop's "open with" chooser (the XDG
// portal), or put on the clipboard as a picture where no portal answers.
//
// The temporary folder is shared with other users, so nothing there is
// opened by its name for writing: a file is written under a new private
// name first (O_EXCL) and renamed over the poster's name. A link planted
// under that name is replaced, never followed, and a file another user
// owns there (in the sticky temporary folder) is not ours to replace: the
// write fails. Main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/key.h"
#include "toolkit/ui/widgets/focus.h"

namespace zevo::ui {

// TMPDIR when it is set and not empty, else "/tmp".
std::filesystem::path posterTempFolder();
// The downloads folder when it is an existing folder (the home folder, which
// xdg-user-dir answers for one not set up, is none), else the temporary
// folder.
std::filesystem::path posterFolder();
// Writes `bytes` to `folder`/`name`, replacing a file of that name, flushed
// to disk; the path written. Throws on failure (nothing is left behind
// then, and a file already there stays as it was).
std::filesystem::path writePosterReplacing(const std::filesystem::path& folder,
                                           const std::string& name,
                                           const std::vector<std::uint8_t>& bytes);
// Writes `bytes` to a new file `folder`/`name` (a name that is taken, also
// by a link, is left alone: none then), flushed to disk. Throws on any
// other failure.
std::optional<std::filesystem::path> writePosterNew(const std::filesystem::path& folder,
                                                    const std::string& name,
                                                    const std::vector<std::uint8_t>& bytes);
// The image as PNG bytes; empty when encoding fails.
std::vector<std::uint8_t> encodePng(cairo_surface_t* image);
// The area behind `key` as drawn, at `scale` image pixels per logical
// pixel, as PNG; none when it is not laid out. The image is released in
// every case; a failed encoding throws.
std::optional<std::vector<std::uint8_t>> capturePosterPng(const kit::GlobalKey& key, double scale);

enum class PosterShared {
  chooser,    // handed to the portal's chooser (or the user closed it)
  clipboard,  // no portal: the picture (and the text) are on the clipboard
};
// Hands `file` (whose bytes are `png`) to the portal's chooser; where no
// portal answers, or it could not open the file, puts the picture on
// `clipboard` with `text` beside it. Throws when neither can be done.
kit::Task<PosterShared> sharePosterFile(std::filesystem::path file, std::vector<std::uint8_t> png,
                                        std::string text, kit::Clipboard* clipboard);
// What the app says after a share: "Картинка скопирована — вставьте её,
// куда хотите" (translated) for the clipboard, none for the chooser, which
// shows itself.
std::optional<std::string> posterSharedNotice(PosterShared how);

}  // namespace zevo::ui
