/*
 * Loads, sends, likes and deletes the comments on a profile, and shows the user's own actions
 * before the service confirms them. Two shared notifiers hold that provisional state: comments
 * being sent and like overrides by comment id. shownComments() lays both over the service's list,
 * so views should draw its result and rebuild when either notifier or the list changes. A failed
 * action takes its provisional entry back and shows a notice.
 */
#include "ui/social/profile_comments.h"

#include <chrono>
#include <set>
#include <stdexcept>

#include "toolkit/async/clock.h"
#include "toolkit/async/timer.h"
#include "ui/base/app_ports.h"
#include "ui/base/deep_link.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/service/text_util.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

using i18n::translate;
namespace {

constexpr const char* kOffline = "Не получилось — проверь интернет";

std::string wallPath(const std::string& handle) {
  return "/api/u/" + encodePathSegment(handle) + "/comments";
}

std::string commentPath(long long id) {
  return "/api/comments/" + std::to_string(id);
}

// The caller's own notice has priority; without one the application's notice port is used, and
// with neither the text is dropped.
void report(const CommentNotice& notice, const std::string& text) {
  if (notice) {
    notice(text);
    return;
  }
  if (NoticePort* n = appPorts().notices) n->showNotice(text, 4);
}

Millis nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             relativeTimeClock()().time_since_epoch())
      .count();
}

}  // namespace

kit::Task<Json> fetchUserComments(ApiClient& api, std::string handle,
                                  std::optional<long long> before) {
  std::string path = wallPath(handle);
  if (before) path += "?before=" + std::to_string(*before);
  ApiRequestOptions o;
  o.timeout = std::chrono::seconds(5);
  o.noCache = true;
  co_return co_await api.request("GET", std::move(path), std::move(o));
}

kit::Task<void> postComment(ApiClient& api, std::string handle, std::string text) {
  ApiRequestOptions o;
  o.body = Json{{"text", std::move(text)}};
  (void)co_await api.request("POST", wallPath(handle), std::move(o));
}

kit::Task<void> deleteComment(ApiClient& api, long long id) {
  (void)co_await api.request("DELETE", commentPath(id));
}

kit::Task<void> likeComment(ApiClient& api, long long id) {
  (void)co_await api.request("POST", commentPath(id) + "/like");
}

// Strict throws on the first wrong shape, so the caller can tell a bad answer from an empty wall.
// Otherwise a wrong shape gives an empty list and a bad element is skipped while the rest are
// kept.
std::vector<ProfileComment> commentsOfAnswer(const Json& answer, bool strict) {
  std::vector<ProfileComment> out;
  if (!answer.is_object()) {
    if (strict) throw std::invalid_argument("comments: not an object");
    return out;
  }
  auto it = answer.find("comments");
  if (it == answer.end() || !it->is_array()) {
    if (strict) throw std::invalid_argument("comments: not a list");
    return out;
  }
  for (const Json& e : *it) {
    if (!e.is_object()) {
      if (strict) throw std::invalid_argument("comments: an element is not an object");
      continue;
    }
    out.push_back(ProfileComment::fromJson(normalizeImageUrls(e)));
  }
  return out;
}

kit::Task<std::vector<ProfileComment>> fetchMoreComments(ApiClient& api, std::string handle,
                                                         std::vector<ProfileComment> shown) {
  std::vector<ProfileComment> out;
  // The last shown id is the paging position. A list that is empty or ends in a pending comment,
  // whose id is negative, has no position the service would know, so nothing is requested.
  if (shown.empty() || shown.back().id < 1) co_return out;
  const Json answer = co_await fetchUserComments(api, std::move(handle), shown.back().id);
  std::set<long long> known;
  for (const ProfileComment& c : shown) known.insert(c.id);
  // insert() reports whether the id was new, which drops both overlap with the shown list and
  // repeats within the answer. With 9, 8, 7 shown and 7, 6, 6 answered, one comment 6 is returned.
  for (ProfileComment& c : commentsOfAnswer(answer))
    if (known.insert(c.id).second) out.push_back(std::move(c));
  co_return out;
}

kit::ValueNotifier<std::vector<PendingComment>>& pendingComments() {
  static kit::ValueNotifier<std::vector<PendingComment>> list;
  return list;
}

void removePendingComment(long long id) {
  auto& list = pendingComments();
  bool found = false;
  for (const PendingComment& p : list.value()) found = found || p.comment.id == id;
  // Leaves the list untouched when the id is gone, as when the 30 s timer fires after a sign-out
  // has already cleared it.
  if (!found) return;
  list.update([id](std::vector<PendingComment>& v) {
    std::erase_if(v, [id](const PendingComment& p) { return p.comment.id == id; });
  });
}

kit::ValueNotifier<CommentLikeOverrides>& commentLikeOverrides() {
  static kit::ValueNotifier<CommentLikeOverrides> overrides;
  return overrides;
}

ProfileComment applyCommentLikeOverride(const CommentLikeOverrides& overrides,
                                        const ProfileComment& comment) {
  auto it = overrides.find(comment.id);
  // The count moves only while the service's answer differs from the override. Unliked with 4
  // likes and an override of true gives 5; once the service itself says liked with 5, the comment
  // passes through unchanged and isn't counted twice.
  if (it == overrides.end() || it->second == comment.liked) return comment;
  ProfileComment c = comment;
  c.liked = it->second;
  c.likes += it->second ? 1 : -1;
  return c;
}

