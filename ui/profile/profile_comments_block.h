#pragma once
// The comment wall of the shell's profile page: the composer, the shown
// comments (the comments still being sent to this wall first, the user's
// like changes applied) with their like, delete and author taps, "Показать
// ещё ({n})" and the note of a closed wall. The page keeps the state (the
// typed text, the comments fetched beyond the first page, the busy flags)
// and carries out the actions; the block draws them and rebuilds on every
// change of the pending comments and like overrides. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_records.h"

namespace zevo::ui {

// The wall's handle: the profile's own, else the page's.
std::string commentsWallHandle(const UserProfile& profile, const std::string& pageHandle);
// The composer shows for the own wall or a wall that lets the user write,
// never for a closed one.
bool canWriteComments(const UserProfile& profile, bool isOwn);

// The header's count and the "Показать ещё ({n})" figure of the shown
// comments (`pending` of them still being sent) and the service's total.
struct CommentTally {
  long long count = 0;
  long long pending = 0;
  long long more = 0;  // 0: no button
};
CommentTally commentTally(const std::vector<ProfileComment>& shown, std::optional<long long> total);

// Whether a comment text is cut to four lines until expanded: more than 260
// characters or at least four line breaks.
bool isLongCommentText(const std::string& text);
// A text cut to four lines behind "Показать полностью" / "Свернуть" when
// long, whole otherwise; each keeps its own expanded flag.
kit::ViewPtr collapsibleText(std::string text, kit::TextStyle style, kit::TextStyle toggle);

struct ProfileCommentsInputs {
  UserProfile profile;
  bool isOwn = false;
  std::string pageHandle;
  std::vector<ProfileComment> extra;  // fetched by "Показать ещё"
  bool sending = false, loadingMore = false;
  std::shared_ptr<kit::TextEditingController> text;
  std::shared_ptr<kit::FocusNode> focus;
  // Surfaces of inner fills (the page's card colour rules).
  kit::Color fill;
  std::function<void()> onSend, onShowMore, onTextChanged;
  std::function<void(const ProfileComment&, bool liked)> onLike;
  std::function<void(const ProfileComment&)> onDelete;
  // Only called for authors with a handle.
  std::function<void(const std::string& handle, const UserSummary& author)> onOpenAuthor;
};

// The comments the block lists: the profile's first page and the fetched
// ones, merged for the wall with the pending comments and like overrides.
std::vector<ProfileComment> shownWallComments(const UserProfile& profile,
                                              const std::vector<ProfileComment>& extra,
                                              const std::string& wallHandle);

// The block inside the page's section frame: `frame` gets the header count
// (0: none) and the body.
using CommentsFrame = std::function<kit::ViewPtr(long long count, kit::ViewPtr body)>;
kit::ViewPtr profileCommentsBlock(ProfileCommentsInputs inputs, CommentsFrame frame);

}  // namespace zevo::ui
