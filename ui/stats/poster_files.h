#pragma once
// Where the statistics posters are saved and how: the user's downloads
// folder, else a private 0700 folder of the program (never the shared
// temporary folder). A file is always created anew (O_CREAT | O_EXCL |
// O_NOFOLLOW): a planted link is never followed and an existing file is
// never replaced; a taken name gets " (2)", " (3)" … before ".png".

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/ui/foundation/cairo_handles.h"

namespace zevo::ui {

// The downloads folder when it is an existing folder, else the program's
// private posters folder (made when missing). Throws when neither exists.
std::filesystem::path posterFolder();
// Writes `bytes` to a new file `stem`.png in `folder` (numbered when the
// name is taken), flushed to disk; the path written. Throws on failure
// (nothing is left behind then).
std::filesystem::path writeNewPng(const std::filesystem::path& folder, const std::string& stem,
                                  const std::vector<std::uint8_t>& bytes);
// The image as PNG bytes; empty when encoding fails.
std::vector<std::uint8_t> encodePng(cairo_surface_t* image);

}  // namespace zevo::ui
