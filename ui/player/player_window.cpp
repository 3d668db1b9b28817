// Loaded window maintenance (extend, trim, automatic continuation, wave
// refill, prewarm) and queue editing (insert, remove, shuffle).
#include <fmt/format.h>

#include <algorithm>
#include <random>
#include <set>

#include "ui/player/player_controller.h"
#include "ui/player/player_util.h"

namespace zevo::ui {
namespace {

using player_util::errorText;
using player_util::now;

}  // namespace

// Moves up to 25 tracks from the front of pending_ to the end of the loaded window, adding a media
// item for each so the two lists stay index for index. With 60 pending, 25 move and 35 stay. The
// player itself is not touched: the caller must hand the returned copies to addSources.
std::vector<Track> PlayerController::movePendingIntoWindow() {
  const std::size_t take = std::min<std::size_t>(25, pending_.size());
  std::vector<Track> moved;
  moved.reserve(take);
  for (std::size_t k = 0; k < take; ++k) moved.push_back(*pending_[k]);
  pending_.erase(pending_.begin(), pending_.begin() + take);
  for (const auto& t : moved) {
    loadedWindow_.push_back(t);
    mediaItems_.push_back(toMediaItem(t));
  }
  publishQueue();
  return moved;
}

// Counts what is left to play after window index i, loaded or pending: with 30 loaded, 10 pending
// and i = 24 the answer is 40 - 24 - 1 = 15.
int PlayerController::remainingAfter(int i) const {
  return static_cast<int>(loadedWindow_.size() + pending_.size()) - i - 1;
}

// Lists the loaded tracks from index `from` on, followed by the pending ones. A `from` past the
// window yields just the pending tracks, and a negative one counts as 0.
QueuedTracks PlayerController::windowTail(int from) const {
  QueuedTracks tail;
  const int len = static_cast<int>(loadedWindow_.size());
  tail.reserve(std::max(0, len - from) + pending_.size());
  // The loaded window holds the player's own copies; only these few are made
  // into records again.
  for (int k = std::max(0, from); k < len; ++k)
    tail.push_back(std::make_shared<const Track>(loadedWindow_[k]));
  tail.insert(tail.end(), pending_.begin(), pending_.end());
  return tail;
}

// True when shuffle can go on by dealing the given list again. A wave or a batch source brings its
// own new tracks, and a list of one track has nothing to reorder. autoContinue steps aside while
// this holds.
bool PlayerController::shuffleLoops() const {
  return shuffle.value() && !waveMode_ && !nextBatch_ && givenOrder_ && givenOrder_->size() > 1;
}

// Deals the whole list in a new random order, or nothing for fewer than two tracks. `lastKey` is
// the track the round will follow: if it comes out first, it is swapped with the nearest different
// one, so B, A, C after B becomes A, B, C and B is not heard twice running.
QueuedTracks PlayerController::shuffledRound(const SharedTracks& list,
                                             const std::optional<std::string>& lastKey) {
  if (!list || list->size() < 2) return {};
  QueuedTracks round = queuedFrom(list);
  std::mt19937 rng{std::random_device{}()};
  std::shuffle(round.begin(), round.end(), rng);
  if (lastKey && trackKey(*round.front()) == *lastKey) {
    for (std::size_t j = 1; j < round.size(); ++j)
      if (trackKey(*round[j]) != *lastKey) {
        std::swap(round[0], round[j]);
        break;
      }
  }
  return round;
}

// Keeps enough tracks ahead of window index i: first pending_ is refilled by shuffle rounds, then
// the window from pending_, and then a fetch of more is spawned if the whole queue still runs low.
kit::Task<void> PlayerController::extendLoadedWindow(int i) {
  const int g = queueGeneration_;
  if (shuffleLoops()) {
    // The cap of four rounds bounds the work for short lists: with two tracks and nothing left
    // ahead, the rounds bring the remainder to 2, 4, 6 and 8, and the loop stops although 8 still
    // counts as low.
    for (int rounds = 0; remainingAfter(i) <= 8 && rounds < 4; ++rounds) {
      std::optional<std::string> last;
      if (!pending_.empty())
        last = trackKey(*pending_.back());
      else if (!loadedWindow_.empty())
        last = trackKey(loadedWindow_.back());
      auto round = shuffledRound(givenOrder_, last);
      if (round.empty()) break;
      pending_.insert(pending_.end(), round.begin(), round.end());
    }
  }
  bool updated = false;
  std::optional<kit::Future<void>> update;
  // This test counts loaded tracks alone, unlike remainingAfter: with 30 loaded, i = 21 leaves 8
  // and tops up, i = 20 leaves 9 and does not.
  if (!pending_.empty() && static_cast<int>(loadedWindow_.size()) - i - 1 <= 8) {
    std::vector<Track> moved = movePendingIntoWindow();
    if (!restorePending_) {
      updated = true;
      // The controller and the tracks go in as parameters, not captures: parameters live in the
      // coroutine frame, while the closure is gone after this statement. A failed add is logged
      // here, so it does not stop the trim below.
      update = kit::start([](PlayerController& c, std::vector<Track> m) -> kit::Task<void> {
        try {
          co_await c.activePlayer().addSources(std::move(m));
        } catch (...) {
          c.logLine(fmt::format("extend_sources_err: {}", errorText(std::current_exception())));
        }
      }(*this, std::move(moved)));
    }
    scheduleSnapshot();
  }
  // Decided before the awaits below, so trimPlayedPrefix tests the same conditions again when it
  // runs.
  const bool canTrim = !restorePending_ && !trimming_ && !repeatAll_ &&
                       !crossfadeTicker_.active() && !xfadePreparing_ && !xfadePrepared_ &&
                       i > 25 && loadedWindow_.size() > 80;
  if (!restorePending_ && !repeatAll_ && !shuffleLoops() && remainingAfter(i) <= 8)
    spawn(autoContinue(i));
  if (update) co_await std::move(*update);
  if (canTrim) co_await trimPlayedPrefix(g);
  (void)updated;
}

// Drops long played tracks from the front of the window and from the player. It does nothing if
// the queue generation has moved on from g or a crossfade is being prepared or run, since removal
// shifts the indexes.
kit::Task<void> PlayerController::trimPlayedPrefix(int g) {
  if (g != queueGeneration_ || trimming_ || restorePending_ || repeatAll_ ||
      crossfadeTicker_.active() || xfadePreparing_ || xfadePrepared_)
    co_return;
  auto d = activePlayer().currentIndex();
  if (!d || *d <= 25 || loadedWindow_.size() <= 80) co_return;
  // Ten tracks before the current one are kept: at index 40, n is 30 and the current track lands
  // on index 10. As the index is above 25 here, n is at least 16.
  const int n = *d - 10;
  trimming_ = true;
  try {
    loadedWindow_.erase(loadedWindow_.begin(), loadedWindow_.begin() + n);
    if (static_cast<int>(mediaItems_.size()) >= n)
      mediaItems_.erase(mediaItems_.begin(), mediaItems_.begin() + n);
    // The offset grows by as much as the indexes shrink, so offset plus window index stays the
    // same for a track that remains. The stored indexes must shift together with the lists, before
    // the await lets other code read them.
    windowOffset_ += n;
    if (currentWindowIndex_) currentWindowIndex_ = std::max(0, *currentWindowIndex_ - n);
    if (lastSeenIndex_) lastSeenIndex_ = std::max(0, *lastSeenIndex_ - n);
    // A counted index inside the dropped part no longer names a loaded track and is cleared; with
    // n = 30, index 33 becomes 3.
    if (listenCountedIndex_) {
      if (*listenCountedIndex_ < n)
        listenCountedIndex_.reset();
      else
        *listenCountedIndex_ -= n;
    }
    publishQueue();
    co_await activePlayer().removeSources(0, n);
    if (g == queueGeneration_) {
      indexStream_.add(activePlayer().currentIndex());
      scheduleSnapshot();
    }
  } catch (...) {
    logLine(fmt::format("trim_prefix_err: {}", errorText(std::current_exception())));
  }
  trimming_ = false;
}

// Fetches more tracks when eight or fewer remain, from nextBatch_ if it is set and otherwise from
// tracks related to the last loaded one, and queues those not already present.
kit::Task<void> PlayerController::autoContinue(int i) {
  if (room || autoContinuing_ || loadedWindow_.empty() || restorePending_ || repeatAll_ ||
      shuffleLoops())
    co_return;
  // The player's own index replaces the one passed in, which may be out of date by the time this
  // spawned task runs.
  if (auto c = activePlayer().currentIndex()) i = *c;
  if (remainingAfter(i) > 8) co_return;
  // Keeps a second continuation from starting during the awaits. Each way out from here on has to
  // clear the flag, the early returns included, or the queue would stop continuing.
  autoContinuing_ = true;
  lastAutoContinueAt_ = now();
  const int g = queueGeneration_;
  const Track last = loadedWindow_.back();
  const std::string after = trackKey(last);
  try {
    // (Two awaits in one conditional expression miscompile with g++ 12.)
    std::vector<Track> fetched;
    if (nextBatch_)
      fetched = co_await nextBatch_();
    else
      fetched = co_await services_.relatedTracks(last);
    // The queue changed during the fetch, so these tracks belong to a queue that is gone and are
    // dropped.
    if (g != queueGeneration_) {
      autoContinuing_ = false;
      co_return;
    }
    // `keys` is a copy that grows with each track taken, so repeats within the fetched list are
    // dropped as well as tracks already queued.
    auto dedupe = [](const std::vector<Track>& list, std::set<std::string> keys) {
      std::vector<Track> taken;
      for (const auto& t : list)
        if (keys.insert(trackKey(t)).second) taken.push_back(t);
      return taken;
    };
    // Collects the keys of the last `lastWindow` loaded tracks and of all pending ones: with 300
    // loaded and 120 asked for, it starts at index 180.
    auto keysOf = [&](std::size_t lastWindow) {
      std::set<std::string> keys;
      const std::size_t from =
          loadedWindow_.size() > lastWindow ? loadedWindow_.size() - lastWindow : 0;
      for (std::size_t k = from; k < loadedWindow_.size(); ++k)
        keys.insert(trackKey(loadedWindow_[k]));
      for (const auto& t : pending_) keys.insert(trackKey(*t));
      return keys;
    };
    std::vector<Track> taken = dedupe(fetched, keysOf(loadedWindow_.size()));
    // When everything fetched is already loaded, a wave or batch source may repeat tracks from
    // further back than the last 120, rather than run dry.
    if (taken.empty() && (waveMode_ || nextBatch_)) taken = dedupe(fetched, keysOf(120));
    // As a last resort for a batch-fed wave, related tracks are tried against an even shorter
    // memory of 60. A failure here counts as no tracks found.
    if (taken.empty() && nextBatch_ && waveMode_) {
      std::vector<Track> related;
      try {
        related = co_await services_.relatedTracks(loadedWindow_.back());
        // The batches leave hidden artists out; tracks found beside them must too.
        related = co_await services_.keepForWave(std::move(related));
      } catch (...) {
        related.clear();
      }
      if (g != queueGeneration_) {
        autoContinuing_ = false;
        co_return;
      }
      taken = dedupe(related, keysOf(60));
    }
    if (taken.empty()) {
      logLine("fallback_empty after=" + after);
      autoContinuing_ = false;
      co_return;
    }
    logLine(fmt::format("fallback_loaded +{} ({})", taken.size(), nextBatch_ ? "wave" : "related"));
    if (shuffle.value() && taken.size() >= 2) {
      std::mt19937 rng{std::random_device{}()};
      std::shuffle(taken.begin(), taken.end(), rng);
    }
    const QueuedTracks more = queuedFrom(std::move(taken));
    // New tracks go through pending_ first, behind what already waits there, and enter the window
    // just if it is short at the position read again below.
    pending_.insert(pending_.end(), more.begin(), more.end());
    const int cur = activePlayer().currentIndex().value_or(i);
    if (static_cast<int>(loadedWindow_.size()) - cur - 1 <= 8) {
      std::vector<Track> moved = movePendingIntoWindow();
      if (g == queueGeneration_ && !moved.empty() && !restorePending_) {
        try {
          co_await activePlayer().addSources(std::move(moved));
        } catch (...) {
          logLine(fmt::format("extend_sources_err: {}", errorText(std::current_exception())));
        }
        const int c2 = activePlayer().currentIndex().value_or(i);
        if (loadedWindow_.size() > 80 && c2 > 25) co_await trimPlayedPrefix(g);
      }
    }
    scheduleSnapshot();
  } catch (...) {
    logLine(
        fmt::format("fallback_retry_err after={}: {}", after, errorText(std::current_exception())));
  }
  autoContinuing_ = false;
}

// Swaps the upcoming part of a wave for a newly fetched batch, keeping the played tracks, the
// current one and those the user put up next. An empty batch, or one with nothing new, leaves the
// queue as it was.
kit::Task<void> PlayerController::refillWave() {
  if (!waveMode_ || loadedWindow_.empty()) co_return;
  resetCrossfadePrep();
  const int g = queueGeneration_;
  try {
    std::vector<Track> batch = co_await services_.fetchWave();
    if (g != queueGeneration_ || !waveMode_ || batch.empty() || loadedWindow_.empty()) co_return;
    const int len = static_cast<int>(loadedWindow_.size());
    const int c = std::clamp(currentIndex().value_or(0), 0, len - 1);
    // Number of leading tracks to keep: with the current index 4 and two tracks up next, 4 + 2 + 1
    // = 7 keeps indexes 0 to 6.
    const int keep = std::clamp(c + upNextCount_ + 1, 0, len);
    std::set<std::string> kept;
    for (int k = 0; k < keep; ++k) kept.insert(trackKey(loadedWindow_[k]));
    std::vector<Track> fresh;
    for (const auto& t : batch)
      if (kept.insert(trackKey(t)).second) fresh.push_back(t);
    if (fresh.empty()) co_return;
    if (!restorePending_) {
      // Removal runs from the end so that the indexes still to be removed do not shift. A failed
      // removal is passed over, and the generation is tested before each one because every await
      // lets another edit in.
      for (int j = len - 1; j >= keep; --j) {
        if (g != queueGeneration_ || !waveMode_) co_return;
        try {
          co_await activePlayer().removeAt(j);
        } catch (...) {
        }
      }
    }
    if (g != queueGeneration_ || !waveMode_) co_return;
    loadedWindow_.resize(keep);
    const std::size_t take = std::min<std::size_t>(25, fresh.size());
    std::vector<Track> first(fresh.begin(), fresh.begin() + take);
    loadedWindow_.insert(loadedWindow_.end(), first.begin(), first.end());
    // The earlier pending tracks are replaced too. Of 60 fresh tracks the first 25 went into the
    // window, and the other 35 are queued from index `take`.
    pending_ = queuedFrom(std::make_shared<const std::vector<Track>>(std::move(fresh)), take);
    mediaItems_.clear();
    for (const auto& t : loadedWindow_) mediaItems_.push_back(toMediaItem(t));
    publishQueue();
    if (!restorePending_ && !first.empty()) {
      try {
        co_await activePlayer().addSources(first);
      } catch (...) {
      }
    }
    if (!restorePending_) prewarmNext(c);
    co_await extendLoadedWindow(c);
    scheduleSnapshot();
  } catch (...) {
  }
}

// Prewarming asks the stream proxy to get the next track ready 1.6 s after
// it became next, while playing; a track is warmed once in a row.
void PlayerController::prewarmNext(int i) {
  // A new call replaces the timer still waiting, so skipping quickly through tracks does not send
  // a request for each one passed.
  cancelPrewarm();
  const Track* next = nullptr;
  // When i is the last loaded track, the next one is the front of pending_.
  if (i + 1 >= 0 && i + 1 < static_cast<int>(loadedWindow_.size()))
    next = &loadedWindow_[i + 1];
  else if (!pending_.empty())
    next = pending_.front().get();
  if (!next || next->source == "local" || next->url.empty() || trackKey(*next) == lastPrewarmedKey_)
    return;
  // Key and address are copied because `next` points into the queue, which may have changed when
  // the timer fires.
  const std::string key = trackKey(*next);
  const std::string url = next->url;
  const int g = queueGeneration_;
  prewarmTimer_ = kit::Timer::once(std::chrono::milliseconds(1600), [this, key, url, g] {
    // If the queue was changed or playback is paused by now, the key is not recorded, so a later
    // call can still warm this track.
    if (g != queueGeneration_ || !activePlayer().playing()) return;
    lastPrewarmedKey_ = key;
    spawn([](PlayerController& c, std::string k, std::string u) -> kit::Task<void> {
      try {
        // The gain that comes back is kept for playback within 14 dB either way, so an answer of
        // 20 is stored as 14.
        if (auto db = co_await c.services_.prewarm(u); db)
          c.cacheGain(k, std::clamp(*db, -14.0, 14.0));
      } catch (...) {
      }
    }(*this, key, url));
  });
}

void PlayerController::cancelPrewarm() {
  prewarmTimer_.cancel();
}

// --- Queue editing ------------------------------------------------------------

kit::Task<void> PlayerController::addToQueue(std::vector<Track> tracks, bool afterNext) {
  if (tracks.empty()) co_return;
  // In a room the tracks are sent there and the local queue is left alone; the second argument
  // names the place they should take.
  if (room) {
    co_await sendToRoom(std::move(tracks), afterNext ? "after_next" : "end");
    co_return;
  }
  resetCrossfadePrep();
  if (loadedWindow_.empty()) {
    co_await playQueue(std::move(tracks), 0);
    co_return;
  }
  co_await insertTracks(std::move(tracks), false);
}

// Puts the tracks directly after the current one, ahead of those added earlier. The following
// track has then changed, so it is prewarmed anew.
kit::Task<void> PlayerController::playNext(std::vector<Track> tracks) {
  if (tracks.empty()) co_return;
  if (room) {
    co_await sendToRoom(std::move(tracks), "next");
    co_return;
  }
  resetCrossfadePrep();
  if (loadedWindow_.empty()) {
    co_await playQueue(std::move(tracks), 0);
    co_return;
  }
  co_await insertTracks(std::move(tracks), true);
  if (!restorePending_) prewarmNext(currentIndex().value_or(0));
}

kit::Task<void> PlayerController::insertTracks(std::vector<Track> tracks, bool next) {
  // Raising the generation makes extend, trim, refill and continuation tasks that are suspended
  // give up when they resume and compare their own g.
  const int g = ++queueGeneration_;
  if (loadedWindow_.empty()) co_return;
  const int len = static_cast<int>(loadedWindow_.size());
  const int c = std::clamp(currentIndex().value_or(0), 0, len - 1);
  const int base = c + 1;
  const int after = len - base;
  // Tracks added without `next` go behind the ones the user queued before, so successive additions
  // play in the order they were added.
  const int offset =
      next ? 0 : std::clamp(upNextCount_, 0, static_cast<int>(pending_.size()) + after);
  const int added = static_cast<int>(tracks.size());
  // The upcoming part is rebuilt if the insertion point lies beyond the loaded tracks or more than
  // 50 would be loaded after the current one: with 6 there, adding 44 goes in place and adding 45
  // rebuilds.
  if (after < offset || after + added > 50) {
    QueuedTracks tail = windowTail(base);
    const QueuedTracks inserted = queuedFrom(std::move(tracks));
    tail.insert(tail.begin() + std::min<int>(offset, tail.size()), inserted.begin(),
                inserted.end());
    upNextCount_ += added;
    if (!restorePending_ && base < len) {
      bool failed = false;
      try {
        co_await activePlayer().removeSources(base, len);
      } catch (...) {
        failed = true;
      }
      // If the range removal fails, the tracks are removed one by one from the end, and single
      // failures are passed over.
      if (failed) {
        for (int j = len - 1; j >= base; --j) {
          try {
            co_await activePlayer().removeAt(j);
          } catch (...) {
          }
        }
      }
    }
    // Another edit took over during the removals; going on would overwrite its window with this
    // older tail.
    if (g != queueGeneration_) co_return;
    loadedWindow_.resize(base);
    const std::size_t take = std::min<std::size_t>(25, tail.size());
    std::vector<Track> first;
    for (std::size_t k = 0; k < take; ++k) first.push_back(*tail[k]);
    loadedWindow_.insert(loadedWindow_.end(), first.begin(), first.end());
    pending_.assign(tail.begin() + take, tail.end());
    mediaItems_.clear();
    for (const auto& t : loadedWindow_) mediaItems_.push_back(toMediaItem(t));
    publishQueue();
    if (!restorePending_) {
      try {
        co_await activePlayer().addSources(std::move(first));
      } catch (...) {
      }
    }
  } else {
    // With the current index 3 and two tracks already up next, base is 4 and the new ones go in at
    // index 6.
    const int at = std::clamp(base + offset, 0, len);
    loadedWindow_.insert(loadedWindow_.begin() + at, tracks.begin(), tracks.end());
    std::vector<MediaItem> items;
    for (const auto& t : tracks) items.push_back(toMediaItem(t));
    mediaItems_.insert(mediaItems_.begin() + at, items.begin(), items.end());
    upNextCount_ += added;
    publishQueue();
    if (!restorePending_) {
      try {
        // `tracks` is moved away last, after the window and the media items were filled from it.
        co_await activePlayer().insertSources(at, std::move(tracks));
      } catch (...) {
      }
    }
  }
  scheduleSnapshot();
}

// Removes matching tracks that are still to come, pending or loaded; the current track and the
// played ones stay even if they match.
kit::Task<void> PlayerController::removeUpcoming(std::function<bool(const Track&)> pred) {
  resetCrossfadePrep();
  const std::size_t before = pending_.size();
  std::erase_if(pending_, [&](const QueuedTrack& t) { return pred(*t); });
  bool changed = pending_.size() != before;
  const int g = queueGeneration_;
  if (!loadedWindow_.empty()) {
    const int c =
        std::clamp(currentIndex().value_or(0), 0, static_cast<int>(loadedWindow_.size()) - 1);
    // Going backwards keeps the indexes not yet visited valid. Size and generation are tested on
    // each pass, as the window may change while removeAt is awaited.
    for (int j = static_cast<int>(loadedWindow_.size()) - 1; j >= c + 1; --j) {
      if (g != queueGeneration_ || j >= static_cast<int>(loadedWindow_.size())) break;
      if (!pred(loadedWindow_[j])) continue;
      // With c = 4 and three tracks up next, indexes 5 to 7 are theirs; removing index 6 lowers
      // the count to 2.
      if (upNextCount_ > 0 && j <= c + upNextCount_) --upNextCount_;
      loadedWindow_.erase(loadedWindow_.begin() + j);
      if (j < static_cast<int>(mediaItems_.size())) mediaItems_.erase(mediaItems_.begin() + j);
      if (!restorePending_) {
        try {
          co_await activePlayer().removeAt(j);
        } catch (...) {
        }
      }
      changed = true;
    }
  }
  if (changed && g == queueGeneration_) {
    publishQueue();
    scheduleSnapshot();
  }
}

void PlayerController::removePendingWhere(const std::function<bool(const Track&)>& pred) {
  const std::size_t before = pending_.size();
  std::erase_if(pending_, [&](const QueuedTrack& t) { return pred(*t); });
  if (pending_.size() != before) scheduleSnapshot();
}

kit::Task<void> PlayerController::toggleShuffle() {
  if (room) {
    services_.toast("В общей комнате порядок общий");
    co_return;
  }
  resetCrossfadePrep();
  const bool on = !shuffle.value();
  // The switch is set even when nothing is loaded; from here on the method just reorders an
  // existing queue.
  shuffle.set(on);
  if (loadedWindow_.empty()) co_return;
  const int g = ++queueGeneration_;
  upNextCount_ = 0;
  const int r =
      std::clamp(currentIndex().value_or(0), 0, static_cast<int>(loadedWindow_.size()) - 1);
  // A copy, because `same` refers to it while the window is being changed.
  const Track cur = loadedWindow_[r];
  auto same = [&](const Track& t) { return t.source == cur.source && t.id == cur.id; };
  std::mt19937 rng{std::random_device{}()};
  QueuedTracks list;
  // Turning shuffle on with a given list deals all of it again, tracks already played included,
  // leaving out the current one.
  if (on && givenOrder_ && givenOrder_->size() >= 2) {
    list = queuedFrom(givenOrder_);
    auto it =
        std::find_if(list.begin(), list.end(), [&](const QueuedTrack& t) { return same(*t); });
    if (it != list.end()) list.erase(it);
    std::shuffle(list.begin(), list.end(), rng);
  } else if (on) {
    // Without a given list just the upcoming tracks are shuffled. Their order is remembered first,
    // unless one is already kept, so that turning shuffle off can restore it.
    list = windowTail(r + 1);
    if (!orderBeforeShuffle_) orderBeforeShuffle_ = list;
    std::shuffle(list.begin(), list.end(), rng);
  } else if (givenOrder_ && !givenOrder_->empty()) {
    // Turning shuffle off resumes the given order after the current track: found at index 3, play
    // goes on from index 4.
    auto it = std::find_if(givenOrder_->begin(), givenOrder_->end(), same);
    if (it != givenOrder_->end())
      list = queuedFrom(givenOrder_, std::size_t(std::next(it) - givenOrder_->begin()));
  } else if (!orderBeforeShuffle_) {
    list = windowTail(r + 1);
  } else {
    // The remembered order comes back without the tracks in the window up to the current one,
    // which would otherwise play again.
    std::set<std::string> played;
    for (int k = 0; k <= r; ++k) played.insert(trackKey(loadedWindow_[k]));
    for (const auto& t : *orderBeforeShuffle_)
      if (!played.count(trackKey(*t))) list.push_back(t);
    orderBeforeShuffle_.reset();
  }
  for (int j = static_cast<int>(loadedWindow_.size()) - 1; j > r; --j) {
    if (g != queueGeneration_ || j >= static_cast<int>(loadedWindow_.size())) co_return;
    loadedWindow_.erase(loadedWindow_.begin() + j);
    if (j < static_cast<int>(mediaItems_.size())) mediaItems_.erase(mediaItems_.begin() + j);
    if (!restorePending_) {
      try {
        co_await activePlayer().removeAt(j);
      } catch (...) {
      }
    }
  }
  if (g != queueGeneration_) co_return;
  const std::size_t take = std::min<std::size_t>(25, list.size());
  std::vector<Track> first;
  for (std::size_t k = 0; k < take; ++k) first.push_back(*list[k]);
  for (const auto& t : first) {
    loadedWindow_.push_back(t);
    mediaItems_.push_back(toMediaItem(t));
  }
  pending_.assign(list.begin() + take, list.end());
  publishQueue();
  if (!restorePending_ && !first.empty()) {
    try {
      co_await activePlayer().addSources(std::move(first));
    } catch (...) {
    }
  }
  // The new list may be short, so the window is extended at once, for instance by a continuation
  // after the last track.
  co_await extendLoadedWindow(r);
  scheduleSnapshot();
}

void applyWaveBansToQueue(const std::vector<WaveBan>& bans) {
  try {
    if (bans.empty()) return;
    // The set is shared because the predicate is copied into a spawned task that can outlive this
    // call.
    auto banned = std::make_shared<std::set<std::string>>();
    // Names that normalise to nothing are skipped: an empty key would match each track whose
    // artist also normalises to nothing.
    for (const auto& b : bans)
      if (auto k = normalizeArtistKey(b.name); !k.empty()) banned->insert(k);
    if (banned->empty()) return;
    PlayerController* c = playerController();
    if (!c) return;
    auto pred = [banned](const Track& t) {
      return banned->count(normalizeArtistKey(t.artist)) > 0;
    };
    // A wave loses banned artists from its loaded upcoming tracks too; any other queue loses them
    // just from pending_.
    if (c->waveMode())
      kit::spawn(c->removeUpcoming(pred));
    else
      c->removePendingWhere(pred);
  } catch (...) {
  }
}

}  // namespace zevo::ui
