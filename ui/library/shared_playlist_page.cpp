#include "ui/library/shared_playlist_page.h"

#include <set>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/app_ports.h"
#include "ui/app/i18n/translate.h"
#include "ui/common/tracks/favourites.h"
#include "ui/common/tracks/selection_host.h"
#include "ui/common/tracks/track_list.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/library/library_backend.h"
#include "ui/library/library_data.h"
#include "ui/library/library_tiles.h"
#include "ui/library/playlist_page.h"
#include "ui/library/shared_playlist_data.h"
#include "ui/library/tiles_layout.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_revisions.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

constexpr double kInset = 28;

kit::Task<void> quietly(kit::Task<void> t) {
  try {
    co_await std::move(t);
  } catch (...) {
  }
}

bool signedIn() {
  ApiClient& api = apiClient();
  return api.isConfigured() && api.token().has_value() && api.currentUserId() > 0;
}

class SharedPlaylistState : public kit::State<SharedPlaylistView> {
 public:
  void initState() override {
    search_ = std::make_shared<kit::TextEditingController>();
    searchSub_ = search_->listen([this] {
      if (mounted() && search_->text() != query_) setState([this] { query_ = search_->text(); });
    });
    favouritesSub_ = favouritesRevision().listen([this] { scope_.spawn(loadFavouriteKeys()); });
    likesSub_ = realtimeClient().playlistLikesEvent.listen([this] { applyLikeEvent(); });
    if (ShellPlayback* p = playerControllerOrNull()) {
      playerSub_ = p->onChanged([this] {
        if (mounted()) setState([this] { readNowPlaying(); });
      });
    }
    readNowPlaying();
    start();
    scope_.spawn(loadFavouriteKeys());
  }

  void didUpdateView(const SharedPlaylistView& old) override {
    if (old.code != view().code) {
      stopTopic(old.code);
      start();
    }
  }

  void dispose() override {
    stopTopic(view().code);
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    if (view().nav) return content(ctx, nullptr);
    // The pushed page selects its listed tracks for the selection bar.
    auto weak = weakThis<SharedPlaylistState>();
    PageShellHooksOptions host;
    host.builder = [weak](kit::BuildContext& ctx,
                          const std::shared_ptr<TrackSelection>& selection) -> ViewPtr {
      auto s = weak.lock();
      if (!s || !s->mounted()) return kit::sizedBox(0, 0);
      return s->content(ctx, selection);
    };
    host.tracks = [weak]() -> std::vector<core::Track> {
      auto s = weak.lock();
      std::vector<core::Track> out;
      if (!s || s->loading_ || s->failed_) return out;
      for (int i : s->shownIndices()) out.push_back(s->data_.tracks[std::size_t(i)]);
      return out;
    };
    return selectablePage(std::move(host));
  }

 private:
  // The indices of the tracks that match the query, in playlist order.
  std::vector<int> shownIndices() const {
    const std::string q = libraryQuery(view().nav ? view().nav->searchQuery : query_);
    std::vector<int> shown;
    for (std::size_t i = 0; i < data_.tracks.size(); ++i) {
      if (trackMatchesQuery(data_.tracks[i], q)) shown.push_back(int(i));
    }
    return shown;
  }

