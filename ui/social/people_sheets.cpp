/*
 * Builds two modal sheets of people and artists and the row they share. Each show function copies
 * its deps into a sheet view, and the sheet's state copies the lists again on opening, so later
 * changes at the caller don't reach it. Typing goes through SheetQuery, which normalises the text
 * and makes the state rebuild, and build filters the copies afresh. The people sheet adds a
 * delayed user search, and the following sheet fills in missing artist avatars in the background.
 * Coroutines hold the state weakly and check that it is still mounted before they touch it.
 */
#include "ui/social/people_sheets.h"

#include <memory>
#include <set>

#include "toolkit/async/timer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/service/text_util.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/friends_service.h"
#include "ui/social/social_sheet.h"
#include "ui/social/social_views.h"

namespace zevo::ui {

using i18n::translate;
namespace {

using kit::ViewPtr;

constexpr kit::Color kSheetOnline = kit::Color::fromARGB(0xFF3DDC84);

// Turns an address that isUsableImageUrl refuses into none, so the avatar code gets either a
// usable picture or nothing.
std::optional<std::string> usable(const std::optional<std::string>& url) {
  return isUsableImageUrl(url) ? url : std::nullopt;
}

ViewPtr countPill(const AccountColors& c, std::size_t n) {
  kit::BoxDecoration d;
  d.color = c.secondaryContainer;
  d.borderRadius = kit::BorderRadius::circular(10);
  kit::TextStyle st = accountText(12, 700, c.onSecondaryContainer);
  st.tabularFigures = true;
  return kit::decorated(d, kit::padding(kit::EdgeInsets{8, 2, 8, 2},
                                        kit::text(std::to_string(n), st, {.maxLines = 1})));
}

// The title is flexible and limited to one line, so a long one gives way and the count beside it
// keeps its room.
ViewPtr sheetHeader(const AccountColors& c, const std::string& title, std::size_t n) {
  return kit::padding(
      kit::EdgeInsets{20, 0, 20, 10},
      kit::row({kit::flexible(kit::text(title, accountText(18, 800, c.onSurface), {.maxLines = 1})),
                gap(8, 0), countPill(c, n)},
               {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
}

ViewPtr sectionHeader(const AccountColors& c, const std::string& title) {
  return kit::padding(kit::EdgeInsets{20, 12, 20, 4},
                      kit::text(title, accountText(12, 700, c.onSurfaceVariant)));
}

ViewPtr emptyText(const AccountColors& c, const std::string& text) {
  return kit::center(kit::padding(kit::EdgeInsets{24, 24, 24, 24},
                                  centredText(text, accountText(14, 500, c.onSurfaceVariant))));
}

// The list asks for its rows by index after this function has returned, so they move into a shared
// vector that the builder keeps alive. The item count is taken from the same vector, which nobody
// changes afterwards, so each index stays in range.
ViewPtr rowsList(kit::Children rows) {
  auto shared = std::make_shared<kit::Children>(std::move(rows));
  return kit::measuredListView(int(shared->size()),
                               [shared](kit::BuildContext&, int i) { return (*shared)[i]; },
                               {.padding = kit::EdgeInsets{0, 0, 0, 16}});
}

// The query of a sheet's field: trimmed, lower case.
class SheetQuery {
 public:
  // Call it once, from initState, before the first build: view() needs the controller and focus
  // node made here. The listener holds this, so the object must stay where it is until cancel().
  void attach(std::function<void(const std::string&)> changed) {
    field = std::make_shared<kit::TextEditingController>();
    focus = std::make_shared<kit::FocusNode>();
    sub_ = field->listen([this, changed = std::move(changed)] {
      std::string q = lowerText(text::trim(field->text()));
      // Edits that leave the normalised query as it was stop here. Going from "Ann" to "ann "
      // gives "ann" both times, so there is no rebuild and no new search.
      if (q == value) return;
      // Stored before the callback runs, because the rebuild it causes filters by this value.
      value = std::move(q);
      changed(value);
    });
  }
  void cancel() { sub_.cancel(); }
  // The same controller and focus node go into the field on each rebuild, so the typed text
  // outlives the rebuilds that typing itself causes.
  ViewPtr view(const AccountColors& c, const std::string& hint) const {
    AccountFieldOptions f;
    f.controller = field;
    f.focus = focus;
    f.label = hint;
    f.autofocus = true;
    return kit::padding(kit::EdgeInsets{16, 0, 16, 10},
                        kit::row({shellIcon("search", 20, c.onSurfaceVariant), gap(8, 0),
                                  kit::expanded(accountField(c, f))},
                                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  }
  std::string value;
  std::shared_ptr<kit::TextEditingController> field;
  std::shared_ptr<kit::FocusNode> focus;

 private:
  kit::Subscription sub_;
};

// Maps a user to the shared row's options. Fields not set here keep their defaults: a 44 wide
// avatar, a one-line title and a chevron at the end.
PersonRowOptions personOf(const UserSummary& u, std::function<void()> onTap) {
  PersonRowOptions r;
  r.title = u.name;
  r.initialOf = u.name;
  if (u.username) r.subtitle = "@" + *u.username;
  r.avatar = usable(u.avatarUrl);
  r.tester = u.tester;
  if (u.online) r.onlineDot = kSheetOnline;
  r.onTap = std::move(onTap);
  return r;
}

// Shows two groups: people_, filtered on the spot, and hits_, the last accepted answer of the user
// search. Typing updates the first at once and the second after a delay and a request.
class PeopleSheetState : public kit::State<ProfilePeopleSheet> {
 public:
  void initState() override {
    people_ = view().deps.people;
    query_.attach([this](const std::string& q) { onQuery(q); });
  }
  // The query listener and the timer both hold a plain this, so they must stop here. A search
  // already on its way is not cancelled; it finds the state gone or unmounted and drops its
  // answer.
  void dispose() override {
    query_.cancel();
    timer_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const std::vector<UserSummary> shown = filterPeople(people_, query_.value);
    ViewPtr content;
    // The empty text needs both groups to be empty. A query that matches nobody in the list still
    // shows the search's hits under their own heading.
    if (!shown.empty() || !hits_.empty()) {
      kit::Children rows;
      for (const auto& u : shown) rows.push_back(row(ctx, c, u));
      if (!hits_.empty()) {
        rows.push_back(sectionHeader(c, translate("Все пользователи")));
        for (const auto& u : hits_) rows.push_back(row(ctx, c, u));
      }
      content = rowsList(std::move(rows));
    } else {
      content = emptyText(c, translate(query_.value.empty() ? "Пока никого" : "Никого не нашли"));
    }
    // The count is that of the whole list, not of the matches: with 40 people and 3 matches the
    // pill still reads 40.
    return kit::column({sheetHeader(c, view().deps.title, people_.size()),
                        query_.view(c, translate("Поиск")), kit::expanded(content)},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

 private:
  ViewPtr row(kit::BuildContext& ctx, const AccountColors&, const UserSummary& u) {
    // The user is captured by copy, since the row outlives the filtered vector that build made it
    // from.
    return personRow(ctx, personOf(u, [this, u] {
                       if (view().deps.openUser) view().deps.openUser(u);
                     }));
  }

  void onQuery(const std::string& q) {
    // Each change restarts the wait. With two searchable queries 200 ms apart the first timer
    // never fires, and one search goes out 350 ms after the second.
    timer_.cancel();
    const bool searches = isSearchableUserQuery(q) && view().deps.api;
    // setState runs even when nothing is cleared, because the local filter has to be redrawn for
    // the new query. Old hits stay up while the next search is pending and go only when the query
    // can't be searched.
    setState([&] {
      if (!searches) hits_.clear();
    });
    if (!searches || !view().deps.searchOnType) return;
    timer_ = kit::Timer::once(kPeopleSearchDelay, [this, q] {
      if (mounted()) search(q);
    });
  }

 public:
  // Needs a non-null api, which onQuery checks before it sets the timer. The coroutine gets its
  // values as parameters, not captures: the lambda object is a temporary that dies with this
  // statement, while parameters are copied into the coroutine's frame.
  void search(const std::string& q) {
    kit::spawn(
        [](std::weak_ptr<PeopleSheetState> weak, ApiClient* api, std::string q) -> kit::Task<void> {
          std::vector<UserSummary> found;
          try {
            found = co_await searchUsers(*api, q);
          } catch (...) {
            co_return;  // the previous hits stay
          }
          auto s = weak.lock();
          // Answers may arrive out of order. If "ann" is answered after the field has moved on to
          // "anna", the query no longer matches and the late answer is dropped.
          if (!s || !s->mounted() || s->query_.value != q) co_return;
          // Hits are compared with the whole list, not with the part the filter shows, so nobody
          // in people_ appears again under the second heading.
          s->setState([&] { s->hits_ = newPeople(found, s->people_); });
        }(weakThis<PeopleSheetState>(), view().deps.api, q));
  }

 private:
  std::vector<UserSummary> people_, hits_;
  SheetQuery query_;
  kit::Timer timer_;
};

// Has two modes: with an empty query, two tabs with one list each; with a query, both lists
// filtered together under section headings. The chosen tab is kept during a search and is back
// once the field is cleared.
class FollowingSheetState : public kit::State<FollowingSheet> {
 public:
  void initState() override {
    users_ = view().deps.users;
    artists_ = view().deps.artists;
    // Opens on the artists only when there are no people but some artists. With both lists empty
    // the friends tab and its empty text show.
    artistsTab_ = users_.empty() && !artists_.empty();
    query_.attach([this](const std::string&) { setState(); });
    // Comes after artists_ is filled, since the look-ups go through that copy.
    loadMissingArtworks();
  }
  void dispose() override { query_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    kit::Children col{sheetHeader(c, translate("Подписки"), users_.size() + artists_.size()),
                      query_.view(c, translate("Найти людей или подписки"))};
    ViewPtr content;
    // The tab chips are added only in the other branch, so they disappear while a query is set.
    if (!query_.value.empty()) {
      const auto people = filterPeople(users_, query_.value);
      const auto artists = filterArtists(artists_, query_.value);
      if (people.empty() && artists.empty()) {
        content = emptyText(c, translate("Никого не нашли"));
      } else {
        kit::Children rows;
        if (!artists.empty()) rows.push_back(sectionHeader(c, translate("Исполнители")));
        for (const auto& a : artists) rows.push_back(artistRow(ctx, a));
        if (!people.empty()) rows.push_back(sectionHeader(c, translate("Друзья")));
        for (const auto& u : people) rows.push_back(userRow(ctx, u));
        content = rowsList(std::move(rows));
      }
    } else {
      const SettingsPalette p = settingsPalette(themeContextOf(ctx));
      col.push_back(kit::padding(
          kit::EdgeInsets{16, 0, 16, 10},
          kit::row({kit::expanded(settingsOptionChip(
                        translate("Друзья") + " " + std::to_string(users_.size()),
                        glyphIcon("group"), p.primary, !artistsTab_, false,
                        [this] { setState([&] { artistsTab_ = false; }); })),
                    gap(8, 0),
                    kit::expanded(settingsOptionChip(
                        translate("Исполнители") + " " + std::to_string(artists_.size()),
                        glyphIcon("music_note"), p.primary, artistsTab_, false,
                        [this] { setState([&] { artistsTab_ = true; }); }))})));
      kit::Children rows;
      if (artistsTab_) {
        for (const auto& a : artists_) rows.push_back(artistRow(ctx, a));
        content = rows.empty() ? emptyText(c, translate("Нет подписок на исполнителей"))
                               : rowsList(std::move(rows));
      } else {
        for (const auto& u : users_) rows.push_back(userRow(ctx, u));
        content = rows.empty() ? emptyText(c, translate("Нет подписок на друзей"))
                               : rowsList(std::move(rows));
      }
    }
    col.push_back(kit::expanded(content));
    return kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

 private:
  // Closes the sheet first, so whatever `then` opens does not come up beneath it. `then` runs
  // before this returns, which is why the callers' lambdas may capture by reference.
  void closeThen(std::function<void()> then) {
    if (view().deps.close) view().deps.close();
    then();
  }
  ViewPtr userRow(kit::BuildContext& ctx, const UserSummary& u) {
    // The callback is copied while the row is built, so after the sheet has closed nothing needs
    // to be read from view() to call it.
    auto open = view().deps.openUser;
    return personRow(ctx, personOf(u, [this, open, u] {
                       closeThen([&] {
                         if (open) open(u);
                       });
                     }));
  }
  ViewPtr artistRow(kit::BuildContext& ctx, const FollowedArtistRef& a) {
    PersonRowOptions r;
    r.title = a.name;
    r.initialOf = a.name;
    // Any source other than "youtube" gets the SoundCloud label.
    r.subtitle = a.source == "youtube" ? "YouTube Music" : "SoundCloud";
    std::optional<std::string> avatar = a.avatar;
    // An empty address counts as none, as it does in lookUpMissingAvatars, so the artists looked
    // up there are the ones that read resolved_ here.
    if (!avatar || avatar->empty()) {
      avatar.reset();
      if (auto it = resolved_.find(a.name); it != resolved_.end()) avatar = it->second;
    }
    r.avatar = usable(avatar);
    auto open = view().deps.openArtist;
    r.onTap = [this, open, a] {
      closeThen([&] {
        if (open) open(a);
      });
    };
    return personRow(ctx, std::move(r));
  }

  // Each answer rebuilds the sheet by itself, so avatars appear one by one. An answer that comes
  // after closing finds no mounted state and is dropped.
  void loadMissingArtworks() {
    if (!view().deps.artistAvatar) return;
    auto weak = weakThis<FollowingSheetState>();
    lookUpMissingAvatars(artists_, view().deps.artistAvatar,
                         [weak](const std::string& name, const std::string& url) {
                           auto s = weak.lock();
                           if (s && s->mounted()) s->setState([&] { s->resolved_[name] = url; });
                         });
  }

  std::vector<UserSummary> users_;
  std::vector<FollowedArtistRef> artists_;
  // Looked-up avatar addresses by artist name; artists with the same name share an entry.
  std::map<std::string, std::string> resolved_;
  bool artistsTab_ = false;
  SheetQuery query_;
};

}  // namespace

ViewPtr personRow(kit::BuildContext& ctx, PersonRowOptions o) {
  const AccountColors c = accountColorsOf(ctx);
  const SettingsPalette p = settingsPalette(themeContextOf(ctx));
  kit::Children avatar{initialAvatar(p, o.avatar, o.initialOf, o.diameter)};
  if (o.onlineDot) {
    kit::BoxDecoration dot;
    dot.shape = kit::BoxShape::circle;
    dot.color = *o.onlineDot;
    // A ring colour with zero alpha counts as not given, and the surface colour is used instead.
    // Callers that draw rows on another background pass their own, so that the ring blends in with
    // it.
    dot.border =
        kit::BorderSide{.color = o.dotRing.a > 0 ? o.dotRing : c.surfaceContainer, .width = 2};
    avatar.push_back(
        kit::positioned({.right = 0, .bottom = 0, .width = 10, .height = 10}, kit::decorated(dot)));
  }
  // Only the title can shrink. The tester mark after it keeps its width and stays visible beside a
  // long name.
  kit::Children titleLine{kit::flexible(
      kit::text(o.title, accountText(14.5, 700, c.onSurface), {.maxLines = o.titleLines}))};
  if (o.tester) {
    titleLine.push_back(gap(6, 0));
    titleLine.push_back(kit::text("β", accountText(11, 800, c.primary)));
  }
  kit::Children text{kit::row(std::move(titleLine))};
  if (o.subtitle)
    text.push_back(
        kit::text(*o.subtitle, accountText(12, 400, c.onSurfaceVariant), {.maxLines = 1}));
  // The fixed box gives the stack its bounds: the presence dot is placed from the right and bottom
  // edges of this square.
  kit::Children parts{kit::sizedBox(o.diameter, o.diameter, kit::stack(std::move(avatar))),
                      gap(12, 0),
                      kit::expanded(kit::column(
                          std::move(text), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                            .mainAxisSize = kit::MainAxisSize::min})),
                      o.trailing ? o.trailing : shellIcon("chevron_right", 20, c.onSurfaceVariant)};
  return tappable(std::move(o.onTap),
                  kit::padding(kit::EdgeInsets{16, 6, 16, 6},
                               kit::row(std::move(parts),
                                        {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
}

// Starts one coroutine per artist without waiting for any. `found` may run long after this has
// returned, so the caller's callback must check for itself that its target still exists. Name and
// callbacks are copied into each coroutine, so the artists vector need not outlive the call.
void lookUpMissingAvatars(const std::vector<FollowedArtistRef>& artists, ArtistAvatarLookup look,
                          std::function<void(const std::string&, const std::string&)> found) {
  for (const auto& a : artists) {
    if (a.avatar && !a.avatar->empty()) continue;
    kit::spawn(
        [](ArtistAvatarLookup look, std::string name,
           std::function<void(const std::string&, const std::string&)> found) -> kit::Task<void> {
          std::optional<std::string> url;
          try {
            url = co_await look(name);
          } catch (...) {
          }
          // A failed look-up leaves url unset and ends here like an empty answer, without a word
          // to the caller.
          if (url && !url->empty()) found(name, *url);
        }(look, a.name, found));
  }
}

std::vector<UserSummary> filterPeople(const std::vector<UserSummary>& people,
                                      const std::string& q) {
  if (q.empty()) return people;
  std::vector<UserSummary> out;
  for (const auto& u : people)
    if (userMatches(u, q)) out.push_back(u);
  return out;
}

// Only the name is lowered, so the query must come in lower case: "ann" finds "Anna", while "Ann"
// would find nothing.
std::vector<FollowedArtistRef> filterArtists(const std::vector<FollowedArtistRef>& artists,
                                             const std::string& q) {
  std::vector<FollowedArtistRef> out;
  for (const auto& a : artists)
    if (q.empty() || lowerText(a.name).find(q) != std::string::npos) out.push_back(a);
  return out;
}

// Compares by id, not by name. With 1 and 2 listed and hits 2, 3, the result is 3. The set is
// filled from the listed people only, so a repeat within the hits themselves is kept.
std::vector<UserSummary> newPeople(const std::vector<UserSummary>& hits,
                                   const std::vector<UserSummary>& listed) {
  std::set<long long> ids;
  for (const auto& u : listed) ids.insert(u.id);
  std::vector<UserSummary> out;
  for (const auto& u : hits)
    if (!ids.count(u.id)) out.push_back(u);
  return out;
}

std::unique_ptr<kit::StateBase> ProfilePeopleSheet::createState() const {
  return std::make_unique<PeopleSheetState>();
}
std::unique_ptr<kit::StateBase> FollowingSheet::createState() const {
  return std::make_unique<FollowingSheetState>();
}

void showProfilePeopleSheet(kit::BuildContext& ctx, PeopleSheetDeps deps) {
  SheetFractions f;
  f.initial = 0.7;
  f.min = 0.5;
  f.max = 0.94;
  (void)showSocialSheet(ctx, f, [deps](kit::BuildContext&, const std::function<void()>&) {
    return std::make_shared<ProfilePeopleSheet>(deps);
  });
}

void showFollowingSheet(kit::BuildContext& ctx, FollowingSheetDeps deps) {
  SheetFractions f;
  f.initial = 0.72;
  f.min = 0.5;
  f.max = 0.94;
  (void)showSocialSheet(ctx, f,
                        [deps](kit::BuildContext&, const std::function<void()>& close) mutable {
                          // The close function exists only once the sheet is being built, so it is
                          // put into a copy of the deps here and replaces whatever the caller had
                          // set.
                          FollowingSheetDeps d = deps;
                          d.close = close;
                          return std::make_shared<FollowingSheet>(d);
                        });
}

}  // namespace zevo::ui
