/*
 * Builds the comment wall of a profile: the input row, the list of comments and the button for
 * loading more. profileCommentsBlock listens to the pending comments and the like overrides, and
 * each change runs buildBlock again over the same stored inputs. buildBlock merges the loaded
 * comments, counts them and hands the count with the finished content to the caller's frame.
 * Comments still being sent carry negative ids, and the tally, the time text, the like pill and
 * the delete button all rely on that sign. Sending, liking, deleting and loading are left to the
 * callbacks in the inputs.
 */
#include "ui/profile/profile_comments_block.h"

#include <glib.h>

#include <algorithm>
#include <chrono>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/app_mark.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/profile/profile_pieces.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/profile_comments.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// The profile's own handle wins; the page's handle is used only when that is empty. The result is
// the key under which shownComments is asked for this wall.
std::string commentsWallHandle(const UserProfile& profile, const std::string& pageHandle) {
  std::string h = profile.handle();
  return h.empty() ? pageHandle : h;
}

// The owner may write even when canComment is false, but closed comments stop everyone, the owner
// included.
bool canWriteComments(const UserProfile& profile, bool isOwn) {
  return (isOwn || profile.canComment) && !profile.commentsClosed;
}

// Combines the rows on screen with the service's total, which does not include pending ones. With
// 12 rows, 2 of them pending, and a total of 30, the count is max(12, 2 + 30) = 32 and 20 more can
// be loaded. Without a total, the count is the number of rows and more keeps its initial value.
CommentTally commentTally(const std::vector<ProfileComment>& shown,
                          std::optional<long long> total) {
  CommentTally t;
  const long long rows = static_cast<long long>(shown.size());
  t.pending =
      std::count_if(shown.begin(), shown.end(), [](const ProfileComment& c) { return c.id < 0; });
  // The maximum keeps the count from falling below what is visible when the total lags behind: 5
  // rows with none pending and a total of 3 give 5, and nothing more to load.
  t.count = total ? std::max(rows, t.pending + *total) : rows;
  if (total && rows < t.pending + *total) t.more = t.pending + *total - rows;
  return t;
}

// Length is counted in characters, not bytes, since a Cyrillic letter takes two bytes in UTF-8.
// Exactly 260 characters is still short, 261 is long. Four line breaks mean at least five lines,
// one more than the collapsed view shows.
bool isLongCommentText(const std::string& text) {
  if (g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())) > 260) return true;
  return std::count(text.begin(), text.end(), '\n') >= 4;
}

// Joins the comments that came with the profile and the later loaded ones, in that order, and
// passes them through shownComments for the wall. An absent list in the profile counts as empty.
std::vector<ProfileComment> shownWallComments(const UserProfile& profile,
                                              const std::vector<ProfileComment>& extra,
                                              const std::string& wallHandle) {
  std::vector<ProfileComment> listed = profile.comments.value_or(std::vector<ProfileComment>{});
  listed.insert(listed.end(), extra.begin(), extra.end());
  return shownComments(wallHandle, listed);
}

