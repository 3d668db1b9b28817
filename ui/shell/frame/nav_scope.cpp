/*
 * Carries the shell's navigation state down the view tree and picks the way an artist page opens.
 * desktopNavScope stores a pointer and a revision, desktopNavOf watches them, and the two openers
 * choose between the shell and a pushed page. The pushed pages sit in one process-wide table that
 * is read at each call, so handlers installed later still take effect.
 */
#include "ui/shell/frame/nav_scope.h"

#include <glib.h>

#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

// Equality covers the revision too, so the same state pointer with a new revision counts as a
// changed value.
struct NavScopeValue {
  DesktopNavState* nav = nullptr;
  int revision = 0;
  bool operator==(const NavScopeValue&) const = default;
};

// Only white space. A name that is not valid UTF-8 (it comes from tags or a
// provider) is not blank, and is never stepped through past its end.
bool blank(const std::string& s) {
  if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return false;
  // An empty name validates and skips the loop, so it counts as blank.
  for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p)) {
    if (!g_unichar_isspace(g_utf8_get_char(p))) return false;
  }
  return true;
}

}  // namespace

kit::ViewPtr desktopNavScope(DesktopNavState* nav, int revision, kit::ViewPtr child) {
  return kit::provide(NavScopeValue{nav, revision}, std::move(child));
}

DesktopNavState* desktopNavOf(kit::BuildContext& ctx) {
  const NavScopeValue* v = kit::watch<NavScopeValue>(ctx);
  return v ? v->nav : nullptr;
}

bool dependOnNavState(kit::BuildContext& ctx) {
  (void)desktopNavOf(ctx);
  return true;
}

PushedCataloguePages& pushedCataloguePages() {
  static PushedCataloguePages pages;
  return pages;
}

void openArtistOf(kit::BuildContext& ctx, const core::Track& track,
                  const std::function<void(const core::Track&)>& pushArtistPage) {
  DesktopNavState* nav = desktopNavOf(ctx);
  // The caller's own opener matters only without a shell; otherwise openArtistFor decides.
  if (!nav && pushArtistPage) {
    if (!blank(track.artist)) pushArtistPage(track);
    return;
  }
  openArtistFor(nav, track);
}

void openArtistFor(DesktopNavState* nav, const core::Track& track) {
  if (blank(track.artist)) return;
  if (nav) {
    nav->openArtist(track.artist, track);
    return;
  }
  if (const auto& push = pushedCataloguePages().artistOf) push(track);
}

}  // namespace zevo::ui
