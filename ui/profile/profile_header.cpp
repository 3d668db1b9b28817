/*
 * Draws the head of a profile page and the blocks under it from one set of inputs, and reports
 * taps through the callbacks in those inputs. Each build first works out window metrics, text
 * scale and colours and stores them in members, which the drawing methods then read, so those
 * methods depend on being called after that step. Low windows get a single compact card; others
 * get a banner, an overlapping avatar, a name and a row of actions. The view keeps only the
 * comment being typed, its focus and whether the bio is expanded. The comment block sits inside
 * its own listeners, so pending comments and like changes redraw it alone.
 */
#include "ui/profile/profile_header.h"

#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/app_mark.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/common/artwork/cover_pieces.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/profile/profile_comments_block.h"
#include "ui/profile/profile_page.h"
#include "ui/profile/profile_pieces.h"
#include "ui/profile/showcase_grid.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/profile_comments.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// Sorts a window into compact, phone or neither. A 412 x 800 window at text scale 1.0 is a phone
// with inset 16; widths of 350 and 305 get insets of 12 and 10. The content width stops growing at
// 640.
ProfileWindowMetrics profileWindowMetrics(kit::Size window, double textScale) {
  ProfileWindowMetrics m;
  m.width = window.width;
  m.compact = window.height < 460;
  // The height bound of 700 keeps this apart from compact, which needs less than 460, so the two
  // flags are never set together. Text enlarged beyond 1.02 also rules it out, as the phone
  // branches use fixed heights that do not grow with the text.
  m.phone = window.width >= 405 && window.width < 600 && window.height >= 700 && textScale <= 1.02;
  m.sideInset = m.phone ? 16 : window.width < 310 ? 10 : window.width < 360 ? 12 : 16;
  m.contentWidth = std::min(window.width, 640.0);
  return m;
}

// A phone keeps the struct's default sizes except for countersTop. Otherwise the content width
// decides: 350 gives banner 150, avatar 82 and gap 16, while 320 gives 132, 82 and 8.
WideHeaderSizes wideHeaderSizes(const ProfileWindowMetrics& m) {
  WideHeaderSizes s;
  if (m.phone) {
    s.countersTop = 8;
    return s;
  }
  const double w = m.contentWidth;
  s.banner = w < 330 ? 132 : 150;
  s.avatar = w < 310 ? 72 : w < 355 ? 82 : 96;
  s.countersGap = w < 340 ? 8 : 16;
  return s;
}

std::string truncatedTrackLength(double seconds) {
  long long total = 0;
  // The checks come before the cast because converting a double that does not fit into long long
  // is undefined behaviour.
  if (std::isfinite(seconds) && seconds > 0 && seconds < 1e12)
    total = static_cast<long long>(std::floor(seconds));
  return fmt::format("{}:{:02}", total / 60, total % 60);
}

// Counts characters, not bytes. A Cyrillic letter takes two bytes in UTF-8, so 120 of them are 240
// bytes and still count as short; the 121st makes the bio long.
bool isLongBio(const std::string& bio) {
  return g_utf8_strlen(bio.c_str(), static_cast<gssize>(bio.size())) > 120;
}

