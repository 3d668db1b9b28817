/*
 * Builds the search box and its dropdown as two stateful views that hold no search data of their
 * own: both read everything from the QuickSearch they point at. Each state subscribes to the
 * notifiers it draws from and rebuilds when one fires. Taps and submits go the other way, as calls
 * on QuickSearch, and their effects come back through those same subscriptions.
 */
#include "ui/shell/search/unified_search_field.h"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/shell/search/quick_results_rows.h"
#include "ui/shell/search/search_glyphs.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

// The callback keeps its own copy of the focus pointer, so it does not depend on the `search`
// reference after this call returns.
ViewPtr inSearchGroup(QuickSearch& search, ViewPtr child) {
  auto focus = search.searchFocus;
  return kit::tapRegion(
      kSearchGroup, [focus](const kit::PointerEvent&) { focus->unfocus(); }, std::move(child));
}

class UnifiedSearchFieldView : public kit::StatefulView {
 public:
  explicit UnifiedSearchFieldView(QuickSearch& s) : search(&s) {}
  QuickSearch* search;

  class S : public kit::State<UnifiedSearchFieldView> {
   public:
    void initState() override { listen(); }
    // A parent rebuild makes a new view object, usually over the same QuickSearch. Comparing the
    // pointers keeps the existing subscriptions in that case and renews them only when another
    // QuickSearch is given.
    void didUpdateView(const UnifiedSearchFieldView& old) override {
      if (old.search != view().search) listen();
    }
    void dispose() override { subs_.clear(); }

    ViewPtr build(kit::BuildContext& ctx) override {
      QuickSearch& search = *view().search;
      const SearchPalette p = searchPaletteOf(ctx);
      const bool focused = search.searchFocus->hasFocus();
      const SearchScope scope = searchScopeOf(search.nav());

      kit::TextStyle style;
      style.size = 14;
      style.weight = 500;
      style.color = p.onSurface;
      kit::TextFieldOptions field;
      // Text controller and focus node belong to QuickSearch, so what was typed survives a rebuild
      // of this view and can be changed from outside it.
      field.controller = search.searchText;
      field.focusNode = search.searchFocus;
      field.style = style;
      field.hint = i18n::translate(scope.hint);
      field.hintStyle = style.withColor(p.onSurfaceVariant).withWeight(400);
      field.caretColor = p.primary;
      field.selectionColor = p.primary.withOpacity(0.35);
      // The callback runs long after build has returned, hence a pointer captured by value.
      QuickSearch* s = &search;
      field.onSubmitted = [s](const std::string& text) { s->submitSearch(text); };

      kit::Children parts;
      parts.push_back(searchGlyph(SearchGlyph::search, 20, p.onSurfaceVariant));
      parts.push_back(kit::sizedBox(10, std::nullopt));
      parts.push_back(kit::expanded(kit::textField(std::move(field))));
      // Depends on the text subscription in listen(): the button appears with the first character
      // and goes when the text is emptied.
      if (!search.searchText->text().empty()) parts.push_back(clearButton(search, p));
      if (!scope.chip.empty()) parts.push_back(scopeChip(i18n::translate(scope.chip), p));

      const kit::Color borderColor = focused ? p.primary : p.outlineVariant;
      // The right inset is smaller because the clear button brings its own margin: an 18 px glyph
      // centred in 36 px leaves 9, and 9 + 8 = 17 nearly matches the 16 on the left.
      ViewPtr content =
          kit::padding(kit::EdgeInsets::only(16, 0, 8, 0), kit::row(std::move(parts)));
      // Only the border width is animated, between 1.0 and 1.5; the colour switches at once.
      // `content` is built beforehand and captured, so a step of the animation remakes just the
      // decoration around it.
      ViewPtr box = kit::animatedValue<double>(
          focused ? 1.5 : 1.0, {.duration = std::chrono::milliseconds(160)},
          [p, borderColor, content](kit::BuildContext&, const double& width) {
            kit::BoxDecoration d;
            d.color = p.containerHigh;
            d.borderRadius = kit::BorderRadius::circular(kSearchBoxHeight / 2);
            d.border = kit::BorderSide{borderColor, width};
            return kit::decorated(d, content);
          });
      return inSearchGroup(search, kit::sizedBox(std::nullopt, kSearchBoxHeight, box));
    }

