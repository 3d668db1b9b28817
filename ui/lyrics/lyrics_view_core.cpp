/*
 * Holds the state behind a lyrics view and updates it from the track, the lyrics revision signal,
 * the player's duration and the user's actions. Text comes from the cache or a fetch, passes
 * through shownForm into result_, and updateCurrentLine then picks the line for the player's
 * position. start has to run first, since it subscribes and sets the track key that the later
 * steps compare and store under. The loading coroutines carry the key they began with and drop
 * their answer when it no longer matches.
 */
#include "ui/lyrics/lyrics_view_core.h"

#include <cmath>

#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/lyrics/lyrics_ops.h"
#include "ui/lyrics/lyrics_playback.h"
#include "ui/lyrics/lyrics_timing.h"
#include "ui/lyrics/lyrics_values.h"

namespace zevo::ui {

LyricsViewCore::LyricsViewCore(kit::StateBase& owner, Options options)
    : owner_(owner), options_(options) {}

LyricsViewCore::~LyricsViewCore() {
  stop();
}

void LyricsViewCore::start(const core::Track& track) {
  track_ = track;
  // The subscriptions come before the load, so a change signalled while loading is heard.
  revisionSub_ = lyricsRevision().listen([this] { onLyricsRevision(); });
  if (LyricsPlayback* p = lyricsPlaybackOrNull())
    durationSub_ = p->onDuration([this](std::optional<double> d) { onDuration(d); });
  loadForTrack();
}

void LyricsViewCore::trackChanged(const core::Track& track) {
  const bool same = trackMatchKey(track) == trackKey_;
  // Replaced even when the key is the same, so new details such as the duration take effect
  // without loading the text again.
  track_ = track;
  if (same) return;
  lineKeys_.clear();
  setCurrentLine(-1);
  loadForTrack();
}

void LyricsViewCore::stop() {
  *alive_ = false;
  revisionSub_.cancel();
  durationSub_.cancel();
  tasks_.cancel();
}

// Both copies must change together: currentLine_ is what the core compares against, and line_
// notifies its listeners without a rebuild of the view.
void LyricsViewCore::setCurrentLine(int i) {
  currentLine_ = i;
  line_.set(i);
}

// setState is only for a mounted owner; otherwise fn runs directly, so the core's own state still
// gets the change.
void LyricsViewCore::rebuild(const std::function<void()>& fn) {
  if (owner_.mounted())
    owner_.setState(fn);
  else if (fn)
    fn();
}

// result_ holds this form, so a cached text must pass through here before it is compared with
// result_.
LyricsResult LyricsViewCore::shownForm(const LyricsResult& r) const {
  return options_.promoteTimedPlain ? promoteTimedPlain(r, track_) : r;
}

std::string LyricsViewCore::sourceName() const {
  if (result_)
    if (auto n = lyricsSourceName(result_->source)) return *n;
  return sourceName_.value_or("LRCLIB");
}

// Shows a cached text at once or enters the loading state and fetches. Timing is read again in
// both cases, because the synchronous values are neutral until the stored ones have loaded.
void LyricsViewCore::loadForTrack() {
  trackKey_ = trackMatchKey(track_);
  variant_ = cachedLyricsVariant(track_);
  offset_ = lyricsOffsetFor(trackKey_);
  tempo_ = lyricsTempoFor(trackKey_);
  OptLyrics cached = cachedLyrics(track_);
  if (!cached) {
    result_.reset();
    sourceName_.reset();
    loading_ = true;
    failed_ = false;
    setCurrentLine(-1);
    tasks_.spawn(loadLyrics(trackKey_));
  } else {
    const std::optional<std::string> firstName = cached->label;
    if (auto d = realLyricsDuration(trackKey_, 11)) {
      rescaleLyricsForDuration(track_, *d);
      // Rescaling reports its outcome through the cache, so the entry is read again; if there is
      // none now, the first one stays.
      if (OptLyrics again = cachedLyrics(track_)) cached = std::move(again);
    }
    result_ = shownForm(cached->result);
    // The panel names the text of the second lookup, the player view keeps
    // the first lookup's name.
    sourceName_ = options_.promoteTimedPlain ? cached->label : firstName;
    loading_ = false;
    failed_ = false;
    updateCurrentLine(options_.promoteTimedPlain);
  }
  tasks_.spawn(reloadTiming(trackKey_));
}

kit::Task<void> LyricsViewCore::loadLyrics(std::string key) {
  // A copy, because track_ can be replaced while the fetch is suspended.
  const core::Track track = track_;
  OptLyrics answer;
  bool failed = false;
  try {
    answer = co_await fetchLyrics(track);
    if (options_.promoteTimedPlain) {
      if (!answer) {
        if (OptLyrics engine = co_await lookupEngineLyrics(track); engine) {
          LyricsResult promoted = promoteTimedPlain(engine->result, track);
          // The engine's answer counts only if something is left to show after promotion.
          if (!promoted.isEmpty())
            answer = LyricsAnswer{std::move(promoted), std::string("LRCLIB")};
        }
      }
    } else if (auto d = realLyricsDuration(key, 11)) {
      rescaleLyricsForDuration(track, *d);
      if (OptLyrics again = cachedLyrics(track)) answer = std::move(again);
    }
  } catch (...) {
    // The error is only noted here, so that a failure for a former track cannot mark the present
    // one as failed.
    failed = true;
  }
  if (!owner_.mounted() || trackKey_ != key) co_return;
  rebuild([&] {
    loading_ = false;
    if (failed) {
      failed_ = true;
      return;
    }
    // No answer without an exception is not a failure: result_ becomes empty and failed_ stays
    // false, which lets a view tell the two apart.
    result_ = answer ? std::optional(shownForm(answer->result)) : std::nullopt;
    sourceName_ = answer ? answer->label : std::nullopt;
    variant_ = cachedLyricsVariant(track_);
    failed_ = false;
    updateCurrentLine(options_.promoteTimedPlain);
  });
}

kit::Task<void> LyricsViewCore::reloadTiming(std::string key) {
  const double offset = co_await readLyricsOffset(key);
  const double tempo = co_await readLyricsTempo(key);
  if (!owner_.mounted() || trackKey_ != key) co_return;
  // Skips the rebuild when the loaded values match those loadForTrack already took.
  if (std::abs(offset - offset_) <= 1e-6 && std::abs(tempo - tempo_) <= 1e-6) co_return;
  rebuild([&] {
    offset_ = offset;
    tempo_ = tempo;
    updateCurrentLine(false);
  });
}

// The signal does not say what changed, so text, timing and variant are each compared with what is
// held, and nothing is rebuilt when all agree. Offset and tempo are assigned first, because
// showResult picks the line with them.
void LyricsViewCore::onLyricsRevision() {
  if (!owner_.mounted()) return;
  const double offset = lyricsOffsetFor(trackKey_), tempo = lyricsTempoFor(trackKey_);
  bool timing = false;
  if (std::abs(offset - offset_) > 1e-6) offset_ = offset, timing = true;
  if (std::abs(tempo - tempo_) > 1e-6) tempo_ = tempo, timing = true;
  OptLyrics cached = cachedLyrics(track_);
  const int v = cachedLyricsVariant(track_);
  if (cached) {
    LyricsResult r = shownForm(cached->result);
    if (!(result_ && r == *result_ && cached->label == sourceName_)) {
      rebuild([&] { showResult(std::move(r), cached->label, v); });
      return;
    }
  }
  if (v != variant_)
    variant_ = v;
  else if (!timing)
    return;
  rebuild([&] { updateCurrentLine(false); });
}

void LyricsViewCore::onDuration(std::optional<double> d) {
  // The negated comparison turns away NaN as well as durations of 10 s or less.
  if (!owner_.mounted() || !d || !(*d > 10)) return;
  if (!realLyricsDuration(trackKey_, 0)) return;
  rescaleLyricsForDuration(track_, std::round(*d * 1000) / 1000);
}

int LyricsViewCore::currentLineAt(double position) const {
  if (!result_ || result_->synced.empty()) return -1;
  return syncedLineIndexAt(result_->synced, position, options_.lead, offset_, tempo_);
}

// Only reports the new index. Until updateCurrentLine stores it, the same position keeps returning
// it.
std::optional<int> LyricsViewCore::lineAt(double position) {
  const int i = currentLineAt(position);
  if (i == currentLine_) return std::nullopt;
  return i;
}

void LyricsViewCore::updateCurrentLine(bool scroll, std::optional<double> position) {
  const int before = currentLine_;
  if (!position) {
    LyricsPlayback* p = lyricsPlaybackOrNull();
    position = p ? p->positionSec() : 0;
  }
  setCurrentLine(currentLineAt(*position));
  // Fires only on the step from no line to a line, so code that wants the jump sets the line to -1
  // beforehand.
  if (currentLine_ >= 0 && before < 0 && scroll && hooks.firstLine) hooks.firstLine(currentLine_);
}

// The keys and the current line index the old text, so they are cleared before result_ is
// replaced. The shown hook runs last, when the new state is complete.
void LyricsViewCore::showResult(LyricsResult r, std::optional<std::string> name, int v) {
  lineKeys_.clear();
  setCurrentLine(-1);
  // kNever is half the smallest 64-bit value, so subtracting it from a clock reading does not
  // overflow.
  lastUserScrollMs = kNever;
  // Raised only here; loading a new track does not change it.
  ++generation_;
  // Read before r is moved from.
  const bool synced = !r.synced.empty();
  result_ = std::move(r);
  sourceName_ = std::move(name);
  variant_ = v;
  loading_ = false;
  failed_ = false;
  updateCurrentLine(false);
  if (hooks.shown) hooks.shown(synced);
}

void LyricsViewCore::seekToLine(int i, bool limitToEnd) {
  if (!result_ || i < 0 || i >= int(result_->synced.size())) return;
  LyricsPlayback* p = lyricsPlaybackOrNull();
  if (!p) return;
  double target = lineTimeToPosition(result_->synced[size_t(i)].time_sec, offset_, tempo_);
  if (limitToEnd) {
    std::optional<double> d = p->durationSec();
    if (!d) d = std::round(track_.duration_sec * 1000) / 1000;
    // Stops 1.8 s short of the end, so a tap on a late line does not finish the track: with a
    // duration of 200, a target of 199.5 becomes 198.2.
    if (*d > 4) target = std::min(target, std::max(0.0, *d - 1.8));
  }
  // The player is a parameter, not a capture: captures live in the lambda object, which is gone
  // once this method returns, while the coroutine may still be suspended.
  auto seek = [](LyricsPlayback* pb, std::int64_t ms) -> kit::Task<void> {
    try {
      co_await pb->seekMs(ms);
    } catch (...) {
    }
  };
  tasks_.spawn(seek(p, std::int64_t(std::llround(target * 1000))));
}

void LyricsViewCore::stepOffset(double delta) {
  if (auto v = steppedLyricsOffset(offset_, delta)) applyOffset(*v);
}
void LyricsViewCore::resetOffset() {
  if (std::abs(offset_) >= 1e-6) applyOffset(0);
}
void LyricsViewCore::stepTempo(double delta) {
  if (auto v = steppedLyricsTempo(tempo_, delta)) applyTempo(*v);
}
void LyricsViewCore::resetTempo() {
  if (std::abs(tempo_ - 1) >= 1e-6) applyTempo(1);
}
// The value is set before it is stored, so the revision raised by the store finds no difference in
// onLyricsRevision and causes no second rebuild.
void LyricsViewCore::applyOffset(double v) {
  rebuild([&] {
    offset_ = v;
    updateCurrentLine(false);
  });
  tasks_.spawn(setLyricsOffset(trackKey_, v));
}
void LyricsViewCore::applyTempo(double v) {
  rebuild([&] {
    tempo_ = v;
    updateCurrentLine(false);
  });
  tasks_.spawn(setLyricsTempo(trackKey_, v));
}

// The step sizes must match the amounts that lyricsMenuEntries prints beside the entries.
void LyricsViewCore::perform(LyricsMenuAction a) {
  switch (a) {
    case LyricsMenuAction::earlier:
      stepOffset(-0.5);
      break;
    case LyricsMenuAction::later:
      stepOffset(0.5);
      break;
    case LyricsMenuAction::reset:
      resetOffset();
      break;
    case LyricsMenuAction::tempoSlower:
      stepTempo(-0.05);
      break;
    case LyricsMenuAction::tempoFaster:
      stepTempo(0.05);
      break;
    case LyricsMenuAction::tempoReset:
      resetTempo();
      break;
    case LyricsMenuAction::cycle:
      reload(false);
      break;
  }
}

void LyricsViewCore::reload(bool refresh) {
  tasks_.spawn(reloadTask(refresh));
}

kit::Task<void> LyricsViewCore::reloadTask(bool refresh) {
  if (refreshing_) co_return;
  const std::string key = trackKey_;
  // With no text on screen there is no variant to move on from, so the request becomes a fresh
  // fetch.
  const bool refreshMode = refresh || !result_;
  // onLyricsRevision can put the new text into result_ during the await, so "nothing new" is
  // judged against these copies.
  const std::optional<LyricsResult> before = result_;
  const std::optional<std::string> beforeName = sourceName_;
  const std::optional<double> real = realLyricsDuration(key, 11);
  rebuild([&] {
    refreshing_ = true;
    failed_ = false;
  });
  const core::Track track = track_;
  OptLyrics answer;
  bool failed = false;
  try {
    if (refreshMode)
      answer = co_await fetchLyrics(track, 0, true);
    else
      answer = co_await nextLyricsVariant(track, real);
  } catch (...) {
    failed = true;
  }
  if (!owner_.mounted() || trackKey_ != key) co_return;
  if (failed) {
    rebuild([&] {
      loading_ = false;
      refreshing_ = false;
      // With a text on screen a failed reload keeps it and shows no error state.
      if (!result_) failed_ = true;
    });
    co_return;
  }
  // The cache entry wins over the returned answer, so that what is shown agrees with what
  // onLyricsRevision compares.
  if (OptLyrics cached = cachedLyrics(track)) answer = std::move(cached);
  const int v = cachedLyricsVariant(track);
  bool nothingNew = false;
  rebuild([&] {
    refreshing_ = false;
    if (!answer) {
      variant_ = v;
      loading_ = false;
      nothingNew = true;
      return;
    }
    LyricsResult r = shownForm(answer->result);
    nothingNew = before && r == *before && answer->label == beforeName;
    // This compares with the present state, not the starting one. If onLyricsRevision has already
    // shown the text, showing it again would reset the scroll a second time.
    if (result_ && r == *result_ && answer->label == sourceName_) {
      variant_ = v;
      loading_ = false;
    } else {
      showResult(std::move(r), answer->label, v);
    }
  });
  if (!refreshMode && nothingNew && hooks.nothingElse) hooks.nothingElse();
}

std::vector<LyricsMenuEntry> LyricsViewCore::menu(const std::string& title) const {
  return lyricsMenuEntries(result_, title, offset_, tempo_, refreshing_);
}

// Looks up without creating a key, unlike lineKey. The pointer stays valid until a new text or
// track clears the map.
const kit::GlobalKey* LyricsViewCore::findLineKey(int i) const {
  auto it = lineKeys_.find(i);
  return it == lineKeys_.end() ? nullptr : &it->second;
}

}  // namespace zevo::ui
