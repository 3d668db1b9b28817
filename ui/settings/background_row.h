#pragma once
// The interface tab's row "Фон приложения и профиля": the background's mode
// (off, a colour, a pinned cover, the playing track's cover), the covers to
// pin, the colours, the vivid switch and a preview. Each choice applies the
// changed profile theme at once. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

// The colour used wherever the theme has none.
inline constexpr std::uint32_t kDefaultBackgroundColor = 0xFF8B6CFFu;

// The twelve accent colours, then near-black, grey and near-white.
const std::vector<std::uint32_t>& backgroundSwatchColors();

// The theme a mode choice applies: "off" as it is; "color" with its colour
// (else the default); "pinned" and "track" keep an "https://" artwork, else
// take the first cover that is one (the showcase's artwork first for
// "pinned"), else keep what the theme had.
ProfileTheme themeForBackgroundMode(const ProfileTheme& current, ProfileThemeMode mode,
                                    const std::optional<std::string>& showcaseArtwork,
                                    const std::vector<core::Track>& covers);
// The theme the vivid switch applies: switching on while off also turns to
// "color" (with the theme's colour, else `accent`).
ProfileTheme themeForVivid(const ProfileTheme& current, bool on, std::uint32_t accent);

struct BackgroundRowDeps {
  // The current theme; the process's when null.
  kit::ValueNotifier<ProfileTheme>* theme = nullptr;
  // Applies a theme (publishes, stores, sends); required.
  std::function<void(ProfileTheme)> apply;
  // The cover candidates (favourites, then the listening history).
  std::function<kit::Task<std::vector<core::Track>>()> coverTracks;
};

kit::ViewPtr backgroundRow(BackgroundRowDeps deps);

// The program's cover candidates: the favourites, then the listening
// history, through coverCandidates.
kit::Task<std::vector<core::Track>> programCoverTracks();

}  // namespace zevo::ui