   private:
    // Serves both the first subscription and a change of QuickSearch, so it must drop the old
    // subscriptions before adding new ones.
    void listen() {
      subs_.clear();
      QuickSearch& s = *view().search;
      auto rebuild = [this] {
        if (mounted()) setState();
      };
      subs_.push_back(s.searchFocus->listen(rebuild));
      subs_.push_back(s.searchText->listen(rebuild));
      // The hint and the scope chip are derived from the navigation state, and both are translated
      // during build, so a page change and a language change each need a rebuild.
      subs_.push_back(s.nav().listen(rebuild));
      subs_.push_back(i18n::uiLanguage().listen(rebuild));
    }

    static ViewPtr clearButton(QuickSearch& search, const SearchPalette& p) {
      QuickSearch* s = &search;
      kit::Gestures g;
      // Makes the whole 36 px square take the tap, not just the strokes of the 18 px glyph.
      g.behavior = kit::HitBehavior::opaque;
      g.onTap = [s] { s->clearSearch(); };
      return kit::tooltip(
          i18n::translate("Очистить"),
          kit::mouseRegion(
              {.cursor = "pointer"},
              kit::gestureDetector(std::move(g),
                                   kit::sizedBox(36, 36,
                                                 kit::center(searchGlyph(SearchGlyph::close, 18,
                                                                         p.onSurfaceVariant))))));
    }

    static ViewPtr scopeChip(std::string label, const SearchPalette& p) {
      kit::BoxDecoration d;
      d.color = p.primaryContainer;
      d.borderRadius = kit::BorderRadius::circular(12);
      kit::TextStyle style;
      style.size = 12;
      style.weight = 600;
      style.color = p.onPrimaryContainer;
      return kit::padding(
          kit::EdgeInsets::only(6, 0, 4, 0),
          kit::decorated(d, kit::padding(kit::EdgeInsets::symmetric(10, 5),
                                         kit::text(std::move(label), style,
                                                   {.maxLines = 1, .softWrap = false}))));
    }

    // The callbacks capture `this`, so dispose() has to clear them.
    std::vector<kit::Subscription> subs_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

// Besides the fixed notifiers, this state follows the player, which can appear or be replaced
// during the view's life and therefore has a subscription of its own.
class QuickResultsPanelView : public kit::StatefulView {
 public:
  explicit QuickResultsPanelView(QuickSearch& s) : search(&s) {}
  QuickSearch* search;

  class S : public kit::State<QuickResultsPanelView> {
   public:
    void initState() override { listen(); }
    void didUpdateView(const QuickResultsPanelView& old) override {
      if (old.search != view().search) listen();
    }
    void dispose() override {
      subs_.clear();
      playerSub_.cancel();
    }

