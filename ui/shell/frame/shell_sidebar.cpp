/*
 * Turns a SidebarModel into the sidebar's view tree, and works out which entry is highlighted and
 * in what order the playlists stand. ShellSidebarState::build first asks sidebarHighlight what is
 * selected, then fetches the rows through RowMemo, which hands back the earlier view while the
 * inputs compare equal. Because a kept row may outlive the model it was built from, its tap
 * handlers hold no model callbacks; they go through call(), which reads the current model at the
 * moment of the tap. Rows are matched to their memos by position for entries and by id for
 * playlists, so the entries have to be requested in the same order on each build.
 */
#include "ui/shell/frame/shell_sidebar.h"

#include <glib.h>

#include <algorithm>
#include <map>
#include <memory>

#include "toolkit/async/gobject_ref.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/motion/icon_pop.h"
#include "ui/common/motion/selection_highlight.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/shell/frame/shell_keys.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// Positions in the tile order count from 0, so this rank stays behind every named playlist for
// orders of up to 9999 ids.
inline constexpr int kUnorderedRank = 9999;

// The account card starts from this style too and then overrides the size.
kit::TextStyle labelStyle(std::uint32_t color, bool selected) {
  kit::TextStyle s;
  s.size = 14;
  s.weight = selected ? 700 : 500;
  s.color = argb(color);
  return s;
}

// A row with an opaque hit area, the hand cursor and, compact, the label as
// its tooltip.
ViewPtr tappableRow(ViewPtr row, std::function<void()> onTap, const std::string& tooltip) {
  // Opaque makes the gaps between icon, label and edge take the tap as well, not just the drawn
  // parts.
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  ViewPtr v = kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), row));
  // An empty tooltip means the label is already visible, so the row is returned without a tooltip
  // around it.
  return tooltip.empty() ? v : kit::tooltip(tooltip, v);
}

