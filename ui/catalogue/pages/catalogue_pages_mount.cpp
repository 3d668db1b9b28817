#include "ui/catalogue/pages/catalogue_pages_mount.h"

#include "ui/base/app_ports.h"
#include "ui/catalogue/albums/album_resolver.h"
#include "ui/catalogue/albums/catalogue_context.h"
#include "ui/catalogue/pages/album_page.h"
#include "ui/catalogue/pages/artist_page.h"
#include "ui/catalogue/pages/artist_sheet.h"
#include "ui/catalogue/pages/search_page.h"
#include "ui/catalogue/pages/track_album_sheet.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

namespace {

void push(std::function<kit::ViewPtr()> makePage) {
  NavigatorPort* n = appPorts().navigator;
  if (n && n->ready()) n->pushPage(std::move(makePage));
}

}  // namespace

void installCataloguePages(ShellSlots& slots) {
  // The resolver's memory holds what the service answered for the user
  // (their albums and artists' lists): a sign-out forgets it. The resolver
  // is not made for this.
  addUserStateReset([]() -> kit::Task<void> {
    if (albumResolverMade()) albumResolver().clearMemory();
    co_return;
  });
  pushedCataloguePages().artistOf = [](const core::Track& track) {
    push([track] { return artistSheet(artistSheetInputsFor(track)); });
  };
  pushedCataloguePages().albumOf = [](const core::Track& track) {
    push([track] { return trackAlbumSheet({.track = track}); });
  };
  slots.pageFor(DesktopNavTab::search) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return searchPage(
        {.nav = args.nav, .submitSerial = args.submitSerial, .clearSearch = args.clearSearch});
  };
  slots.pageFor(DesktopNavTab::artist) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    const DesktopNavState& nav = *args.nav;
    if (!nav.artistName) return nullptr;
    std::optional<std::string> source;
    if (nav.artistSeed && !nav.artistSeed->source.empty()) source = nav.artistSeed->source;
    return artistPage({.nav = args.nav, .artistName = *nav.artistName, .source = source});
  };
  slots.pageFor(DesktopNavTab::album) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    const DesktopNavState& nav = *args.nav;
    std::optional<ArtistAlbum> release;
    if (const auto* a = std::any_cast<ArtistAlbum>(&nav.album)) release = *a;
    if (!nav.albumTrack && !release) return nullptr;
    core::Track seed = nav.albumTrack ? *nav.albumTrack : trackFromSearchHit(*release);
    return albumPage({.nav = args.nav, .track = std::move(seed), .release = std::move(release)});
  };
}

}  // namespace zevo::ui
