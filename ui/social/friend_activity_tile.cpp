/*
 * Turns a friend's JSON record into a small tile with avatar, badge, name and status line. Reading
 * and drawing are separate: friendActivityOf() extracts a typed record, and friendActivityTile()
 * hands that record to a builder that draws it with the current theme. Missing or wrongly typed
 * activity fields lead to the plain online look instead of an error.
 */
#include "ui/social/friend_activity_tile.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/service/text_util.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/social/social_views.h"

namespace zevo::ui {

using i18n::translate;
namespace {

using kit::ViewPtr;

constexpr double kAvatar = 58;
// Used around both kinds of badge to set them off from the avatar; fixed, so it does not follow
// the theme.
constexpr kit::Color kBadgeRing = kit::Color::fromARGB(0xFF1C1B20);
constexpr kit::Color kOnlineGreen = kit::Color::fromARGB(0xFF7FDCA4);

// The result points into `j` and is valid only while `j` lives and is unchanged. A missing key and
// a value that is not an object both give null.
const Json* objectAt(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it != j.end() && it->is_object() ? &*it : nullptr;
}

std::string titleOf(const Json& track) {
  auto it = track.find("title");
  return it != track.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

FriendActivity friendActivityOf(const Json& friendMap) {
  FriendActivity a;
  a.card = UserSummary::fromRawJson(friendMap.is_object() ? friendMap : Json::object());
  const Json* activity = objectAt(friendMap, "activity");
  const Json* listened = nullptr;
  if (activity) {
    auto kind = activity->find("kind");
    // A `kind` that is not a string just compares unequal.
    if (kind != activity->end() && *kind == "listening") listened = objectAt(*activity, "track");
  }
  // Also reached when the activity says "listening" but carries no track object. For example,
  // {"activity": {"kind": "listening"}, "current_track": {"title": "A"}} takes its track from
  // current_track and counts as listening.
  if (!listened) listened = objectAt(friendMap, "current_track");
  if (listened) a.track = *listened;
  // Listening implies that `track` is set; the tile relies on this when it dereferences it. A
  // track titled "  " is kept but does not count as listening.
  a.listening = a.track && !text::trim(titleOf(*a.track)).empty();
  if (a.track) {
    auto art = a.track->find("artwork");
    if (art != a.track->end() && art->is_string()) a.artwork = art->get<std::string>();
  }
  a.handle = profileHandleOf(a.card.username, a.card.id);
  return a;
}

ViewPtr friendActivityTile(const Json& friendMap, std::function<void(std::string)> openProfile,
                           std::function<void(Json)> playTrack) {
  // The JSON is read once, outside the builder. Rebuilds reuse the captured record, and
  // `friendMap` need not outlive this call.
  FriendActivity a = friendActivityOf(friendMap);
  return kit::builder([a = std::move(a), openProfile = std::move(openProfile),
                       playTrack = std::move(playTrack)](kit::BuildContext& ctx) -> ViewPtr {
    const kit::ColorScheme& scheme = themeContextOf(ctx).theme.colors;
    const kit::Color accent = kit::Color::fromARGB(scheme.primary.argb);
    const kit::Color container = kit::Color::fromARGB(scheme.primaryContainer.argb);
    const kit::Color onContainer = kit::Color::fromARGB(scheme.onPrimaryContainer.argb);
    const kit::Color onSurface = kit::Color::fromARGB(scheme.onSurface.argb);
    const kit::Color muted = kit::Color::fromARGB(scheme.onSurfaceVariant.argb);
    const std::string handle = a.handle;
    // Holds copies, because a tap comes after the builder has returned.
    auto open = [openProfile, handle] {
      if (openProfile) openProfile(handle);
    };
    // Captures by reference, so it may be used only within this builder call. Without a handle the
    // child is returned as it is and does not react to taps.
    auto reacting = [&](ViewPtr child) -> ViewPtr {
      return handle.empty() ? child : tappable(open, std::move(child));
    };

    // The circle: the picture inside a 1.5 px inset, else the initial.
    ViewPtr inside;
    if (isUsableImageUrl(a.card.avatarUrl)) {
      // The 1.5 px inset on both sides takes 3 from 58, so the picture is 55 wide. The clip radius
      // of 29 exceeds half of that, 27.5, which makes it fully round.
      inside = kit::padding(
          1.5, kit::clipRRect(kit::BorderRadius::circular(kAvatar / 2),
                              networkArtwork(*a.card.avatarUrl, {.size = kAvatar - 3})));
    } else {
      inside = kit::center(kit::text(avatarInitial(a.card.name), accountText(21, 800, onContainer),
                                     {.maxLines = 1}));
    }
    kit::BoxDecoration ring;
    ring.shape = kit::BoxShape::circle;
    ring.color = container;
    ring.border = kit::BorderSide{
        .color = a.listening ? accent.withOpacity(0.72) : kit::kWhite.withOpacity(0.10),
        .width = 2};
    ViewPtr avatar = kit::tooltip(
        a.card.name, reacting(kit::sizedBox(kAvatar, kAvatar, kit::decorated(ring, inside))));

    ViewPtr badge;
    // Needs both conditions: the block dereferences the track and the artwork. A listening friend
    // without a usable cover gets the dot below, in the accent colour.
    if (a.listening && isUsableImageUrl(a.artwork)) {
      kit::BoxDecoration frame;
      frame.color = kBadgeRing;
      frame.borderRadius = kit::BorderRadius::circular(6);
      // A 20 px cover with 2 px of frame on each side fills the 24 px badge, and the inner radius
      // 4 is the outer 6 less the frame.
      ViewPtr cover = kit::decorated(
          frame, kit::padding(2, kit::clipRRect(kit::BorderRadius::circular(4),
                                                networkArtwork(*a.artwork, {.size = 20}))));
      // Copied whole, since playTrack receives the complete JSON and not just the title.
      Json track = *a.track;
      badge = kit::positioned(
          {.right = -2, .bottom = -2, .width = 24, .height = 24},
          kit::tooltip(translate("Слушать") + ": " + titleOf(track), tappable(
                                                                         [playTrack, track] {
                                                                           if (playTrack)
                                                                             playTrack(track);
                                                                         },
                                                                         cover)));
    } else {
      kit::BoxDecoration dot;
      dot.shape = kit::BoxShape::circle;
      dot.color = a.listening ? accent : kOnlineGreen;
      dot.border = kit::BorderSide{.color = kBadgeRing, .width = 2};
      badge = kit::positioned({.right = 1, .bottom = 1, .width = 13, .height = 13},
                              kit::decorated(dot));
    }
    // The badge comes after the avatar so that it lies on top. The cover variant reaches 2 px
    // beyond the 58 px box, which does not grow for it.
    ViewPtr avatarGroup = kit::sizedBox(kAvatar, kAvatar, kit::stack({kit::fill(avatar), badge}));

    kit::ParagraphOptions twoLines;
    twoLines.maxLines = 2;
    twoLines.align = kit::TextAlign::center;
    ViewPtr name = reacting(kit::text(a.card.name, accountText(12, 700, onSurface), twoLines));
    ViewPtr status = a.listening
                         ? kit::text(titleOf(*a.track), accountText(11, 500, accent), twoLines)
                         : kit::text(translate("В сети"), accountText(11, 500, muted), twoLines);
    // Only the width is fixed; the height follows the name and the status, each of which may take
    // two lines.
    return kit::sizedBox(kFriendTileWidth, std::nullopt,
                         kit::column({avatarGroup, gap(0, 6), name, status},
                                     {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                      .mainAxisSize = kit::MainAxisSize::min}));
  });
}

}  // namespace zevo::ui