    ViewPtr build(kit::BuildContext& ctx) override {
      QuickSearch& search = *view().search;
      // Runs before the visibility check, so every rebuild, even of a closed panel, picks up a
      // player that has appeared since the last one.
      followPlayer();
      const QuickSearchState& st = search.quickResults.value();
      // A closed panel shrinks to nothing but stays mounted and subscribed; that is how a change
      // of quickResults can open it.
      if (!st.visible()) return kit::sizedBox(0, 0);
      const SearchPalette p = searchPaletteOf(ctx);
      QuickRowsInput in;
      in.state = st;
      in.query = trimSearchText(search.searchText->text());
      // Without a player the current track and the playing flag keep their defaults.
      if (QuickSearchPlayer* player = search.player()) {
        in.current = player->currentTrack();
        in.playing = player->playing();
      }
      QuickSearch* s = &search;
      in.onSuggestion = [s](const std::string& text) { s->submitSearch(text); };
      // Playing and liking are asynchronous. The task goes to QuickSearch's own spawn, not to this
      // state, so it is not tied to the panel staying open.
      in.onPlay = [s](const core::Track& t) { s->spawn(s->playQuickResult(t)); };
      in.onHeart = [s](const core::Track& t) { s->spawn(s->toggleQuickFavourite(t)); };
      const QuickRows rows = quickResultRows(in, p);

      kit::BoxDecoration d;
      d.color = p.containerHigh;
      d.borderRadius = kit::BorderRadius::circular(20);
      d.border = kit::BorderSide{p.outlineVariant, 1};
      d.boxShadow.push_back({kit::Color::fromARGB(0x66000000), {0, 12}, 32, 0});
      // The panel is exactly as tall as its rows until they reach the maximum; beyond that the
      // height stays fixed and the rows scroll inside.
      const double height = std::min(rows.height, kQuickPanelMaxHeight);
      ViewPtr list = kit::scrollView(rows.column);
      // The clip sits inside the decoration and uses the same radius of 20: scrolled rows are cut
      // at the rounded corners, while the border and the shadow outside remain whole.
      return inSearchGroup(
          search,
          kit::constrained(
              {kQuickPanelMinWidth, kit::kInfinity, 0, kit::kInfinity},
              kit::sizedBox(
                  std::nullopt, height,
                  kit::decorated(d, kit::clipRRect(kit::BorderRadius::circular(20), list)))));
    }

   private:
    // The search text is not among these sources. build() reads it, but typing alone causes no
    // rebuild from here; a new results state does.
    void listen() {
      subs_.clear();
      QuickSearch& s = *view().search;
      auto rebuild = [this] {
        if (mounted()) setState();
      };
      subs_.push_back(s.quickResults.listen(rebuild));
      subs_.push_back(s.nav().listen(rebuild));
      subs_.push_back(i18n::uiLanguage().listen(rebuild));
      followedPlayer_ = nullptr;
      followPlayer();
    }
    // The player may be created after the shell: follow it once it exists.
    void followPlayer() {
      // Cheap enough for every build: an unchanged pointer returns at once. Otherwise the old
      // subscription is cancelled first, and a new one is made only if there is a player.
      QuickSearchPlayer* player = view().search->player();
      if (player == followedPlayer_) return;
      followedPlayer_ = player;
      playerSub_.cancel();
      if (player)
        playerSub_ = player->onChanged([this] {
          // Player changes are ignored while the panel is closed. Nothing is lost, since build()
          // reads the track and the playing flag afresh when it opens.
          if (mounted() && view().search->quickResults.value().visible()) setState();
        });
    }

    std::vector<kit::Subscription> subs_;
    // Used only for comparison and never dereferenced.
    QuickSearchPlayer* followedPlayer_ = nullptr;
    kit::Subscription playerSub_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr unifiedSearchField(QuickSearch& search) {
  return std::make_shared<UnifiedSearchFieldView>(search);
}

ViewPtr quickResultsPanel(QuickSearch& search) {
  return std::make_shared<QuickResultsPanelView>(search);
}

// The insets are computed once per call, so the caller has to call again when the placement
// changes. The default placement gives 22 on the left and 118 on the right.
ViewPtr quickResultsLayer(QuickSearch& search, QuickResultsPlacement placement) {
  const double left = placement.sidebarHidden ? 72 : 22;
  const double right = placement.sidePanelAllowed ? 118 : 72;
  return kit::positioned({.left = left, .top = kQuickPanelTop, .right = right},
                         kit::keyed(kit::Key("quick_results"), quickResultsPanel(search)));
}

}  // namespace zevo::ui
