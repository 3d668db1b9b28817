/*
 * Draws a heart whose state comes either from the page, when onToggle is set, or from the native
 * library. In the second case check() and settle() run as coroutines that come back through a weak
 * pointer, and one generation number shared by both lets only the latest question or press change
 * the heart. Changes after the start go through show(), which also starts the icon swap, and
 * build() turns the two animation values into scales.
 */
#include "ui/common/tracks/like_button.h"

#include <chrono>
#include <memory>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/native/core_api.h"
#include "ui/base/theme/theme_preset.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/common/tracks/favourites.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using kit::ViewPtr;

// Two absent tracks count as the same; an absent and a present one differ. A changed url alone is
// enough to ask the library again, although current() compares only source and id.
bool sameTrack(const std::optional<core::Track>& a, const std::optional<core::Track>& b) {
  if (!a || !b) return !a && !b;
  return a->source == b->source && a->id == b->id && a->url == b->url;
}

const kit::CurvePtr& popRise() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.0, 0.0, 0.58, 1.0);
  return c;
}
const kit::CurvePtr& elastic() {
  static const kit::CurvePtr c = std::make_shared<kit::ElasticOut>(0.4);
  return c;
}
// Slow at first and steep at the end. build() reads it backwards, so the leaving heart shrinks
// fast and then eases away to nothing.
const kit::CurvePtr& swapOut() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.55, 0.055, 0.675, 0.19);
  return c;
}

class LikeButtonView : public kit::StatefulView {
 public:
  explicit LikeButtonView(LikeButtonOptions o) : options(std::move(o)) {}
  std::unique_ptr<kit::StateBase> createState() const override;
  LikeButtonOptions options;
};

class LikeButtonState : public kit::State<LikeButtonView> {
 public:
  void initState() override {
    // When the page owns the state, its value is taken as it is and the revision is not listened
    // to, since the library is not the source here.
    if (controlled()) {
      liked_ = view().options.liked.value_or(false);
      return;
    }
    revisionSub_ = favouritesRevision().listen([this] {
      if (mounted()) refresh();
    });
    refresh();
  }

  void didUpdateView(const LikeButtonView& old) override {
    if (controlled()) {
      show(view().options.liked.value_or(false));
    } else if (!sameTrack(old.options.track, view().options.track)) {
      refresh();
    }
  }

  // The page owns the state and the toggle.
  bool controlled() const { return bool(view().options.onToggle); }

  void dispose() override {
    revisionSub_.cancel();
    cancelTimers();
  }

  // The pop and the icon swap are the button's only running animations.
  void cancelTimers() {
    // The listeners capture this, so they are cancelled before the controllers they listen to are
    // destroyed.
    popSub_.cancel();
    swapSub_.cancel();
    pop_.reset();
    swap_.reset();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const LikeButtonOptions& o = view().options;
    // Kept in a field because show() and toggle() run outside build and need the setting.
    animate_ = !kit::mediaOf(ctx).disableAnimations;
    const double scale = pop_ ? likePopScale(pop_->value()) : 1.0;
    const double swap = swap_ ? swap_->value() : 1.0;
    auto heart = [&](bool filled) {
      const kit::Color c = !o.track ? kit::Color::fromARGB(o.palette.idle).withOpacity(0.38)
                           : filled ? kit::Color::fromARGB(o.palette.liked)
                                    : kit::Color::fromARGB(o.palette.idle);
      return kit::icon("favorite", {.size = o.iconSize, .color = c, .filled = filled});
    };
    auto scaled = [](double s, ViewPtr child) {
      return kit::transform(kit::Transform2D::scaling(s, s), std::move(child));
    };
    kit::Children layers;
    // A swap of 1 means rest and leaves a single heart. While it runs, the old icon lies
    // underneath and the new one on top: at swap 0 the old one has scale swapOut(1) = 1 and the
    // new one elastic(0) = 0, and towards 1 they trade places.
    if (swap < 1)
      layers.push_back(kit::center(scaled(swapOut()->transform(1 - swap), heart(!liked_))));
    layers.push_back(
        kit::center(scaled(swap < 1 ? elastic()->transform(swap) : 1.0, heart(liked_))));
    ViewPtr body = kit::sizedBox(
        o.buttonSize, o.buttonSize,
        scaled(scale,
               kit::stack(std::move(layers), kit::Alignment::center(), kit::StackFit::expand)));
    if (o.track) {
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      g.onTap = [this] { toggle(); };
      body = kit::mouseRegion({.cursor = "pointer"},
                              kit::gestureDetector(std::move(g), std::move(body)));
    }
    return kit::tooltip(i18n::translate(liked_ ? "Убрать из любимого" : "В любимые"),
                        std::move(body));
  }

  bool liked() const { return liked_; }