  ViewPtr content(kit::BuildContext& ctx, const std::shared_ptr<TrackSelection>& selection) {
    const ShellColors& c = shellColorsOf(ctx);
    kit::Children column;
    if (view().nav) {
      DesktopNavState* nav = view().nav;
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      g.onTap = [nav] { nav->goBack(); };
      column.push_back(kit::padding(
          kit::EdgeInsets::only(kInset - 8, 8, 0, 0),
          kit::align(kit::Alignment::centerLeft(),
                     kit::tooltip(translate("Назад"),
                                  kit::mouseRegion({.cursor = "pointer"},
                                                   kit::gestureDetector(
                                                       std::move(g),
                                                       kit::sizedBox(40, 40,
                                                                     kit::center(shellIcon(
                                                                         "arrow_back", 22,
                                                                         argb(c.onSurface))))))))));
    }
    if (loading_) {
      column.push_back(kit::expanded(kit::center(libraryProgress())));
      return kit::column(std::move(column),
                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
    }
    if (failed_) {
      column.push_back(kit::expanded(kit::center(kit::column(
          {shellIcon("link_off", 48, argb(c.onSurfaceVariant)), kit::sizedBox(std::nullopt, 12),
           libraryLine(translate(view().nav ? "Плейлист не найден — возможно, его удалили."
                                            : "Плейлист не найден или удалён"),
                       libraryText(16, 600, argb(c.onSurface)))},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center,
           .mainAxisSize = kit::MainAxisSize::min}))));
      return kit::column(std::move(column),
                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
    }
    const std::vector<int> shown = shownIndices();
    kit::Children content{header(c)};
    if (searchOpen_ && !view().nav && !data_.tracks.empty()) content.push_back(searchField(c));
    content.push_back(kit::sizedBox(std::nullopt, 12));
    if (data_.tracks.empty() || shown.empty()) {
      content.push_back(
          kit::sizedBox(std::nullopt, 160,
                        kit::center(libraryLine(
                            translate(data_.tracks.empty() && view().nav ? "В плейлисте нет треков"
                                                                         : "Ничего не найдено"),
                            libraryText(15, 600, argb(c.onSurfaceVariant))))));
    }
    for (int index : shown) content.push_back(row(index, selection));
    // Room at the end while tracks are selected, so the bar covers no row.
    content.push_back(
        kit::sizedBox(std::nullopt, selection && selection->hasSelection() ? 96 : 24));
    column.push_back(kit::expanded(kit::scrollView(
        kit::padding(
            kit::EdgeInsets::only(kInset - 8, 8, kInset - 8, 0),
            kit::column(std::move(content), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min})),
        {.scrollbar = true})));
    return kit::column(std::move(column), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

  // ---- loading ----

  void start() {
    const std::string code = view().code;
    if (!code.empty()) realtimeClient().subscribe("playlist:" + code);
    loading_ = true;
    failed_ = false;
    scope_.spawn(load(code));
  }

  void stopTopic(const std::string& code) {
    if (!code.empty()) realtimeClient().unsubscribe("playlist:" + code);
  }

  kit::Task<void> load(std::string code) {
    if (mounted())
      setState([this] {
        loading_ = true;
        failed_ = false;
      });
    try {
      SharedPlaylistData d = co_await loadSharedPlaylist(apiClient(), code);
      if (!mounted() || view().code != code) co_return;
      setState([&] {
        data_ = std::move(d);
        loading_ = false;
        failed_ = false;
      });
    } catch (...) {
      if (mounted() && view().code == code)
        setState([this] {
          loading_ = false;
          failed_ = true;
        });
      co_return;
    }
    if (!signedIn()) co_return;
    try {
      SharedLikes l = co_await fetchSharedLikes(apiClient(), code);
      if (!mounted() || view().code != code) co_return;
      setState([&] {
        liked_ = l.liked;
        likes_ = l.likes;
      });
    } catch (...) {
    }
  }

  kit::Task<void> loadFavouriteKeys() {
    try {
      std::vector<core::Track> favs = co_await libraryBackend().favoriteTracks();
      if (!mounted()) co_return;
      std::set<std::string> keys;
      for (const auto& t : favs) keys.insert(t.key());
      setState([&] { favouriteKeys_ = std::move(keys); });
    } catch (...) {
    }
  }

  void applyLikeEvent() {
    const auto& event = realtimeClient().playlistLikesEvent.value();
    if (!mounted() || !event || !event->is_object()) return;
    const nlohmann::json& m = *event;
    auto code = m.find("code");
    if (code == m.end() || !code->is_string() || code->get<std::string>() != view().code) return;
    setState([&] {
      if (m.contains("likes") && m["likes"].is_number()) likes_ = sharedLikesOf(m, likes_).likes;
      auto by = m.find("liked_by");
      auto liked = m.find("liked");
      if (signedIn() && by != m.end() && by->is_number_integer() &&
          by->get<long long>() == apiClient().currentUserId() && liked != m.end() &&
          liked->is_boolean())
        liked_ = liked->get<bool>();
    });
  }

  void readNowPlaying() {
    currentUrl_.reset();
    playing_ = false;
    if (ShellPlayback* p = playerControllerOrNull()) {
      if (auto t = p->currentTrack()) currentUrl_ = t->url;
      playing_ = p->playing();
    }
  }

  // ---- actions ----

  void play(int index) {
    if (ShellPlayback* p = playerControllerOrNull(); p && !data_.tracks.empty())
      kit::spawn(quietly(p->playQueue(data_.tracks, index)));
  }

  kit::Task<void> toggleLike() {
    if (!signedIn()) co_return;
    const bool before = liked_.value_or(false);
    const long long was = likes_;
    setState([&] {
      liked_ = !before;
      likes_ = std::max(0LL, likes_ + (before ? -1 : 1));
    });
    try {
      SharedLikes l = co_await toggleSharedLike(apiClient(), view().code, likes_);
      if (!mounted()) co_return;
      setState([&] {
        liked_ = l.liked;
        likes_ = l.likes;
      });
    } catch (...) {
      if (!mounted()) co_return;
      setState([&] {
        liked_ = before;
        likes_ = std::max(0LL, was);
      });
      showAppSnackBar(context(), translate("Не получилось — проверь интернет"));
    }
  }

  void openSaved(const std::string& id) {
    if (DesktopNavState* nav = view().nav) {
      nav->openLibraryCollection(id);
    } else if (NavigatorPort* n = appPorts().navigator) {
      n->pushPage([id] { return playlistPage(id); });
    }
  }

  kit::Task<void> saveToLibrary() {
    if (data_.savedId) {
      openSaved(*data_.savedId);
      co_return;
    }
    if (saving_ || data_.tracks.empty()) co_return;
    setState([this] { saving_ = true; });
    const std::string name = shownName();
    try {
      const std::string id = co_await saveSharedPlaylist(name, data_.tracks);
      bump(libraryRevision());
      if (view().nav) scheduleSync();
      if (mounted()) {
        setState([&] { data_.savedId = id; });
        std::string text = translate("Плейлист «{name}» сохранён в медиатеку");
        text = i18n::fillPlaceholder(text, "name", name);
        auto weak = weakThis<SharedPlaylistState>();
        showAppSnackBar(context(), text, translate("Открыть"), [weak, id] {
          if (auto s = weak.lock(); s && s->mounted()) s->openSaved(id);
        });
      }
    } catch (...) {
      if (mounted()) showAppSnackBar(context(), translate("Не получилось сохранить"));
    }
    if (mounted()) setState([this] { saving_ = false; });
  }

  kit::Task<void> toggleFavouriteOf(core::Track t) {
    try {
      co_await libraryBackend().toggleFavourite(t);
      bump(favouritesRevision());
    } catch (...) {
    }
  }

  // ---- views ----

  std::string shownName() const { return data_.name.empty() ? translate("Плейлист") : data_.name; }

  ViewPtr header(const ShellColors& c) {
    auto weak = weakThis<SharedPlaylistState>();
    auto with = [weak](std::function<void(SharedPlaylistState&)> fn) {
      return [weak, fn = std::move(fn)] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };
    core::Playlist asPlaylist{"", shownName(), data_.tracks};
    ViewPtr cover = kit::sizedBox(160, 160,
                                  kit::clipRRect(kit::BorderRadius::circular(20),
                                                 playlistCover(TilesLayout{}, asPlaylist, 56)));
    std::string meta = trackCountLabel((long long)data_.tracks.size());
    if (const std::string d = totalDurationText(data_.tracks); !d.empty()) meta += " · " + d;
    if (!data_.owner.empty())
      meta += " · " + i18n::fillPlaceholder(translate("от {name}"), "name", data_.owner);
    const bool any = !data_.tracks.empty();
    std::string saveLabel = translate("Сохранить себе"), saveIcon = "library_add";
    if (saving_) {
      saveLabel = translate("Сохраняю…");
      saveIcon = "hourglass_empty";
    } else if (data_.savedId) {
      saveLabel = translate("Сохранено");
      saveIcon = "check";
    }
    kit::Children buttons{
        libraryActionButton(c, "play_arrow", translate("Слушать"), true, any,
                            with([](SharedPlaylistState& s) { s.play(0); })),
        kit::sizedBox(10, std::nullopt),
        libraryActionButton(
            c, saveIcon, saveLabel, false, any && !saving_,
            with([](SharedPlaylistState& s) { s.scope_.spawn(s.saveToLibrary()); })),
    };
    if (liked_ && signedIn()) {
      buttons.push_back(kit::sizedBox(10, std::nullopt));
      const kit::Color red = kit::Color::fromARGB(0xFFFF5252);
      kit::Children heart{
          shellIcon("favorite", 22, *liked_ ? red : argb(c.onSurfaceVariant), *liked_)};
      if (likes_ >= 1) {
        heart.push_back(kit::sizedBox(6, std::nullopt));
        heart.push_back(
            libraryLine(std::to_string(likes_), libraryText(14, 700, argb(c.onSurface))));
      }
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      g.onTap = with([](SharedPlaylistState& s) { s.scope_.spawn(s.toggleLike()); });
      buttons.push_back(kit::mouseRegion(
          {.cursor = "pointer"},
          kit::gestureDetector(
              std::move(g),
              kit::padding(
                  kit::EdgeInsets::symmetric(10, 10),
                  kit::row(std::move(heart), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                              .mainAxisSize = kit::MainAxisSize::min})))));
    }
    if (!view().nav) {
      buttons.push_back(kit::sizedBox(6, std::nullopt));
      buttons.push_back(
          shellToolbarButton(translate(searchOpen_ ? "Закрыть поиск" : "Поиск в плейлисте"),
                             searchOpen_ ? "close" : "search", searchOpen_,
                             with([](SharedPlaylistState& s) { s.toggleSearch(); })));
    }
    kit::TextStyle title = libraryTitleStyle(c);
    title.size = 32;
    ViewPtr info = kit::column(
        {libraryLine(translate("Плейлист"), libraryText(12, 800, argb(c.onSurfaceVariant))),
         kit::sizedBox(std::nullopt, 6), kit::text(shownName(), title, {.maxLines = 2}),
         kit::sizedBox(std::nullopt, 6),
         libraryLine(meta, libraryText(14, 500, argb(c.onSurfaceVariant))),
         kit::sizedBox(std::nullopt, 14),
         kit::row(std::move(buttons), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                       .mainAxisSize = kit::MainAxisSize::min})},
        {.crossAxisAlignment = kit::CrossAxisAlignment::start,
         .mainAxisSize = kit::MainAxisSize::min});
    return kit::padding(kit::EdgeInsets::only(8, 8, 0, 8),
                        kit::row({cover, kit::sizedBox(24, std::nullopt), kit::expanded(info)},
                                 {.crossAxisAlignment = kit::CrossAxisAlignment::end}));
  }

