/*
 * Draws the dialog's content and keeps its state in step with typing, network answers and row
 * buttons. Each request runs in a static coroutine that holds a weak pointer to the state, so an
 * answer arriving after the dialog has gone is discarded. Typed text is trimmed and waits out a
 * delay before a search starts, while a button's successful call leads back to the load that
 * replaces both lists. The body then picks one of three views: a spinner, the search results, or
 * the requests and friends.
 */
#include "ui/social/friend_requests_dialog.h"

#include <memory>

#include "toolkit/async/timer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/service/text_util.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/social_views.h"

namespace zevo::ui {

using i18n::translate;
namespace {

using kit::ViewPtr;

class FriendRequestsState : public kit::State<FriendRequestsDialog> {
 public:
  void initState() override {
    query_ = std::make_shared<kit::TextEditingController>();
    focus_ = std::make_shared<kit::FocusNode>();
    querySub_ = query_->listen([this] {
      if (mounted()) onQueryChanged(query_->text());
    });
    load();
  }
  void dispose() override {
    querySub_.cancel();
    debounce_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const AccountColors c = accountColorsOf(ctx);
    ViewPtr close = kit::tooltip(
        translate("Закрыть"),
        tappable([this] { closeSelf(); },
                 kit::sizedBox(36, 36, kit::center(shellIcon("close", 20, c.onSurface)))));
    ViewPtr header = kit::row(
        {shellIcon("group", 22, c.primary), gap(10, 0),
         kit::expanded(kit::text(translate("Друзья и заявки"), accountText(17, 700, c.onSurface))),
         close},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    AccountFieldOptions field;
    field.controller = query_;
    field.focus = focus_;
    field.label = translate("Поиск по @username или имени...");
    field.autofocus = true;
    return kit::constrained({0, 500, 0, 580},
                            kit::column({header, gap(0, 12), accountField(c, field), gap(0, 12),
                                         kit::flexible(kit::scrollView(body(ctx, c)))},
                                        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min}));
  }

 private:
  ApiClient& api() const { return *view().deps.api; }

  void closeSelf() {
    if (view().deps.close) view().deps.close();
  }

  // Does not set loading_ back to true, so a reload after an action keeps the present rows visible
  // until the new lists replace them.
  void load() { kit::spawn(runLoad(weakThis<FriendRequestsState>())); }

  // The strong pointer is released before the await and taken again after it, so a slow request
  // does not keep a closed dialog's state alive. The client pointer is read out first, since the
  // view can't be reached without the state.
  static kit::Task<void> runLoad(std::weak_ptr<FriendRequestsState> weak) {
    auto s = weak.lock();
    if (!s) co_return;
    ApiClient* api = s->view().deps.api;
    s.reset();
    std::optional<FriendLists> lists;
    try {
      lists = co_await loadFriendLists(*api);
    } catch (...) {
    }
    s = weak.lock();
    if (!s || !s->mounted()) co_return;
    // loading_ is cleared on success and failure alike, else the spinner would stay. After one
    // good load a failed reload changes nothing more: the old lists remain and failed_ stays
    // false.
    s->setState([&] {
      s->loading_ = false;
      if (lists) {
        s->lists_ = std::move(*lists);
        s->loaded_ = true;
        s->failed_ = false;
      } else if (!s->loaded_) {
        s->failed_ = true;
      }
    });
  }

  void onQueryChanged(const std::string& raw) {
    debounce_.cancel();
    const std::string text(text::trim(raw));
    if (text == lastText_) return;
    lastText_ = text;
    // Results are emptied with the text, so the next search does not begin over old rows.
    // searching_ is cleared too, because an answer still under way will be dropped and would not
    // clear it.
    if (text.empty()) {
      setState([&] {
        results_.clear();
        searching_ = false;
      });
      return;
    }
    setState();
    if (!view().deps.searchOnType) return;
    debounce_ = kit::Timer::once(kUserSearchDebounce, [this, text] {
      if (mounted()) runSearchNow(text);
    });
  }