namespace {

using profile_pieces::gap;

using profile_pieces::tappable;

kit::FlexOptions centredRow() {
  return {.crossAxisAlignment = kit::CrossAxisAlignment::center,
          .mainAxisSize = kit::MainAxisSize::min};
}

kit::FlexOptions leftColumn() {
  return {.crossAxisAlignment = kit::CrossAxisAlignment::start,
          .mainAxisSize = kit::MainAxisSize::min};
}

// Replaces the first occurrence only. A translation without the placeholder comes back unchanged.
std::string fill(std::string text, const char* key, const std::string& value) {
  if (auto at = text.find(key); at != std::string::npos) text.replace(at, strlen(key), value);
  return text;
}

// The owner's presence in words: "Слушает: …", "Был(а) в сети …" or none.
struct Presence {
  // The track is filled in only together with the listening kind, and the drawing code
  // dereferences it on the strength of that.
  enum Kind { none, online, listening, seen } kind = none;
  std::string text;
  std::optional<ProfileTrack> track;
};

// The compact form differs because its small avatar carries no badge: there "online" has to be put
// in words, while the wide header leaves it to the green dot and returns none.
Presence presenceOf(const UserProfile& u, bool compact) {
  Presence p;
  if (!u.activity) return p;
  const ProfileActivity& a = *u.activity;
  if (a.kind == ActivityKind::online) {
    if (compact) {
      p.kind = Presence::online;
      p.text = translate("В сети");
    }
    return p;
  }
  // Listening without a known track does not count as listening here and goes on to the last-seen
  // branch.
  if (a.kind == ActivityKind::listening && a.track) {
    p.kind = Presence::listening;
    p.track = a.track;
    std::string what = a.track->title;
    // The compact card shares one wrapping line with the counters, so it names the title alone.
    if (!compact && !a.track->artist.empty()) what += " — " + a.track->artist;
    p.text = fill(translate("Слушает: {track}"), "{track}", what);
    return p;
  }
  // With no time to tell, the card leaves the presence out altogether.
  if (compact && !a.lastSeen) return p;
  p.kind = Presence::seen;
  p.text = fill(translate("Был(а) в сети {t}"), "{t}",
                a.lastSeen ? formatRelativeTime(WallTime(std::chrono::milliseconds(*a.lastSeen)))
                           : std::string());
  return p;
}

ViewPtr avatarView(kit::BuildContext& ctx, const UserProfile& u, double diameter, kit::Color ring) {
  const SettingsPalette sp = settingsPalette(themeContextOf(ctx));
  const AccountColors c = accountColorsOf(ctx);
  std::optional<std::string> image = u.avatarUrl;
  if (!isUsableImageUrl(image) || isTestBinding()) image.reset();
  const double border = diameter >= 80 ? 4 : diameter > 56 ? 3 : 2.5;
  kit::BoxDecoration d;
  d.shape = kit::BoxShape::circle;
  d.color = ring;
  kit::Children layers{kit::decorated(
      d, kit::padding(border, initialAvatar(sp, image, u.name, diameter - 2 * border)))};
  // The compact card's avatars of 44 and 52 stay below this bound and never get a badge. The wide
  // header's start at 72.
  if (diameter > 56 && u.activity) {
    const bool small = diameter < 80;
    const double inset = diameter * 0.02;
    if (u.activity->kind == ActivityKind::listening) {
      const double size = small ? 16 : 22;
      kit::BoxDecoration b;
      b.shape = kit::BoxShape::circle;
      b.color = c.primary;
      b.border = kit::BorderSide{ring, 2, {}};
      layers.push_back(kit::positioned(
          {.right = inset, .bottom = inset, .width = size, .height = size},
          kit::decorated(b, kit::center(shellIcon("music_note", size * 0.6, c.onPrimary)))));
    } else if (u.activity->kind == ActivityKind::online) {
      // The dot's border takes the ring colour too, which makes it look cut out of the avatar's
      // edge.
      const double size = small ? 15 : 26;
      kit::BoxDecoration b;
      b.shape = kit::BoxShape::circle;
      b.color = kit::Color::fromARGB(0xFF3DDC84);
      b.border = kit::BorderSide{ring, 3, {}};
      layers.push_back(kit::positioned(
          {.right = inset, .bottom = inset, .width = size, .height = size}, kit::decorated(b)));
    }
  }
  return kit::sizedBox(diameter, diameter, kit::stack(std::move(layers)));
}

// The key becomes part of the button's widget key, so it must be unique within one list. The tap
// may be empty when the page gave no action.
struct Counter {
  std::string key;
  long long count = 0;
  std::string label;
  std::function<void()> tap;
};

// A count the profile does not carry leaves its counter out, while a known zero is shown. Both
// header forms use this list, so they agree on content and order.
std::vector<Counter> countersOf(const ProfileHeaderInputs& in) {
  const UserProfile& u = in.profile;
  std::vector<Counter> out;
  if (u.friendsCount)
    out.push_back(
        {"friends", *u.friendsCount,
         std::string(i18n::plural(*u.friendsCount, "друг", "друга", "друзей", "friend", "friends")),
         in.onOpenFriends});
  if (u.followersCount)
    out.push_back({"followers", *u.followersCount,
                   std::string(i18n::plural(*u.followersCount, "подписчик", "подписчика",
                                            "подписчиков", "follower", "followers")),
                   in.onOpenFollowers});
  const long long followed =
      u.followedArtists ? static_cast<long long>(u.followedArtists->size()) : 0;
  // Followed artists are added to followed people: 12 people and 3 artists show as 15. An unknown
  // people count still gives a counter once there is at least one artist.
  if (u.followingCount || followed > 0) {
    const long long n = u.followingCount.value_or(0) + followed;
    out.push_back(
        {"following", n,
         std::string(i18n::plural(n, "подписка", "подписки", "подписок", "following", "following")),
         in.onOpenFollowing});
  }
  return out;
}

// The label is the untranslated source text, and whoever draws the button translates it. The
// pointers refer to string literals, so nothing is owned.
struct FriendButtonLook {
  const char* label;
  const char* icon;  // nullptr: none
  bool filled;
};

// The switch has no default label, so a compiler can warn when a state is added. The plain "add
// friend" look is returned after it, which also gives the function a result on every path.
FriendButtonLook friendLook(FriendState s) {
  switch (s) {
    case FriendState::friends:
      return {"Друзья", "group", false};
    case FriendState::incoming:
      return {"Принять", "check", true};
    case FriendState::outgoing:
      return {"Заявка отправлена", nullptr, false};
    case FriendState::none:
      break;
  }
  return {"В друзья", "person_add", true};
}

// A pill, with a radius of half its height. The text is flexible and limited to one line, so a
// long translation gives way before the icon does.
ViewPtr labelledButton(const AccountColors& c, const FriendButtonLook& look, double height,
                       bool enabled, std::function<void()> tap) {
  const kit::Color fg = look.filled ? c.onPrimary : c.onSecondaryContainer;
  kit::BoxDecoration d;
  d.color = (look.filled ? c.primary : c.secondaryContainer).withOpacity(enabled ? 1.0 : 0.38);
  d.borderRadius = kit::BorderRadius::circular(height / 2);
  kit::Children parts;
  if (look.icon) {
    parts.push_back(shellIcon(look.icon, 18, fg));
    parts.push_back(gap(8, 0));
  }
  parts.push_back(
      kit::flexible(kit::text(translate(look.label), accountText(14, 700, fg), {.maxLines = 1})));
  ViewPtr body = kit::decorated(
      d, kit::sizedBox(std::nullopt, height,
                       kit::padding(kit::EdgeInsets{14, 0, 14, 0},
                                    kit::center(kit::row(std::move(parts), centredRow())))));
  // A disabled button is only the faded body with no tap handler around it. The key matches the
  // one the compact card gives its icon-only version, so the button is found under one name in
  // either layout.
  return kit::keyed(kit::Key("profile_friend_button"),
                    enabled ? tappable(std::move(tap), body) : body);
}

// Square in size and drawn as a circle, with the icon scaled to 46 percent. Since no words are
// visible, the tooltip carries the meaning.
ViewPtr iconButton(const AccountColors& c, const char* icon, const std::string& tooltip,
                   double size, bool filled, bool dot, bool enabled, std::function<void()> tap,
                   const std::string& key) {
  const kit::Color fg = filled ? c.onPrimary : c.onSecondaryContainer;
  kit::BoxDecoration d;
  d.color = (filled ? c.primary : c.secondaryContainer).withOpacity(enabled ? 1.0 : 0.38);
  d.borderRadius = kit::BorderRadius::circular(size / 2);
  kit::Children layers{kit::center(shellIcon(icon, size * 0.46, fg))};
  // The dot marks a state, such as a room that is already open. Its offset scales with the button:
  // at size 44 it sits 8.8 from the top and right and is 9 wide.
  if (dot) {
    const double dd = size >= 44 ? 9 : 8;
    kit::BoxDecoration b;
    b.shape = kit::BoxShape::circle;
    b.color = c.primary;
    b.border = kit::BorderSide{c.secondaryContainer, 1.5, {}};
    layers.push_back(kit::positioned(
        {.top = size * 0.2, .right = size * 0.2, .width = dd, .height = dd}, kit::decorated(b)));
  }
  ViewPtr body = kit::decorated(d, kit::sizedBox(size, size, kit::stack(std::move(layers))));
  body = kit::tooltip(tooltip, body);
  return kit::keyed(kit::Key(key), enabled ? tappable(std::move(tap), body) : body);
}

// A badge is drawn for any value given, zero included; a caller that wants none must pass no
// value.
ViewPtr titleOf(const AccountColors& c, const std::string& title,
                std::optional<long long> badge = std::nullopt) {
  kit::Children parts{
      kit::flexible(kit::text(title, accountText(20, 800, c.onSurface), {.maxLines = 2}))};
  if (badge) {
    kit::BoxDecoration pill;
    pill.color = c.surfaceContainerHigh;
    pill.borderRadius = kit::BorderRadius::circular(12);
    parts.push_back(gap(8, 0));
    parts.push_back(kit::decorated(
        pill,
        kit::padding(kit::EdgeInsets{8, 2, 8, 2},
                     kit::text(std::to_string(*badge), accountText(13, 400, c.onSurfaceVariant)))));
  }
  return kit::row(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::center});
}

