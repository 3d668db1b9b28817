/*
 * Shows a user's comments as a list that grows page by page inside a sheet. Scrolling, the
 * realtime signal and the delete button each start a coroutine, which waits for the service and
 * then writes its result into the state through setState. The listed comments and the loading and
 * ended flags together decide whether another page is requested and what the last row shows.
 */
#include "ui/social/comments_list.h"

#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/social_sheet.h"
#include "ui/social/social_views.h"

namespace zevo::ui {

using i18n::translate;
namespace {

using kit::ViewPtr;

// Less than this much below the visible part asks for the next page.
constexpr double kPageAhead = 300;

// Coroutines started here hold only a weak pointer, so a pending request does not keep a closed
// list alive. After each wait they must lock it and check mounted() before touching any field.
class CommentsListState : public kit::State<CommentsList> {
 public:
  void initState() override {
    scroll_ = std::make_shared<kit::ScrollController>();
    scrollSub_ = scroll_->listen([this] {
      if (!mounted()) return;
      const double pixels = scroll_->pixels();
      // Passes over notifications that did not move the list.
      if (pixels == lastPixels_) return;
      lastPixels_ = pixels;
      // With an extent of 1000, position 650 leaves 350 and asks for nothing, while 750 leaves 250
      // and loads. This fires repeatedly near the end; loadMore() turns the extra calls away.
      if (scroll_->maxScrollExtent() - pixels < kPageAhead) loadMore();
    });
    // The signal is optional: without it the list is simply never reloaded.
    if (const auto* changed = view().deps.commentsChanged)
      changedSub_ = changed->listen([this] {
        if (mounted()) reload();
      });
    // Sets loading_ before the first build, so the list opens with the spinner and not with the
    // text for an empty wall.
    loadMore();
  }
  void dispose() override {
    scrollSub_.cancel();
    changedSub_.cancel();
  }

  // The next page after the last comment listed.
  void loadMore() {
    // One page at a time: a second request started now would carry the same `before` and append
    // the same comments twice.
    if (loading_ || ended_) return;
    std::optional<long long> before;
    // The id of the last comment is the cursor for the next page; with an empty list it stays
    // unset and the first page is requested.
    if (!comments_.empty()) before = comments_.back().id;
    setState([&] { loading_ = true; });
    kit::spawn(
        runLoadMore(weakThis<CommentsListState>(), view().deps.api, view().deps.handle, before));
  }

  // The first page again, replacing the list; failures are ignored.
  void reload() {
    // Leaves loading_ alone, so no spinner appears and the old rows stay until the new page
    // arrives.
    kit::spawn(runReload(weakThis<CommentsListState>(), view().deps.api, view().deps.handle));
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    const int rows = int(comments_.size());
    const bool empty = !loading_ && comments_.empty();
    // One title, the comments, and at most one closing row. 50 comments while loading give 1 + 50
    // + 1 = 52: index 0 is the title, 1 to 50 are comments, 51 is the spinner. An empty list at
    // rest gives 2.
    const int count = 1 + rows + ((loading_ || empty) ? 1 : 0);
    return kit::measuredListView(
        count,
        [this, c, rows, empty](kit::BuildContext& at, int i) -> ViewPtr {
          if (i == 0)
            return kit::padding(kit::EdgeInsets{20, 4, 20, 12},
                                kit::text(translate("Комментарии"),
                                          accountText(20, 800, c.onSurface), {.maxLines = 1}));
          // Index 0 is the title, hence i - 1. `rows` was fixed at build time, so comments_ may
          // change only inside setState, or the index could run past the end.
          if (i <= rows) return row(at, c, comments_[std::size_t(i - 1)]);
          if (empty)
            return kit::padding(kit::EdgeInsets{24, 32, 24, 32},
                                centredText(translate("Пока никто не написал"),
                                            accountText(14, 500, c.onSurfaceVariant)));
          return kit::padding(kit::EdgeInsets{0, 20, 0, 20},
                              kit::center(ringSpinner(c.primary, 24)));
        },
        {.padding = kit::EdgeInsets{0, 0, 0, 16}}, {.controller = scroll_});
  }

 private:
  // Static, with its parameters by value: they live in the coroutine's frame and need neither the
  // state nor its view during the wait.
  static kit::Task<void> runLoadMore(std::weak_ptr<CommentsListState> weak, ApiClient* api,
                                     std::string handle, std::optional<long long> before) {
    // Stays unset when the request fails, which keeps a failure apart from a page without
    // comments. The catch falls through because loading_ must be cleared in both cases.
    std::optional<std::vector<ProfileComment>> page;
    try {
      page = commentsOfAnswer(co_await fetchUserComments(*api, handle, before), true);
    } catch (...) {
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      s->loading_ = false;
      if (!page) {
        s->ended_ = true;  // paging stops until a realtime signal reloads
        return;
      }
      // A short page is the last one. With pages of 50, 37 comments end the paging at once;
      // exactly 50 cost one more request, which returns nothing and ends it.
      s->ended_ = page->size() < kCommentPageSize;
      for (auto& c : *page) s->comments_.push_back(std::move(c));
    });
  }

