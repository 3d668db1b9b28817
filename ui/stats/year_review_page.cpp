/*
 * Shows the year in review as a full-page route: a card of timed stories that ends in the poster.
 * openYearReview pushes the route and finishes when it is closed; YearReviewState loads the recap,
 * then lets one animation controller drive both the progress bar and the step to the next story.
 * Keys, taps, swipes and buttons all end in the same few page operations, which keep the story
 * index and the timer in step. Everything outside the page is reached through YearReviewDeps, and
 * work that waits checks that the page still exists before touching it.
 */
#include "ui/stats/year_review_page.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>

#include "toolkit/async/completer.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/artist_avatars.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/stats/app_logo_mark.h"
#include "ui/stats/poster_files.h"
#include "ui/stats/stats_views.h"
#include "ui/stats/year_card.h"
#include "ui/stats/year_stories.h"
#include "ui/stats/year_style.h"

namespace zevo::ui {
using i18n::translate;
using kit::ViewPtr;
using namespace std::chrono_literals;

namespace {

constexpr kit::Duration kStoryTime = 7s;
// The poster story. It has no countdown, no pause button and no footer, so comparisons with this
// index decide much of the page's behaviour.
constexpr int kLastStory = kYearStoryCount - 1;

// Made once, because the route asks for it on each frame of its fade.
kit::CurvePtr routeCurve() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}

// Each story before the poster has fixed colours; the poster's are mixed with the theme like the
// poster itself. The clamp keeps the table lookup in range if the number of stories grows past its
// rows: such a story would reuse row 5.
std::array<kit::Color, 3> storyGradient(int story, kit::Color primary, kit::Color tertiary) {
  static const std::uint32_t stops[6][3] = {
      {0xFF0E132B, 0xFF1F184A, 0xFF10101F}, {0xFF101935, 0xFF1E3A5F, 0xFF0E1426},
      {0xFF23113A, 0xFF421A57, 0xFF130E22}, {0xFF102430, 0xFF14424E, 0xFF0D1520},
      {0xFF1D1638, 0xFF31215E, 0xFF0E1022}, {0xFF26162A, 0xFF491E3E, 0xFF120F1F}};
  if (story >= kLastStory)
    return {kit::Color::lerp(kit::Color::fromARGB(0xFF131836), primary, 0.25),
            kit::Color::fromARGB(0xFF121226),
            kit::Color::lerp(kit::Color::fromARGB(0xFF1B122E), tertiary, 0.22)};
  const auto& s = stops[std::clamp(story, 0, 5)];
  return {kit::Color::fromARGB(s[0]), kit::Color::fromARGB(s[1]), kit::Color::fromARGB(s[2])};
}

// A disabled button stays in the layout, dimmer and without a tap handler, so the card does not
// shift sideways at the first or last story.
ViewPtr roundButton(const char* icon, bool enabled, std::function<void()> onTap, double size = 44) {
  kit::BoxDecoration d;
  d.shape = kit::BoxShape::circle;
  d.color = yearWhite(enabled ? 0.12 : 0.05);
  d.border = kit::BorderSide{yearWhite(0.14), 1};
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  if (enabled) g.onTap = std::move(onTap);
  return kit::mouseRegion(
      {.cursor = enabled ? "pointer" : ""},
      kit::gestureDetector(
          std::move(g),
          kit::sizedBox(
              size, size,
              kit::decorated(
                  d, kit::center(shellIcon(icon, size * 0.5, yearWhite(enabled ? 0.95 : 0.3)))))));
}

// computing_ turns false in the same step that sets recap_, so code reached after the computing
// check may use recap_ directly. story_ stays within 0 and kLastStory because showStory, the one
// place that changes it, clamps it.
class YearReviewState : public kit::State<YearRecapPage> {
 public:
  void initState() override {
    timer_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), kStoryTime);
    // Each tick rebuilds the page, as the bar reads its fill from the timer. The mounted check
    // covers a tick that arrives when the page has left the tree.
    timerSub_ = timer_->listen([this] {
      if (mounted()) setState();
    });
    statusSub_ = timer_->statusChanges().listen([this] { timerStatusChanged(); });
    focus_ = std::make_shared<kit::FocusNode>();
    focus_->onKey = [this](const kit::KeyEvent& e) { return onKey(e); };
    focus_->requestFocus();
    // The timer is not started here: loadRecap starts it once there is something to show, so
    // loading does not eat into the first story's seven seconds.
    kit::spawn(loadRecap());
  }
  // The subscriptions hold a bare `this`, so they are cancelled before the controller they listen
  // to is destroyed.
  void dispose() override {
    timerSub_.cancel();
    statusSub_.cancel();
    timer_.reset();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    // Reports on every build, and since each timer tick causes a build, the listener also sees the
    // timer move.
    report();
    const kit::MediaData& media = kit::mediaOf(ctx);
    ViewPtr content;
    // The order of these cases matters: while computing, recap_ is empty and must not be read, and
    // stories() needs a recap with data.
    if (computing_) {
      content =
          kit::center(kit::sizedBox(36, 36, shellIcon("progress_activity", 36, yearWhite(1))));
    } else if (!recap_->hasData()) {
      content = emptyState();
    } else {
      content = stories(ctx, media.size);
    }
    return kit::focus(focus_, kit::colored(kit::Color::fromARGB(0xFF090B14), content));
  }

  // ---- page operations ----
  void showStory(int n) {
    const int i = std::clamp(n, 0, kLastStory);
    setState([&] { story_ = i; });
    timer_->stop();
    // The poster's segment is shown full at once. timerStatusChanged ignores a completion on the
    // last story, so setting the value to 1 does not try to go further.
    if (i == kLastStory) {
      timer_->setValue(1.0);
    } else if (!paused_) {
      timer_->forward(0.0);
    } else {
      // While paused the new story waits at the start of its time; togglePause then runs it from
      // 0.
      timer_->setValue(0.0);
    }
  }
  void nextStory() {
    if (story_ < kLastStory) showStory(story_ + 1);
  }
  // On the first story the clamp turns -1 into 0, so going back restarts that story's countdown.
  void previousStory() { showStory(story_ - 1); }
  void togglePause() {
    setState([&] { paused_ = !paused_; });
    if (paused_) {
      timer_->stop();
    } else if (story_ < kLastStory && recap_ && recap_->hasData()) {
      // Goes on from the value where the pause stopped it, unlike showStory, which starts from 0.
      // Nothing runs on the poster or before a recap with data is there.
      timer_->forward();
    }
  }
  void close() {
    if (!mounted()) return;
    if (kit::NavigatorState* nav = kit::navigatorOf(context())) nav->pop();
  }

 private:
  void report() {
    if (!view().deps->onProgress) return;
    YearReviewProgress p;
    p.computing = computing_;
    // "Empty" means a finished recap without data; while the recap is still being computed this is
    // false.
    p.empty = recap_ && !recap_->hasData();
    p.story = story_;
    p.paused = paused_;
    p.busy = busy_;
    p.timer = timer_ ? timer_->value() : 0;
    view().deps->onProgress(p);
  }

  bool onKey(const kit::KeyEvent& e) {
    // Reacts to the press alone, or the release of the same key would step a second time.
    // Returning true marks the key as handled.
    if (e.phase != kit::KeyPhase::down) return false;
    switch (e.key) {
      case kit::keys::kRight:
        nextStory();
        return true;
      case kit::keys::kLeft:
        previousStory();
        return true;
      case ' ':
        togglePause();
        return true;
      case kit::keys::kEscape:
        close();
        return true;
      default:
        return false;
    }
  }

  // Moves on when a story's time has run out. Stopping the timer for a pause does not give the
  // completed status, so a paused story stays.
  void timerStatusChanged() {
    if (!mounted() || !timer_) return;
    if (timer_->status() == kit::AnimationStatus::completed && story_ < kLastStory) nextStory();
  }

  kit::Task<void> loadRecap() {
    // Taken before the wait: the weak reference tells afterwards whether the state is still alive,
    // and the copied pointer keeps the dependencies alive while their function runs, even if the
    // page goes away.
    auto weak = weakThis<YearReviewState>();
    auto deps = view().deps;
    std::optional<YearRecap> recap;
    try {
      recap = co_await deps->computeRecap();
    } catch (...) {
    }
    // self must be tested first, since mounted() reads this object. Holding it also keeps the
    // state alive to the end of the function.
    auto self = weak.lock();
    // A failed computation keeps the spinner; Escape still closes.
    if (!self || !mounted() || !recap) co_return;
    setState([&] {
      recap_ = std::move(recap);
      computing_ = false;
    });
    // The user may have pressed pause or moved on while the recap was loading, so both are checked
    // before the countdown starts.
    if (recap_->hasData() && !paused_ && story_ < kLastStory) timer_->forward(0.0);
    if (!recap_->yearTopArtists.empty()) lookUpPicture(recap_->yearTopArtists.front().first);
  }

  // Remembers the name before starting, so a second call for the same artist does nothing. The old
  // picture is cleared at once, so that it is not shown beside another artist.
  void lookUpPicture(const std::string& name) {
    if (name.empty() || pictureArtist_ == name) return;
    pictureArtist_ = name;
    picture_.reset();
    setState();
    kit::spawn(resolvePicture(name));
  }
  kit::Task<void> resolvePicture(std::string name) {
    auto weak = weakThis<YearReviewState>();
    auto deps = view().deps;
    std::optional<std::string> url;
    try {
      if (deps->artistPicture) url = co_await deps->artistPicture(name);
    } catch (...) {
    }
    auto self = weak.lock();
    // An answer for an artist that is no longer the wanted one is dropped; without this a slow
    // lookup could overwrite a newer one. A failed lookup sets an empty picture.
    if (!self || !mounted() || pictureArtist_ != name) co_return;
    setState([&] { picture_ = url; });
  }

  ViewPtr emptyState() {
    kit::Gestures ok;
    ok.behavior = kit::HitBehavior::opaque;
    ok.onTap = [this] { close(); };
    kit::BoxDecoration button;
    button.color = kYearGold;
    button.borderRadius = kit::BorderRadius::circular(22);
    return kit::center(kit::constrained(
        kit::BoxConstraints(0, 380, 0, kit::kInfinity),
        kit::padding(
            24,
            kit::column(
                {appLogoMark(56, kYearGold), kit::sizedBox(std::nullopt, 18),
                 kit::text(translate("Итоги года 2026"), statsStyle(24, 900, yearWhite(1)),
                           {.align = kit::TextAlign::center}),
                 kit::sizedBox(std::nullopt, 10),
                 kit::text(translate("Послушай несколько треков — и здесь появятся твои "
                                     "персональные итоги 2026 года!"),
                           statsStyle(15, 500, yearWhite(0.75)), {.align = kit::TextAlign::center}),
                 kit::sizedBox(std::nullopt, 22),
                 kit::mouseRegion(
                     {.cursor = "pointer"},
                     kit::gestureDetector(
                         std::move(ok),
                         kit::decorated(button,
                                        kit::padding(kit::EdgeInsets::symmetric(28, 12),
                                                     kit::text(translate("Понятно"),
                                                               statsStyle(15, 800,
                                                                          kit::Color::fromARGB(
                                                                              0xFF141322)))))))},
                {.mainAxisSize = kit::MainAxisSize::min}))));
  }

  ViewPtr progressBar() {
    kit::Children segments;
    for (int i = 0; i < kYearStoryCount; ++i) {
      // Stories already passed are full, the current one follows the timer and later ones are
      // empty. On the third story at half its time the fills are 1, 1, 0.5 and then 0.
      const double fill = i < story_ ? 1.0 : i == story_ ? timer_->value() : 0.0;
      if (i > 0) segments.push_back(kit::sizedBox(4, std::nullopt));
      segments.push_back(kit::expanded(statsBar(fill, yearWhite(0.95), yearWhite(0.22), 3)));
    }
    return kit::row(std::move(segments));
  }

  ViewPtr header() {
    // Without a reviewOpen function the review counts as open, so no preview pill is shown.
    const bool open = !view().deps->reviewOpen || view().deps->reviewOpen();
    // The year shown literally, then the pill of a review opened early.
    kit::Children title{kit::flexible(kit::text("Zevo Music · " + std::to_string(recap_->year),
                                                statsStyle(13, 800, yearWhite(0.92)),
                                                {.maxLines = 1, .ellipsis = true}))};
    if (!open) {
      kit::BoxDecoration pill;
      pill.color = kYearGold.withOpacity(0.18);
      pill.borderRadius = kit::BorderRadius::circular(10);
      title.push_back(kit::sizedBox(8, std::nullopt));
      title.push_back(kit::decorated(
          pill,
          kit::padding(kit::EdgeInsets::symmetric(8, 3),
                       kit::text(translate("Предпросмотр"), statsStyle(11, 800, kYearGold)))));
    }
    kit::Children row{appLogoMark(22, kYearGold), kit::sizedBox(8, std::nullopt),
                      kit::expanded(kit::row(std::move(title)))};
    // The poster has no countdown to pause, so the button is left out there. The close button
    // stays on every story.
    if (story_ < kLastStory) {
      row.push_back(roundButton(
          paused_ ? "play_arrow" : "pause", true, [this] { togglePause(); }, 34));
      row.push_back(kit::sizedBox(8, std::nullopt));
    }
    row.push_back(roundButton(
        "close", true, [this] { close(); }, 34));
    return kit::row(std::move(row));
  }

  ViewPtr footer() {
    kit::Gestures next;
    next.behavior = kit::HitBehavior::opaque;
    next.onTap = [this] { nextStory(); };
    kit::BoxDecoration d;
    d.color = yearWhite(0.14);
    d.borderRadius = kit::BorderRadius::circular(18);
    return kit::row(
        {kit::text(std::to_string(story_ + 1) + " / " + std::to_string(kYearStoryCount),
                   statsStyle(13, 700, yearWhite(0.7), true)),
         kit::spacer(),
         kit::mouseRegion(
             {.cursor = "pointer"},
             kit::gestureDetector(
                 std::move(next),
                 kit::decorated(
                     d, kit::padding(kit::EdgeInsets::symmetric(16, 9),
                                     kit::row({kit::text(translate("Дальше"),
                                                         statsStyle(14, 800, yearWhite(1))),
                                               kit::sizedBox(6, std::nullopt),
                                               shellIcon("arrow_forward", 18, yearWhite(1))},
                                              {.mainAxisSize = kit::MainAxisSize::min})))))});
  }

  // The poster is returned without tap zones, so a tap beside its buttons does not change the
  // story; the other stories are wrapped in them.
  ViewPtr storyContent(double cardWidth) {
    if (story_ == kLastStory) {
      YearCardInputs in;
      // Both pointers lead into this state, which owns the recap and the key.
      in.recap = &*recap_;
      in.posterKey = &posterKey_;
      in.busy = busy_;
      in.onSave = [this] { kit::spawn(saveYearPoster(true)); };
      in.onShare = [this] { kit::spawn(saveYearPoster(false)); };
      in.onReplay = [this] { showStory(0); };
      return yearCardStory(in);
    }
    YearStoryInputs in;
    in.recap = &*recap_;
    in.artistPicture = picture_;
    auto deps = view().deps;
    std::vector<core::Track> queue;
    for (const auto& [t, n] : recap_->topTracks) queue.push_back(t);
    // Captures the queue and the dependencies by value, not `this`, so the callback does not
    // depend on the page still existing. The index counts within topTracks.
    in.playFrom = [deps, queue](int i) {
      if (deps->playQueue) deps->playQueue(queue, i);
    };
    ViewPtr story = yearStory(story_, in);
    // Taps on the card: the left 35 % back, the rest on; a control of the
    // story takes its own taps.
    kit::Gestures zones;
    zones.behavior = kit::HitBehavior::opaque;
    // onTap carries no position, so the one from the press is kept for it.
    zones.onTapDown = [this](const kit::TapDetails& d) { tapX_ = d.localPosition.x; };
    zones.onTap = [this, cardWidth] {
      // The position is measured inside the card's padding of 20, so the padding is taken off the
      // limit. For a card 436 wide, 35 % is 152.6 from the card's edge, which is 132.6 here.
      if (tapX_ < cardWidth * 0.35 - 20) {
        previousStory();
      } else {
        nextStory();
      }
    };
    return kit::gestureDetector(std::move(zones), story);
  }

  ViewPtr stories(kit::BuildContext& ctx, kit::Size window) {
    const auto& colors = themeContextOf(ctx).theme.colors;
    const kit::Color primary = kit::Color::fromARGB(colors.primary.argb);
    const kit::Color tertiary = kit::Color::fromARGB(colors.tertiary.argb);
    // Leaves room on both sides for a round button (44), its gap (18) and a margin (12), 148 in
    // all: a window 500 wide gives a card of 352, one of 1280 the maximum of 436, and a very
    // narrow one the minimum of 280.
    const double cardWidth = std::clamp(window.width - 2 * (44 + 18 + 12), 280.0, 436.0);
    // Keeps 40 of the window's height free: 700 gives 660 and 900 gives the maximum of 780. The
    // floor of 320 is applied last, so it wins in a very low window.
    const double cardHeight = std::max(320.0, std::min(window.height - 40, 780.0));
    const auto g = storyGradient(story_, primary, tertiary);
    // The key changes with the story number, which makes the switcher treat the next story as a
    // new child and animate the change. Builds on a timer tick keep the key and so start no new
    // transition.
    kit::Children inside{
        progressBar(), kit::sizedBox(std::nullopt, 14), header(), kit::sizedBox(std::nullopt, 12),
        kit::expanded(kit::animatedSwitcher(
            kit::keyed(kit::Key("year_story_" + std::to_string(story_)), storyContent(cardWidth)),
            {.duration = 320ms, .curve = kit::curves::easeOutCubic()}))};
    if (story_ < kLastStory) {
      inside.push_back(kit::sizedBox(std::nullopt, 12));
      inside.push_back(footer());
    }
    // The glows lie first in the stack, behind the content, and ignore the pointer so that they
    // take no taps.
    auto glow = [](kit::Alignment at, kit::Color c) {
      kit::BoxDecoration d;
      d.gradient = kit::RadialGradient{at, 0.9, {c, c.withOpacity(0)}, {}, false};
      return kit::fill(kit::ignorePointer(true, kit::decorated(d)));
    };
    ViewPtr body = kit::stack(
        {glow({0.8, -0.85}, primary.withOpacity(0.28)),
         glow({-0.8, 0.85}, kit::Color::fromARGB(0xFFFFD54F).withOpacity(0.16)),
         kit::padding(20, kit::column(std::move(inside),
                                      {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}))},
        kit::Alignment::topLeft(), kit::StackFit::expand);
    // The swipe works on every story.
    kit::Gestures swipe;
    // The card follows the finger's direction: a fast drag to the left goes on, one to the right
    // goes back. Between -250 and 250 the drag is too slow and does nothing.
    swipe.onHorizontalDragEnd = [this](const kit::DragEndDetails& d) {
      if (d.velocity.x < -250) {
        nextStory();
      } else if (d.velocity.x > 250) {
        previousStory();
      }
    };
    // One animation per gradient stop, nested so that the innermost builder has all three current
    // colours. The body is built outside and passed through, so these builders redo just the
    // decoration around it.
    ViewPtr card = kit::animatedValue<kit::Color>(
        g[0], {.duration = 450ms, .curve = kit::curves::easeOutCubic()},
        [g, body](kit::BuildContext&, const kit::Color& c0) -> ViewPtr {
          return kit::animatedValue<kit::Color>(
              g[1], {.duration = 450ms, .curve = kit::curves::easeOutCubic()},
              [g, body, c0](kit::BuildContext&, const kit::Color& c1) -> ViewPtr {
                return kit::animatedValue<kit::Color>(
                    g[2], {.duration = 450ms, .curve = kit::curves::easeOutCubic()},
                    [body, c0, c1](kit::BuildContext&, const kit::Color& c2) -> ViewPtr {
                      kit::BoxDecoration d;
                      d.borderRadius = kit::BorderRadius::circular(28);
                      d.border = kit::BorderSide{yearWhite(0.1), 1};
                      d.boxShadow = {kit::BoxShadow{kit::Color{0, 0, 0, 0.55}, {0, 24}, 60, 0}};
                      d.gradient = kit::LinearGradient{kit::Alignment::topLeft(),
                                                       kit::Alignment::bottomRight(),
                                                       {c0, c1, c2},
                                                       {}};
                      // The content is clipped to the same radius as the box, or the glows would
                      // show square corners over the rounded card.
                      return kit::decorated(d,
                                            kit::clipRRect(kit::BorderRadius::circular(28), body));
                    });
              });
        });
    card = kit::gestureDetector(std::move(swipe), kit::sizedBox(cardWidth, cardHeight, card));
    return kit::center(
        kit::row({roundButton("chevron_left", story_ > 0, [this] { previousStory(); }),
                  kit::sizedBox(18, std::nullopt), card, kit::sizedBox(18, std::nullopt),
                  roundButton("chevron_right", story_ < kLastStory, [this] { nextStory(); })},
                 {.mainAxisSize = kit::MainAxisSize::min}));
  }

  // "Сохранить PNG" writes "zevo-music-2026.png" into the downloads folder
  // (replacing the last one) and says where; "Поделиться" hands the
  // temporary folder's copy to the desktop's chooser, or puts the picture
  // on the clipboard and says so.
  kit::Task<void> saveYearPoster(bool save) {
    // Saving and sharing share this flag, so a second tap on either does nothing until the first
    // has finished.
    if (busy_) co_return;
    auto weak = weakThis<YearReviewState>();
    setState([&] { busy_ = true; });
    // Looked up before the wait, while the context is known to be valid.
    kit::Clipboard* clipboard = &kit::focusManagerOf(context()).clipboard();
    std::optional<std::string> saved;
    std::optional<PosterShared> shared;
    bool failed = false;
    try {
      // Both ways start from the same picture, at 2.5 pixels per logical pixel: a poster 396 wide
      // becomes 990 pixels wide. Without a picture neither branch runs.
      std::optional<std::vector<std::uint8_t>> png = capturePosterPng(posterKey_, kYearPosterScale);
      if (png && save) {
        saved = view().deps->savePoster(*png);
      } else if (png) {
        // Holds the dependencies through the wait, since the page may be closed while the
        // desktop's chooser is open.
        std::shared_ptr<const YearReviewDeps> deps = view().deps;
        shared = co_await deps->sharePoster(std::move(*png), clipboard);
      }
    } catch (...) {
      failed = true;
    }
    // After a share the page may be gone; then the file or the clipboard keeps its result and no
    // message is shown.
    auto self = weak.lock();
    if (!self || !mounted()) co_return;
    setState([&] { busy_ = false; });
    kit::BuildContext& ctx = context();
    // At most one message: a failure comes first, then the saved path with a copy action, then
    // whatever posterSharedNotice has to say, which can be nothing.
    if (failed) {
      showAppSnackBar(ctx, translate("Не удалось сохранить карточку"));
    } else if (saved) {
      const std::string path = *saved;
      kit::FocusManager* focus = &kit::focusManagerOf(ctx);
      showAppSnackBar(ctx, translate("Сохранено") + ": " + path, translate("Копировать"),
                      [focus, path] { focus->clipboard().setText(path); });
    } else if (shared) {
      if (auto said = posterSharedNotice(*shared)) showAppSnackBar(ctx, *said);
    }
  }

  std::unique_ptr<kit::AnimationController> timer_;
  kit::Subscription timerSub_, statusSub_;
  std::shared_ptr<kit::FocusNode> focus_;
  std::optional<YearRecap> recap_;
  bool computing_ = true;
  int story_ = 0;
  bool paused_ = false, busy_ = false;
  kit::GlobalKey posterKey_;
  // The artist whose picture is wanted, and the picture once found. They are kept apart so that a
  // late answer can be matched to its artist.
  std::optional<std::string> pictureArtist_, picture_;
  double tapX_ = 0;
};

