#include "ui/lyrics/lyrics_panel.h"

#include <cairo.h>

#include <any>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "toolkit/async/task.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/i18n/translate.h"
#include "ui/catalogue/matching/text_match.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/lyrics/lyrics_fetch.h"
#include "ui/lyrics/lyrics_ops.h"
#include "ui/lyrics/lyrics_playback.h"
#include "ui/lyrics/lyrics_timing.h"
#include "ui/lyrics/lyrics_timing_rules.h"
#include "ui/lyrics/lyrics_values.h"
#include "ui/lyrics/lyrics_view_parts.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

constexpr std::int64_t kFollowPauseMs = 4000;

class LyricsPanelState : public kit::State<LyricsPanel> {
 public:
  void initState() override {
    revisionSub_ = lyricsRevision().listen([this] { onLyricsRevision(); });
    if (LyricsPlayback* p = lyricsPlaybackOrNull()) {
      positionSub_ = p->onPosition([this](double pos) { onPosition(pos); });
      durationSub_ = p->onDuration([this](std::optional<double> d) { onDuration(d); });
    }
    loadForTrack();
  }

  void didUpdateView(const LyricsPanel& old) override {
    if (trackMatchKey(old.track) == trackMatchKey(view().track)) return;
    lineKeys_.clear();
    currentLine_ = -1;
    lastUserScrollMs_ = kNever;
    if (scroll_->hasContentDimensions()) scroll_->jumpTo(0);
    loadForTrack();
  }

