// Profile comments against the fake service: the rules of the optimistic
// state, sending with its pending copy and its failures, likes that come
// back when the call fails, and the comments sheet paging, reloading and
// deleting, headless and drawn in both languages.
#include <gtest/gtest.h>

#include "tests/support/fake_comments.h"
#include "ui/social/comments_list.h"
#include "ui/social/profile_comments.h"
#include "ui/social/tests/social_view_fixture.h"

namespace zevo::ui {
namespace {

using zevo::test::FakeService;

// Sets the fields the comment rules work on; the author gets an id alone, so name and username
// keep their defaults.
ProfileComment comment(long long id, long long author, std::string text, Millis at,
                       long long likes = 0, bool liked = false) {
  ProfileComment c;
  c.id = id;
  c.author.id = author;
  c.text = std::move(text);
  c.at = at;
  c.likes = likes;
  c.liked = liked;
  return c;
}

TEST(CommentRules, LikeOverridesMoveTheCountOnlyWhenTheyDiffer) {
  struct Case {
    std::optional<bool> override;
    bool liked;
    long long likes;
    bool shownLiked;
    long long shownLikes;
  };
  // An override equal to the service's own state must not count twice: true over a liked comment
  // with 4 likes stays at 4, while true over an unliked one with 3 gives 4. The last row guards
  // the lower end, where an override of false on an unliked comment with 0 likes must not give -1.
  const Case cases[] = {
      {std::nullopt, false, 3, false, 3}, {true, false, 3, true, 4},   {true, true, 4, true, 4},
      {false, true, 4, false, 3},         {false, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    CommentLikeOverrides overrides;
    if (c.override) overrides[5] = *c.override;
    const ProfileComment shown =
        applyCommentLikeOverride(overrides, comment(5, 1, "x", 0, c.likes, c.liked));
    EXPECT_EQ(shown.liked, c.shownLiked) << c.likes;
    EXPECT_EQ(shown.likes, c.shownLikes) << c.likes;
  }
}

TEST(CommentRules, APendingCommentIsShownOnceTheServiceHasIt) {
  const Millis sent = 1'760'000'000'000;
  // The copy waits on vera's wall under a negative id, which sets it apart from comments the
  // service has numbered.
  PendingComment pending{"vera", comment(-1, 7, "Привет", sent)};
  struct Case {
    long long author;
    const char* text;
    Millis at;
    bool matches;
  };
  // Author and text must be equal, and the service's time may lie up to 60,000 ms before the local
  // send time, that limit included: 60 s earlier still matches and 61 s does not.
  const Case cases[] = {
      {7, "Привет", sent - 50'000, true},  {7, "Привет", sent - 60'000, true},
      {7, "Привет", sent - 61'000, false}, {8, "Привет", sent, false},
      {7, "Привет!", sent, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesPendingComment(pending, comment(1, c.author, c.text, c.at)), c.matches)
        << c.author << " " << c.text << " " << c.at;

  // The second entry belongs to another wall and must not show up on vera's.
  pendingComments().update([&](std::vector<PendingComment>& v) {
    v = {pending, PendingComment{"boris", comment(-2, 7, "Другому", sent)}};
  });
  const std::vector<ProfileComment> older{comment(3, 8, "Старый", sent - 100'000)};
  std::vector<ProfileComment> shown = shownComments("vera", older);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].id, -1);  // pending first, only this wall's
  EXPECT_EQ(shown[1].id, 3);
  // Comment 4 has the same author and text and a time 50 s before the send, so it replaces the
  // pending copy. The list stays at two entries instead of showing the text twice.
  const std::vector<ProfileComment> arrived{comment(4, 7, "Привет", sent - 50'000), older[0]};
  shown = shownComments("vera", arrived);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].id, 4);
  // The pending list is shared by the whole process and this test has no fixture to empty it, so
  // it is cleared by hand for the tests that follow.
  pendingComments().update([](std::vector<PendingComment>& v) { v.clear(); });
}

TEST(CommentRules, SendFailuresAreToldByTheirCode) {
  // Drops any message function set earlier in the process, so the expected texts do not depend on
  // the order of the tests.
  setApiErrorMessage({});
  struct Case {
    std::exception_ptr failure;
    const char* text;
  };
  // The exception's type decides, not its wording: a runtime_error that merely quotes the closed
  // code is told as a connection failure. An ApiException with a code that has no text of its own
  // here, such as http_429, gets the general message.
  const Case cases[] = {
      {std::make_exception_ptr(ApiException("comments_closed")), "Комментарии закрыты"},
      {std::make_exception_ptr(ApiException("network")), "Не получилось — проверь интернет"},
      {std::make_exception_ptr(ApiException("http_429")), "Что-то пошло не так"},
      {std::make_exception_ptr(std::runtime_error("ApiException(comments_closed)")),
       "Не получилось — проверь интернет"},
  };
  for (const Case& c : cases) EXPECT_EQ(commentSendFailureText(c.failure), c.text);
}

TEST(CommentAnswers, LenientSkipsWhatStrictRefuses) {
  imageServiceBase() = "https://svc.example";
  // One usable entry and a bare number. The lenient reading keeps the first and drops the 7, while
  // the strict one refuses the whole answer because of it.
  const Json answer = Json::parse(R"({"comments": [
    {"id": 4, "text": "a", "author": {"id": 2, "name": "Vera",
                                       "avatar_url": "https://evil.example/x.png"}},
    7]})");
  const auto lenient = commentsOfAnswer(answer);
  ASSERT_EQ(lenient.size(), 1u);
  EXPECT_EQ(lenient[0].author.name, "Vera");
  EXPECT_FALSE(lenient[0].author.avatarUrl);  // refused hosts never load
  EXPECT_THROW(commentsOfAnswer(answer, true), std::invalid_argument);
  // Here the list itself has the wrong type: strict throws again, lenient gives an empty list.
  EXPECT_THROW(commentsOfAnswer(Json::parse(R"({"comments": {}})"), true), std::invalid_argument);
  EXPECT_TRUE(commentsOfAnswer(Json::parse(R"({"comments": {}})")).empty());
}

// Gives each test a fake service with three users and an open wall for vera, with anna signed in.
// Notices, opened authors and change calls are recorded in members, so a test can check what the
// views reported. Ids 7, 8 and 9 in the tests stand for anna, boris and vera.
class CommentsTest : public testing::SocialViewTest {
 protected:
  CommentsTest() : SocialViewTest({560, 820}) {
    social_.add_user("tok-a", 7, "anna", "Anna");
    social_.add_user("tok-b", 8, "boris", "Борис");
    social_.add_user("tok-c", 9, "vera", "Вера");
    walls_.open_wall("vera", 9);
    kit::block_on(client_->setSession("tok-a", Json{{"id", 7}, {"username", "anna"}}));
  }
  ~CommentsTest() override {
    // Pending comments and like overrides live outside the fixture, so without this they would
    // leak into the next test.
    pendingComments().update([](std::vector<PendingComment>& v) { v.clear(); });
    commentLikeOverrides().update([](CommentLikeOverrides& m) { m.clear(); });
  }
  CommentNotice notices() {
    return [this](const std::string& text) { notices_.push_back(text); };
  }
  // Runs a task to its end while waitFor keeps the fixture going, and gives back its result. The
  // task and the two pointers are passed as parameters so they live in the coroutine's frame, not
  // in the temporary lambda. T cannot be void, which is why tests wrap void tasks in a coroutine
  // that returns true.
  template <class T>
  std::optional<T> settle(kit::Task<T> task) {
    std::optional<T> out;
    bool done = false;
    kit::spawn([](kit::Task<T> t, std::optional<T>* out, bool* done) -> kit::Task<void> {
      *out = co_await std::move(t);
      *done = true;
    }(std::move(task), &out, &done));
    EXPECT_TRUE(waitFor([&] { return done; }));
    return out;
  }
  void showSheet() {
    showOpener();
    CommentsListDeps d;
    d.api = client_.get();
    d.handle = "vera";
    // changed_ takes the place of the realtime client's revision, so a test can send the signal
    // itself.
    d.commentsChanged = &changed_;
    d.onChanged = [this] { ++changes_; };
    d.openAuthor = [this](const std::string& h, const UserSummary&) { opened_.push_back(h); };
    d.notice = notices();
    showCommentsList(*homeContext(), d);
    frames(8);
  }
  // Keeps the order in which the requests came, so index 1 is the second page read.
  std::vector<zevo::test::RecordedRequest> wallReads() {
    std::vector<zevo::test::RecordedRequest> out;
    for (auto& r : fake_.requests())
      if (r.method == "GET" && r.path == "/api/u/vera/comments") out.push_back(r);
    return out;
  }
  std::size_t commentGets() { return wallReads().size(); }

  zevo::test::FakeComments walls_{fake_, social_};
  kit::ValueNotifier<int> changed_{0};
  std::vector<std::string> notices_, opened_;
  int changes_ = 0;
};

TEST_F(CommentsTest, ASentCommentShowsAtOnceAndItsPendingCopyGoesThirtySecondsLater) {
  const kit::Duration sentAt = clock_.now();
  kit::Future<bool> sent =
      kit::start(sendProfileComment(*client_, "vera", "  Привет  ", notices()));
  ASSERT_EQ(pendingComments().value().size(), 1u);  // before the service answered
  const PendingComment pending = pendingComments().value()[0];
  EXPECT_EQ(pending.handle, "vera");
  EXPECT_LT(pending.comment.id, 0);
  EXPECT_EQ(pending.comment.text, "Привет");
  EXPECT_EQ(pending.comment.author.id, 7);
  // The session of the fixture has a username but no name, so the username is shown as the
  // author's name.
  EXPECT_EQ(pending.comment.author.name, "anna");
  ASSERT_TRUE(waitFor([&] { return sent.ready(); }));
  EXPECT_TRUE(kit::block_on([](kit::Future<bool> f) -> kit::Task<bool> {
    co_return co_await std::move(f);
  }(std::move(sent))));
  ASSERT_EQ(walls_.comments("vera").size(), 1u);
  EXPECT_EQ(walls_.comments("vera")[0]["text"], "Привет");
  EXPECT_EQ(fake_.requests_to("POST", "/api/u/vera/comments").back().body, R"({"text":"Привет"})");
  EXPECT_EQ(pendingComments().value().size(), 1u) << "right after the answer";
  // The 30 s count from the answer, a little after the send.
  ASSERT_LT(clock_.now() - sentAt, std::chrono::seconds(5));
  // Moves the clock to exactly 29 s after the send. The answer came no earlier than the send, so
  // its 30 s cannot be over yet, however long the answer took.
  clock_.advance(sentAt + std::chrono::seconds(29) - clock_.now());
  clock_.settle();
  EXPECT_EQ(pendingComments().value().size(), 1u);
  // Now 35 s after the send. The answer came less than 5 s after it, as asserted above, so the 30
  // s have run out in any case.
  clock_.advance(std::chrono::seconds(6));
  clock_.settle();
  EXPECT_TRUE(pendingComments().value().empty());
  EXPECT_TRUE(notices_.empty());
  // Text that is blank once trimmed is refused before any request; the count of one below is still
  // the first comment.
  EXPECT_EQ(settle(sendProfileComment(*client_, "vera", "   ", notices())), false);
  EXPECT_EQ(fake_.requests_to("POST", "/api/u/vera/comments").size(), 1u);
}

TEST_F(CommentsTest, AFailedSendTakesThePendingCopyAwayAndSaysWhy) {
  walls_.set_closed("vera", true);
  EXPECT_EQ(settle(sendProfileComment(*client_, "vera", "Привет", notices())), false);
  EXPECT_TRUE(pendingComments().value().empty());
  EXPECT_EQ(notices_, (std::vector<std::string>{"Комментарии закрыты"}));
  walls_.set_closed("vera", false);
  // Four dropped replies are queued so that a repeated attempt fails too; the empty wall at the
  // end shows that none got through.
  walls_.queue("POST", "/api/u/vera/comments",
               std::vector<zevo::test::Reply>(4, zevo::test::Reply::dropped()));
  EXPECT_EQ(settle(sendProfileComment(*client_, "vera", "Ещё", notices())), false);
  EXPECT_EQ(notices_.back(), "Не получилось — проверь интернет");
  EXPECT_TRUE(walls_.comments("vera").empty());
}

TEST_F(CommentsTest, ALikeShowsAtOnceAndComesBackWhenTheCallFails) {
  const long long id = walls_.add("vera", 8, "Класс");
  ProfileComment c = comment(id, 8, "Класс", 0, 3, false);
  // Spawned and not awaited, so the next line sees the state before the service has answered: 3
  // likes shown as 4.
  kit::spawn(toggleCommentLike(*client_, c, true, notices()));
  EXPECT_EQ(applyCommentLikeOverride(commentLikeOverrides().value(), c).likes, 4);
  ASSERT_TRUE(waitFor([&] { return walls_.comments("vera", 7)[0]["liked"] == true; }));
  EXPECT_TRUE(notices_.empty());
  // The local comment still says unliked with 3 likes, so dropping the override now would make the
  // like vanish from view until the next reload.
  EXPECT_EQ(commentLikeOverrides().value().at(id), true);  // stays after success

  walls_.queue("POST", "/api/comments/" + std::to_string(id) + "/like",
               {FakeService::error(500, "boom")});
  // Brings the local copy to what the service now holds, liked with 4 likes. Taking the like back
  // would show 3; after the failed call the override is gone and 4 is shown again.
  c.liked = true;
  c.likes = 4;
  (void)settle([](ApiClient* api, ProfileComment c, CommentNotice n) -> kit::Task<bool> {
    co_await toggleCommentLike(*api, c, false, n);
    co_return true;
  }(client_.get(), c, notices()));
  EXPECT_EQ(commentLikeOverrides().value().count(id), 0u);
  EXPECT_EQ(applyCommentLikeOverride(commentLikeOverrides().value(), c).likes, 4);
  EXPECT_EQ(notices_, (std::vector<std::string>{"Не получилось — проверь интернет"}));
  // A pending comment sends nothing.
  (void)settle([](ApiClient* api) -> kit::Task<bool> {
    // The id is negative, so there is no comment on the service to like, and no override may be
    // left behind either.
    co_await toggleCommentLike(*api, comment(-5, 7, "x", 0), true);
    co_return true;
  }(client_.get()));
  EXPECT_EQ(commentLikeOverrides().value().count(-5), 0u);
}

TEST_F(CommentsTest, ShowingMoreAddsOnlyWhatIsNotShownYet) {
  for (int i = 0; i < 5; ++i) walls_.add("vera", 8, "c" + std::to_string(i + 1));
  // Shown: 5, 4 and 3 came with the profile, 2 was sent meanwhile and the
  // service lists it again before 3.
  std::vector<ProfileComment> shown{comment(5, 8, "c5", 0), comment(2, 8, "c2", 0),
                                    comment(3, 8, "c3", 0)};
  // The cursor is 3, the id of the last entry shown, and not 2, the smallest. The service then
  // answers with 2 and 1; 2 is already on screen, so just 1 is added.
  std::optional<std::vector<ProfileComment>> more =
      settle(fetchMoreComments(*client_, "vera", shown));
  ASSERT_TRUE(more);
  ASSERT_EQ(more->size(), 1u);
  EXPECT_EQ((*more)[0].id, 1);
  EXPECT_EQ(wallReads().back().query_param("before"), "3");
  // No cursor: nothing is asked.
  const std::size_t reads = commentGets();
  // A pending comment's negative id cannot serve as a cursor. The result is an empty list, not a
  // missing one, so it does not read as a failure.
  more = settle(fetchMoreComments(*client_, "vera", {comment(-4, 7, "pending", 0)}));
  ASSERT_TRUE(more);
  EXPECT_TRUE(more->empty());
  EXPECT_EQ(commentGets(), reads);
}

TEST_F(CommentsTest, TheSheetPagesByFiftyAndStopsAtAShortPage) {
  // 99 comments make one full page of 50 and a short one of 49.
  for (int i = 0; i < 99; ++i) walls_.add("vera", 8, "Комментарий " + std::to_string(i + 1));
  showSheet();
  ASSERT_TRUE(waitFor([&] { return shows("Комментарий 99"); })) << dumpTexts();
  EXPECT_TRUE(shows("Комментарии"));
  EXPECT_EQ(commentGets(), 1u);
  // Scrolled towards the end, the next page comes; 49 comments end it.
  for (int i = 0; i < 40 && commentGets() < 2; ++i) {
    mouse_.scroll({280, 500}, {0, 400});
    frames(2);
  }
  ASSERT_TRUE(waitFor([&] { return commentGets() == 2; }));
  // The first page holds comments 99 down to 50, so the second asks for those before 50 and gets
  // 49 down to 1.
  const auto second = wallReads()[1];
  EXPECT_EQ(second.query_param("before"), "50");
  // Scrolls on well past the end, which gives the sheet every chance to ask for a third page; the
  // final count of two shows that the short page stopped it.
  for (int i = 0; i < 60; ++i) {
    mouse_.scroll({280, 500}, {0, 600});
    frames(2);
  }
  ASSERT_TRUE(waitFor([&] { return shows("Комментарий 1"); }));
  EXPECT_EQ(commentGets(), 2u);
}

TEST_F(CommentsTest, AFailedFirstPageWaitsForARealtimeSignal) {
  walls_.add("vera", 8, "Первый");
  // One failure is queued, so the first read fails and the next one gets the real wall.
  walls_.queue("GET", "/api/u/vera/comments", {FakeService::error(500, "boom")});
  showSheet();
  ASSERT_TRUE(waitFor([&] { return shows("Пока никто не написал"); })) << dumpTexts();
  // Further frames without a second read show that the sheet does not retry by itself.
  frames(10);
  EXPECT_EQ(commentGets(), 1u);
  changed_.set(1);
  ASSERT_TRUE(waitFor([&] { return shows("Первый"); }));
  EXPECT_FALSE(shows("Пока никто не написал"));
  // A tap on the row reports its author by handle, here boris, who wrote the comment.
  tapText("Первый");
  EXPECT_EQ(opened_, (std::vector<std::string>{"boris"}));
}

TEST_F(CommentsTest, DeletingTheLastCommentLeavesTheEmptyText) {
  // Signs in as the owner of the wall, who may delete a comment that boris wrote there.
  kit::block_on(client_->setSession("tok-c", Json{{"id", 9}, {"username", "vera"}}));
  walls_.add("vera", 8, "Удали меня");
  showSheet();
  ASSERT_TRUE(waitFor([&] { return shows("Удали меня"); }));
  // The text can be known before it has been laid out, and the tap below needs its position.
  ASSERT_TRUE(waitFor([&] { return rectOf("Удали меня").has_value(); }));
  // The bin sits at the row's right end.
  const kit::Rect row = *rectOf("Удали меня");
  // In the 560 px window this is x = 526, level with the top of the comment's text.
  tapAt({window_.width - 34, row.top});
  ASSERT_TRUE(waitFor([&] { return shows("Удалить комментарий?"); })) << dumpTexts();
  tapText("Да");
  ASSERT_TRUE(waitFor([&] { return shows("Пока никто не написал"); }));
  EXPECT_TRUE(walls_.comments("vera").empty());
  // The callback ran exactly once, after the confirmed delete, not once more for the dialog.
  EXPECT_EQ(changes_, 1);
}

TEST_F(CommentsTest, TheSheetInBothLanguages) {
  walls_.add("vera", 8, "Отличная подборка, особенно второй трек");
  walls_.add("vera", 7, "Спасибо!");
  for (const char* language : {"ru", "en"}) {
    // Set before the sheet is opened, so it is built in that language from the start. The comments
    // themselves are not translated, which lets the same wait work in both passes.
    i18n::uiLanguage().set(language);
    showSheet();
    ASSERT_TRUE(waitFor([&] { return shows("Спасибо!"); }));
    // Gives the opening movement time to end, so the picture compared below is a still one.
    frames(20);
    EXPECT_TRUE(matchesGolden(std::string("comments_") + language)) << language;
  }
}

}  // namespace
}  // namespace zevo::ui