// A navigation entry. The selected one sits on the sidebar's gliding
// highlight (drawn behind the list), its outlined icon popping into the
// filled one; every entry shrinks to 0.97 while pressed.
ViewPtr entryRow(const ShellColors& c, const SidebarEntry& e, bool selected, bool compact,
                 std::function<void()> onTap, ViewPtr trailing = nullptr) {
  // Colours the label alone; the icon gets both of its colours below.
  const std::uint32_t fg = selected ? c.onPrimary : c.onSurfaceVariant;
  const std::string label = translate(e.label);
  // A size smaller beside the label, which carries the entry's weight.
  const double iconSize = compact ? 22 : 21;
  // Both looks of the icon are handed over at once, each in its own colour, so that iconPop can
  // change from one to the other when `selected` flips.
  ViewPtr icon = iconPop(selected, shellIcon(e.icon, iconSize, argb(c.onSurfaceVariant)),
                         shellIcon(e.icon, iconSize, argb(c.onPrimary), true));
  ViewPtr content;
  if (compact) {
    content = kit::center(icon);
  } else {
    // The expanded label takes all the width left over, which pushes a trailing mark to the row's
    // end and cuts a long label instead of wrapping it past the fixed row height.
    kit::Children line{icon, kit::sizedBox(12, std::nullopt),
                       kit::expanded(kit::text(label, labelStyle(fg, selected),
                                               {.maxLines = 1, .softWrap = false}))};
    if (trailing) line.push_back(trailing);
    content = kit::padding(
        kit::EdgeInsets::symmetric(12, 0),
        kit::row(std::move(line), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  }
  HoverScaleOptions press;
  press.pressedScale = kSidebarPressedScale;
  // The tooltip stands in for the label the compact form leaves out; `trailing` is not shown there
  // either.
  return tappableRow(hoverScale(press, kit::sizedBox(std::nullopt, kSidebarEntryHeight, content)),
                     std::move(onTap), compact ? label : std::string());
}

// The room's mark at the end of "Слушать вместе": the unread chat count
// ("99+" from 100 on) in the error colour, else a dot while in a room;
// rebuilt on the room's changes alone.
ViewPtr roomMark(const ShellColors& c, std::function<RoomIndicator()> source) {
  // Runs again after this function has returned, so the colours and the source are captured by
  // value. It asks the source each time, since the indicator read further down would be out of
  // date by then.
  auto draw = [c, source](kit::BuildContext&) -> ViewPtr {
    const RoomIndicator r = source();
    // An empty text means there is nothing unread. The count wins over the dot: in a room with 3
    // unread messages the badge shows, and once they are read the dot takes its place.
    if (const std::string count = badgeText(r.unread); !count.empty()) return countBadge(c, count);
    if (!r.inRoom) return kit::sizedBox(0, 0);
    kit::BoxDecoration dot;
    dot.color = argb(c.primary);
    dot.shape = kit::BoxShape::circle;
    return kit::sizedBox(8, 8, kit::decorated(dot));
  };
  // This first reading serves to find what to listen to. Without a `changes` object the mark is
  // drawn by a plain builder, with nothing to trigger a redraw of its own.
  const RoomIndicator now = source();
  if (!now.changes) return kit::builder(draw);
  return kit::listenableBuilder(*now.changes, draw);
}

ViewPtr divider(const ShellColors& c) {
  return kit::padding(kit::EdgeInsets::symmetric(8, 8),
                      kit::sizedBox(std::nullopt, 1, kit::colored(argb(c.outlineVariant))));
}

// Takes the Russian title; sectionTitle translates it and puts it in capitals.
ViewPtr sectionHeader(const ShellColors& c, std::string_view title) {
  kit::TextStyle s;
  s.size = 11;
  s.weight = 700;
  s.letterSpacing = 0.8;
  s.color = argb(c.outline);
  return kit::padding(kit::EdgeInsets::only(12, 4, 12, 6),
                      kit::text(sectionTitle(title), s, {.maxLines = 1, .softWrap = false}));
}

// The app mark: the primary colour's rounded square with a wave glyph.
ViewPtr logo(const ShellColors& c) {
  kit::BoxDecoration d;
  d.color = argb(c.primary);
  d.borderRadius = kit::BorderRadius::circular(10);
  return kit::sizedBox(
      32, 32, kit::decorated(d, kit::center(shellIcon("graphic_eq", 20, argb(c.onPrimary)))));
}

// The hide button is in both forms: at the end of the title line in the full one, under the logo
// in the compact one, where the app's name is left out.
ViewPtr header(const ShellColors& c, bool compact, std::function<void()> hideSidebar) {
  ViewPtr hide = shellToolbarButton(translate("Скрыть боковую панель"), "left_panel_close", false,
                                    std::move(hideSidebar));
  if (compact) {
    return kit::column({logo(c), kit::sizedBox(std::nullopt, 6), hide},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }
  kit::TextStyle t;
  t.size = 17;
  t.weight = 800;
  t.letterSpacing = -0.3;
  t.color = argb(c.onSurface);
  return kit::padding(
      kit::EdgeInsets::only(6, 0, 0, 0),
      kit::row(
          {logo(c), kit::sizedBox(10, std::nullopt),
           kit::expanded(kit::text("Zevo Music", t, {.maxLines = 1, .softWrap = false})), hide},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
}

// One playlist row: cover, name and, while hovered or with its menu open,
// the "Ещё" button with the playlist menu.
class SidebarPlaylistTile : public kit::StatefulView {
 public:
  std::shared_ptr<const core::Playlist> playlist;  // a row of the model's shared list
  bool compact = false, selected = false;
  std::function<void()> onTap, onPlay, onRename, onShare, onDelete;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds what belongs to a single row: whether it is hovered, whether its menu is open and where
// the button was last pressed. The button shows while either flag is set, so the flags have to be
// cleared on every way the menu can close.
class SidebarPlaylistTileState : public kit::State<SidebarPlaylistTile> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const auto& v = view();
    const std::uint32_t fg = v.selected ? c.onPrimary : c.onSurfaceVariant;
    kit::BoxDecoration coverBox;
    coverBox.color = withAlpha(v.selected ? c.onPrimary : c.primary, 0.16);
    coverBox.borderRadius = kit::BorderRadius::circular(6);
    // Serves twice: as the whole cover when there is no artwork, and as the picture's error view
    // when loading fails.
    ViewPtr glyph = kit::decorated(coverBox, kit::center(shellIcon("queue_music", 16, argb(fg))));
    // The first track's artwork, else the glyph (also while it fails).
    const core::Track* first = v.playlist->tracks.empty() ? nullptr : &v.playlist->tracks.front();
    ViewPtr cover = kit::sizedBox(
        24, 24,
        first && first->artwork && !first->artwork->empty()
            ? kit::clipRRect(kit::BorderRadius::circular(6),
                             networkArtwork(*first->artwork, {.size = 24, .errorView = glyph}))
            : glyph);
    // Selected, it sits on the sidebar's highlight.
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(12);
    // A selected row gets no hover tint, as the highlight behind it already fills it.
    if (!v.selected && hovered_) d.color = withAlpha(c.onSurface, 0.05);
    ViewPtr content;
    if (v.compact) {
      content = kit::center(cover);
    } else {
      kit::Children row{cover, kit::sizedBox(12, std::nullopt),
                        kit::expanded(kit::text(v.playlist->name, labelStyle(fg, v.selected),
                                                {.maxLines = 1, .softWrap = false}))};
      // menuOpen_ keeps the button in place once the pointer has left the row for the menu.
      // Compact rows never get the button, so openMenu is reached from the full form alone.
      if (hovered_ || menuOpen_) row.push_back(moreButton(c, fg));
      content = kit::padding(
          kit::EdgeInsets::only(12, 0, 4, 0),
          kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    }
    kit::HoverOptions hover;
    hover.onEnter = [this](const kit::PointerEvent&) { setHovered(true); };
    hover.onExit = [this](const kit::PointerEvent&) { setHovered(false); };
    // The hover region encloses the whole row with its button, so moving from the name onto the
    // button does not count as leaving and the button stays.
    return kit::mouseRegion(
        std::move(hover),
        tappableRow(kit::sizedBox(std::nullopt, kSidebarPlaylistHeight, kit::decorated(d, content)),
                    v.onTap, v.compact ? v.playlist->name : std::string()));
  }

 private:
  ViewPtr moreButton(const ShellColors& c, std::uint32_t fg) {
    (void)c;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    // onTap carries no position, so the press is noted here first and openMenu reads it from
    // anchor_.
    g.onTapDown = [this](const kit::TapDetails& t) { anchor_ = t.globalPosition; };
    g.onTap = [this] { openMenu(); };
    return kit::tooltip(
        translate("Ещё"),
        kit::mouseRegion(
            {.cursor = "pointer"},
            kit::gestureDetector(
                std::move(g),
                kit::sizedBox(32, 32, kit::center(shellIcon("more_horiz", 18, argb(fg)))))));
  }

  // Opens the playlist menu at the last press. The actions are copied out of the view into the
  // menu items, so they still work if the row is rebuilt or removed while the menu is open.
  void openMenu() {
    if (!mounted()) return;
    const auto& v = view();
    // The menu can outlive the row, for instance when the playlist disappears from the list
    // meanwhile. A weak reference lets the handlers notice that instead of touching a destroyed
    // state.
    auto weak = weakThis<SidebarPlaylistTileState>();
    // Wraps an action so that the flag is cleared before it runs, since the action itself may take
    // this row away, as deleting does. If the row is already gone the flag is skipped but the
    // action still runs; an empty action does nothing.
    auto closeThen = [weak](std::function<void()> fn) {
      return [weak, fn = std::move(fn)] {
        if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->menuOpen_ = false; });
        if (fn) fn();
      };
    };
    std::vector<kit::MenuItem> items;
    items.push_back({.label = translate("Слушать"), .onSelected = closeThen(v.onPlay)});
    items.push_back({.label = translate("Переименовать"), .onSelected = closeThen(v.onRename)});
    items.push_back({.label = translate("Поделиться"), .onSelected = closeThen(v.onShare)});
    items.push_back({.divider = true});
    items.push_back({.label = translate("Удалить"), .onSelected = closeThen(v.onDelete)});
    // Set before the menu appears, so the button does not vanish when the pointer moves off the
    // row.
    setState([&] { menuOpen_ = true; });
    // The anchor is a one-pixel rectangle at the press: a press at (200, 340) gives 200, 340, 201,
    // 341.
    auto route = kit::showMenu(
        context(), kit::Rect{anchor_.x, anchor_.y, anchor_.x + 1, anchor_.y + 1}, std::move(items));
    if (route) {
      // Covers closing without a choice, where no item's handler runs. After a choice closeThen
      // may have cleared the flag already, and the menuOpen_ test then spares a second rebuild.
      route->onComplete = [weak](const std::any&) {
        if (auto s = weak.lock(); s && s->mounted() && s->menuOpen_)
          s->setState([&] { s->menuOpen_ = false; });
      };
    }
  }
  // Rebuilds on a real change alone; repeated enter or exit events cost nothing.
  void setHovered(bool h) {
    if (h != hovered_) setState([&] { hovered_ = h; });
  }
  bool hovered_ = false;
  bool menuOpen_ = false;
  kit::Offset anchor_;
};

std::unique_ptr<kit::StateBase> SidebarPlaylistTile::createState() const {
  return std::make_unique<SidebarPlaylistTileState>();
}

// The signed-in user's picture (over their initial, which shows while it
// loads and when it cannot), the display name, and a green dot before the
// handle; compact, the avatar alone with the name as its tooltip.
ViewPtr accountCard(const ShellColors& c, const SidebarModel& m, bool selected,
                    std::function<void()> onTap) {
  // With a user card the handle is the card's username; m.username counts only when there is no
  // card. An empty handle is treated as none, so a bare "@" is never shown.
  std::optional<std::string> handle = m.user ? m.user->username : m.username;
  if (handle && handle->empty()) handle.reset();
  const std::string name = m.user ? m.user->name : handle.value_or(std::string());
  // A name of nothing but spaces, tabs or line breaks counts as missing. With the name "  " and
  // the handle "ann", the initial comes from "ann" and "@ann" becomes the card's single line.
  const bool named = name.find_first_not_of(" \t\r\n") != std::string::npos;
  const std::string handleText = handle ? "@" + *handle : translate("Аккаунт");
  kit::BoxDecoration avatarBox;
  avatarBox.color = argb(c.primaryContainer);
  avatarBox.shape = kit::BoxShape::circle;
  kit::TextStyle initial;
  initial.size = 14;
  initial.weight = 700;
  initial.color = argb(c.onPrimaryContainer);
  ViewPtr avatar = kit::decorated(
      avatarBox,
      kit::center(kit::text(avatarInitial(named ? name : handle.value_or("")), initial)));
  if (m.user && m.user->avatarUrl) {
    NetworkArtworkOptions o;
    o.size = 32;
    avatar = kit::stack(
        {kit::fill(avatar), kit::fill(kit::clipRRect(kit::BorderRadius::circular(16),
                                                     networkArtwork(*m.user->avatarUrl, o)))});
  }
  avatar = kit::sizedBox(32, 32, avatar);
  kit::BoxDecoration d;
  d.borderRadius = kit::BorderRadius::circular(14);
  d.color = selected ? withAlpha(c.primary, 0.18) : withAlpha(c.onSurface, 0.04);
  kit::BoxDecoration dot;
  dot.color = argb(0xFF3DDC84);
  dot.shape = kit::BoxShape::circle;
  ViewPtr content;
  if (m.compact) {
    content = kit::center(avatar);
  } else if (!m.user && !handle) {
    // Nobody signed in: the card only leads to the account page.
    kit::TextStyle t = labelStyle(c.onSurface, true);
    t.size = 13;
    content = kit::padding(
        kit::EdgeInsets::symmetric(10, 0),
        kit::row({avatar, kit::sizedBox(10, std::nullopt),
                  kit::expanded(kit::text(handleText, t, {.maxLines = 1, .softWrap = false})),
                  kit::sizedBox(8, 8, kit::decorated(dot)), kit::sizedBox(6, std::nullopt),
                  shellIcon("chevron_right", 18, argb(c.onSurfaceVariant))},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  } else {
    kit::TextStyle nameStyle = labelStyle(c.onSurface, true);
    nameStyle.size = 13;
    kit::TextStyle handleStyle = labelStyle(c.onSurfaceVariant, false);
    handleStyle.size = 11.5;
    const kit::ParagraphOptions one{.maxLines = 1, .softWrap = false};
    // Without a name this line is the only one, so it takes the name's larger, bolder style. A
    // user with neither name nor handle gets the translated "Аккаунт" here.
    ViewPtr handleRow =
        kit::row({kit::sizedBox(7, 7, kit::decorated(dot)), kit::sizedBox(5, std::nullopt),
                  kit::flexible(kit::text(handleText, named ? handleStyle : nameStyle, one))},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    kit::Children lines;
    if (named) lines.push_back(kit::text(name, nameStyle, one));
    lines.push_back(handleRow);
    content = kit::padding(
        kit::EdgeInsets::symmetric(10, 0),
        kit::row({avatar, kit::sizedBox(10, std::nullopt),
                  kit::expanded(kit::column(
                      std::move(lines), {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                         .crossAxisAlignment = kit::CrossAxisAlignment::start})),
                  kit::sizedBox(6, std::nullopt),
                  shellIcon("chevron_right", 18, argb(c.onSurfaceVariant))},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  }
  return tappableRow(kit::sizedBox(std::nullopt, 52, kit::decorated(d, content)), std::move(onTap),
                     m.compact ? (named ? name : translate("Аккаунт")) : std::string());
}

}  // namespace

// Built once on the first call and returned by reference. Every entry here must have a tab,
// because the sidebar's build dereferences it without a check.
const std::vector<SidebarEntry>& sidebarMainEntries() {
  static const std::vector<SidebarEntry> entries{
      {"Главная", "home", DesktopNavTab::home},
      {"Поиск", "search", DesktopNavTab::search},
      {"Медиатека", "library_music", DesktopNavTab::library},
      {"Профиль", "person", DesktopNavTab::profile},
      {"Настройки", "settings", DesktopNavTab::settings},
  };
  return entries;
}

// Entries without a tab are told apart by label in the sidebar's build: "Слушать вместе" opens the
// room, and any other one falls through to feedback. A new entry without a tab, or a changed
// label, therefore needs a change there too.
const std::vector<SidebarEntry>& sidebarMoreEntries() {
  static const std::vector<SidebarEntry> entries{
      {"Моя неделя", "calendar_month", DesktopNavTab::week},
      {"История", "history", DesktopNavTab::history},
      {"Слушать вместе", "groups", std::nullopt},
      {"Обратная связь", "feedback", std::nullopt},
  };
  return entries;
}

// Translates first and capitalises after, because the lookup goes by the Russian text as written:
// "Ещё" left untranslated gives "ЕЩЁ". g_utf8_strup handles letters beyond ASCII and returns a
// newly allocated string, which is passed on to takeGString.
std::string sectionTitle(std::string_view russian) {
  const std::string t = translate(russian);
  return kit::takeGString(g_utf8_strup(t.c_str(), static_cast<gssize>(t.size())), t);
}

// Rules out the tabs without an entry first, then looks for a playlist, and falls back to the tab
// itself. Returning `h` untouched means no highlight, as its kind starts as none.
SidebarHighlight sidebarHighlight(DesktopNavTab tab, const std::optional<std::string>& collectionId,
                                  const std::vector<core::Playlist>& playlists) {
  SidebarHighlight h;
  switch (tab) {
    case DesktopNavTab::account:
    case DesktopNavTab::notifications:
    case DesktopNavTab::together:
    case DesktopNavTab::favorites:
      return h;
    default:
      break;
  }
  if (isDetailTab(tab)) return h;
  // The collection matters on the library tab alone. With the library open on "p7", the row of
  // "p7" is highlighted if the sidebar lists it; if it does not, the library entry is, so the
  // highlight does not point at a row that isn't there.
  if (tab == DesktopNavTab::library && collectionId) {
    const bool listed = std::any_of(playlists.begin(), playlists.end(),
                                    [&](const core::Playlist& p) { return p.id == *collectionId; });
    if (listed) {
      h.kind = SidebarHighlight::Kind::playlist;
      h.playlistId = *collectionId;
      return h;
    }
  }
  h.kind = SidebarHighlight::Kind::tab;
  h.tab = tab;
  return h;
}

namespace {

// Each playlist's place in the tile order.
auto sidebarRank(const std::vector<std::string>& tileOrder) {
  // emplace keeps the first position of a repeated id: the order b, a, b gives b rank 0 and a rank
  // 1.
  std::map<std::string, int, std::less<>> rank;
  for (int i = 0; i < int(tileOrder.size()); ++i) rank.emplace(tileOrder[size_t(i)], i);
  // The map moves into the returned function, which can then be used after this call ends and does
  // not depend on tileOrder staying alive.
  return [rank = std::move(rank)](const core::Playlist& p) {
    auto it = rank.find(p.id);
    return it == rank.end() ? kUnorderedRank : it->second;
  };
}

}  // namespace

std::vector<core::Playlist> orderSidebarPlaylists(std::vector<core::Playlist> playlists,
                                                  const std::vector<std::string>& tileOrder) {
  const auto rankOf = sidebarRank(tileOrder);
  // The sort has to be stable, since all unnamed playlists share one rank and must keep their
  // order. Playlists x, a, b with the tile order b, a rank 9999, 1, 0 and come out as b, a, x.
  std::stable_sort(
      playlists.begin(), playlists.end(),
      [&](const core::Playlist& a, const core::Playlist& b) { return rankOf(a) < rankOf(b); });
  return playlists;
}

// Sorts positions instead of playlists, so no playlist or track is copied. It must rank and break
// ties exactly as orderSidebarPlaylists does, for the two to agree.
OrderedPlaylists sidebarPlaylistsInOrder(SharedPlaylistList playlists,
                                         const std::vector<std::string>& tileOrder) {
  // When nothing would move, the list is passed on without an index of its own.
  if (sidebarOrderKeeps(playlists, tileOrder)) return OrderedPlaylists(std::move(playlists));
  const auto rankOf = sidebarRank(tileOrder);
  std::vector<std::size_t> order(playlists.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Afterwards order[i] is the place in the shared list of the row shown at i. For playlists x, a,
  // b and the tile order b, a that is 2, 1, 0.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rankOf(playlists[a]) < rankOf(playlists[b]);
  });
  return OrderedPlaylists(std::move(playlists), std::move(order));
}

// Equal ranks count as sorted, which matches the stable sort leaving ties alone. An empty list, or
// a tile order naming none of the playlists, thus gives true.
bool sidebarOrderKeeps(const std::vector<core::Playlist>& playlists,
                       const std::vector<std::string>& tileOrder) {
  const auto rankOf = sidebarRank(tileOrder);
  return std::is_sorted(
      playlists.begin(), playlists.end(),
      [&](const core::Playlist& a, const core::Playlist& b) { return rankOf(a) < rankOf(b); });
}

namespace {

// A row's view with what it was built from, kept across the sidebar's
// builds: a tab switch then builds the entries whose selection changed and
// the highlight, and every other row is the same view as before, which the
// next build passes over.
template <class Inputs>
struct RowMemo {
  // Everything `make` reads that can change the row's look must be part of Inputs; a value left
  // out would go on showing as it was when the row was last built. Tap handlers are exempt, since
  // they look up the current model.
  std::optional<Inputs> inputs;
  ViewPtr view;
  template <class Make>
  ViewPtr get(Inputs in, Make&& make) {
    // The first call always builds, as there is no view yet; later ones build when the inputs
    // differ from those of the kept view.
    if (!view || inputs != in) {
      view = make();
      inputs = std::move(in);
    }
    return view;
  }
};

// What every row shows through: the colours, the form and the language.
struct RowLook {
  // Held by value, so a change of theme compares as different even if the colours are stored in
  // the same place. The language is here because labels are translated while a row is being built.
  ShellColors colors;
  bool compact = false;
  std::string language;
  bool operator==(const RowLook&) const = default;
};
struct EntryInputs {
  RowLook look;
  bool selected = false;
  kit::Key key;
  // Says just whether there is a mark. What the mark shows is left out, because roomMark redraws
  // itself when the room changes.
  bool marked = false;  // with a mark of its own at its end
  bool operator==(const EntryInputs&) const = default;
};
struct TileInputs {
  RowLook look;
  // Compared by address, not by content, so a new shared list rebuilds its rows. The kept row
  // holds a share of its list, so that address cannot be reused by another list while the memo has
  // the row.
  const core::Playlist* playlist = nullptr;  // into the model's shared list
  bool selected = false;
  kit::Key key;
  bool operator==(const TileInputs&) const = default;
};
struct AccountInputs {
  RowLook look;
  bool selected = false;
  // The account card's texts and picture come from these two, so a change in either rebuilds it.
  std::optional<std::string> username;
  std::optional<SessionPort::UserCard> user;
  bool operator==(const AccountInputs&) const = default;
};

class ShellSidebarView : public kit::StatefulView {
 public:
  SidebarModel model;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Keeps the memos between builds; everything else in a build is derived afresh from the view's
// model.
class ShellSidebarState : public kit::State<ShellSidebarView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const SidebarModel& m = view().model;
    const ShellColors& c = shellColorsOf(ctx);
    const RowLook look{c, m.compact, i18n::uiLanguage().value()};
    const OrderedPlaylists& playlists = m.playlists;
    const SidebarHighlight hl = sidebarHighlight(m.tab, m.collectionId, playlists.shared());
    // Entries without a tab are never selected, and neither is a tab entry while a playlist has
    // the highlight.
    auto isTab = [&](std::optional<DesktopNavTab> t) {
      return t && hl.kind == SidebarHighlight::Kind::tab && hl.tab == *t;
    };
    kit::Children list;
    // Pairs the calls of `entry` with entries_ by position: the main entries take slots 0 to 4,
    // those of "Ещё" 5 to 8 and "Новый плейлист" 9. The titles left out in the compact form use no
    // slot, so changing form does not shift them.
    std::size_t slot = 0;
    auto entry = [&](const SidebarEntry& e, std::function<void()> tap, ViewPtr trailing = nullptr) {
      if (entries_.size() <= slot) entries_.resize(slot + 1);
      // tabKeys is indexed by the tab's enum value. The key is what lets the highlight find the
      // row; entries without a tab have an empty one and stay unkeyed.
      const kit::Key key = e.tab ? kit::Key(m.tabKeys[std::size_t(*e.tab)]) : kit::Key();
      const bool selected = isTab(e.tab);
      // Whether there is a mark is read into the inputs before the builder below runs, as the
      // builder moves `trailing` and `tap` away. If the kept view is reused, both are simply
      // dropped.
      list.push_back(entries_[slot++].get({look, selected, key, trailing != nullptr}, [&] {
        // Each entry in a layer of its own: the selected one's icon pop and
        // a pressed one's scale repaint that entry alone, and the list
        // copies the others.
        ViewPtr row = kit::repaintBoundary(
            entryRow(c, e, selected, m.compact, std::move(tap), std::move(trailing)));
        return key.empty() ? row : kit::keyed(key, row);
      }));
    };
    for (const auto& e : sidebarMainEntries())
      entry(e, call([t = *e.tab](const SidebarModel& m) {
              if (m.openTab) m.openTab(t);
            }));
    list.push_back(divider_.get(look, [&] { return divider(c); }));
    // While the rail is compact the title's memo is left alone, so on return to the full form the
    // old view serves again if colours and language are unchanged.
    if (!m.compact) list.push_back(moreTitle_.get(look, [&] { return sectionHeader(c, "Ещё"); }));
    for (const auto& e : sidebarMoreEntries()) {
      std::function<void()> tap;
      ViewPtr trailing;
      if (e.tab) {
        tap = call([t = *e.tab](const SidebarModel& m) {
          if (m.openTab) m.openTab(t);
        });
      } else if (e.label == "Слушать вместе") {
        tap = call([](const SidebarModel& m) {
          if (m.openRoom) m.openRoom();
        });
        // The mark is made for the full form alone, which keeps `marked` false in the compact
        // rail, where it would not be shown.
        if (m.room && !m.compact) trailing = roomMark(c, m.room);
      } else {
        tap = call([](const SidebarModel& m) {
          if (m.openFeedback) m.openFeedback();
        });
      }
      entry(e, std::move(tap), std::move(trailing));
    }
    list.push_back(secondDivider_.get(look, [&] { return divider(c); }));
    if (!m.compact)
      list.push_back(playlistsTitle_.get(look, [&] { return sectionHeader(c, "Плейлисты"); }));
    // A new map is filled from the old one on each build, so that memos of playlists still listed
    // carry over, wherever in the order they now stand.
    std::map<std::string, RowMemo<TileInputs>> tiles;
    for (std::size_t i = 0; i < playlists.size(); ++i) {
      const core::Playlist& p = playlists[i];
      // A playlist without a key from the shell gets one made from its id, such as "playlist:42".
      // That tells the rows apart, but the highlight cannot use it as a target.
      auto known = m.playlistKeys.find(p.id);
      TileInputs in{
          look, &p, hl.kind == SidebarHighlight::Kind::playlist && hl.playlistId == p.id,
          known != m.playlistKeys.end() ? kit::Key(known->second) : kit::Key("playlist:" + p.id)};
      RowMemo<TileInputs>& memo = tiles[p.id];
      if (auto old = tiles_.find(p.id); old != tiles_.end()) memo = std::move(old->second);
      list.push_back(memo.get(in, [&] {
        auto tile = std::make_shared<SidebarPlaylistTile>();
        tile->key = in.key;
        // The row and its actions point into the shared list instead of
        // each holding a copy of the playlist and all its tracks.
        tile->playlist = playlists.share(i);
        tile->compact = m.compact;
        tile->selected = in.selected;
        // Takes a pointer to the model's member, not the callback stored in it. The tap thus runs
        // whatever callback the model holds by then, with the playlist this row was built for, and
        // does nothing if it is empty.
        auto bind = [&](std::function<void(const core::Playlist&)> SidebarModel::*fn) {
          return call([fn, shared = tile->playlist](const SidebarModel& m) {
            if (m.*fn) (m.*fn)(*shared);
          });
        };
        tile->onTap = bind(&SidebarModel::openPlaylist);
        // Written out instead of using `bind`, because playPlaylist takes the shared pointer
        // itself and not a reference to the playlist.
        tile->onPlay = call([shared = tile->playlist](const SidebarModel& m) {
          if (m.playPlaylist) m.playPlaylist(shared);
        });
        tile->onRename = bind(&SidebarModel::renamePlaylist);
        tile->onShare = bind(&SidebarModel::sharePlaylist);
        tile->onDelete = bind(&SidebarModel::deletePlaylist);
        return tile;
      }));
    }
    tiles_ = std::move(tiles);  // rows of playlists no longer listed go
    // Has no tab, so it is never highlighted. It goes through `entry` after the playlists but
    // still takes the slot right after those of "Ещё", since playlists use no slots.
    entry({"Новый плейлист", "add", std::nullopt}, call([](const SidebarModel& m) {
            if (m.newPlaylist) m.newPlaylist();
          }));

    kit::BoxDecoration panel;
    panel.color = argb(c.surfaceContainerLow);
    panel.borderRadius = kit::BorderRadius::circular(20);
    // The account tab has no row in the list and sidebarHighlight gives none for it; the card
    // shows its selection through its own background.
    const bool accountSelected = m.tab == DesktopNavTab::account;
    SelectionHighlightOptions pill;
    pill.colour = argb(c.primary);
    pill.radius = 12;
    // The target is the same key the selected row was wrapped in. With nothing selected, or a
    // playlist the shell has no key for, it is left unset.
    if (hl.kind == SidebarHighlight::Kind::tab) {
      pill.target = m.tabKeys[std::size_t(hl.tab)];
    } else if (hl.kind == SidebarHighlight::Kind::playlist) {
      if (auto it = m.playlistKeys.find(hl.playlistId); it != m.playlistKeys.end())
        pill.target = it->second;
    }
    // The highlight wraps the column inside the scroll view, so it moves along with the rows when
    // the list scrolls.
    ViewPtr entries = selectionHighlight(
        pill,
        kit::column(std::move(list), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
    ViewPtr top = header_.get(look, [&] {
      return kit::repaintBoundary(header(c, m.compact, call([](const SidebarModel& m) {
                                           if (m.hideSidebar) m.hideSidebar();
                                         })));
    });
    // The name, handle and picture are compared by value, so a new model with the same user keeps
    // the card.
    ViewPtr account = account_.get({look, accountSelected, m.username, m.user}, [&] {
      return kit::repaintBoundary(
          accountCard(c, m, accountSelected, call([](const SidebarModel& m) {
                        if (m.openTab) m.openTab(DesktopNavTab::account);
                      })));
    });
    // The list takes the height between the header and the account card, which stay in place while
    // it scrolls.
    return kit::decorated(
        panel,
        kit::padding(8, kit::column({top, kit::sizedBox(std::nullopt, 10),
                                     kit::expanded(kit::scrollView(entries)),
                                     kit::sizedBox(std::nullopt, 8), account},
                                    {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})));
  }

 private:
  // A tap that reaches the callbacks of the sidebar's current model, so a
  // row kept from an earlier build acts as a new one would.
  template <class Fn>
  std::function<void()> call(Fn fn) {
    // The weak reference keeps a lingering handler from holding the state alive, and a tap
    // arriving after the sidebar is gone does nothing. Each `fn` must check its callback for
    // empty, as nothing here does.
    return [weak = weakThis<ShellSidebarState>(), fn = std::move(fn)] {
      if (auto s = weak.lock(); s && s->mounted()) fn(s->view().model);
    };
  }

  std::vector<RowMemo<EntryInputs>> entries_;         // in the order they are listed
  std::map<std::string, RowMemo<TileInputs>> tiles_;  // by playlist id
  // These depend on nothing but the look. Each place in the list has a memo of its own, including
  // the two dividers that look alike.
  RowMemo<RowLook> divider_, secondDivider_, moreTitle_, playlistsTitle_, header_;
  RowMemo<AccountInputs> account_;
};

std::unique_ptr<kit::StateBase> ShellSidebarView::createState() const {
  return std::make_unique<ShellSidebarState>();
}

}  // namespace

ViewPtr shellSidebar(SidebarModel m) {
  auto v = std::make_shared<ShellSidebarView>();
  // The view owns the model from here on; the state reads it through view(), which is how kept
  // rows come to the callbacks passed in last.
  v->model = std::move(m);
  return v;
}

}  // namespace zevo::ui