  void dispose() override {
    revisionSub_.cancel();
    positionSub_.cancel();
    durationSub_.cancel();
    tasks_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override;

 private:
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min() / 2;

  // ---- loading ----
  void loadForTrack() {
    const core::Track& track = view().track;
    trackKey_ = trackMatchKey(track);
    variant_ = cachedLyricsVariant(track);
    offset_ = lyricsOffsetFor(trackKey_);
    tempo_ = lyricsTempoFor(trackKey_);
    OptLyrics cached = cachedLyrics(track);
    if (!cached) {
      result_.reset();
      sourceName_.reset();
      loading_ = true;
      failed_ = false;
      currentLine_ = -1;
      tasks_.spawn(loadLyrics(trackKey_));
    } else {
      if (auto d = realLyricsDuration(trackKey_, 11)) {
        rescaleLyricsForDuration(track, *d);
        if (OptLyrics again = cachedLyrics(track)) cached = std::move(again);
      }
      result_ = promoteTimedPlain(cached->result, track);
      sourceName_ = cached->label;
      loading_ = false;
      failed_ = false;
      updateCurrentLine(true);
    }
    tasks_.spawn(reloadTiming(trackKey_));
  }

  kit::Task<void> loadLyrics(std::string key) {
    const core::Track track = view().track;
    OptLyrics answer;
    bool failed = false;
    try {
      answer = co_await fetchLyrics(track);
      if (!answer) {
        if (OptLyrics engine = co_await lookupEngineLyrics(track)) {
          LyricsResult promoted = promoteTimedPlain(engine->result, track);
          if (!promoted.isEmpty())
            answer = LyricsAnswer{std::move(promoted), std::string("LRCLIB")};
        }
      }
    } catch (...) {
      failed = true;
    }
    if (!mounted() || trackKey_ != key) co_return;
    setState([&] {
      loading_ = false;
      if (failed) {
        failed_ = true;
        return;
      }
      result_ =
          answer ? std::optional(promoteTimedPlain(answer->result, view().track)) : std::nullopt;
      sourceName_ = answer ? answer->label : std::nullopt;
      variant_ = cachedLyricsVariant(view().track);
      failed_ = false;
      updateCurrentLine(true);
    });
  }

  kit::Task<void> reloadTiming(std::string key) {
    const double offset = co_await readLyricsOffset(key);
    const double tempo = co_await readLyricsTempo(key);
    if (!mounted() || trackKey_ != key) co_return;
    if (std::abs(offset - offset_) <= 1e-6 && std::abs(tempo - tempo_) <= 1e-6) co_return;
    setState([&] {
      offset_ = offset;
      tempo_ = tempo;
      updateCurrentLine(false);
    });
  }

  void onLyricsRevision() {
    if (!mounted()) return;
    const core::Track& track = view().track;
    const double offset = lyricsOffsetFor(trackKey_), tempo = lyricsTempoFor(trackKey_);
    bool timing = false;
    if (std::abs(offset - offset_) > 1e-6) offset_ = offset, timing = true;
    if (std::abs(tempo - tempo_) > 1e-6) tempo_ = tempo, timing = true;
    OptLyrics cached = cachedLyrics(track);
    const int v = cachedLyricsVariant(track);
    if (cached) {
      LyricsResult r = promoteTimedPlain(cached->result, track);
      if (!(result_ && r == *result_ && cached->label == sourceName_)) {
        setState([&] { showResult(std::move(r), cached->label, v); });
        return;
      }
    }
    if (v != variant_) {
      variant_ = v;
    } else if (!timing) {
      return;
    }
    setState([&] { updateCurrentLine(false); });
  }

  void onDuration(std::optional<double> d) {
    if (!mounted() || !d || !(*d > 10)) return;
    if (!realLyricsDuration(trackKey_, 0)) return;
    rescaleLyricsForDuration(view().track, std::round(*d * 1000) / 1000);
  }

  // ---- the current line ----
  int currentLineAt(double position) const {
    if (!result_ || result_->synced.empty()) return -1;
    return syncedLineIndexAt(result_->synced, position, kLyricsPanelLead, offset_, tempo_);
  }

  static double playerPosition() {
    LyricsPlayback* p = lyricsPlaybackOrNull();
    return p ? p->positionSec() : 0;
  }

  void updateCurrentLine(bool scroll) {
    const int before = currentLine_;
    currentLine_ = currentLineAt(playerPosition());
    if (currentLine_ >= 0 && before < 0 && scroll)
      afterFrame([this, i = currentLine_] { scrollToLine(i, true); });
  }

  void onPosition(double position) {
    if (!mounted()) return;
    const int i = currentLineAt(position);
    if (i == currentLine_) return;
    const bool first = currentLine_ < 0;
    setState([&] { currentLine_ = i; });
    if (i < 0) return;
    if (!first && lyricsNowMs() - lastUserScrollMs_ <= kFollowPauseMs) return;
    afterFrame([this, i, first] { scrollToLine(i, first); });
  }

  void afterFrame(std::function<void()> fn) {
    if (!mounted()) return;
    std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
    kit::schedulerOf(context()).scheduleFrameCallback([weak, fn = std::move(fn)](kit::FrameTime) {
      if (auto s = weak.lock(); s && s->mounted()) fn();
    });
  }

  void scrollToLine(int i, bool jump) {
    auto it = lineKeys_.find(i);
    kit::Element* content = contentKey_.currentElement();
    if (it == lineKeys_.end() || !content || !scroll_->hasContentDimensions()) return;
    kit::Element* line = it->second.currentElement();
    if (!line || !line->renderNode() || !content->renderNode()) return;
    const kit::Rect r = line->renderNode()->rectIn(content->renderNode());
    const double anchor = view().large ? 0.35 : 0.34;
    double target = r.top + r.height() / 2 - scroll_->viewportDimension() * anchor;
    target = std::clamp(target, scroll_->minScrollExtent(), scroll_->maxScrollExtent());
    if (std::abs(target - scroll_->pixels()) < 2) return;
    const kit::AnimationQuality q = animationQualityOf(context());
    if (!jump && q != kit::AnimationQuality::off) {
      const int ms = q == kit::AnimationQuality::smooth ? (view().large ? 300 : 240) : 130;
      scroll_->animateTo(target, std::chrono::milliseconds(ms), kit::curves::easeOutCubic());
    } else {
      scroll_->jumpTo(target);
    }
  }

  void showResult(LyricsResult r, std::optional<std::string> name, int v) {
    lineKeys_.clear();
    currentLine_ = -1;
    lastUserScrollMs_ = kNever;
    ++generation_;
    const bool synced = !r.synced.empty();
    result_ = std::move(r);
    sourceName_ = std::move(name);
    variant_ = v;
    loading_ = false;
    failed_ = false;
    if (!synced) {
      afterFrame([this] {
        if (scroll_->hasContentDimensions()) scroll_->jumpTo(scroll_->minScrollExtent());
      });
    } else {
      updateCurrentLine(true);
    }
  }

  void seekToLine(int i) {
    if (!result_ || i < 0 || i >= int(result_->synced.size())) return;
    LyricsPlayback* p = lyricsPlaybackOrNull();
    if (!p) return;
    std::optional<double> d = p->durationSec();
    if (!d) d = std::round(view().track.duration_sec * 1000) / 1000;
    double target = lineTimeToPosition(result_->synced[size_t(i)].time_sec, offset_, tempo_);
    if (*d > 4) target = std::min(target, std::max(0.0, *d - 1.8));
    tasks_.spawn(seekQuietly(p, std::int64_t(std::llround(target * 1000))));
  }

  static kit::Task<void> seekQuietly(LyricsPlayback* p, std::int64_t ms) {
    try {
      co_await p->seekMs(ms);
    } catch (...) {
    }
  }

  // ---- the user's actions ----
  void stepOffset(double delta) {
    auto v = steppedLyricsOffset(offset_, delta);
    if (!v) return;
    applyOffset(*v);
  }
  void resetOffset() {
    if (std::abs(offset_) >= 1e-6) applyOffset(0);
  }
  void stepTempo(double delta) {
    auto v = steppedLyricsTempo(tempo_, delta);
    if (!v) return;
    applyTempo(*v);
  }
  void resetTempo() {
    if (std::abs(tempo_ - 1) >= 1e-6) applyTempo(1);
  }
  void applyOffset(double v) {
    setState([&] {
      offset_ = v;
      updateCurrentLine(false);
    });
    tasks_.spawn(setLyricsOffset(trackKey_, v));
  }
  void applyTempo(double v) {
    setState([&] {
      tempo_ = v;
      updateCurrentLine(false);
    });
    tasks_.spawn(setLyricsTempo(trackKey_, v));
  }

  kit::Task<void> reloadLyrics(bool refresh) {
    if (refreshing_) co_return;
    const std::string key = trackKey_;
    const bool refreshMode = refresh || !result_;
    const std::optional<double> real = realLyricsDuration(key, 11);
    setState([&] {
      refreshing_ = true;
      failed_ = false;
    });
    const core::Track track = view().track;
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
    if (!mounted() || trackKey_ != key) co_return;
    if (failed) {
      setState([&] {
        loading_ = false;
        refreshing_ = false;
        if (!result_) failed_ = true;
      });
      co_return;
    }
    if (OptLyrics cached = cachedLyrics(track)) answer = std::move(cached);
    const int v = cachedLyricsVariant(track);
    setState([&] {
      refreshing_ = false;
      if (!answer) {
        variant_ = v;
        loading_ = false;
        return;
      }
      LyricsResult r = promoteTimedPlain(answer->result, track);
      if (result_ && r == *result_ && answer->label == sourceName_) {
        variant_ = v;
        loading_ = false;
      } else {
        showResult(std::move(r), answer->label, v);
      }
    });
  }

  void perform(LyricsMenuAction a) {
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
        tasks_.spawn(reloadLyrics(false));
        break;
    }
  }

