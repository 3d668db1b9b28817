#pragma once
// The comments on a profile's wall: the four service calls, the optimistic
// state every page shows at once (comments still being sent, likes given
// before the service confirmed them) and the actions the profile pages
// and the comments sheet run. The profile data brings the newest comments
// with the profile; this is everything after. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/completer.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_records.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

// Pages of the service's comment list hold at most this many.
inline constexpr std::size_t kCommentPageSize = 50;

// GET /api/u/<handle>/comments[?before=<id>] (5 s, no cache).
kit::Task<Json> fetchUserComments(ApiClient& api, std::string handle,
                                  std::optional<long long> before = std::nullopt);
// POST /api/u/<handle>/comments {"text": text}.
kit::Task<void> postComment(ApiClient& api, std::string handle, std::string text);
// DELETE /api/comments/<id>.
kit::Task<void> deleteComment(ApiClient& api, long long id);
// POST /api/comments/<id>/like: likes and unlikes alike (no wanted state).
kit::Task<void> likeComment(ApiClient& api, long long id);

// The comments of an answer's "comments" in its order, image addresses
// resolved. Lenient: elements that are not objects are skipped. Strict:
// such an element fails the page (std::invalid_argument).
std::vector<ProfileComment> commentsOfAnswer(const Json& answer, bool strict = false);

// "Показать ещё" of a profile page: the page before the last of the
// `shown` comments, without those already shown, in the service's order.
// Nothing is asked without a cursor of 1 or more. Throws ApiException.
kit::Task<std::vector<ProfileComment>> fetchMoreComments(ApiClient& api, std::string handle,
                                                         std::vector<ProfileComment> shown);

// A comment shown before the service has it: a negative id, sent to the
// profile named by `handle`.
struct PendingComment {
  std::string handle;
  ProfileComment comment;
};
// Newest first; every change publishes a new list.
kit::ValueNotifier<std::vector<PendingComment>>& pendingComments();
void removePendingComment(long long id);
// Comment id → liked, as the user last set it here.
using CommentLikeOverrides = std::map<long long, bool>;
kit::ValueNotifier<CommentLikeOverrides>& commentLikeOverrides();

// The comment as the override shows it: liked set and the count moved by
// one when the override differs from the comment's own state.
ProfileComment applyCommentLikeOverride(const CommentLikeOverrides& overrides,
                                        const ProfileComment& comment);
// The service's copy of a pending comment: the same author id and text,
// dated no earlier than a minute before the pending one.
bool matchesPendingComment(const PendingComment& pending, const ProfileComment& comment);
// What a page lists for `handle`: the pending comments of that handle the
// service's list does not hold yet (newest first), then the service's
// comments with the like overrides applied.
std::vector<ProfileComment> shownComments(const std::string& handle,
                                          const std::vector<ProfileComment>& fromService);

// Where the actions report (Russian text, shown for 4 s). The program's
// notices port when empty.
using CommentNotice = std::function<void(const std::string& text)>;

// The text for a failed send: "Комментарии закрыты" for the service's
// "comments_closed", the network text for a transport failure, else the
// service error's own text.
std::string commentSendFailureText(std::exception_ptr failure);

// Sends one comment, shown at once as pending while someone is signed in.
// A blank text sends nothing (false). Success: true, the pending copy goes
// 30 s later (the reloaded profile carries the real one by then). Failure:
// the pending copy goes at once, the notice says why, false (the caller
// puts the typed text back).
kit::Task<bool> sendProfileComment(ApiClient& api, std::string handle, std::string text,
                                   CommentNotice notice = {});
// Shows `liked` at once and sends the like; a failure takes the override
// back. Nothing for a pending comment (negative id).
kit::Task<void> toggleCommentLike(ApiClient& api, ProfileComment comment, bool liked,
                                  CommentNotice notice = {});
// Asks "Удалить комментарий?" over `ctx`, then deletes; true when deleted.
kit::Task<bool> confirmAndDeleteComment(kit::BuildContext& ctx, ApiClient& api,
                                        ProfileComment comment, CommentNotice notice = {});

// The optimistic state belongs to the signed-in user: cleared on sign-out.
void registerCommentStateReset();

}  // namespace zevo::ui