// An opaque route that fades the page in and out.
class YearReviewRoute : public kit::Route {
 public:
  explicit YearReviewRoute(std::shared_ptr<const YearReviewDeps> deps) : deps_(std::move(deps)) {
    transitionDuration = 300ms;
    reverseTransitionDuration = 220ms;
  }

 protected:
  std::vector<kit::OverlayEntryPtr> createEntries() override {
    // The builders hold the route weakly, so one that outlives the route, or runs when there is no
    // animation, draws an empty box instead of reading a route that is gone.
    std::weak_ptr<kit::Route> weak = shared_from_this();
    // Created once, outside the builders, so each frame of the fade shows the same page under the
    // same key and its state is kept.
    auto page = std::make_shared<YearRecapPage>(deps_);
    return {std::make_shared<kit::OverlayEntry>(
        [weak, page](kit::BuildContext&) -> ViewPtr {
          auto route = weak.lock();
          if (!route || !route->animation()) return kit::sizedBox(0, 0);
          return kit::listenableBuilder(
              *route->animation(), [weak, page](kit::BuildContext&) -> ViewPtr {
                auto r = weak.lock();
                if (!r || !r->animation()) return kit::sizedBox(0, 0);
                return kit::opacity(routeCurve()->transform(r->animation()->value()),
                                    kit::keyed(kit::Key("year_review_page"), page));
              });
        },
        false, true)};
  }
  bool opaque() const override { return true; }