  void openOptionsMenu(kit::BuildContext& buttonCtx, const std::string& title) {
    if (menuOpen_) return;
    kit::RenderNode* node = buttonCtx.renderNode();
    if (!node) return;
    const kit::Rect anchor = node->rectIn(nullptr);
    std::vector<kit::MenuItem> items;
    std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
    for (const LyricsMenuEntry& e :
         lyricsMenuEntries(result_, title, offset_, tempo_, refreshing_)) {
      kit::MenuItem item;
      if (e.kind == LyricsMenuEntry::Kind::divider) {
        item.divider = true;
      } else if (e.kind == LyricsMenuEntry::Kind::header) {
        item.label = e.label;
        item.enabled = false;
      } else {
        item.label = e.label;
        item.secondLine = e.trailing;
        item.enabled = e.enabled;
        item.onSelected = [weak, a = *e.action] {
          if (auto s = weak.lock(); s && s->mounted()) s->perform(a);
        };
      }
      items.push_back(std::move(item));
    }
    setState([&] { menuOpen_ = true; });
    kit::MenuOptions o = lyricsMenuOptions(buttonCtx);
    kit::RoutePtr route = kit::showMenu(buttonCtx, anchor, std::move(items), o);
    if (!route) {
      setState([&] { menuOpen_ = false; });
      return;
    }
    route->onComplete = [weak](const std::any&) {
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->menuOpen_ = false; });
    };
  }

  // The heading of the shown state (the menu's title).
  std::string heading() const {
    if (!result_ || result_->isEmpty()) return translate("Текст песни");
    if (result_->instrumental && result_->synced.empty())
      return translate("Инструментал — без слов");
    const std::string name = shownSourceName();
    return translate(result_->synced.empty() ? "Текст" : "Синхронизировано") + " · " + name;
  }
  std::string shownSourceName() const {
    if (result_)
      if (auto n = lyricsSourceName(result_->source)) return *n;
    return sourceName_.value_or("LRCLIB");
  }

  ViewPtr syncedList(kit::BuildContext& ctx, const LyricsColors& colors);
  ViewPtr plainText(const LyricsColors& colors);
  ViewPtr controls(kit::BuildContext& ctx, const LyricsColors& colors);

  std::string trackKey_;
  std::optional<LyricsResult> result_;
  std::optional<std::string> sourceName_;
  bool loading_ = true, refreshing_ = false, failed_ = false, menuOpen_ = false, hovered_ = false;
  int variant_ = 0, generation_ = 0, currentLine_ = -1;
  double offset_ = 0, tempo_ = 1;
  std::map<int, kit::GlobalKey> lineKeys_;
  kit::GlobalKey contentKey_;
  std::int64_t lastUserScrollMs_ = kNever;
  std::shared_ptr<kit::ScrollController> scroll_ = std::make_shared<kit::ScrollController>();
  kit::Subscription revisionSub_, positionSub_, durationSub_;
  kit::TaskScope tasks_;  // last: chains end before the state they use
};

