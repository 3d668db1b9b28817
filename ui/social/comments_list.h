#pragma once
// "Комментарии": every comment on a user's wall in a draggable sheet, paged
// by 50 from the newest as the list nears its end, reloaded from the first
// page on each realtime comments signal, with delete for the comments the
// service lets the user delete. A tap on a row opens its author. Main
// thread only.

#include <functional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_records.h"
#include "ui/service/api_client.h"
#include "ui/social/profile_comments.h"

namespace zevo::ui {

struct CommentsListDeps {
  ApiClient* api = nullptr;
  std::string handle;  // whose wall
  // Raised by the realtime client for comments and their likes.
  const kit::ValueNotifier<int>* commentsChanged = nullptr;
  // After a delete: the opening page reloads the profile.
  std::function<void()> onChanged;
  // A row's tap, with the author's handle and card (only with a handle).
  std::function<void(const std::string& handle, const UserSummary& author)> openAuthor;
  CommentNotice notice;  // the program's notices when empty
};

class CommentsList : public kit::StatefulView {
 public:
  explicit CommentsList(CommentsListDeps d) : deps(std::move(d)) {}
  CommentsListDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Opens the sheet over `ctx` (0.75 of the height, 0.88 on low windows).
void showCommentsList(kit::BuildContext& ctx, CommentsListDeps deps);

}  // namespace zevo::ui