  void toggleSearch() {
    setState([this] {
      if (searchOpen_) {
        searchOpen_ = false;
        search_->setText("");
        query_.clear();
      } else {
        searchOpen_ = true;
      }
    });
  }

  ViewPtr searchField(const ShellColors& c) {
    return playlistSearchField(c, search_, translate("Поиск в плейлисте"),
                               kit::EdgeInsets::only(8, 8, 8, 0));
  }

  ViewPtr row(int index, const std::shared_ptr<TrackSelection>& selection) {
    const core::Track& t = data_.tracks[std::size_t(index)];
    LibraryTrackRowModel m;
    m.number = index + 1;
    m.track = t;
    m.current = currentUrl_ && !t.url.empty() && *currentUrl_ == t.url;
    m.playing = m.current && playing_;
    m.favourite = favouriteKeys_.count(t.key()) > 0;
    auto weak = weakThis<SharedPlaylistState>();
    auto with = [weak](std::function<void(SharedPlaylistState&)> fn) {
      return [weak, fn = std::move(fn)] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };
    m.onTap = with([index](SharedPlaylistState& s) { s.play(index); });
    if (selection) {
      // While tracks are selected a press adds or drops one; a long press
      // starts the selection.
      m.selected = selection->isSelected(t);
      if (selection->hasSelection()) m.onTap = [selection, t] { selection->toggle(t); };
      m.onLongPress = [selection, t] { selection->select(t); };
    }
    m.onPlayPause = with([index, url = t.url](SharedPlaylistState& s) {
      ShellPlayback* p = playerControllerOrNull();
      if (p && s.currentUrl_ && *s.currentUrl_ == url) {
        kit::spawn(quietly(s.playing_ ? p->pause() : p->play()));
      } else {
        s.play(index);
      }
    });
    m.onToggleFavourite =
        with([t](SharedPlaylistState& s) { s.scope_.spawn(s.toggleFavouriteOf(t)); });
    m.onArtist = with([t](SharedPlaylistState& s) { openArtistOf(s.context(), t); });
    // "More" and a secondary click open the track's menu sheet.
    m.onMenu = [weak, t](kit::Offset) {
      if (auto s = weak.lock(); s && s->mounted()) showTrackMenu(s->context(), {.track = t});
    };
    return kit::keyed(kit::Key("shared_" + std::to_string(index)), libraryTrackRow(std::move(m)));
  }

  bool loading_ = true, failed_ = false, saving_ = false, searchOpen_ = false;
  SharedPlaylistData data_;
  std::optional<bool> liked_;
  long long likes_ = 0;
  std::set<std::string> favouriteKeys_;
  std::optional<std::string> currentUrl_;
  bool playing_ = false;
  std::string query_;
  std::shared_ptr<kit::TextEditingController> search_;
  kit::Subscription searchSub_, favouritesSub_, likesSub_, playerSub_;
  kit::TaskScope scope_;
};

}  // namespace

std::unique_ptr<kit::StateBase> SharedPlaylistView::createState() const {
  return std::make_unique<SharedPlaylistState>();
}

ViewPtr sharedPlaylistPage(DesktopNavState* nav, std::string code) {
  auto v = std::make_shared<SharedPlaylistView>();
  v->nav = nav;
  v->code = std::move(code);
  return v;
}

ViewPtr publicPlaylistPage(std::string code) {
  return sharedPlaylistPage(nullptr, std::move(code));
}

}  // namespace zevo::ui
