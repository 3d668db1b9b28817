#pragma once
// What the catalogue pages share to mark the playing row and draw the
// hearts: the current track's url and identity key, the playing flag and
// the set of favourite keys, kept current from the player and
// favouritesRevision; and the row actions (play from a list, the row's
// play button, the heart). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "ui/catalogue/pages/page_sources.h"

namespace zevo::ui {

struct NowPlayingMarks {
  // Favourite keys (source ":" id); replaced as a whole, never edited in
  // place, so a set handed to a row stays as it was.
  std::shared_ptr<const std::set<std::string>> favouriteKeys =
      std::make_shared<const std::set<std::string>>();
  std::optional<std::string> currentUrl;
  std::optional<std::string> currentKey;  // none unless source and id are both set
  bool playing = false;
  bool liked(const core::Track& t) const { return favouriteKeys->contains(t.key()); }
};

// The current track's marks from the player (none: nothing current).
NowPlayingMarks readCurrentMarks(const CataloguePlayer* player, NowPlayingMarks keep = {});

// Whether `track` is the player's current track: a non-empty current url
// equal to the track's, or, with source and id both set on the track, the
// same identity key. An empty url or a placeholder row never matches.
bool isNowPlayingRow(const NowPlayingMarks& marks, const core::Track& track);

// Plays `tracks` from `index`; nothing without a player or for an index
// outside the list.
void playFromList(const PageSources& sources, std::vector<core::Track> tracks, int index);
// A row's play button: the current row pauses while playing and resumes
// otherwise (the queue stays); any other row plays the list from it.
void togglePlayRow(const PageSources& sources, const NowPlayingMarks& marks,
                   std::vector<core::Track> tracks, int index);

// Keeps one page's marks. `update` applies a change inside the page's
// state update; it is called only between attach() and detach(). The
// follower must be owned through a shared_ptr (its waits hold it weakly).
class NowPlayingFollower : public std::enable_shared_from_this<NowPlayingFollower> {
 public:
  using Update = std::function<void(std::function<void()> change)>;
  explicit NowPlayingFollower(PageSources& sources) : sources_(&sources) {}

  NowPlayingMarks marks;

  // Follows favouritesRevision and the player (when one exists now: a page
  // opened before the player never follows it later), reads the current
  // track and loads the favourite keys.
  void attach(Update update);
  // Stops everything; later answers are dropped.
  void detach();
  bool attached() const { return static_cast<bool>(update_); }

  void loadFavouriteKeys();
  // The heart: flips at once, settles on the library's answer and raises
  // the favourites revision, or flips back when the toggle fails.
  void toggleRowFavourite(const core::Track& track);

 private:
  static kit::Task<void> loadKeys(std::weak_ptr<NowPlayingFollower> weak, int generation);
  static kit::Task<void> toggle(std::weak_ptr<NowPlayingFollower> weak, core::Track track,
                                bool was);
  void setKey(const std::string& key, bool liked);
  void apply(std::function<void()> change) {
    if (update_) update_(std::move(change));
  }

  PageSources* sources_;
  Update update_;
  kit::Subscription player_, revision_;
  int loadGeneration_ = 0;
};

}  // namespace zevo::ui
