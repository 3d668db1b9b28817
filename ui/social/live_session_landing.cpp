/*
 * Builds the landing view from the owner's options and keeps just the typed room code and the
 * field's focus as its own state. Each build reads the theme into one set of colours and hands it
 * to free functions that return the header, pill, feature strip and create button; the join row is
 * a method because it needs the state's controller. Creating goes straight to the owner's
 * callback, while joining, from the button or from Enter, passes through landingJoinCode first.
 * While busy is set, the create and join buttons lose their taps but the text field stays
 * editable.
 */
#include "ui/social/live_session_landing.h"

#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/painters/small_painters.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/service/text_util.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/social_views.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// Enter in the field still fires while busy, since only the button loses its tap, so the busy
// check has to be here too. " ABC12 " gives "ABC12"; a text of blanks gives none.
std::optional<std::string> landingJoinCode(const std::string& typed, bool busy) {
  std::string code(text::trim(typed));
  if (code.empty() || busy) return std::nullopt;
  return code;
}

namespace {

// The theme roles the landing paints with; `second` is the second accent
// and `blend` the colour 28 % of the way from the accent to it.
struct LandingColors {
  // The surface roles go from low to highest: low fills the join field, container the framed card,
  // high the badges and the feature strip, highest the close button. tonal and onTonal are the
  // join button's fill and label.
  kit::Color accent, second, blend, onAccent;
  kit::Color low, container, high, highest, outlineVariant;
  kit::Color onSurface, onSurfaceVariant, tonal, onTonal;
};

LandingColors landingColorsOf(kit::BuildContext& ctx) {
  const kit::ColorScheme& s = themeContextOf(ctx).theme.colors;
  auto role = [](kit::ArgbColor c) { return kit::Color::fromARGB(c.argb); };
  LandingColors c;
  c.accent = role(s.primary);
  // An ARGB value of 0 counts as an unset tertiary role and the secondary takes its place; without
  // this the second accent would be transparent black.
  c.second = role(s.tertiary.argb != 0 ? s.tertiary : s.secondary);
  c.blend = kit::Color::lerp(c.accent, c.second, 0.28);
  c.onAccent = role(s.onPrimary);
  c.low = role(s.surfaceContainerLow);
  c.container = role(s.surfaceContainer);
  c.high = role(s.surfaceContainerHigh);
  c.highest = role(s.surfaceContainerHighest);
  c.outlineVariant = role(s.outlineVariant);
  c.onSurface = role(s.onSurface);
  c.onSurfaceVariant = role(s.onSurfaceVariant);
  c.tonal = role(s.secondaryContainer);
  c.onTonal = role(s.onSecondaryContainer);
  return c;
}

// Overwrites the line height and letter spacing that accountText set, so a call without them
// clears the height and gives a spacing of 0.
kit::TextStyle style(double size, int weight, kit::Color color, std::optional<double> height = {},
                     double letterSpacing = 0) {
  kit::TextStyle t = accountText(size, weight, color);
  t.height = height;
  t.letterSpacing = letterSpacing;
  return t;
}

// One line at most, so a long translation in one cell can't make the feature strip taller.
ViewPtr oneLine(std::string s, const kit::TextStyle& t) {
  kit::ParagraphOptions o;
  o.maxLines = 1;
  o.align = kit::TextAlign::center;
  return kit::text(std::move(s), t, o);
}

ViewPtr badge(const LandingColors& c, const char* icon, kit::Color colour) {
  kit::BoxDecoration d;
  d.color = c.high.withOpacity(0.92);
  d.shape = kit::BoxShape::circle;
  d.border = kit::BorderSide{colour.withOpacity(0.38), 1.2, {}};
  d.boxShadow.push_back(kit::BoxShadow{kit::Color{0, 0, 0, 0.22}, {0, 4}, 10, 0});
  return kit::decorated(d, kit::sizedBox(30, 30, kit::center(shellIcon(icon, 15, colour))));
}

ViewPtr header(const LandingColors& c, const std::function<void()>& onClose) {
  kit::BoxDecoration glow;
  kit::RadialGradient g;
  g.center = kit::Alignment{0, 0.08};
  g.radius = 0.95;
  g.colors = {c.accent.withOpacity(0.24), c.second.withOpacity(0.08), c.accent.withOpacity(0)};
  g.stops = {0, 0.52, 1};
  glow.gradient = g;

  kit::BoxDecoration disc;
  kit::LinearGradient fill;
  fill.begin = kit::Alignment::topLeft();
  fill.end = kit::Alignment::bottomRight();
  fill.colors = {c.accent, c.blend};
  disc.gradient = fill;
  disc.shape = kit::BoxShape::circle;
  disc.boxShadow.push_back(kit::BoxShadow{c.accent.withOpacity(0.38), {0, 6}, 24, 2});
  // The 64 disc sits centred in 196 × 92, so it spans 66 to 130 across. The left badge (30 wide,
  // from 16) ends at 46 and the right one starts at 196 - 16 - 30 = 150, which leaves 20 on both
  // sides. Changing one of these sizes moves the badges towards or over the disc.
  ViewPtr emblem = kit::sizedBox(
      196, 92,
      kit::clipRect(kit::stack(
          {kit::center(kit::decorated(
               disc, kit::sizedBox(64, 64, kit::center(shellIcon("headphones", 30, c.onAccent))))),
           kit::positioned({.left = 16, .bottom = 12}, badge(c, "person", c.accent)),
           kit::positioned({.top = 10, .right = 16}, badge(c, "equalizer", c.second))})));

  // Painted in this order: glow, rings, emblem. The close button is appended last, so it lies
  // above them.
  kit::Children layers{
      kit::fill(kit::decorated(glow)),
      kit::fill(kit::customPaint(std::make_shared<TogetherRingsPainter>(c.accent, c.second),
                                 kit::Size{0, 0})),
      kit::positioned({.left = 0, .top = 10, .right = 0},
                      kit::align(kit::Alignment::topCenter(), emblem))};
  if (onClose) {
    kit::BoxDecoration round;
    round.color = c.highest.withOpacity(0.72);
    round.shape = kit::BoxShape::circle;
    layers.push_back(kit::positioned(
        {.top = 12, .right = 12},
        kit::tooltip(
            translate("Закрыть"),
            tappable(onClose, kit::decorated(
                                  round, kit::sizedBox(34, 34,
                                                       kit::center(shellIcon(
                                                           "close", 18, c.onSurfaceVariant))))))));
  }
  // The height is fixed because the layers are all filled or positioned and give the stack no
  // height of their own; the width is left to the parent.
  return kit::sizedBox(std::nullopt, 146, kit::stack(std::move(layers)));
}

ViewPtr pill(const LandingColors& c) {
  kit::BoxDecoration d;
  d.color = c.accent.withOpacity(0.13);
  d.borderRadius = kit::BorderRadius::circular(999);
  d.border = kit::BorderSide{c.accent.withOpacity(0.25), 1, {}};
  kit::BoxDecoration dot;
  dot.color = c.accent;
  dot.shape = kit::BoxShape::circle;
  // The pill's label is the same in every language but English.
  const char* label = i18n::uiLanguage().value() == "en" ? "Live session" : "Совместный эфир";
  // Centred, since the body column stretches its children across and the pill is to stay as wide
  // as its content.
  return kit::center(kit::decorated(
      d, kit::padding(kit::EdgeInsets{11, 4, 11, 4},
                      kit::row({kit::decorated(dot, kit::sizedBox(6, 6)), gap(6, 0),
                                kit::text(label, style(11.5, 700, c.accent))},
                               {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                .mainAxisSize = kit::MainAxisSize::min}))));
}

ViewPtr featureStrip(const LandingColors& c) {
  // Takes the untranslated texts and translates them here. Each cell is expanded and so gets an
  // equal share of the width left by the two 1-wide dividers.
  auto cell = [&](const char* icon, const char* title, const char* caption) {
    return kit::expanded(kit::padding(
        kit::EdgeInsets{6, 11, 6, 11},
        kit::column({shellIcon(icon, 17, c.accent), gap(0, 5),
                     oneLine(translate(title), style(12, 700, c.onSurface, 1.15)), gap(0, 1),
                     oneLine(translate(caption), style(10.5, 400, c.onSurfaceVariant, 1.2))},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                     .mainAxisSize = kit::MainAxisSize::min})));
  };
  auto divider = [&] {
    return kit::colored(c.outlineVariant.withOpacity(0.24), kit::sizedBox(1, 30));
  };
  kit::BoxDecoration d;
  d.color = c.high.withOpacity(0.65);
  d.borderRadius = kit::BorderRadius::circular(18);
  d.border = kit::BorderSide{c.outlineVariant.withOpacity(0.22), 1, {}};
  return kit::decorated(d, kit::row({cell("bolt", "Синхронно", "До секунды"), divider(),
                                     cell("queue_music", "Очередь", "Общий список"), divider(),
                                     cell("chat", "Живой чат", "В эфире")},
                                    {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
}

ViewPtr createButton(const LandingColors& c, bool busy, const std::function<void()>& onCreate) {
  kit::BoxDecoration d;
  kit::LinearGradient fill;
  fill.colors = {c.accent, c.blend};
  d.gradient = fill;
  d.borderRadius = kit::BorderRadius::circular(16);
  d.boxShadow.push_back(kit::BoxShadow{c.accent.withOpacity(0.28), {0, 6}, 18, 0});
  ViewPtr lead = busy ? ringSpinner(c.onAccent, 18) : shellIcon("podcasts", 20, c.onAccent);
  ViewPtr button = kit::decorated(
      d, kit::sizedBox(std::nullopt, 50,
                       kit::center(kit::row(
                           {lead, gap(9, 0),
                            kit::text(translate("Создать комнату"), style(14.5, 800, c.onAccent))},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                            .mainAxisSize = kit::MainAxisSize::min}))));
  // No tap while busy, so a second room can't be asked for while the first is under way; without a
  // handler the button looks the same but does nothing.
  if (busy || !onCreate) return button;
  return tappable(onCreate, button);
}

class LiveSessionLanding : public kit::StatefulView {
 public:
  explicit LiveSessionLanding(LiveSessionLandingOptions o) : options(std::move(o)) {}
  // The state reads this through view() at the time of use, so a rebuild with new options takes
  // effect at the next build or join.
  LiveSessionLandingOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class LiveSessionLandingState : public kit::State<LiveSessionLanding> {
 public:
  void initState() override {
    // Made once per state, not in build: a controller made there would drop the typed code on each
    // rebuild, for instance when busy changes.
    code_ = std::make_shared<kit::TextEditingController>();
    focus_ = std::make_shared<kit::FocusNode>();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const LiveSessionLandingOptions& o = view().options;
    const LandingColors c = landingColorsOf(ctx);
    // The theme's headlineSmall gives only the size, with 24 as the fallback; weight, line height
    // and spacing are the landing's own.
    const kit::TextStyle title = [&] {
      kit::TextStyle t = accountText(24, 800, c.onSurface);
      const ThemeTextStyle& h = themeContextOf(ctx).theme.text[TextRole::headlineSmall];
      if (h.size) t.size = *h.size;
      t.height = 1.15;
      t.letterSpacing = -0.45;
      return t;
    }();
    kit::Children body{
        pill(c),
        gap(0, 10),
        centredText(translate("Слушать вместе"), title),
        gap(0, 7),
        centredText(translate("Запусти общий эфир с друзьями — музыка звучит синхронно, а очередью "
                              "и чатом управляют все."),
                    style(13.2, 400, c.onSurfaceVariant, 1.42)),
        gap(0, 18),
        featureStrip(c),
        gap(0, 18),
        createButton(c, o.busy, o.onCreate),
        gap(0, 12),
        joinRow(c, o.busy)};
    const kit::EdgeInsets pad =
        o.frameless ? kit::EdgeInsets{24, 2, 24, 22} : kit::EdgeInsets{20, 2, 20, 20};
    ViewPtr content = kit::column(
        {header(c, o.onClose),
         kit::padding(pad, kit::column(std::move(body),
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min}))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
    if (o.frameless) return content;
    kit::BoxDecoration card;
    card.color = c.container;
    card.borderRadius = kit::BorderRadius::circular(26);
    card.border = kit::BorderSide{c.outlineVariant.withOpacity(0.24), 1, {}};
    // The clip repeats the card's radius of 26; without it the header's glow could paint into the
    // corners outside the rounding.
    return kit::decorated(card, kit::clipRRect(kit::BorderRadius::circular(26), content));
  }

 private:
  // Takes the options at the moment of the press and does nothing when there is no code, the owner
  // is busy or no onJoin is set. The field isn't cleared, so after a failed join the code can be
  // corrected.
  void join() {
    const LiveSessionLandingOptions& o = view().options;
    if (auto code = landingJoinCode(code_->text(), o.busy); code && o.onJoin) o.onJoin(*code);
  }

  ViewPtr joinRow(const LandingColors& c, bool busy) {
    kit::TextFieldOptions field;
    field.controller = code_;
    field.focusNode = focus_;
    field.style = style(13, 600, c.onSurface);
    field.hint = translate("Есть код комнаты? Введите сюда");
    field.hintStyle = style(12.5, 400, c.onSurfaceVariant.withOpacity(0.75));
    field.caretColor = c.accent;
    field.selectionColor = c.accent.withOpacity(0.3);
    // Ignores the submitted text: join reads the controller, so Enter and the button work from the
    // same source.
    field.onSubmitted = [this](const std::string&) { join(); };
    kit::BoxDecoration enter;
    enter.color = c.tonal;
    enter.borderRadius = kit::BorderRadius::circular(10);
    // The table's "Войти" is the sign-in's: entering a room is "Join".
    ViewPtr button = kit::constrained(
        {0, kit::kInfinity, 34, kit::kInfinity},
        kit::decorated(enter, kit::padding(kit::EdgeInsets{13, 0, 13, 0},
                                           kit::center(kit::text(
                                               std::string(i18n::pickByLanguage("Войти", "Join")),
                                               style(12.5, 700, c.onTonal))))));
    // Busy dims the button and leaves out the tap; the field gets no such treatment.
    button = busy ? kit::opacity(0.38, button) : tappable([this] { join(); }, button);
    kit::BoxDecoration d;
    d.color = c.low;
    d.borderRadius = kit::BorderRadius::circular(14);
    d.border = kit::BorderSide{c.outlineVariant.withOpacity(0.24), 1, {}};
    // A height of 46 less 4 above and below leaves 38, enough for the button's minimum of 34.
    return kit::decorated(
        d, kit::sizedBox(
               std::nullopt, 46,
               kit::padding(
                   kit::EdgeInsets{12, 4, 5, 4},
                   kit::row({shellIcon("tag", 17, c.onSurfaceVariant), gap(8, 0),
                             kit::expanded(kit::textField(std::move(field))), gap(6, 0), button},
                            {.crossAxisAlignment = kit::CrossAxisAlignment::center}))));
  }

  std::shared_ptr<kit::TextEditingController> code_;
  std::shared_ptr<kit::FocusNode> focus_;
};

std::unique_ptr<kit::StateBase> LiveSessionLanding::createState() const {
  return std::make_unique<LiveSessionLandingState>();
}

}  // namespace

kit::ViewPtr liveSessionLanding(LiveSessionLandingOptions options) {
  return std::make_shared<LiveSessionLanding>(std::move(options));
}

}  // namespace zevo::ui
