/*
 * Turns the navigation state into a page record, and a record into an order number and a view. For
 * each place the slot's own builder is asked first, and a missing builder or a null answer falls
 * back to a plain frame, so the callers get a view even while slots are empty. The album and mix
 * pages try the home page before that frame.
 */
#include "ui/shell/frame/shell_pages.h"

#include "ui/base/i18n/translate.h"
#include "ui/shell/frame/shell_panels.h"

namespace zevo::ui {

// The tab's number followed by seven fields, each after its own bar. Empty fields keep their bar,
// so the same text in two different fields still gives different keys.
std::string ShellPageRecord::key() const {
  std::string k = std::to_string(int(tab));
  for (const std::string* f : {&collectionId, &profileHandle, &artistName, &artistSource,
                               &sharedCode, &albumKey, &collectionKey}) {
    k += '|';
    k += *f;
  }
  return k;
}

ShellPageRecord shellPageRecord(const DesktopNavState& nav) {
  ShellPageRecord r;
  r.tab = nav.tab;
  r.collectionId = nav.collectionId.value_or("");
  r.profileHandle = nav.userHandle.value_or("");
  r.artistName = nav.artistName.value_or("");
  // The source keeps artists of one name from two providers apart as separate pages.
  r.artistSource = nav.artistSeed ? nav.artistSeed->source : "";
  r.sharedCode = nav.sharedPlaylistId.value_or("");
  // The track's key is added, so one album opened from another track is a different page.
  r.albumKey = nav.albumTrack ? nav.albumKey + "|" + nav.albumTrack->key() : nav.albumKey;
  r.collectionKey = nav.collectionKey;
  return r;
}

int shellPageOrder(const ShellPageRecord& record, const OrderedPlaylists& playlists) {
  using T = DesktopNavTab;
  switch (record.tab) {
    case T::home:
      return 0;
    case T::search:
      return 1;
    case T::library: {
      if (record.collectionId.empty()) return 2;
      // The third playlist, at index 2, gets 12; one that is not in the list shares 10 with the
      // first.
      for (std::size_t i = 0; i < playlists.size(); ++i) {
        if (playlists[i].id == record.collectionId) return 10 + int(i);
      }
      return 10;
    }
    case T::favorites:
      return 3;
    case T::week:
      return 4;
    case T::history:
      return 5;
    case T::profile:
      return 70;
    case T::settings:
      return 72;
    case T::account:
      return 71;
    case T::notifications:
      return 50;
    case T::together:
      return 51;
    case T::player:
      return 80;
    case T::userProfile:
    case T::artist:
    case T::sharedPlaylist:
    case T::album:
      return 60;
    case T::collection:
      return 61;
  }
  return 0;
}

kit::ViewPtr shellPage(const ShellSlots& slots, const ShellPageArgs& args) {
  using T = DesktopNavTab;
  const DesktopNavState& n = *args.nav;
  const T tab = args.record.tab;
  const bool orHome = tab == T::album || tab == T::collection;
  // Without their data these slots are not even asked, and the home page is built instead.
  const bool nothingToShow = (tab == T::album && !n.albumTrack && !n.album.has_value()) ||
                             (tab == T::collection && !n.collection.has_value());
  kit::ViewPtr page;
  if (!nothingToShow) {
    if (const auto& make = slots.pageFor(tab)) page = make(args);
  }
  if (!page && orHome) {
    // The home builder gets the same arguments, so the record it sees still names the album or mix
    // tab.
    if (const auto& home = slots.pageFor(T::home)) page = home(args);
  }
  return page ? page : pageFrame(pageTitle(n));
}

kit::ViewPtr shellSidePanel(const ShellSlots& slots, DesktopNavState& nav, DesktopSideMode mode) {
  // The slot is indexed before the mode is tested, so sidePanels needs an element for `none` as
  // well.
  if (const auto& make = slots.sidePanels[std::size_t(mode)];
      make && mode != DesktopSideMode::none) {
    if (kit::ViewPtr v = make(nav)) return v;
  }
  return sidePanelFrame(mode);
}

kit::ViewPtr shellPlayerBarSlot(const ShellSlots& slots, const ShellPlayerBarArgs& args) {
  if (slots.playerBar) {
    if (kit::ViewPtr v = slots.playerBar(args)) return v;
  }
  return shellPlayerBar();
}

kit::ViewPtr shellSignInPage(const ShellSlots& slots) {
  if (slots.signInPage) {
    if (kit::ViewPtr v = slots.signInPage()) return v;
  }
  return pageFrame(i18n::translate("Вход"));
}

}  // namespace zevo::ui
