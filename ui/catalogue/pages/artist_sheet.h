#pragma once
// An artist as a page of its own, pushed where no desktop shell is around
// (a track menu's artist entry, the player screens' artist link): in the
// colours of the artist's picture, the avatar, name and follower count, the
// follow button while signed in, the switch between SoundCloud and YouTube
// Music, play and shuffle, the releases (each opens its album, in the
// shell when there is one, else as a pushed album page) and the tracks as
// a selectable list. A switch of source asks again for the artist and the
// follow state, not for the releases. Main thread only.

#include <optional>
#include <string>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/catalogue/pages/page_sources.h"

namespace zevo::ui {

struct ArtistSheetInputs {
  std::string artistName;
  std::string source = "soundcloud";  // "youtube" or "soundcloud"
  // The artist's own id and the source it belongs to, when the caller
  // knows them; a track's id is no artist id (a SoundCloud lookup by it
  // asked for the user of that number).
  std::optional<std::string> artistId;
  std::string artistIdSource;
  std::optional<core::ArtistInfo> preloaded;
  PageSources* sources = nullptr;  // pageSources() when null
};

// The inputs for the artist of `track`: "youtube" for a YouTube track, else
// "soundcloud"; looked up by name.
ArtistSheetInputs artistSheetInputsFor(const core::Track& track);
// The artist id the lookup passes: the known artist id while the source is
// its source, else none.
std::optional<std::string> artistSheetLookupId(const ArtistSheetInputs& inputs,
                                               const std::string& source);
// The avatar radius for a window: 44 below 500 px of height, 72 from 640 px
// of height and 340 px of width, else 58.
double artistSheetAvatarRadius(double width, double height);
// The message of a failed lookup: "Здесь такого автора нет — попробуй
// другой источник" when the error says "not found" (any case) or
// "NotFound", else "Не удалось загрузить профиль" (untranslated).
std::string artistSheetFailureText(const std::string& error);

kit::ViewPtr artistSheet(ArtistSheetInputs inputs);

}  // namespace zevo::ui
