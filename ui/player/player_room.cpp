// Listen-together room queue following and the not-interested action.
#include <algorithm>
#include <exception>

#include "ui/player/player_controller.h"

namespace zevo::ui {

// Aligns the local queue with the room's. When the playing track is already the room's target, its
// source stays in the player and only the sources around it are replaced; otherwise the whole
// queue is started anew.
kit::Task<void> PlayerController::followRoomQueue(std::vector<Track> queue, int index) {
  if (queue.empty()) co_return;
  cancelFade();
  resetCrossfadePrep();
  const int n = static_cast<int>(queue.size());
  const int target = std::clamp(index, 0, n - 1);
  auto cur = currentTrack();
  if (restorePending_ || !cur || !activePlayer().currentIndex() ||
      trackKey(*cur) != trackKey(queue[target])) {
    PlayQueueOptions o;
    o.keepOrder = true;
    co_await playQueue(std::move(queue), target, o);
    co_return;
  }
  // Each await lets other work run. A newer queue change raises the generation, and this one then
  // stops at its next check.
  const int g = ++queueGeneration_;
  upNextCount_ = 0;
  rebuilding_ = true;
  // Clears the flag on every way out, early returns and exceptions included.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{rebuilding_};
  int c = std::clamp(*activePlayer().currentIndex(), 0, static_cast<int>(loadedWindow_.size()) - 1);
  auto removeRange = [this](int from, int to) -> kit::Task<void> {
    if (from >= to) co_return;
    // co_await is not allowed inside a catch handler, so the failure is noted here and the
    // one-by-one fallback runs after it. That goes from the highest index down, so a removal does
    // not shift those still to go.
    bool failed = false;
    try {
      co_await activePlayer().removeSources(from, to);
    } catch (...) {
      failed = true;
    }
    if (failed)
      for (int j = to - 1; j >= from; --j) {
        try {
          co_await activePlayer().removeAt(j);
        } catch (...) {
        }
      }
  };
  // The tail goes first, which leaves the playing source at index c.
  co_await removeRange(c + 1, static_cast<int>(activePlayer().sources().size()));
  if (g != queueGeneration_) co_return;
  // Up to five earlier tracks are kept: target 8 gives from 3, so before holds tracks 3 to 7.
  const int from = std::max(target - 5, 0);
  std::vector<Track> before(queue.begin() + from, queue.begin() + target);
  std::vector<Track> played(loadedWindow_.begin(), loadedWindow_.begin() + c);
  bool same = played.size() == before.size();
  for (std::size_t k = 0; same && k < played.size(); ++k)
    same = trackKey(played[k]) == trackKey(before[k]);
  const Track playing = loadedWindow_[c];
  if (same) {
    windowOffset_ = target - c;
  } else {
    // Moves the playing source to index 0; inserting before then puts it at before.size(), the new
    // c.
    co_await removeRange(0, c);
    if (g != queueGeneration_) co_return;
    try {
      co_await activePlayer().insertSources(0, before);
    } catch (...) {
    }
    played = before;
    c = static_cast<int>(before.size());
    windowOffset_ = from;
  }
  std::vector<Track> after(queue.begin() + target + 1, queue.end());
  // At most 25 following tracks are loaded now. With 40 tracks and target 8, 31 follow: 25 go into
  // upcoming, and pending_ is built from the list and that count.
  const std::size_t take = std::min<std::size_t>(25, after.size());
  std::vector<Track> upcoming(after.begin(), after.begin() + take);
  pending_ = queuedFrom(std::make_shared<const std::vector<Track>>(std::move(after)), take);
  loadedWindow_ = played;
  loadedWindow_.push_back(playing);
  loadedWindow_.insert(loadedWindow_.end(), upcoming.begin(), upcoming.end());
  currentWindowIndex_ = c;
  lastSeenIndex_ = c;
  // An already counted listen stays tied to the playing track at its new index.
  if (listenCountedIndex_) listenCountedIndex_ = c;
  mediaItems_.clear();
  for (const auto& t : loadedWindow_) mediaItems_.push_back(toMediaItem(t));
  publishQueue();
  if (!upcoming.empty() && g == queueGeneration_) {
    try {
      co_await activePlayer().addSources(std::move(upcoming));
    } catch (...) {
    }
  }
}

// Local tracks are dropped, and the toast appears only if none remain. A room must be attached,
// since it is used without a check.
kit::Task<void> PlayerController::sendToRoom(std::vector<Track> tracks, std::string position) {
  std::erase_if(tracks, [](const Track& t) { return t.source == "local"; });
  if (tracks.empty()) {
    services_.toast("Файлы с телефона недоступны в общей комнате");
    co_return;
  }
  co_await room->addTracks(std::move(tracks), std::move(position));
}

// Takes the track by value because it is read again after the await.
kit::Task<void> PlayerController::hideFromWave(Track t) {
  markOutcomeReported(t);
  std::exception_ptr failure;
  try {
    co_await services_.markNotInterested(t.source, t.id);
  } catch (...) {
    failure = std::current_exception();
  }
  services_.queueWaveFeedback(
      WaveFeedback{t.source, t.id, t.title, t.artist, "dislike", waveMode_, std::nullopt});
  // The dislike is sent either way; the caller learns that the local mark
  // did not take.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zevo::ui