 public:
  // text must equal lastText_, trimmed as onQueryChanged() stores it: runSearch() compares the two
  // when the answer comes, and with " ann" against "ann" it would drop the answer and leave
  // searching_ set.
  void runSearchNow(const std::string& text) {
    setState([&] { searching_ = true; });
    kit::spawn(runSearch(weakThis<FriendRequestsState>(), &api(), text));
  }

 private:
  static kit::Task<void> runSearch(std::weak_ptr<FriendRequestsState> weak, ApiClient* api,
                                   std::string text) {
    std::optional<std::vector<UserSummary>> found;
    try {
      found = co_await searchUsers(*api, text);
    } catch (...) {
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    // An answer for a text the field no longer holds is dropped.
    if (text != s->lastText_) co_return;
    // A failed search leaves found unset: the spinner goes and results_ keeps what it held. An
    // empty answer is different, it empties results_ and body() shows the message for no matches.
    s->setState([&] {
      s->searching_ = false;
      if (found) s->results_ = std::move(*found);
    });
  }

  // respond = true serves two buttons, accepting a request and adding a found user, which make the
  // same call; false serves declining a request and removing a friend. The handle is worked out
  // now, so the coroutine needs no card.
  void act(const UserSummary& user, bool respond) {
    kit::spawn(runAction(weakThis<FriendRequestsState>(), &api(), displayHandle(user), respond));
  }

  static kit::Task<void> runAction(std::weak_ptr<FriendRequestsState> weak, ApiClient* api,
                                   std::string handle, bool respond) {
    try {
      if (respond)
        (void)co_await respondFriendRequest(*api, handle);
      else
        (void)co_await removeFriend(*api, handle);
    } catch (...) {
      co_return;  // the lists stay as they were
    }
    auto s = weak.lock();
    if (!s) co_return;
    // profilesChanged runs before the mounted check, since it concerns data outside this dialog;
    // the reload is of use only to a dialog still on screen.
    if (s->view().deps.profilesChanged) s->view().deps.profilesChanged();
    if (s->mounted()) s->load();
  }

  ViewPtr centred(const std::string& text) {
    return kit::padding(kit::EdgeInsets{0, 28, 0, 28},
                        centredText(text, accountText(14, 500, kit::kWhite.withOpacity(0.55))));
  }

  ViewPtr section(const AccountColors&, const std::string& title) {
    return kit::padding(kit::EdgeInsets{4, 8, 4, 6},
                        kit::text(title, accountText(12, 700, kit::kWhite.withOpacity(0.6))));
  }

  // An address that fails isUsableImageUrl() is left out, so initialAvatar() gets no avatar rather
  // than a bad one. The username line appears only for cards that have one.
  ViewPtr userRow(kit::BuildContext& ctx, const AccountColors& c, const UserSummary& user,
                  kit::Children actions) {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    std::optional<std::string> avatar;
    if (isUsableImageUrl(user.avatarUrl)) avatar = user.avatarUrl;
    kit::ParagraphOptions one;
    one.maxLines = 1;
    kit::Children text{kit::text(friendRowTitle(user), accountText(14, 700, c.onSurface), one)};
    if (user.username)
      text.push_back(kit::text("@" + *user.username,
                               accountText(12, 400, kit::kWhite.withOpacity(0.55)), one));
    kit::Children parts{initialAvatar(p, avatar, user.name, 36), gap(12, 0),
                        kit::expanded(kit::column(
                            std::move(text), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                              .mainAxisSize = kit::MainAxisSize::min}))};
    for (auto& a : actions) parts.push_back(a);
    const std::string handle = displayHandle(user);
    return tappable(
        [this, handle] {
          // The callback is copied out before closing, because closing may tear down the view that
          // holds deps; the handle is captured by value for the same reason.
          auto open = view().deps.openProfile;
          closeSelf();
          if (open) open(handle);
        },
        kit::padding(
            kit::EdgeInsets{4, 8, 4, 8},
            kit::row(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  }

  ViewPtr button(const AccountColors& c, std::string label, AccountButtonKind kind,
                 std::function<void()> onTap) {
    return accountButton(
        c, {.kind = kind, .label = std::move(label), .height = 34, .onTap = std::move(onTap)});
  }

  ViewPtr body(kit::BuildContext& ctx, const AccountColors& c) {
    kit::Children col;
    const bool typed = !lastText_.empty();
    // The spinner comes first, so it hides results and lists alike: during the first load even a
    // finished search waits behind it.
    if (loading_ || searching_) {
      col.push_back(
          kit::padding(kit::EdgeInsets{0, 28, 0, 28}, kit::center(ringSpinner(c.primary, 24))));
    } else if (typed) {
      if (results_.empty()) col.push_back(centred(translate("Никого не найдено")));
      for (const UserSummary& u : results_)
        col.push_back(userRow(ctx, c, u,
                              {gap(8, 0), button(c, translate("Добавить"), AccountButtonKind::tonal,
                                                 [this, u] { act(u, true); })}));
    } else {
      if (!lists_.incoming.empty()) {
        col.push_back(section(c, translate("Входящие заявки")));
        for (const UserSummary& u : lists_.incoming) {
          ViewPtr decline = kit::tooltip(
              translate("Отклонить"),
              tappable([this, u] { act(u, false); },
                       kit::sizedBox(34, 34, kit::center(shellIcon("close", 18, c.onSurface)))));
          col.push_back(userRow(ctx, c, u,
                                {gap(8, 0),
                                 button(c, translate("Принять"), AccountButtonKind::tonal,
                                        [this, u] { act(u, true); }),
                                 gap(4, 0), decline}));
        }
        col.push_back(gap(0, 8));
      }
      // With requests but no friends there is no message, just the first section. When both lists
      // are empty failed_ picks the text: after a failed first load the connection message, after
      // a good load the one for no friends.
      if (lists_.friends.empty() && lists_.incoming.empty())
        col.push_back(centred(failed_ ? translate("Не получилось — проверь интернет")
                                      : translate("У вас пока нет друзей")));
      if (!lists_.friends.empty()) {
        col.push_back(section(c, translate("Друзья")));
        for (const UserSummary& u : lists_.friends)
          col.push_back(userRow(ctx, c, u,
                                {gap(8, 0), button(c, translate("Удалить"), AccountButtonKind::text,
                                                   [this, u] { act(u, false); })}));
      }
    }
    return kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min});
  }

  std::shared_ptr<kit::TextEditingController> query_;
  std::shared_ptr<kit::FocusNode> focus_;
  kit::Subscription querySub_;
  kit::Timer debounce_;
  std::string lastText_;
  FriendLists lists_;
  std::vector<UserSummary> results_;
  bool loading_ = true;
  bool searching_ = false;
  bool loaded_ = false;  // a load succeeded once
  bool failed_ = false;  // the loads failed and none succeeded
};

}  // namespace

// The result is never empty, so a row has a title even when the card carries nothing but an id: id
// 57 gives "@57".
std::string friendRowTitle(const UserSummary& user) {
  if (!user.name.empty()) return user.name;
  if (user.username) return "@" + *user.username;
  return "@" + std::to_string(user.id);
}

std::unique_ptr<kit::StateBase> FriendRequestsDialog::createState() const {
  return std::make_unique<FriendRequestsState>();
}

void showFriendRequestsDialog(kit::BuildContext& ctx, FriendRequestsDialogDeps deps) {
  // The builder takes deps by reference and moves from it, so it depends on being run once and
  // before this function returns. close is stored first, since the dialog gets its copy of deps
  // through the move.
  showSocialDialog(ctx, 500, [&deps](std::function<void()> close) -> kit::ViewPtr {
    deps.close = std::move(close);
    return std::make_shared<FriendRequestsDialog>(std::move(deps));
  });
}

}  // namespace zevo::ui