 private:
  void show(bool liked) {
    // An answer that confirms what is shown ends here, so the library agreeing with a press
    // neither rebuilds the heart nor replays the swap.
    if (liked == liked_) return;
    setState([&] { liked_ = liked; });
    if (!animate_) return;
    if (!swap_) {
      swap_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), 220ms);
      swapSub_ = swap_->listen([this] { setState(); });
    }
    swap_->forward(0.0);
  }

  void refresh() {
    const std::optional<core::Track>& t = view().options.track;
    // Without a track there is nothing to ask. An answer still on its way for the earlier track is
    // dropped by current(), which finds no track to match.
    if (!t) {
      show(false);
      return;
    }
    kit::spawn(check(weakThis<LikeButtonState>(), *t, ++generation_));
  }

  // An answer is taken only while the button shows its track and nothing
  // was asked or pressed after it: replies of the core's pool may arrive
  // out of order, and the latest question reflects the library best.
  bool current(const core::Track& t, int generation) const {
    const std::optional<core::Track>& now = view().options.track;
    return generation == generation_ && now && now->source == t.source && now->id == t.id;
  }

  // Static, with the track taken by value: the view may be gone or show another track by the time
  // the answer comes, so nothing of the state is touched until the weak pointer has been locked
  // again.
  static kit::Task<void> check(std::weak_ptr<LikeButtonState> weak, core::Track t, int generation) {
    bool answer = false;
    try {
      answer = co_await native::isFavorite(t.source, t.id);
    } catch (...) {
      co_return;  // liked stays as it is
    }
    if (auto s = weak.lock(); s && s->mounted() && s->current(t, generation)) s->show(answer);
  }

  void toggle() {
    const std::optional<core::Track>& t = view().options.track;
    if (!t) return;
    const bool expected = !liked_;
    // A page's own heart shows what the page says, once it has said it.
    if (!controlled()) show(expected);
    // Only liking pops; taking a like back runs the swap alone.
    if (expected && view().options.pop == LikePop::on && animate_) {
      if (!pop_) {
        pop_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), 480ms);
        popSub_ = pop_->listen([this] { setState(); });
      }
      pop_->forward(0.0);
    }
    if (controlled()) {
      view().options.onToggle();
      return;
    }
    kit::spawn(settle(weakThis<LikeButtonState>(), *t, expected, ++generation_));
  }

  // Several presses may be in flight; each settles against its own
  // expected value.
  static kit::Task<void> settle(std::weak_ptr<LikeButtonState> weak, core::Track t, bool expected,
                                int generation) {
    bool failed = false, state = expected;
    try {
      state = co_await toggleFavourite(t);
    } catch (...) {
      failed = true;
      // Must stay inside the handler: std::current_exception() returns the error only while it is
      // being handled.
      noticeLibraryWriteFailure("like", std::current_exception());
    }
    if (!failed) {
      // Every heart, this one included, asks the library again (which
      // supersedes this answer here).
      auto& revision = favouritesRevision();
      revision.set(revision.value() + 1);
    }
    auto s = weak.lock();
    // With two quick presses numbered 5 and 6, the first answer finds generation_ at 6 and leaves
    // the heart alone, so a failed first press does not undo what the second one shows. A failure
    // with no later press or check still matches and puts the old state back.
    if (!s || !s->mounted() || !s->current(t, generation)) co_return;
    if (failed)
      s->show(!expected);
    else if (state != expected)
      s->show(state);
  }

  bool liked_ = false;
  bool animate_ = true;
  int generation_ = 0;  // of the latest check or press
  std::unique_ptr<kit::AnimationController> pop_, swap_;
  kit::Subscription revisionSub_, popSub_, swapSub_;
};

std::unique_ptr<kit::StateBase> LikeButtonView::createState() const {
  return std::make_unique<LikeButtonState>();
}

}  // namespace

double likePopScale(double t) {
  if (!(t > 0) || !(t < 1)) return 1.0;  // at rest, or not a number
  // Each part is stretched to 0..1 for its curve, and the two meet at 1.34: t = 0.28 gives 1.0 +
  // 0.34 * 1, and just after it the elastic curve starts from 0. At t = 0.64 the second curve is
  // halfway, (0.64 - 0.28) / 0.72 = 0.5. Where it overshoots 1 the scale dips briefly below 1.
  if (t <= 0.28) return 1.0 + 0.34 * popRise()->transform(t / 0.28);
  return 1.34 - 0.34 * elastic()->transform((t - 0.28) / 0.72);
}

LikeButtonPalette likeButtonPalette(const ThemeContext& ctx) {
  const ColorScheme& c = ctx.theme.colors;
  LikeButtonPalette p;
  p.liked = (isMonochromePreset(ctx.presetId) ? c.tertiary : c.primary).argb;
  p.idle = c.onSurfaceVariant.argb;
  return p;
}

ViewPtr likeButton(LikeButtonOptions options) {
  return std::make_shared<LikeButtonView>(std::move(options));
}

}  // namespace zevo::ui