// The address a cover loads: none for one no view loads, and none under a
// test binding, whose screens fetch no pictures (the placeholder shows).
std::optional<std::string> shownArtwork(const std::optional<std::string>& url) {
  if (!isUsableImageUrl(url) || isTestBinding()) return std::nullopt;
  return url;
}

// A playlist card's collage keeps one cell per address, a placeholder where
// an address is not shown.
std::vector<std::string> shownArtworks(const std::vector<std::string>& urls) {
  std::vector<std::string> out;
  out.reserve(urls.size());
  for (const std::string& u : urls) out.push_back(shownArtwork(u).value_or(""));
  return out;
}

// Carries nothing but the inputs, which the page replaces when it rebuilds. The typed comment and
// the expanded bio live in HeaderState.
class HeaderView : public kit::StatefulView {
 public:
  explicit HeaderView(ProfileHeaderInputs i) : in(std::move(i)) {}
  ProfileHeaderInputs in;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class HeaderState : public kit::State<HeaderView> {
 public:
  void initState() override {
    composer_ = std::make_shared<kit::TextEditingController>();
    // The same limit as the maxLength given to the text field in composer(); the two should be
    // changed together.
    composer_->setMaxLength(500);
    focus_ = std::make_shared<kit::FocusNode>();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const kit::MediaData& media = kit::mediaOf(ctx);
    // These members must be set before any of the drawing calls below, which read them instead of
    // asking the context again.
    m_ = profileWindowMetrics(media.size, media.textScale);
    textScale_ = media.textScale;
    c_ = accountColorsOf(ctx);
    thumbs_ = coverThumbPalette(themeContextOf(ctx).theme.colors);
    const ProfileHeaderInputs& in = view().in;
    const UserProfile& u = in.profile;
    kit::Children items;
    if (m_.compact) {
      items.push_back(compactCard(ctx));
    } else {
      items.push_back(wideHeader(ctx));
      items.push_back(inset(nameLine()));
      if (ViewPtr presence = presenceLine()) items.push_back(inset(presence));
    }
    // A bio made up only of spaces and line breaks is treated as absent, so it leaves no gap on
    // the page.
    if (u.bio && u.bio->find_first_not_of(" \t\r\n") != std::string::npos) {
      items.push_back(gap(0, 12));
      items.push_back(inset(bio(*u.bio)));
    }
    // The compact card has these buttons inside it already.
    if (!m_.compact) {
      items.push_back(gap(0, 16));
      items.push_back(inset(actionsRow()));
    }
    sections(ctx, items);
    // With neither comments nor the closed flag nothing is known about the wall, and the block is
    // left out. A closed wall is still shown, with its note.
    if (u.comments || u.commentsClosed) items.push_back(comments());
    if (u.joinedAt) {
      items.push_back(gap(0, 32));
      items.push_back(kit::center(
          kit::row({shellIcon("cake", 16, c_.onSurfaceVariant), gap(6, 0),
                    kit::flexible(kit::text(joinedLineText(*u.joinedAt),
                                            accountText(13, 400, c_.onSurfaceVariant)))},
                   centredRow())));
    }
    items.push_back(gap(0, in.bottomInset));
    ViewPtr list =
        kit::column(std::move(items), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .mainAxisSize = kit::MainAxisSize::min});
    // Matches the 640 cap on the content width: in a wider window the column stays at 640 and is
    // centred, while narrower ones use the full width.
    if (m_.width >= 640)
      list = kit::align(kit::Alignment::topCenter(), kit::sizedBox(640, std::nullopt, list));
    return kit::scrollView(list);
  }

 private:
  ViewPtr inset(ViewPtr child) const {
    return kit::padding(kit::EdgeInsets{m_.sideInset, 0, m_.sideInset, 0}, std::move(child));
  }

  // Paints from back to front: a gradient that is always there, then a faint showcase cover or the
  // real banner. While a picture is missing, the gradient shows.
  ViewPtr bannerArea(double height) {
    const UserProfile& u = view().in.profile;
    kit::LinearGradient g;
    g.begin = kit::Alignment::topLeft();
    g.end = kit::Alignment::bottomRight();
    g.colors = {c_.primary.withOpacity(0.55), c_.secondaryContainer};
    kit::BoxDecoration d;
    d.gradient = g;
    kit::Children layers{kit::decorated(d)};
    std::optional<std::string> art;
    // The first showcase cover stands in only when the profile names no banner at all. A banner
    // address that cannot be loaded leaves the plain gradient.
    if (!u.bannerUrl && u.showcase && !u.showcase->empty()) art = u.showcase->front().artwork;
    if (isUsableImageUrl(art) && !isTestBinding())
      layers.push_back(kit::opacity(0.35, networkArtwork(*art)));
    if (isUsableImageUrl(u.bannerUrl) && !isTestBinding())
      layers.push_back(networkArtwork(*u.bannerUrl, {.size = 1024}));
    return kit::sizedBox(std::nullopt, height,
                         kit::clipRRect(kit::BorderRadius::vertical(0, 32),
                                        kit::stack(std::move(layers), kit::Alignment::topLeft(),
                                                   kit::StackFit::expand)));
  }