 private:
  std::shared_ptr<const YearReviewDeps> deps_;
};

// For work started without anyone waiting for it. The function is taken by value, so it lives in
// this coroutine until the task it made has ended.
kit::Task<void> ignoringFailure(std::function<kit::Task<void>()> make) {
  try {
    co_await make();
  } catch (...) {
  }
}

}  // namespace

std::unique_ptr<kit::StateBase> YearRecapPage::createState() const {
  return std::make_unique<YearReviewState>();
}

// Connects the page to the real core, player, files and settings. The functions capture nothing,
// so they can be kept and called at any later time; without a player, playQueue does nothing.
std::shared_ptr<const YearReviewDeps> nativeYearReviewDeps() {
  auto deps = std::make_shared<YearReviewDeps>();
  deps->computeRecap = [] { return computeYearRecap(nativeYearRecapSources()); };
  deps->artistPicture = artistPicture;
  deps->playQueue = [](std::vector<core::Track> queue, int index) {
    if (ShellPlayback* p = playerControllerOrNull())
      kit::spawn(p->playQueue(std::move(queue), index));
  };
  deps->savePoster = [](const std::vector<std::uint8_t>& png) {
    return writePosterReplacing(posterFolder(), std::string(kYearPosterStem) + ".png", png)
        .string();
  };
  deps->sharePoster = [](std::vector<std::uint8_t> png,
                         kit::Clipboard* clipboard) -> kit::Task<PosterShared> {
    // The file is written first, because the bytes are moved into sharePosterFile afterwards.
    std::filesystem::path file =
        writePosterReplacing(posterTempFolder(), std::string(kYearPosterStem) + ".png", png);
    std::string text = translate("Мои итоги 2026 в Zevo Music");
    co_return co_await sharePosterFile(std::move(file), std::move(png), std::move(text), clipboard);
  };
  deps->reviewOpen = [] { return isYearRecapOpen(); };
  deps->markSeen = []() -> kit::Task<void> {
    co_await nativeSettings().set(kYearReviewSeenKey, "1");
  };
  return deps;
}

