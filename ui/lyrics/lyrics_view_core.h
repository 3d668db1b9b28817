#pragma once
// The state and the steps both lyrics views share: which track and text
// they show, loading, refreshing and failure, the variant, the per-track
// offset and tempo, the current line at the player's position, the user's
// timing actions, reloads and the next variant, and the answers to new
// lyrics, new timing and a newly known duration. Each view owns one, keeps
// its own screens and scrolling, and hears back through the hooks. Every
// asynchronous step checks that the view still exists and still shows the
// track it started with. Main thread only.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "contract/track.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/key.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/lyrics/lyrics_fetch.h"
#include "ui/lyrics/lyrics_timing_rules.h"

namespace zevo::ui {

class LyricsViewCore {
 public:
  struct Options {
    double lead = 0.22;             // s added to the position
    bool promoteTimedPlain = true;  // LyricsPanel shows tagged plain text as lines
  };
  struct Hooks {
    // The current line became known for a freshly shown text (jump there).
    std::function<void(int line)> firstLine;
    // A new text is shown (the views reset their scroll).
    std::function<void(bool synced)> shown;
    // "Другой текст" brought nothing new.
    std::function<void()> nothingElse;
  };
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min() / 2;

  LyricsViewCore(kit::StateBase& owner, Options options);
  ~LyricsViewCore();
  Hooks hooks;

  // Creation and a new track (by trackMatchKey); the views call them.
  void start(const core::Track& track);
  void trackChanged(const core::Track& track);
  void stop();

  // The player's position moved; the new current line when it changed.
  std::optional<int> lineAt(double position);
  int currentLineAt(double position) const;
  // Recomputes the current line (no rebuild); calls firstLine when a line
  // became current and `scroll` is on.
  void updateCurrentLine(bool scroll, std::optional<double> position = {});

  void stepOffset(double delta);
  void resetOffset();
  void stepTempo(double delta);
  void resetTempo();
  void perform(LyricsMenuAction a);
  // The refresh button (refresh on) and "Другой текст" (off).
  void reload(bool refresh);
  void seekToLine(int i, bool limitToEnd);

  // What the views show.
  const core::Track& track() const { return track_; }
  const std::string& trackKey() const { return trackKey_; }
  const std::optional<LyricsResult>& result() const { return result_; }
  std::string sourceName() const;
  bool loading() const { return loading_; }
  bool refreshing() const { return refreshing_; }
  bool failed() const { return failed_; }
  int generation() const { return generation_; }
  int currentLine() const { return currentLine_; }
  // Notifies every change of the current line (lines follow it alone).
  const kit::ValueNotifier<int>& currentLineListenable() const { return line_; }
  double offset() const { return offset_; }
  double tempo() const { return tempo_; }
  bool synced() const { return result_ && !result_->synced.empty(); }
  std::vector<LyricsMenuEntry> menu(const std::string& title) const;
  kit::GlobalKey& lineKey(int i) { return lineKeys_[i]; }
  const kit::GlobalKey* findLineKey(int i) const;
  std::int64_t lastUserScrollMs = kNever;

 private:
  void loadForTrack();
  kit::Task<void> loadLyrics(std::string key);
  kit::Task<void> reloadTiming(std::string key);
  kit::Task<void> reloadTask(bool refresh);
  void onLyricsRevision();
  void onDuration(std::optional<double> d);
  void showResult(LyricsResult r, std::optional<std::string> name, int variant);
  LyricsResult shownForm(const LyricsResult& r) const;
  void applyOffset(double v);
  void applyTempo(double v);
  void rebuild(const std::function<void()>& fn);
  void setCurrentLine(int i);

  kit::StateBase& owner_;
  Options options_;
  core::Track track_;
  std::string trackKey_;
  std::optional<LyricsResult> result_;
  std::optional<std::string> sourceName_;
  bool loading_ = true, refreshing_ = false, failed_ = false;
  int variant_ = 0, generation_ = 0, currentLine_ = -1;
  double offset_ = 0, tempo_ = 1;
  kit::ValueNotifier<int> line_{-1};
  std::map<int, kit::GlobalKey> lineKeys_;
  kit::Subscription revisionSub_, durationSub_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  kit::TaskScope tasks_;  // last: chains end before the state they use
};

}  // namespace zevo::ui