  // The avatar straddles the banner's lower edge, so the stack is half an avatar taller than the
  // banner. With a banner of 150 and an avatar of 96 it is 198 high and the avatar starts at 102.
  ViewPtr wideHeader(kit::BuildContext& ctx) {
    const WideHeaderSizes s = wideHeaderSizes(m_);
    std::vector<Counter> list = countersOf(view().in);
    kit::Children counters;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) counters.push_back(gap(4, 0));
      const Counter& k = list[i];
      // The counters share the free width equally, and the fitted box scales a counter down when
      // its number or label is too wide, so large text or long words do not overflow.
      counters.push_back(kit::expanded(kit::keyed(
          kit::Key("profile_counter_" + k.key),
          tappable(k.tap,
                   kit::fitted(
                       kit::BoxFit::scaleDown,
                       kit::column({kit::text(formatCompactCount(k.count),
                                              accountText(20, 800, c_.onSurface)),
                                    kit::text(k.label, accountText(12, 400, c_.onSurfaceVariant))},
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                    .mainAxisSize = kit::MainAxisSize::min}))))));
    }
    // Where the counters start: an inset of 16, an avatar of 96 and a gap of 16 put them at 128.
    const double left = m_.sideInset + s.avatar + s.countersGap;
    return kit::sizedBox(
        std::nullopt, s.banner + s.avatar / 2,
        kit::stack(
            {kit::positioned({.left = 0, .top = 0, .right = 0, .height = s.banner},
                             bannerArea(s.banner)),
             kit::positioned({.left = m_.sideInset,
                              .top = s.banner - s.avatar / 2,
                              .width = s.avatar,
                              .height = s.avatar},
                             avatarView(ctx, view().in.profile, s.avatar, c_.surface)),
             kit::positioned({.left = left, .top = s.banner + s.countersTop, .right = m_.sideInset},
                             kit::row(std::move(counters),
                                      {.crossAxisAlignment = kit::CrossAxisAlignment::start}))}));
  }

  ViewPtr nameLine() {
    const UserProfile& u = view().in.profile;
    kit::TextStyle name = accountText(24, 800, c_.onSurface);
    name.letterSpacing = -0.4;
    kit::Children first{kit::flexible(kit::text(u.name, name, {.maxLines = 2}))};
    if (u.tester) {
      first.push_back(gap(8, 0));
      first.push_back(appMark(26, c_.primary));
    }
    kit::Children col{
        gap(0, 10),
        kit::row(std::move(first), {.crossAxisAlignment = kit::CrossAxisAlignment::center})};
    if (u.username)
      col.push_back(
          kit::text("@" + *u.username, accountText(14, 400, c_.onSurfaceVariant), {.maxLines = 1}));
    return kit::column(std::move(col), leftColumn());
  }

  // Returns null when there is nothing to say, and build() then adds neither the line nor its
  // padding.
  ViewPtr presenceLine() {
    const Presence p = presenceOf(view().in.profile, false);
    if (p.kind == Presence::none) return nullptr;
    if (p.kind == Presence::listening) {
      // The callback and the track are copied into the tap handler, because the inputs they come
      // from may be replaced before the tap happens.
      auto play = view().in.onPlayTrack;
      const ProfileTrack t = *p.track;
      return kit::padding(
          kit::EdgeInsets{0, 6, 0, 0},
          tappable(play ? std::function<void()>([play, t] { play(t); }) : nullptr,
                   kit::row({shellIcon("equalizer", 18, c_.primary), gap(6, 0),
                             kit::flexible(kit::text(p.text, accountText(14, 600, c_.primary),
                                                     {.maxLines = 1}))},
                            centredRow())));
    }
    return kit::padding(kit::EdgeInsets{0, 6, 0, 0},
                        kit::text(p.text, accountText(13.5, 400, c_.onSurfaceVariant)));
  }

  // The length test counts characters, so a short bio with many line breaks is shown whole.
  // Expanding goes one way: nothing sets the flag back while this state lives.
  ViewPtr bio(const std::string& text) {
    const kit::TextStyle style = accountText(14.5, 400, c_.onSurface.withOpacity(0.9));
    if (!isLongBio(text) || bioExpanded_) return kit::text(text, style);
    return kit::column({kit::text(text, style, {.maxLines = 4}), gap(0, 2),
                        tappable([this] { setState([&] { bioExpanded_ = true; }); },
                                 kit::text(translate("ещё"), accountText(14, 700, c_.primary)))},
                       leftColumn());
  }

  ViewPtr actionsRow() {
    const ProfileHeaderInputs& in = view().in;
    kit::Children row;
    // Without its action the relation is not known: no friend button.
    if (in.onFriendAction)
      row.push_back(kit::expanded(labelledButton(c_, friendLook(in.profile.friendState), 44,
                                                 !in.friendBusy, in.onFriendAction)));
    // Listening together needs both an accepted friendship and an action from the page. The same
    // button opens a room or joins the one already there, and the dot tells the second case.
    if (in.profile.friendState == FriendState::friends && in.onListenTogether) {
      if (!row.empty()) row.push_back(gap(8, 0));
      row.push_back(iconButton(
          c_, "headphones", translate(in.inRoom ? "Присоединиться к комнате" : "Слушать вместе"),
          44, false, in.inRoom, true, in.onListenTogether, "profile_listen_together"));
    }
    // The gap goes in only after another button, so a lone share button starts at the edge.
    if (!row.empty()) row.push_back(gap(8, 0));
    row.push_back(iconButton(c_, "share", translate("Поделиться"), 44, false, false, true,
                             in.onShare, "profile_share"));
    return kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  ViewPtr compactCard(kit::BuildContext& ctx) {
    const ProfileHeaderInputs& in = view().in;
    const UserProfile& u = in.profile;
    // The width left inside the card: the content width less both side insets and the card's
    // padding of 14 on each side, the value used again at the end. A 360 wide window leaves 360 -
    // 32 - 28 = 300. The choices below follow this figure rather than the window.
    const double inner = m_.contentWidth - 2 * m_.sideInset - 2 * 14;
    const double diameter = inner < 300 ? 44 : 52;
    const bool narrow = inner < 340;
    kit::Children nameParts{
        kit::flexible(kit::text(u.name, accountText(16.5, 800, c_.onSurface), {.maxLines = 1}))};
    if (u.tester) {
      nameParts.push_back(gap(6, 0));
      nameParts.push_back(appMark(18, c_.primary));
    }
    if (u.username) {
      nameParts.push_back(gap(6, 0));
      nameParts.push_back(kit::flexible(kit::text(
          "@" + *u.username, accountText(13, 400, c_.onSurfaceVariant), {.maxLines = 1})));
    }
    kit::Children line;
    // Called before an item is added, so a separator stands between items and never in front of
    // the first.
    auto dot = [&] {
      if (!line.empty()) line.push_back(kit::text("·", accountText(12, 400, c_.onSurfaceVariant)));
    };
    for (const Counter& k : countersOf(in)) {
      dot();
      line.push_back(kit::keyed(
          kit::Key("profile_counter_" + k.key),
          tappable(k.tap, kit::row({kit::text(formatCompactCount(k.count),
                                              accountText(12.5, 800, c_.onSurface)),
                                    gap(3, 0),
                                    kit::text(k.label, accountText(12, 400, c_.onSurfaceVariant))},
                                   centredRow()))));
    }
    // The compact wording, which includes "online", since this avatar is too small for a badge.
    const Presence p = presenceOf(u, true);
    if (p.kind != Presence::none) {
      dot();
      const kit::Color green = kit::Color::fromARGB(0xFF3DDC84);
      if (p.kind == Presence::online) {
        kit::BoxDecoration d;
        d.shape = kit::BoxShape::circle;
        d.color = green;
        line.push_back(kit::row({kit::decorated(d, kit::sizedBox(7, 7)), gap(4, 0),
                                 kit::text(p.text, accountText(12, 600, green))},
                                centredRow()));
      } else if (p.kind == Presence::listening) {
        auto play = in.onPlayTrack;
        const ProfileTrack t = *p.track;
        line.push_back(tappable(
            play ? std::function<void()>([play, t] { play(t); }) : nullptr,
            kit::row({shellIcon("equalizer", 14, c_.primary), gap(3, 0),
                      kit::text(p.text, accountText(12, 600, c_.primary), {.maxLines = 1})},
                     centredRow())));
      } else {
        line.push_back(kit::text(p.text, accountText(12, 400, c_.onSurfaceVariant)));
      }
    }
    ViewPtr info = kit::column(
        {kit::row(std::move(nameParts), {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
         gap(0, 3), kit::wrap(std::move(line), {.spacing = 5, .runSpacing = 2})},
        leftColumn());
    const FriendButtonLook look = friendLook(u.friendState);
    kit::Children buttons;
    if (!in.onFriendAction) {
      // The relation is not known: no friend button.
    } else if (inner >= 420 && textScale_ <= 1.2) {
      // The worded button needs at least 420 of inner width and a text scale of at most 1.2. It is
      // capped at 136 wide so that the name keeps most of the row.
      buttons.push_back(
          kit::constrained({0, 136, 0, kit::kInfinity},
                           labelledButton(c_, look, 36, !in.friendBusy, in.onFriendAction)));
    } else {
      // A sent request has no icon in its look, which the worded button simply leaves out. An
      // icon-only button needs one, so a clock-like symbol name is supplied here; the label moves
      // to the tooltip.
      const char* icon = look.icon ? look.icon : "schedule";
      buttons.push_back(iconButton(c_, icon, translate(look.label), 36, look.filled, false,
                                   !in.friendBusy, in.onFriendAction, "profile_friend_button"));
    }
    if (u.friendState == FriendState::friends && in.onListenTogether) {
      if (!buttons.empty()) buttons.push_back(gap(6, 0));
      buttons.push_back(iconButton(
          c_, "headphones", translate(in.inRoom ? "Присоединиться к комнате" : "Слушать вместе"),
          36, false, in.inRoom, true, in.onListenTogether, "profile_listen_together"));
    }
    if (!buttons.empty()) buttons.push_back(gap(6, 0));
    buttons.push_back(iconButton(c_, "share", translate("Поделиться"), 36, false, false, true,
                                 in.onShare, "profile_share"));
    // A copy of the media data with a narrower text scale, applied to the buttons alone: 1.5
    // becomes 1.08 and 0.7 becomes 0.85. The buttons are fixed at 36 high, and freely scaled text
    // would not fit them.
    kit::MediaData clamped = kit::mediaOf(ctx);
    clamped.textScale = std::clamp(clamped.textScale, 0.85, 1.08);
    ViewPtr actions = kit::mediaScope(clamped, kit::row(std::move(buttons), centredRow()));
    ViewPtr avatar = avatarView(ctx, u, diameter, c_.surfaceContainer);
    ViewPtr content;
    // Below 250 the buttons move under the name. A window 300 wide leaves 300 - 20 - 28 = 252 and
    // keeps one row; at 290 it is 242 and they wrap.
    if (inner >= 250) {
      content = kit::row(
          {avatar, gap(narrow ? 8 : 12, 0), kit::expanded(info), gap(narrow ? 6 : 10, 0), actions},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    } else {
      content = kit::column({kit::row({avatar, gap(8, 0), kit::expanded(info)},
                                      {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
                             gap(0, 8), actions},
                            leftColumn());
    }
    kit::BoxDecoration card;
    card.color = c_.surfaceContainer.withOpacity(0.85);
    card.borderRadius = kit::BorderRadius::circular(24);
    return kit::padding(kit::EdgeInsets{m_.sideInset, 8, m_.sideInset, 0},
                        kit::decorated(card, kit::padding(14, content)));
  }

  // ---- sections ----

  void sections(kit::BuildContext& ctx, kit::Children& items) {
    const ProfileHeaderInputs& in = view().in;
    const UserProfile& u = in.profile;
    // Only blocks the profile carries are offered for ordering; the saved layout then decides
    // their sequence.
    std::vector<std::string> present;
    if (u.showcase) present.push_back("showcase");
    if (u.stats) present.push_back("stats");
    if (u.playlists) present.push_back("playlists");
    const double above = m_.compact ? 14 : 24, under = m_.compact ? 8 : 12;
    // The code below dereferences the showcase and the playlists without a check, so it relies on
    // sectionOrder returning only names from the list it was given. Any name other than "showcase"
    // and "stats" is drawn as playlists, so a new section needs its own branch.
    for (const std::string& id :
         sectionOrder(present, ProfileBlockLayout::fromJson(in.blockOrder).order)) {
      kit::Children sec;
      if (id == "showcase") {
        // An empty showcase disappears with its title. An empty playlist block behaves
        // differently: it keeps the title and loses only the badge and the strip.
        if (u.showcase->empty()) continue;
        sec.push_back(titleOf(c_, translate("Витрина")));
        sec.push_back(gap(0, under));
        sec.push_back(showcase(ctx, *u.showcase));
      } else if (id == "stats") {
        sec.push_back(titleOf(c_, translate("Статистика")));
        sec.push_back(gap(0, under));
        sec.push_back(stats());
      } else {
        const auto& cards = *u.playlists;
        sec.push_back(
            titleOf(c_, translate("Плейлисты"),
                    cards.empty() ? std::nullopt : std::optional<long long>(cards.size())));
        if (!cards.empty()) {
          sec.push_back(gap(0, under));
          sec.push_back(playlists(ctx, cards));
        }
      }
      // The space above is added only once a section is known to be drawn, so a skipped one leaves
      // no hole.
      items.push_back(gap(0, above));
      items.push_back(
          inset(kit::column(std::move(sec), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min})));
    }
  }

  ViewPtr moreButton(const ProfileTrack& t) {
    auto menu = view().in.onTrackMenu;
    // No menu action means no button; both callers test for null before they add it.
    if (!menu) return nullptr;
    return kit::tooltip(translate("Ещё"),
                        tappable([menu, t] { menu(t); },
                                 kit::padding(8, shellIcon("more_vert", 20, c_.onSurfaceVariant))));
  }

  // The main button plays and the secondary one opens the same menu as the "more" button. Each is
  // wired only if the page supplied its action.
  ViewPtr trackTap(const ProfileTrack& t, ViewPtr child) {
    const ProfileHeaderInputs& in = view().in;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    if (auto play = in.onPlayTrack) g.onTap = [play, t] { play(t); };
    if (auto menu = in.onTrackMenu) g.onSecondaryTap = [menu, t] { menu(t); };
    return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), child));
  }

  // Needs at least one track, because the first becomes the large card; sections() skips an empty
  // list before it gets here. The remaining tracks follow as rows.
  ViewPtr showcase(kit::BuildContext& ctx, const std::vector<ProfileTrack>& tracks) {
    (void)ctx;
    const double w = m_.width;
    double art = 112, height = 112, button = 44, title = 17, artist = 14;
    if (m_.phone) {
      // the 360 px sizes, fixed
    } else if (m_.compact) {
      art = 84;
      // Leaves room for the text as it grows: at scale 1.0 the sum is 72 and the minimum of 84
      // holds, at 1.5 it is 96. The cover's width stays as it is.
      height = std::max(84.0, 24 + 48 * textScale_);
      button = 38;
      title = 15.5;
      artist = 13;
    } else {
      // The steps build on each other as the window narrows. At 350 only the cover shrinks to 96;
      // at 320 the height, button and text shrink too; at 310 the cover goes down to 84.
      if (w < 360) art = 96;
      if (w < 330) {
        height = 96;
        button = 38;
        title = 15.5;
        artist = 13;
      }
      if (w < 315) art = 84;
      // Must follow the width steps, since it raises whatever height they chose. At scale 1.0 it
      // asks for 100, which leaves 112 alone but lifts the narrow 96 to 100; at 1.3 it asks for
      // 120.4.
      height = std::max(height, 32 + 68 * textScale_);
    }
    const ProfileTrack& first = tracks.front();
    const kit::Color card = c_.surfaceContainerHigh.withOpacity(0.7);
    const double radius = m_.compact ? 22 : 28;
    kit::BoxDecoration playDeco;
    playDeco.shape = kit::BoxShape::circle;
    playDeco.color = c_.primary;
    kit::Children main{
        kit::sizedBox(
            art, height,
            kit::clipRRect(kit::BorderRadius::only(radius, 0, 0, radius),
                           coverThumb(shownArtwork(first.artwork), std::nullopt, thumbs_))),
        gap(14, 0),
        kit::expanded(
            kit::column({kit::text(first.title, accountText(title, 800, c_.onSurface),
                                   {.maxLines = m_.compact ? 1 : 2}),
                         gap(0, 2),
                         kit::text(first.artist, accountText(artist, 400, c_.onSurfaceVariant),
                                   {.maxLines = 1})},
                        leftColumn())),
        gap(10, 0),
        kit::decorated(playDeco, kit::sizedBox(button, button,
                                               kit::center(shellIcon("play_arrow", button * 0.55,
                                                                     c_.onPrimary, true))))};
    if (ViewPtr more = moreButton(first)) main.push_back(more);
    main.push_back(gap(8, 0));
    kit::BoxDecoration mainDeco;
    mainDeco.color = card;
    mainDeco.borderRadius = kit::BorderRadius::circular(radius);
    kit::Children col{kit::keyed(
        kit::Key("showcase_main"),
        trackTap(first,
                 kit::decorated(mainDeco,
                                kit::sizedBox(std::nullopt, height,
                                              kit::row(std::move(main),
                                                       {.crossAxisAlignment =
                                                            kit::CrossAxisAlignment::center})))))};
    // At scale 1.0 the sum is exactly 64, so rows grow as soon as the text does: 85 at 1.5. The
    // phone layout keeps 64, as its text scale is limited already.
    const double rowHeight = m_.phone ? 64 : std::max(64.0, 22 + 42 * textScale_);
    // Starts at one because track zero is the large card above; the row keys therefore begin with
    // "showcase_row_1".
    for (std::size_t i = 1; i < tracks.size(); ++i) {
      const ProfileTrack& t = tracks[i];
      kit::Children r{
          gap(8, 0),
          kit::clipRRect(kit::BorderRadius::circular(14),
                         coverThumb(shownArtwork(t.artwork), 48, thumbs_)),
          gap(12, 0),
          kit::expanded(kit::column(
              {kit::text(t.title, accountText(15, 700, c_.onSurface), {.maxLines = 1}),
               kit::text(t.artist, accountText(13, 400, c_.onSurfaceVariant), {.maxLines = 1})},
              leftColumn())),
          gap(8, 0),
          kit::text(truncatedTrackLength(t.durationSec),
                    accountText(13, 400, c_.onSurfaceVariant))};
      if (ViewPtr more = moreButton(t)) r.push_back(more);
      r.push_back(gap(10, 0));
      kit::BoxDecoration rowDeco;
      rowDeco.color = card;
      rowDeco.borderRadius = kit::BorderRadius::circular(16);
      col.push_back(gap(0, 8));
      col.push_back(kit::keyed(
          kit::Key("showcase_row_" + std::to_string(i)),
          trackTap(
              t, kit::decorated(rowDeco,
                                kit::sizedBox(std::nullopt, rowHeight,
                                              kit::row(std::move(r),
                                                       {.crossAxisAlignment =
                                                            kit::CrossAxisAlignment::center}))))));
    }
    return kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min});
  }

  ViewPtr stats() {
    const ProfileHeaderInputs& in = view().in;
    const UserProfile& u = in.profile;
    ShowcaseGridOptions o;
    o.stats = u.stats.value_or(ProfileStats{});
    o.layout = StatsTilesLayout::fromJson(in.statsLayout);
    // Left unset when the profile carries no playlists, so an unknown number is not passed on as
    // zero.
    if (u.playlists) o.playlistCount = static_cast<long long>(u.playlists->size());
    // The picture is picked in order of preference: the one handed in by the page, then the track
    // being listened to, then the first showcase cover. Each later step runs only while none has
    // been found.
    o.artwork = in.listeningArtwork;
    if (!o.artwork && u.activity && u.activity->track) o.artwork = u.activity->track->artwork;
    if (!o.artwork && u.showcase && !u.showcase->empty()) o.artwork = u.showcase->front().artwork;
    o.listening = in.listening;
    return showcaseGrid(std::move(o));
  }

  ViewPtr playlists(kit::BuildContext& ctx, const std::vector<ProfilePlaylistCard>& cards) {
    const SettingsPalette sp = settingsPalette(themeContextOf(ctx));
    (void)sp;
    const double width = m_.phone ? 140 : m_.compact ? 118 : m_.width < 320 ? 124 : 140;
    // Counts the collage as high as it is wide, plus the gap of 8 and the two text lines. For 140
    // that is 196 at scale 1.0, just the minimum, and 220 at 1.5. The phone layout uses the fixed
    // 196.
    const double height =
        m_.phone ? 196 : std::max(m_.compact ? 172.0 : 196.0, width + 8 + 48 * textScale_);
    auto open = view().in.onOpenPlaylist;
    kit::Children row;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      const ProfilePlaylistCard& card = cards[i];
      if (i) row.push_back(gap(12, 0));
      // Keyed by the playlist's own id, not its position, so a card keeps its identity when the
      // order changes.
      row.push_back(kit::keyed(
          kit::Key("profile_playlist_" + card.id),
          tappable(
              open ? std::function<void()>([open, card] { open(card); }) : nullptr,
              kit::sizedBox(
                  width, height,
                  kit::column(
                      {kit::clipRRect(kit::BorderRadius::circular(24),
                                      coverCollage(shownArtworks(card.artworks), width, thumbs_)),
                       gap(0, 8),
                       kit::text(card.name, accountText(14, 700, c_.onSurface), {.maxLines = 1}),
                       kit::text(std::to_string(card.trackCount) + " " +
                                     std::string(i18n::plural(card.trackCount, "трек", "трека",
                                                              "треков", "track", "tracks")),
                                 accountText(12, 400, c_.onSurfaceVariant), {.maxLines = 1})},
                      leftColumn())))));
    }
    // The strip scrolls sideways inside a page that scrolls vertically, so its height is set here;
    // dragging with the mouse moves it as well.
    return kit::sizedBox(
        std::nullopt, height,
        kit::scrollView(
            kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                      .mainAxisSize = kit::MainAxisSize::min}),
            {.axis = kit::Axis::horizontal, .dragWithMouse = true}));
  }

  // ---- comments ----

  ViewPtr comments() {
    // The builders can be called by a notifier after this state is gone. Holding it weakly lets
    // them return an empty box then instead of using a dead object.
    auto weak = weakThis<HeaderState>();
    // Two nested listeners, one for comments being sent and one for like changes, so either can
    // redraw the block without a rebuild of the whole page.
    return kit::listenableBuilder(pendingComments(), [weak](kit::BuildContext&) {
      return kit::listenableBuilder(commentLikeOverrides(), [weak](kit::BuildContext& ctx) {
        auto s = weak.lock();
        if (!s) return kit::sizedBox(0, 0);
        return s->commentsBody(ctx);
      });
    });
  }

  ViewPtr commentsBody(kit::BuildContext& ctx) {
    const ProfileHeaderInputs& in = view().in;
    const UserProfile& u = in.profile;
    const double above = m_.compact ? 14 : 24, under = m_.compact ? 8 : 12;
    kit::Children col;
    if (u.commentsClosed) {
      col.push_back(titleOf(c_, translate("Комментарии")));
      col.push_back(gap(0, under));
      kit::BoxDecoration box;
      box.color = c_.surfaceContainerHigh.withOpacity(0.6);
      box.borderRadius = kit::BorderRadius::circular(24);
      col.push_back(kit::decorated(
          box, kit::padding(m_.compact ? 16 : 24,
                            kit::center(kit::column(
                                {shellIcon("comments_disabled", 26, c_.onSurfaceVariant), gap(0, 8),
                                 centredText(translate("Комментарии закрыты"),
                                             accountText(15, 400, c_.onSurfaceVariant))},
                                {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                 .mainAxisSize = kit::MainAxisSize::min})))));
    } else {
      const std::string wall = u.handle();
      // No further pages are passed in: this view lists the first page merged with the pending
      // comments, and leaves the rest to the "show all" action.
      const std::vector<ProfileComment> shown = shownWallComments(u, {}, wall);
      const CommentTally tally = commentTally(shown, u.commentsTotal);
      std::optional<long long> badge;
      // Comments still being sent are not in the service's total, so they are added: a total of 12
      // with 2 on their way shows 14. Without a total there is no badge.
      if (u.commentsTotal) badge = tally.pending + *u.commentsTotal;
      col.push_back(titleOf(c_, translate("Комментарии"), badge));
      col.push_back(gap(0, under));
      if (u.canComment) {
        col.push_back(composer());
        col.push_back(gap(0, 16));
      }
      // The merged list is tested, so the invitation to be first goes away as soon as a comment is
      // on its way.
      if (shown.empty()) {
        col.push_back(kit::text(translate("Пока никто ничего не написал. Будь первым!"),
                                accountText(14, 400, c_.onSurfaceVariant)));
      }
      for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i) col.push_back(gap(0, 16));
        // Keyed by id, so a pending comment that enters at the front does not take over the row of
        // the one below it.
        col.push_back(kit::keyed(kit::Key("comment_" + std::to_string(shown[i].id)),
                                 commentRow(ctx, shown[i])));
      }
      // Both sides include the pending comments. With 10 shown, 1 of them pending, and a total of
      // 30, 10 is less than 31 and the button appears; with 5 shown, 1 pending and a total of 4,
      // it does not.
      if (u.commentsTotal &&
          static_cast<long long>(shown.size()) < tally.pending + *u.commentsTotal) {
        col.push_back(gap(0, 12));
        col.push_back(
            kit::center(accountButton(c_, {.kind = AccountButtonKind::text,
                                           .label = fill(translate("Показать все ({n})"), "{n}",
                                                         std::to_string(*u.commentsTotal)),
                                           .height = 36,
                                           .onTap = in.onShowAllComments})));
      }
    }
    return kit::padding(
        kit::EdgeInsets{m_.sideInset, above, m_.sideInset, 0},
        kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                     .mainAxisSize = kit::MainAxisSize::min}));
  }

  void send() {
    std::string text = composer_->text();
    const auto b = text.find_first_not_of(" \t\r\n");
    // Enter reaches this method even when the send button is inactive, so blank text has to be
    // turned away here.
    if (b == std::string::npos) return;
    // Cuts blanks from both ends and keeps those inside. For two spaces, "hi" and a line break,
    // the first kept position is 2 and the last 3, so the length is 3 - 2 + 1 = 2.
    text = text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
    // The field is emptied before the comment is handed over and is not filled again here,
    // whatever becomes of the sending. The text was copied out above.
    composer_->setText("");
    if (mounted()) setState();
    // Inside this condition the name send means the page's callback, which hides the method of the
    // same name, so the call does not recurse.
    if (auto send = view().in.onSendComment) send(std::move(text));
  }

  ViewPtr composer() {
    kit::TextFieldOptions f;
    f.controller = composer_;
    f.focusNode = focus_;
    f.style = accountText(14.5, 400, c_.onSurface);
    f.hint = translate("Написать комментарий…");
    f.hintStyle = accountText(14.5, 400, c_.onSurfaceVariant);
    f.maxLength = 500;
    f.caretColor = c_.primary;
    // Redraws on typing because the send button's colour and tap handler are decided while
    // building, from the text at that moment.
    f.onChanged = [this](const std::string&) {
      if (mounted()) setState();
    };
    f.onSubmitted = [this](const std::string&) { send(); };
    kit::BoxDecoration box;
    box.color = c_.surfaceContainerHigh;
    box.borderRadius = kit::BorderRadius::circular(22);
    // Tests for the same blank characters as send(), so the button looks active exactly when a
    // press would send something.
    const bool hasText = composer_->text().find_first_not_of(" \t\r\n") != std::string::npos;
    kit::BoxDecoration button;
    button.shape = kit::BoxShape::circle;
    button.color = c_.primary.withOpacity(hasText ? 1.0 : 0.38);
    ViewPtr sendButton = kit::decorated(
        button, kit::sizedBox(44, 44, kit::center(shellIcon("arrow_upward", 22, c_.onPrimary))));
    sendButton = kit::keyed(kit::Key("comment_send"),
                            hasText ? tappable([this] { send(); }, sendButton) : sendButton);
    return kit::row(
        {kit::expanded(kit::decorated(
             box, kit::sizedBox(std::nullopt, 44,
                                kit::padding(kit::EdgeInsets{18, 10, 18, 10},
                                             kit::align(kit::Alignment::centerLeft(),
                                                        kit::textField(std::move(f))))))),
         gap(8, 0), sendButton},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // Draws sent and pending comments alike. A negative id marks one still being sent: it shows a
  // note in place of its time and cannot be liked.
  ViewPtr commentRow(kit::BuildContext& ctx, const ProfileComment& comment) {
    const ProfileHeaderInputs& in = view().in;
    const SettingsPalette sp = settingsPalette(themeContextOf(ctx));
    const bool narrow = !m_.phone && m_.width < 360;
    const UserSummary& author = comment.author;
    const std::string handle = profileHandleOf(author.username, author.id);
    // Stays empty when the author has no handle or the page no action, and the avatar then gets an
    // empty tap handler.
    std::function<void()> openAuthor;
    if (!handle.empty() && in.onOpenAuthor)
      openAuthor = [cb = in.onOpenAuthor, handle, author] { cb(handle, author); };
    std::optional<std::string> image = author.avatarUrl;
    if (!isUsableImageUrl(image) || isTestBinding()) image.reset();
    kit::Children head{
        kit::flexible(kit::text(author.name.empty() ? "Zevo Music" : author.name,
                                accountText(14, 800, c_.onSurface), {.maxLines = 1}))};
    if (author.tester) {
      head.push_back(gap(4, 0));
      head.push_back(appMark(16, c_.primary));
    }
    head.push_back(gap(6, 0));
    head.push_back(kit::text("· " + (comment.id < 0 ? translate("отправляется…")
                                                    : formatRelativeTime(WallTime(
                                                          std::chrono::milliseconds(comment.at)))),
                             accountText(12, 400, c_.onSurfaceVariant)));
    const kit::Color likeColour = comment.liked ? c_.primary : c_.onSurfaceVariant;
    kit::Children like{
        shellIcon(comment.liked ? "favorite" : "favorite_border", 16, likeColour, comment.liked)};
    // A comment nobody has liked shows the heart without a number.
    if (comment.likes > 0) {
      like.push_back(gap(4, 0));
      like.push_back(kit::text(std::to_string(comment.likes), accountText(12, 700, likeColour)));
    }
    std::function<void()> toggle;
    // Only comments with a positive id can be liked, as the service has to know them. The callback
    // receives the wanted state, not the present one: a tap on a comment that is not liked passes
    // true.
    if (auto cb = in.onToggleCommentLike; cb && comment.id > 0)
      toggle = [cb, comment] { cb(comment, !comment.liked); };
    kit::TextStyle body = accountText(15, 400, c_.onSurface);
    body.height = 1.4;
    kit::Children row{
        tappable(openAuthor, initialAvatar(sp, image, author.name, narrow ? 36 : 40)),
        gap(narrow ? 8 : 12, 0),
        kit::expanded(kit::column(
            {kit::row(std::move(head), {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
             gap(0, 4), kit::text(comment.text, body), gap(0, 6),
             kit::keyed(kit::Key("comment_like_" + std::to_string(comment.id)),
                        tappable(toggle, kit::padding(kit::EdgeInsets{4, 4, 6, 4},
                                                      kit::row(std::move(like), centredRow()))))},
            leftColumn()))};
    // Both the permission on the comment and an action from the page are needed. The id in the key
    // keeps the delete buttons of different rows apart.
    if (comment.canDelete && in.onDeleteComment) {
      auto del = in.onDeleteComment;
      row.push_back(kit::keyed(
          kit::Key("comment_delete_" + std::to_string(comment.id)),
          tappable(
              [del, comment] { del(comment); },
              kit::sizedBox(36, 36,
                            kit::center(shellIcon("delete_outline", 20, c_.onSurfaceVariant))))));
    }
    return kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::start});
  }

  // This member and the three after it are overwritten at the start of each build and carry
  // nothing from one build to the next.
  ProfileWindowMetrics m_;
  double textScale_ = 1;
  AccountColors c_;
  CoverThumbPalette thumbs_;
  // From here on the members outlive rebuilds. The controller and the focus node are shared with
  // the text field, which gets the same objects each time and so keeps its text and focus.
  bool bioExpanded_ = false;
  std::shared_ptr<kit::TextEditingController> composer_;
  std::shared_ptr<kit::FocusNode> focus_;
};

std::unique_ptr<kit::StateBase> HeaderView::createState() const {
  return std::make_unique<HeaderState>();
}

}  // namespace

ViewPtr profileHeader(ProfileHeaderInputs inputs) {
  return std::make_shared<HeaderView>(std::move(inputs));
}

}  // namespace zevo::ui