ViewPtr LyricsPanelState::syncedList(kit::BuildContext& ctx, const LyricsColors& colors) {
  const bool large = view().large;
  const auto& lines = result_->synced;
  kit::Children tiles;
  tiles.reserve(lines.size());
  std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
  const bool smooth = animationQualityOf(ctx) == kit::AnimationQuality::smooth;
  for (int i = 0; i < int(lines.size()); ++i) {
    auto [it, added] = lineKeys_.try_emplace(i);
    const LyricLineState st = lyricLineState(lines, currentLine_, i);
    const std::vector<std::string> parts = lyricLineParts(lines[size_t(i)].text);
    const LineLook look = panelLineLook(large, colors);
    ViewPtr tile = hoverBuilder(
        [look, st, parts, large, smooth](bool hovered) {
          ViewPtr content = lyricLineContent(look, st, parts, hovered);
          if (large && parts.size() == 1 && smooth)
            content = kit::animatedScale(
                st == LyricLineState::active ? 1.05 : 1.0, content,
                {.duration = std::chrono::milliseconds(220), .curve = kit::curves::easeOutCubic()});
          kit::BoxDecoration d;
          d.borderRadius = kit::BorderRadius::circular(14);
          if (large && hovered) d.color = look.text.withOpacity(0.04);
          return kit::decorated(d, kit::padding(large ? kit::EdgeInsets::only(10, 10, 22, 10)
                                                      : kit::EdgeInsets::only(6, 6, 8, 6),
                                                kit::align(kit::Alignment::centerLeft(), content)));
        },
        "pointer");
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = [weak, i] {
      if (auto s = weak.lock(); s && s->mounted()) s->seekToLine(i);
    };
    tiles.push_back(kit::keyed(it->second, kit::gestureDetector(std::move(g), tile)));
  }
  kit::ScrollOptions so;
  so.controller = scroll_;
  ViewPtr list = kit::scrollView(
      kit::padding(
          large ? kit::EdgeInsets::only(8, 40, 12, 110) : kit::EdgeInsets::only(12, 12, 12, 52),
          kit::keyed(
              contentKey_,
              kit::column(std::move(tiles), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min}))),
      so);
  kit::PointerHandlers h;
  h.onSignal = [weak](const kit::PointerEvent&, kit::PointerSignalResolver&) {
    if (auto s = weak.lock()) s->lastUserScrollMs_ = lyricsNowMs();
  };
  h.onMove = [weak](const kit::PointerEvent& e) {
    if (e.buttons != 0)
      if (auto s = weak.lock()) s->lastUserScrollMs_ = lyricsNowMs();
  };
  return kit::keyed(kit::Key("synced|" + trackKey_ + "|" + std::to_string(generation_)),
                    kit::listener(std::move(h), list, kit::HitBehavior::translucent));
}