namespace {

using profile_pieces::gap;

using profile_pieces::tappable;

// Text that can be folded; only the state knows whether it is open, so the caller passes just the
// text and two styles.
class CollapsibleTextView : public kit::StatefulView {
 public:
  std::string text;
  kit::TextStyle style, toggle;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class CollapsibleTextState : public kit::State<CollapsibleTextView> {
 public:
  ViewPtr build(kit::BuildContext&) override {
    const auto& v = view();
    // Short text is returned without a toggle, whatever expanded_ says.
    if (!isLongCommentText(v.text)) return kit::text(v.text, v.style);
    kit::ParagraphOptions cut;
    // The limit is set only while folded; once expanded, the options stay at their defaults and
    // the whole text is laid out.
    if (!expanded_) cut.maxLines = 4;
    return kit::column(
        {kit::text(v.text, v.style, cut), gap(0, 4),
         tappable([this] { setState([&] { expanded_ = !expanded_; }); },
                  kit::text(translate(expanded_ ? "Свернуть" : "Показать полностью"), v.toggle))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::start,
         .mainAxisSize = kit::MainAxisSize::min});
  }

 private:
  bool expanded_ = false;
};

std::unique_ptr<kit::StateBase> CollapsibleTextView::createState() const {
  return std::make_unique<CollapsibleTextState>();
}

// While busy, the button keeps full opacity and shows a spinner, but the composer passes enabled
// as false then, so it cannot be tapped. With neither flag it fades to 0.38.
ViewPtr sendButton(const AccountColors& c, bool enabled, bool busy, std::function<void()> onTap) {
  kit::BoxDecoration d;
  d.shape = kit::BoxShape::circle;
  d.color = c.primary.withOpacity(enabled || busy ? 1.0 : 0.38);
  ViewPtr inner = busy ? ringSpinner(c.onPrimary, 18) : shellIcon("send", 20, c.onPrimary);
  ViewPtr body = kit::decorated(d, kit::sizedBox(44, 44, kit::center(inner)));
  body = kit::tooltip(translate("Отправить"), body);
  return enabled ? tappable(std::move(onTap), body) : body;
}

// The input row. The text lives in the caller's controller, so the button's state is worked out
// again on each build; onTextChanged gives the caller the chance to trigger that build while the
// user types.
ViewPtr composer(const AccountColors& c, const ProfileCommentsInputs& in) {
  kit::TextFieldOptions f;
  f.controller = in.text;
  f.focusNode = in.focus;
  f.style = accountText(14, 400, c.onSurface);
  f.hint = translate("Написать комментарий…");
  f.hintStyle = accountText(14, 400, c.onSurfaceVariant);
  f.maxLength = 500;
  f.caretColor = c.primary;
  f.onChanged = [cb = in.onTextChanged](const std::string&) {
    if (cb) cb();
  };
  f.onSubmitted = [cb = in.onSend](const std::string&) {
    if (cb) cb();
  };
  kit::BoxDecoration box;
  box.color = in.fill;
  box.borderRadius = kit::BorderRadius::circular(22);
  const std::string typed = in.text ? in.text->text() : std::string();
  // Text made only of spaces, tabs or line breaks counts as empty, so "  \n" leaves the button off
  // while " a" turns it on. A missing controller gives an empty string and the same result.
  const bool hasText = typed.find_first_not_of(" \t\r\n") != std::string::npos;
  return kit::row({kit::expanded(kit::decorated(
                       box, kit::sizedBox(std::nullopt, 44,
                                          kit::padding(kit::EdgeInsets{18, 10, 18, 10},
                                                       kit::align(kit::Alignment::centerLeft(),
                                                                  kit::textField(std::move(f))))))),
                   gap(10, 0), sendButton(c, hasText && !in.sending, in.sending, in.onSend)},
                  {.crossAxisAlignment = kit::CrossAxisAlignment::center});
}

// The heart with its count. A count of zero is not written, so a comment without likes shows the
// icon alone.
ViewPtr likePill(const AccountColors& c, const ProfileComment& comment,
                 const std::function<void(const ProfileComment&, bool)>& onLike) {
  const kit::Color fg = comment.liked ? c.primary : c.onSurfaceVariant;
  kit::Children parts{
      shellIcon(comment.liked ? "favorite" : "favorite_border", 16, fg, comment.liked)};
  if (comment.likes > 0) {
    parts.push_back(gap(4, 0));
    kit::TextStyle digits = accountText(12, 700, fg);
    // Digits of equal width keep the pill from shifting when, for example, 18 becomes 19.
    digits.tabularFigures = true;
    parts.push_back(kit::text(std::to_string(comment.likes), digits));
  }
  kit::BoxDecoration d;
  d.borderRadius = kit::BorderRadius::circular(16);
  ViewPtr body = kit::decorated(
      d, kit::padding(
             kit::EdgeInsets{8, 6, 8, 6},
             kit::row(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                         .mainAxisSize = kit::MainAxisSize::min})));
  // A pending comment has no id the service knows, so it cannot be liked yet; the pill is dimmed
  // and gets neither key nor tap.
  if (comment.id < 0 || !onLike) return kit::opacity(0.6, body);
  // The callback receives the wanted state rather than a toggle: for a comment already liked it is
  // called with false.
  return kit::keyed(kit::Key("comment_like_" + std::to_string(comment.id)),
                    tappable([onLike, comment] { onLike(comment, !comment.liked); }, body));
}

// One comment: avatar, name with time, foldable text, like pill and, where allowed, a delete
// button. The avatar and the name share one open-author action, which stays empty when there is no
// handle or no callback.
ViewPtr commentRow(kit::BuildContext& ctx, const AccountColors& c, const ProfileComment& comment,
                   const ProfileCommentsInputs& in) {
  const SettingsPalette sp = settingsPalette(themeContextOf(ctx));
  const UserSummary& author = comment.author;
  const std::string authorHandle = profileHandleOf(author.username, author.id);
  std::function<void()> openAuthor;
  if (!authorHandle.empty() && in.onOpenAuthor)
    openAuthor = [cb = in.onOpenAuthor, authorHandle, author] { cb(authorHandle, author); };
  const std::string name = author.name.empty() ? std::string("Zevo Music") : author.name;
  ViewPtr avatar = initialAvatar(sp, author.avatarUrl, author.name, 38);
  kit::Children head{
      tappable(openAuthor, kit::text(name, accountText(13.5, 800, c.onSurface), {.maxLines = 1}))};
  if (author.tester) head.push_back(appMark(22, c.primary));
  // A pending comment shows a note that it is being sent instead of a time. For the others, at is
  // read as milliseconds.
  const std::string when =
      comment.id < 0 ? translate("отправляется…")
                     : formatRelativeTime(WallTime(std::chrono::milliseconds(comment.at)));
  head.push_back(kit::text(when, accountText(12, 400, c.onSurfaceVariant)));
  kit::TextStyle bodyStyle = accountText(13.5, 400, c.onSurface);
  bodyStyle.height = 1.45;
  kit::Children body{kit::wrap(std::move(head), {.spacing = 6, .runSpacing = 2}), gap(0, 4),
                     collapsibleText(comment.text, bodyStyle, accountText(12.5, 700, c.primary))};
  kit::Children row{tappable(openAuthor, avatar), gap(12, 0),
                    kit::expanded(kit::column(std::move(body),
                                              {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                               .mainAxisSize = kit::MainAxisSize::min})),
                    gap(6, 0), likePill(c, comment, in.onLike)};
  // Three conditions must hold: the comment allows deletion, its id is positive, so a pending one
  // is excluded, and the caller supplied a handler.
  if (comment.canDelete && comment.id > 0 && in.onDelete) {
    row.push_back(kit::keyed(
        kit::Key("comment_delete_" + std::to_string(comment.id)),
        kit::tooltip(translate("Удалить"),
                     tappable([cb = in.onDelete, comment] { cb(comment); },
                              kit::padding(6, shellIcon("close", 17, c.onSurfaceVariant))))));
  }
  return kit::padding(
      kit::EdgeInsets{2, 9, 2, 9},
      kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
}

ViewPtr closedNote(const AccountColors& c, kit::Color fill) {
  kit::BoxDecoration d;
  // Halves the fill's own alpha instead of setting a fixed one, so a fill of 0.8 becomes 0.4 and
  // one that is already translucent grows fainter in proportion.
  d.color = fill.withOpacity(fill.a * 0.5);
  d.borderRadius = kit::BorderRadius::circular(18);
  return kit::decorated(
      d, kit::padding(kit::EdgeInsets{16, 14, 16, 14},
                      kit::row({shellIcon("comments_disabled", 20, c.onSurfaceVariant), gap(10, 0),
                                kit::expanded(kit::text(translate("Комментарии закрыты"),
                                                        accountText(14, 400, c.onSurfaceVariant)))},
                               {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
}

// Computes in a fixed order: wall handle, merged comments, tally, then the column. The tally must
// come from the merged list, since its pending entries are part of the count.
ViewPtr buildBlock(kit::BuildContext& ctx, const ProfileCommentsInputs& in,
                   const CommentsFrame& frame) {
  const AccountColors c = accountColorsOf(ctx);
  // Closed comments end the build here: the frame gets a count of 0 and the note, even if the
  // profile still carries comments.
  if (in.profile.commentsClosed) return frame(0, closedNote(c, in.fill));
  const std::string wall = commentsWallHandle(in.profile, in.pageHandle);
  const std::vector<ProfileComment> shown = shownWallComments(in.profile, in.extra, wall);
  const CommentTally tally = commentTally(shown, in.profile.commentsTotal);
  kit::Children col;
  if (canWriteComments(in.profile, in.isOwn)) {
    col.push_back(composer(c, in));
    col.push_back(gap(0, 12));
  }
  if (!shown.empty()) {
    kit::Children rows;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // A divider goes before each row but the first, so there is none at the top or the bottom.
      if (i)
        rows.push_back(kit::colored(c.onSurface.withOpacity(0.07), kit::sizedBox(std::nullopt, 1)));
      // Keyed by comment id, so when a new comment is put in front, an unfolded text stays with
      // its own comment rather than with its position.
      rows.push_back(kit::keyed(kit::Key("comment_" + std::to_string(shown[i].id)),
                                commentRow(ctx, c, shown[i], in)));
    }
    // The list grows with its rows up to a height of 460 and scrolls inside beyond that, so a long
    // wall does not push the button below it far down the page.
    col.push_back(kit::constrained(
        {0, kit::kInfinity, 0, 460},
        kit::scrollView(
            kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min}))));
  } else {
    col.push_back(kit::padding(kit::EdgeInsets{4, 2, 4, 2},
                               kit::text(translate("Пока нет комментариев — напишите первым"),
                                         accountText(13, 400, c.onSurfaceVariant))));
  }
  if (tally.more > 0) {
    // The number is put in after translation, so each language can place it freely. A translation
    // without "{n}" is shown as it is.
    std::string label = translate("Показать ещё ({n})");
    if (auto at = label.find("{n}"); at != std::string::npos)
      label.replace(at, 3, std::to_string(tally.more));
    col.push_back(gap(0, 8));
    // The spinner takes the same height of 36 as the button, so the block does not jump when
    // loading starts or ends.
    ViewPtr button = in.loadingMore
                         ? kit::sizedBox(std::nullopt, 36, kit::center(ringSpinner(c.primary, 16)))
                         : accountButton(c, {.kind = AccountButtonKind::text,
                                             .label = label,
                                             .height = 36,
                                             .onTap = in.onShowMore});
    col.push_back(kit::center(button));
  }
  return frame(tally.count,
               kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                            .mainAxisSize = kit::MainAxisSize::min}));
}

}  // namespace

ViewPtr collapsibleText(std::string text, kit::TextStyle style, kit::TextStyle toggle) {
  auto v = std::make_shared<CollapsibleTextView>();
  v->text = std::move(text);
  v->style = std::move(style);
  v->toggle = std::move(toggle);
  return v;
}

// The inputs and the frame move into shared constant objects, because the builders are copied and
// run again on each notification. The outer listener follows the pending comments and the inner
// one the like overrides, so a changed like reruns only the inner builder.
ViewPtr profileCommentsBlock(ProfileCommentsInputs inputs, CommentsFrame frame) {
  auto in = std::make_shared<const ProfileCommentsInputs>(std::move(inputs));
  auto f = std::make_shared<const CommentsFrame>(std::move(frame));
  return kit::listenableBuilder(pendingComments(), [in, f](kit::BuildContext&) {
    return kit::listenableBuilder(commentLikeOverrides(), [in, f](kit::BuildContext& ctx) {
      return buildBlock(ctx, *in, *f);
    });
  });
}

}  // namespace zevo::ui