kit::Task<void> openYearReview(kit::BuildContext& ctx) {
  co_await openYearReview(ctx, nativeYearReviewDeps());
}

kit::Task<void> openYearReview(kit::BuildContext& ctx, std::shared_ptr<const YearReviewDeps> deps) {
  // One review at a time: a second tap while it shows does nothing. The
  // route is held weakly, so a navigator torn down with it frees the place.
  static std::weak_ptr<kit::Route> showing;
  if (auto current = showing.lock(); current && current->isActive()) co_return;
  // Started but not awaited, so storing the mark neither delays the opening nor stops it on an
  // error.
  if (deps->markSeen) kit::spawn(ignoringFailure(deps->markSeen));
  // The context is used before this function first waits; after that the caller's widget may be
  // gone.
  kit::NavigatorState* navigator = kit::navigatorOf(ctx);
  if (!navigator) co_return;
  auto route = std::make_shared<YearReviewRoute>(std::move(deps));
  kit::Completer<void> closed;
  // Set before the push, so that the route cannot complete without the handler in place.
  route->onComplete = [closed](const std::any&) mutable { closed.complete(); };
  showing = route;
  navigator->push(route);
  // The task ends when the review is closed, so a caller can await it to act afterwards.
  co_await closed.future();
}

}  // namespace zevo::ui
