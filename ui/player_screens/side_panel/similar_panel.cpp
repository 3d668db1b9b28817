/*
 * Shows the related tracks of the current track and keeps the panels that follow one key in step.
 * A change of the media item goes through follow(), which takes the list from the shared cache or
 * calls load(); load() either joins a request already running for that key or spawns request().
 * When the answer comes, request() frees the key, stores the list and updates its own panel, then
 * notifyWaiting() hands the result to the other panels through the cache. That order matters,
 * because waiting panels read a missing cache entry as a failure.
 */
#include "ui/player_screens/side_panel/similar_panel.h"

#include <optional>
#include <set>
#include <string>

#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/side_panel/panel_colors.h"
#include "ui/player_screens/side_panel/queue_actions.h"
#include "ui/player_screens/side_panel/queue_row.h"
#include "ui/player_screens/side_panel/similar_cache.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// Allocated once and never deleted, so the reference holds for the life of the process. An empty
// function means that nothing is installed.
RelatedTracksFetch& installedFetch() {
  static RelatedTracksFetch* f = new RelatedTracksFetch();
  return *f;
}

// Keys whose request runs, over all panels: a republished item of the same
// track starts nothing while its answer is on the way.
std::set<std::string>& inFlight() {
  static std::set<std::string>* keys = new std::set<std::string>();
  return *keys;
}

class SimilarPanelState : public kit::State<SimilarPanel> {
 public:
  // Without a controller the state subscribes to nothing, and build() keeps showing the message
  // that asks for a track. Otherwise the current track is followed at once, since the listener is
  // only there for later changes.
  void initState() override {
    controller_ = playerController();
    if (!controller_) return;
    follow(controller_->currentTrack());
    itemSub_ = controller_->mediaSession().item.listen([this] {
      if (mounted() && controller_) follow(controller_->currentTrack());
    });
  }
  void dispose() override { itemSub_.cancel(); }

  // The order of the checks matters: load() leaves tracks_ alone, so the previous track's list can
  // still be there while the new one loads or after it failed. Testing loading_ and failed_ first
  // keeps that old list off the screen.
  ViewPtr build(kit::BuildContext& ctx) override {
    if (!track_)
      return panelMessage(translate("Включи любой трек, чтобы увидеть похожие"), 13.5, 400, ctx);
    const PanelColors p = panelColorsOf(ctx);
    if (loading_)
      return kit::center(kit::padding(24, kit::sizedBox(24, 24, spinner(p.primary, 2.2))));
    if (failed_)
      return relatedFailure(ctx, [this] {
        // force skips the check for a running request, so a press of retry starts a request of its
        // own.
        if (key_ && track_) load(*key_, *track_, true);
      });
    if (tracks_.empty()) return panelMessage(translate("Похожие треки не найдены"), 13.5, 400, ctx);
    // One shared copy serves the row builder and the tap handlers, which may run after tracks_ has
    // been replaced.
    auto list = std::make_shared<std::vector<Track>>(tracks_);
    const std::string followed = key_.value_or("");
    std::string caption = translate("Похожее на «{t}»");
    if (auto at = caption.find("{t}"); at != std::string::npos)
      caption.replace(at, 3, track_->title);
    const bool playing = controller_ && controller_->activePlayerView().playing();
    PlayerController* c = controller_;
    return kit::padding(
        kit::EdgeInsets::only(8, 4, 8, 24),
        kit::listView(int(list->size()) + 1, kQueueItemExtent,
                      [list, followed, caption, playing, c](kit::BuildContext&, int i) -> ViewPtr {
                        // Item 0 is the caption, so track n is item n + 1: a tap on item 3 plays
                        // list index 2.
                        if (i == 0)
                          return kit::align(kit::Alignment::bottomLeft(), sectionCaption(caption));
                        const Track& t = (*list)[std::size_t(i - 1)];
                        const bool current = t.key() == followed;
                        QueueRowOptions o;
                        o.track = t;
                        o.isCurrent = current;
                        o.playing = current && playing;
                        o.onTap = [list, c, i] {
                          if (c) kit::spawn(quietly(c->playQueue(*list, i - 1)));
                        };
                        return kit::keyed(kit::Key("s" + std::to_string(i)),
                                          kit::center(queueRow(std::move(o))));
                      }));
  }