  static kit::Task<void> runReload(std::weak_ptr<CommentsListState> weak, ApiClient* api,
                                   std::string handle) {
    std::optional<std::vector<ProfileComment>> page;
    try {
      page = commentsOfAnswer(co_await fetchUserComments(*api, handle), true);
    } catch (...) {
      co_return;
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      // Read the size before the move below empties the page. Setting ended_ anew also restarts
      // paging that a failure had stopped; later pages are dropped and load again on scrolling.
      s->ended_ = page->size() < kCommentPageSize;
      s->comments_ = std::move(*page);
    });
  }

  // The lambda captures nothing and gets everything as parameters. Captures would live in the
  // temporary lambda object, which is gone while the coroutine still waits; parameters are kept in
  // its frame.
  void remove(const ProfileComment& comment) {
    kit::spawn([](std::weak_ptr<CommentsListState> weak, ApiClient* api, ProfileComment comment,
                  CommentNotice notice) -> kit::Task<void> {
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      kit::BuildContext& ctx = s->context();
      s.reset();
      const bool deleted = co_await confirmAndDeleteComment(ctx, *api, comment, notice);
      s = weak.lock();
      if (!deleted) co_return;
      std::function<void()> changed;
      if (s && s->mounted()) {
        // Copied out here and called after setState, so the owner's callback does not run in the
        // middle of this list's own change.
        changed = s->view().deps.onChanged;
        s->setState([&] {
          // Matches by id, since a reload or a further page may have shifted the rows while the
          // confirmation was open. No match removes nothing.
          std::erase_if(s->comments_, [&](const ProfileComment& c) { return c.id == comment.id; });
        });
      }
      if (changed) changed();
    }(weakThis<CommentsListState>(), view().deps.api, comment, view().deps.notice));
  }

  ViewPtr row(kit::BuildContext& ctx, const AccountColors& c, const ProfileComment& comment) {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    std::optional<std::string> avatar;
    if (isUsableImageUrl(comment.author.avatarUrl)) avatar = comment.author.avatarUrl;
    kit::Children parts{
        initialAvatar(p, avatar, comment.author.name, 40), gap(12, 0),
        kit::expanded(kit::column(
            {kit::text(comment.author.name, accountText(14, 700, c.onSurface), {.maxLines = 1}),
             gap(0, 2), kit::text(comment.text, accountText(14, 400, c.onSurface))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::start,
             .mainAxisSize = kit::MainAxisSize::min}))};
    // The button's callback copies the comment: the reference points into comments_, whose
    // elements a reload replaces.
    if (comment.canDelete) {
      parts.push_back(gap(4, 0));
      parts.push_back(kit::tooltip(
          translate("Удалить"),
          tappable(
              [this, comment] { remove(comment); },
              kit::sizedBox(36, 36, kit::center(shellIcon("delete", 20, c.onSurfaceVariant))))));
    }
    ViewPtr body = kit::padding(
        kit::EdgeInsets{20, 8, 12, 8},
        kit::row(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
    // An author without a handle gets a row that does not react to taps.
    const std::string handle = profileHandleOf(comment.author.username, comment.author.id);
    if (handle.empty()) return body;
    UserSummary author = comment.author;
    return tappable(
        [this, handle, author] {
          if (view().deps.openAuthor) view().deps.openAuthor(handle, author);
        },
        body);
  }

  std::shared_ptr<kit::ScrollController> scroll_;
  kit::Subscription scrollSub_, changedSub_;
  // Starts at 0, so notifications before the list first leaves the top are ignored.
  double lastPixels_ = 0;
  // Kept in the order received, because the last element supplies the cursor for the next page.
  std::vector<ProfileComment> comments_;
  bool loading_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<kit::StateBase> CommentsList::createState() const {
  return std::make_unique<CommentsListState>();
}

// `deps` is copied into the builder, which may run after this function has returned.
void showCommentsList(kit::BuildContext& ctx, CommentsListDeps deps) {
  SheetFractions f;
  f.initial = 0.75;
  f.min = 0.25;
  f.max = 0.95;
  (void)showSocialSheet(ctx, f, [deps](kit::BuildContext&, const std::function<void()>&) {
    return std::make_shared<CommentsList>(deps);
  });
}

}  // namespace zevo::ui