ViewPtr LyricsPanelState::plainText(const LyricsColors& colors) {
  const bool large = view().large;
  kit::TextStyle t;
  t.weight = 500;
  t.size = large ? 18.5 : 15.5;
  t.height = large ? 1.72 : 1.62;
  t.color = colors.text.withOpacity(large ? 0.86 : 0.90);
  kit::ScrollOptions so;
  so.controller = scroll_;
  return kit::keyed(kit::Key("plain|" + trackKey_ + "|" + std::to_string(generation_)),
                    kit::scrollView(kit::padding(large ? kit::EdgeInsets::only(10, 36, 14, 72)
                                                       : kit::EdgeInsets::only(14, 10, 14, 48),
                                                 kit::text(result_->plain, t)),
                                    so));
}

ViewPtr LyricsPanelState::controls(kit::BuildContext&, const LyricsColors& colors) {
  std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
  const bool synced = result_ && !result_->synced.empty();
  LyricsControlsModel m;
  m.emphasised = hovered_ || menuOpen_ || refreshing_;
  m.refreshing = refreshing_;
  if (synced) {
    m.offsetLabel = lyricsOffsetLabel(offset_);
    m.tempoLabel = lyricsTempoLabel(tempo_);
  }
  m.onResetOffset = [weak] {
    if (auto s = weak.lock(); s && s->mounted()) s->resetOffset();
  };
  m.onResetTempo = [weak] {
    if (auto s = weak.lock(); s && s->mounted()) s->resetTempo();
  };
  const std::string title = heading();
  m.onOpenMenu = [weak, title](kit::BuildContext& buttonCtx) {
    if (auto s = weak.lock(); s && s->mounted()) s->openOptionsMenu(buttonCtx, title);
  };
  m.onHover = [weak](bool on) {
    if (auto s = weak.lock(); s && s->mounted() && s->hovered_ != on)
      s->setState([&] { s->hovered_ = on; });
  };
  m.buttonKey = "desktop_lyrics_options_btn";
  return lyricsControls(m, colors, LyricsControlsSize::panel);
}

ViewPtr LyricsPanelState::build(kit::BuildContext& ctx) {
  const bool large = view().large;
  const LyricsColors colors = lyricsColorsOf(ctx);
  std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
  auto refresh = [weak] {
    if (auto s = weak.lock(); s && s->mounted()) s->tasks_.spawn(s->reloadLyrics(true));
  };
  if (loading_) return kit::center(lyricsSpinner(large ? 24 : 32, large ? 2.2 : 3, colors.primary));
  const bool nothing = !result_ || result_->isEmpty();
  if (failed_ && nothing)
    return lyricsMessage({.text = translate("Сервис текстов сейчас недоступен — попробуй позже"),
                          .icon = large ? "music_note" : "",
                          .large = large,
                          .refresh = refresh,
                          .refreshing = refreshing_},
                         colors);
  ViewPtr body;
  if (nothing) {
    body = lyricsMessage({.text = translate("Текст для этой песни не нашёлся"),
                          .icon = large ? "lyrics" : "",
                          .large = large,
                          .refresh = refresh,
                          .refreshing = refreshing_},
                         colors);
  } else if (result_->instrumental && result_->synced.empty() && trimText(result_->plain).empty()) {
    body = lyricsMessage({.text = translate("Инструментал — без слов"),
                          .icon = large ? "music_note" : "",
                          .large = large,
                          .instrumental = true},
                         colors);
  } else if (!result_->synced.empty()) {
    body = syncedList(ctx, colors);
  } else {
    body = plainText(colors);
  }
  if (large) {
    if (!nothing && animationQualityOf(ctx) != kit::AnimationQuality::off)
      body = lyricsEdgeFade(body, colors.surface);
    return body;
  }
  return kit::stack(
      {kit::fill(body), kit::positioned({.right = 10, .bottom = 10}, controls(ctx, colors))},
      kit::Alignment::topLeft(), kit::StackFit::expand);
}

}  // namespace

std::unique_ptr<kit::StateBase> LyricsPanel::createState() const {
  return std::make_unique<LyricsPanelState>();
}

kit::ViewPtr lyricsPanel(const core::Track& track, bool large) {
  return kit::keyed(kit::Key((large ? "np_lyr_" : "side_lyr_") + trackMatchKey(track)),
                    std::make_shared<LyricsPanel>(track, large));
}

}  // namespace zevo::ui