 private:
  void follow(const std::optional<Track>& track) {
    if (!track) {
      // Nothing is shown yet, so there is nothing to reset and no rebuild is needed.
      if (!key_ && tracks_.empty()) return;
      setState([&] {
        key_.reset();
        track_.reset();
        tracks_.clear();
        loading_ = failed_ = false;
      });
      return;
    }
    const std::string k = track->key();
    // Covers a republished item of the same track. A known empty result passes this test, as
    // tracks_ is empty, but then finds its cached empty list below and asks nothing; a failure
    // with no list left asks again.
    if (key_ == k && (loading_ || !tracks_.empty())) return;
    track_ = *track;
    key_ = k;
    // A null pointer means the key is unknown, while a cached empty list is a real answer and
    // shows as nothing found.
    if (const auto* cached = similarTracksCache().find(k)) {
      setState([&] {
        tracks_ = *cached;
        loading_ = failed_ = false;
      });
      return;
    }
    load(k, *track, false);
  }

  void load(const std::string& k, const Track& track, bool force) {
    if (!force && inFlight().count(k)) {
      // Another request for the key runs: this panel waits for its answer.
      setState([&] {
        loading_ = true;
        failed_ = false;
      });
      return;
    }
    setState([&] {
      loading_ = true;
      failed_ = false;
    });
    // Marked before the spawn: if the request finished inside spawn(), a later insert would leave
    // the key marked with nobody to erase it.
    inFlight().insert(k);
    kit::spawn(request(weakThis<SimilarPanelState>(), k, track));
  }

  // A static coroutine with parameters by value: they live in its frame, so the request can
  // outlast the panel that asked. The weak pointer lets that panel go in the meantime.
  static kit::Task<void> request(std::weak_ptr<SimilarPanelState> weak, std::string k,
                                 Track track) {
    // Stays empty when the fetch throws. An engaged but empty vector is a success without results,
    // which build() shows differently from a failure.
    std::optional<std::vector<Track>> answer;
    try {
      answer = co_await fetchRelatedTracks(track);
    } catch (...) {
    }
    // Reached on success and on failure alike, because the catch swallows the exception. A key
    // left here would make later unforced loads wait for an answer that never comes.
    inFlight().erase(k);
    if (answer) similarTracksCache().store(k, *answer);
    // Every panel still following the key takes the answer (the one that
    // asked, and any that found the request running).
    auto s = weak.lock();
    // The panel is gone or follows another track by now, so the answer must not replace its list;
    // it stays in the cache, and other panels may still be waiting for it.
    if (!s || !s->mounted() || s->key_ != k) {
      notifyWaiting(k);
      co_return;
    }
    s->setState([&] {
      s->loading_ = false;
      s->failed_ = !answer;
      if (answer) s->tracks_ = std::move(*answer);
    });
    notifyWaiting(k);
  }

  // Panels that waited on another panel's request for `k`.
  static void notifyWaiting(const std::string& k) {
    for (SimilarPanelState* s : live()) {
      // The panel that asked has already cleared loading_, so it is passed over here.
      if (!s->mounted() || s->key_ != k || !s->loading_) continue;
      const auto* cached = similarTracksCache().find(k);
      s->setState([&] {
        s->loading_ = false;
        s->failed_ = !cached;
        if (cached) s->tracks_ = *cached;
      });
    }
  }
  static std::set<SimilarPanelState*>& live() {
    static std::set<SimilarPanelState*>* all = new std::set<SimilarPanelState*>();
    return *all;
  }

 public:
  // Registered for exactly the object's lifetime, so live() holds no dangling pointer; mounted()
  // is still checked before use.
  SimilarPanelState() { live().insert(this); }
  ~SimilarPanelState() override { live().erase(this); }

 private:
  PlayerController* controller_ = nullptr;
  std::optional<std::string> key_;
  std::optional<Track> track_;
  std::vector<Track> tracks_;
  bool loading_ = false;
  bool failed_ = false;
  kit::Subscription itemSub_;
};

}  // namespace

void setRelatedTracksFetch(RelatedTracksFetch fetch) {
  installedFetch() = std::move(fetch);
}

kit::Task<std::vector<core::Track>> fetchRelatedTracks(core::Track track) {
  // An empty std::function tests false, which leads to the core's own request below.
  if (const auto& f = installedFetch()) co_return co_await f(std::move(track));
  co_return co_await native::relatedTracks(track.source, track.id);
}

std::unique_ptr<kit::StateBase> SimilarPanel::createState() const {
  return std::make_unique<SimilarPanelState>();
}

ViewPtr similarPanel() {
  return std::make_shared<SimilarPanel>();
}

}  // namespace zevo::ui