// The service's copy has another id, so author, text and time decide. The time may be up to 60,000
// ms before the local one, which allows for clocks that disagree: a copy stamped 40 s earlier
// matches, one stamped 2 minutes earlier does not.
bool matchesPendingComment(const PendingComment& pending, const ProfileComment& comment) {
  return pending.comment.author.id == comment.author.id && pending.comment.text == comment.text &&
         comment.at >= pending.comment.at - 60'000;
}

// Pending comments of this profile come first, each left out as soon as the service's list
// contains its match. A reload during the 30 s after sending therefore shows the comment once, not
// twice.
std::vector<ProfileComment> shownComments(const std::string& handle,
                                          const std::vector<ProfileComment>& fromService) {
  std::vector<ProfileComment> out;
  for (const PendingComment& p : pendingComments().value()) {
    if (p.handle != handle) continue;
    bool matched = false;
    for (const ProfileComment& c : fromService) matched = matched || matchesPendingComment(p, c);
    if (!matched) out.push_back(p.comment);
  }
  const CommentLikeOverrides& overrides = commentLikeOverrides().value();
  for (const ProfileComment& c : fromService) out.push_back(applyCommentLikeOverride(overrides, c));
  return out;
}

// Rethrows the stored exception to sort it by type. Anything that is not an ApiException gets the
// offline text.
std::string commentSendFailureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    if (e.code() == "comments_closed") return "Комментарии закрыты";
    if (e.code() == "network") return kOffline;
    return apiErrorMessage(e);
  } catch (...) {
  }
  return kOffline;
}

kit::Task<bool> sendProfileComment(ApiClient& api, std::string handle, std::string text,
                                   CommentNotice notice) {
  const std::string trimmed(text::trim(text));
  if (trimmed.empty()) co_return false;
  std::optional<long long> pendingId;
  if (const auto& user = api.currentUser().value()) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    ProfileComment c;
    // Microseconds since the epoch, negated. The sign marks a comment the service doesn't know
    // yet, which toggleCommentLike and fetchMoreComments rely on.
    c.id = -std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    c.author.id = user->id();
    c.author.name = user->label();
    c.author.username = user->username();
    if (c.author.username && c.author.username->empty()) c.author.username.reset();
    const std::string base = api.isConfigured() ? api.config().base_url : "";
    c.author.avatarUrl = user->avatarUrl(base);
    c.text = trimmed;
    c.at = nowMillis();
    // Taken before c is moved into the list; the id is needed later to remove the entry on failure
    // or after the delay.
    pendingId = c.id;
    pendingComments().update([&](std::vector<PendingComment>& v) {
      v.insert(v.begin(), PendingComment{handle, std::move(c)});
    });
  }
  std::exception_ptr failure;
  try {
    co_await postComment(api, handle, trimmed);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (pendingId) removePendingComment(*pendingId);
    report(notice, commentSendFailureText(failure));
    co_return false;
  }
  // The entry stays for a while after success, so the comment doesn't vanish between the post and
  // the next reload of the wall.
  if (pendingId) {
    // A plain timer, not a task waiting 30 s: a clock that goes first (a
    // test's) takes the timer along instead of stranding a waiting chain.
    const long long id = *pendingId;
    kit::clock().schedule(std::chrono::seconds(30), [id] { removePendingComment(id); });
  }
  co_return true;
}

kit::Task<void> toggleCommentLike(ApiClient& api, ProfileComment comment, bool liked,
                                  CommentNotice notice) {
  if (comment.id < 0) co_return;
  const long long id = comment.id;
  // Set before the request, so the heart changes at once. On success it stays, and
  // applyCommentLikeOverride ignores it when the service's answer agrees.
  commentLikeOverrides().update([&](CommentLikeOverrides& m) { m[id] = liked; });
  bool failed = false;
  try {
    co_await likeComment(api, id);
  } catch (...) {
    failed = true;
  }
  if (!failed) co_return;
  commentLikeOverrides().update([&](CommentLikeOverrides& m) { m.erase(id); });
  report(notice, kOffline);
}

kit::Task<bool> confirmAndDeleteComment(kit::BuildContext& ctx, ApiClient& api,
                                        ProfileComment comment, CommentNotice notice) {
  ConfirmDialogRequest ask;
  ask.title = translate("Удалить комментарий?");
  ask.message = translate("Комментарий будет удалён безвозвратно.");
  ask.destructive = true;
  ask.confirmLabel = "Да";
  // Everything taken from ctx is read before the first wait; after the dialog is answered ctx is
  // no longer used.
  kit::Future<bool> answer =
      showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)), layoutMetricsOf(ctx), ask);
  const bool confirmed = co_await std::move(answer);
  if (!confirmed) co_return false;
  bool failed = false;
  try {
    co_await deleteComment(api, comment.id);
  } catch (...) {
    failed = true;
  }
  if (failed) {
    report(notice, kOffline);
    co_return false;
  }
  co_return true;
}

// Pending comments and overrides belong to one account, so both are emptied when the user state is
// reset. Call it once at start-up.
void registerCommentStateReset() {
  addUserStateReset([]() -> kit::Task<void> {
    pendingComments().update([](std::vector<PendingComment>& v) { v.clear(); });
    commentLikeOverrides().update([](CommentLikeOverrides& m) { m.clear(); });
    co_return;
  });
}

}  // namespace zevo::ui
