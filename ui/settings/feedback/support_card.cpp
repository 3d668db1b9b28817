/*
 * Draws the settings card that leads into the feedback view. supportCard moves its options into a
 * CardView; the CardState behind it merges two listenables, the client's current user and the UI
 * language, and rebuilds when either changes. Each build reads the token, the language, the window
 * width and the text scale afresh, so nothing derived from them is stored. The taps all go through
 * one opener, which hands the kind to options.open or, when that is empty, to openFeedbackView.
 */
#include "ui/settings/feedback/support_card.h"

#include <memory>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"
#include "ui/settings/feedback/feedback_dialog.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::pickByLanguage;
using kit::ViewPtr;
using namespace settings_detail;

// The language is read at the call and the result copied into an owned string. A label already
// built keeps its old language until build runs again, which is why the state listens to the
// language.
std::string pick(std::string_view ru, std::string_view en) {
  return std::string(pickByLanguage(ru, en));
}

// Side by side from this much room for the two buttons.
constexpr double kSideBySide = 312;
// The padding comes off before the buttons are measured: a card 348 px wide leaves 348 - 36 = 312
// for them, just enough for the row, where each button gets (312 - 10) / 2 = 151 px.
constexpr double kCardPadding = 18;

class CardView : public kit::StatefulView {
 public:
  explicit CardView(SupportCardOptions o) : options(std::move(o)) {}
  SupportCardOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class CardState : public kit::State<CardView> {
 public:
  void initState() override {
    ApiClient& api = view().options.api ? *view().options.api : apiClient();
    // The merge is handed plain pointers, so the client has to outlive this state.
    merged_ = std::make_unique<kit::MergedListenable>(
        std::vector<const kit::Listenable*>{&api.currentUser(), &i18n::uiLanguage()});
    // A weak pointer, so the callback does not keep the state alive and does nothing once it is
    // gone.
    auto weak = weakThis<CardState>();
    sub_ = merged_->listen([weak] {
      if (auto s = weak.lock()) s->setState();
    });
  }
  void dispose() override { sub_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    ApiClient& api = view().options.api ? *view().options.api : apiClient();
    // The token decides, not the user object. It is not listened to itself: the card notices a
    // sign-in or sign-out because the current user changes with it.
    const bool signedIn = api.token().has_value();
    const LayoutMetrics m = layoutMetricsOf(ctx);
    const bool compact = supportCardCompact(m.width(), kit::mediaOf(ctx).textScale);
    auto weak = weakThis<CardState>();
    // Makes a tap handler that can outlive this build, so it holds the kind by value and the state
    // weakly. The options are looked up at the tap, not at the build; a state that is gone or
    // unmounted has no usable context, hence the early return.
    auto opener = [weak](std::string kind) {
      return [weak, kind] {
        auto s = weak.lock();
        if (!s || !s->mounted()) return;
        if (s->view().options.open)
          s->view().options.open(s->context(), kind);
        else
          openFeedbackView(s->context(), kind);
      };
    };
    // Captures by reference, which holds because it is called within build; what it stores in the
    // button, the handler and the label, is owned.
    auto button = [&](std::string key, std::string label, const char* glyph, bool filled,
                      std::string kind) {
      const kit::Color fg = filled ? col(p.onPrimaryContrast) : col(p.onSecondaryContainer);
      return kit::keyed(kit::Key(std::move(key)),
                        pillButton(p, {.label = std::move(label),
                                       .filled = filled,
                                       .onTap = opener(std::move(kind)),
                                       .leading = kit::icon(glyph, {.size = 18, .color = fg}),
                                       .minHeight = 44,
                                       .radius = 14}));
    };
    // Stays null while signed out. The two tests of it below exclude each other through compact,
    // so the link lands once: in the header row, or under the buttons.
    ViewPtr tickets;
    if (signedIn)
      tickets = kit::keyed(
          kit::Key("support_tickets"),
          tappable(
              opener("my"),
              withCursor(
                  "pointer",
                  kit::padding(
                      kit::EdgeInsets::symmetric(compact ? 4 : 8, 6),
                      kit::row({kit::icon("inbox", {.size = 18, .color = col(p.primary)}),
                                kit::sizedBox(6, std::nullopt),
                                kit::text(pick("Мои обращения", "My tickets"),
                                          textStyle(13, 700, col(p.primary)), {.maxLines = 1})},
                               {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                .mainAxisSize = kit::MainAxisSize::min})))));
    kit::Children header{
        kit::sizedBox(40, 40,
                      kit::decorated(rounded(at(p.secondaryContainer, 0.65), 12),
                                     kit::center(kit::icon(
                                         "support_agent",
                                         {.size = 20, .color = col(p.onSecondaryContainer)})))),
        kit::sizedBox(12, std::nullopt),
        kit::expanded(kit::column(
            {kit::text(pick("Нашли баг или есть идея?", "Found a bug or have an idea?"),
                       textStyle(compact ? 15 : 16, 800, col(p.onSurface))),
             kit::sizedBox(std::nullopt, 3.0),
             kit::text(
                 pick("Напишите прямо из приложения или пришлите скриншот боту — ответим лично",
                      "Send right from the app or share media via Telegram — we read everything"),
                 textStyle(12.5, 500, col(p.onSurfaceVariant)))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::start,
             .mainAxisSize = kit::MainAxisSize::min}))};
    if (tickets && !compact) {
      header.push_back(kit::sizedBox(8, std::nullopt));
      header.push_back(tickets);
    }
    ViewPtr bug =
        button("support_bug", pick("Сообщить о баге", "Report a bug"), "bug_report", true, "bug");
    ViewPtr idea = button("support_idea", pick("Предложить идею", "Suggest an idea"), "lightbulb",
                          false, "idea");
    // The room the card really gives them: beside the sidebar the window's
    // width says too much.
    ViewPtr buttons = kit::layoutBuilder([bug, idea](kit::BuildContext&,
                                                     const kit::BoxConstraints& c) -> ViewPtr {
      // This runs at layout, after build has returned, so both buttons are captured by value.
      if (c.maxWidth >= kSideBySide)
        return kit::row({kit::expanded(bug), kit::sizedBox(10, std::nullopt), kit::expanded(idea)});
      return kit::column({bug, kit::sizedBox(std::nullopt, 8.0), idea},
                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                          .mainAxisSize = kit::MainAxisSize::min});
    });
    kit::Children body{
        kit::row(std::move(header), {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
        kit::sizedBox(std::nullopt, 14.0), buttons};
    if (tickets && compact) {
      body.push_back(kit::sizedBox(std::nullopt, 8.0));
      body.push_back(kit::align(kit::Alignment::centerLeft(), tickets));
    }
    kit::BoxDecoration d = rounded(col(p.panelFill), 28);
    d.border = kit::BorderSide{col(p.panelBorder), p.panelBorderWidth};
    return kit::keyed(
        kit::Key("support_card"),
        kit::decorated(
            d, kit::padding(kCardPadding,
                            kit::column(std::move(body),
                                        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min}))));
  }

 private:
  // Members are destroyed in reverse order, so the subscription goes before the merged listenable
  // it came from.
  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_;
};

// Defined down here because make_unique needs CardState to be complete.
std::unique_ptr<kit::StateBase> CardView::createState() const {
  return std::make_unique<CardState>();
}

}  // namespace

// Either condition is enough and both limits are exclusive: 365 px at scale 1.12 is still regular,
// 364 px at 1.0 is compact, and so is 1000 px at 1.2.
bool supportCardCompact(double windowWidth, double textScale) {
  return windowWidth < 365 || textScale > 1.12;
}

kit::ViewPtr supportCard(SupportCardOptions options) {
  return std::make_shared<CardView>(std::move(options));
}

}  // namespace zevo::ui
