// The cover upload against the fake service: the picture goes as the raw
// body of PUT /api/me/cover with the session's token and no redirect
// followed; each answer becomes the cover address or the right failure, and
// a 401 signs out only the session that sent the picture.
#include "ui/library/tile_cover.h"

#include <gtest/gtest.h>

#include "toolkit/async/combinators.h"
#include "ui/service/client_id.h"
#include "ui/service/image_upload.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

using zevo::test::FakeService;
using zevo::test::Reply;

// A refused body leaves an empty object too, so only ok tells "[1,2]" from a blank body.
TEST(JsonBody, AnEmptyBodyIsAnEmptyObjectAndOnlyObjectsAreTaken) {
  struct Case {
    const char* body;
    bool ok;
    Json object;
  };
  const Case cases[] = {
      {"", true, Json::object()},
      {" \n", true, Json::object()},
      {R"({"user":{"id":1}})", true, Json{{"user", {{"id", 1}}}}},
      {"[1,2]", false, Json::object()},
      {"\"text\"", false, Json::object()},
      {"{broken", false, Json::object()},
  };
  for (const Case& c : cases) {
    const JsonBody got = parseJsonBody(c.body);
    EXPECT_EQ(got.ok, c.ok) << c.body;
    EXPECT_EQ(got.object, c.object) << c.body;
  }
}

class TileCoverUpload : public ServiceTest {
 protected:
  void signIn() {
    // The header and sign-out checks look for this token, so tests call signIn() before they
    // upload.
    run(client_->setSession("tok-9", Json{{"id", 9}}));
    settle();
  }
  // The cover address, or "!" and the failure's code.
  std::string upload(const std::string& bytes) {
    std::optional<Json> body;
    std::string address;
    // The task gets its data as parameters, not captures: a coroutine keeps its parameters in its
    // own frame, while captures live in the lambda object, which is only a temporary here. The
    // address leaves through the reference, since the task itself returns nothing.
    const std::string code = failureCode(
        [](ApiClient& api, std::string b, std::string& out) -> kit::Task<void> {
          out = co_await uploadTileCover(api, std::move(b));
        }(*client_, bytes, address),
        &body);
    return code.empty() ? address : "!" + code;
  }
};

TEST_F(TileCoverUpload, ThePictureIsTheBodyAndEachAnswerHasItsMeaning) {
  signIn();
  // The eight bytes of the PNG signature and four of filler make 12. Bytes such as 0x89 and the CR
  // LF pair would show up any text conversion on the way.
  const std::string png("\x89PNG\r\n\x1a\nrest", 12);
  struct Case {
    const char* name;
    Reply reply;
    std::string want;
  };
  // An empty body counts as an empty object, so it merely lacks the address and gives bad_image.
  // HTML or an array fails earlier, as an answer that can't be read, and gives network.
  const std::vector<Case> cases = {
      {"an absolute address", Reply::json(R"({"url":"https://cdn.example/c/1.png"})"),
       "https://cdn.example/c/1.png"},
      {"a path joins the service's address", Reply::json(R"({"url":"/covers/2.png"})"),
       fake_.base_url() + "/covers/2.png"},
      {"an empty object", Reply::json("{}"), "!bad_image"},
      {"an empty address", Reply::json(R"({"url":""})"), "!bad_image"},
      {"an address that is no text", Reply::json(R"({"url":5})"), "!bad_image"},
      {"an empty body", Reply::json(""), "!bad_image"},
      {"a body that is no JSON", Reply::text(200, "<html>ok</html>"), "!network"},
      {"a JSON array", FakeService::non_object(), "!network"},
      {"the service's own code", FakeService::error(400, "bad_image"), "!bad_image"},
      {"a status without a code", FakeService::status(413), "!http_413"},
      {"a redirect is not followed", Reply::redirect(302, "https://elsewhere.example/up"),
       "!http_302"},
  };
  for (const Case& c : cases) {
    fake_.answer("PUT", "/api/me/cover", c.reply);
    // Cleared for each case, so the count of one below also shows that no failure made the client
    // send the picture again.
    fake_.clear_log();
    EXPECT_EQ(upload(png), c.want) << c.name;
    const auto log = fake_.requests_to("PUT", "/api/me/cover");
    // Stops the test here if nothing arrived, since the lines below read log[0].
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_EQ(log[0].body, png) << c.name;
    EXPECT_FALSE(log[0].header("Content-Type")) << c.name;  // the service sniffs the picture
    EXPECT_EQ(log[0].header("Authorization"), "Bearer tok-9") << c.name;
    EXPECT_EQ(log[0].header("X-Zevo-Client"), clientId()) << c.name;
  }
  // None of the failures above, the 413 and the 302 included, may cost the user the session.
  EXPECT_TRUE(client_->token());
}

TEST_F(TileCoverUpload, A401SignsOutTheSessionThatSentThePicture) {
  signIn();
  fake_.answer("PUT", "/api/me/cover", FakeService::error(401, "bad_token"));
  EXPECT_EQ(upload("png"), "!bad_token");
  EXPECT_FALSE(client_->token());
}

TEST_F(TileCoverUpload, A401ForAnEarlierSessionLeavesTheNewOneSignedIn) {
  signIn();
  // The delay holds the 401 back for 300 ms, so that the session can change while the upload is
  // still waiting.
  fake_.answer("PUT", "/api/me/cover",
               FakeService::error(401, "bad_token").with_delay(std::chrono::milliseconds(300)));
  // Must start before setSession below: the picture has to go out under tok-9 for its 401 to
  // belong to the earlier session.
  kit::Future<std::string> pending = kit::start(uploadTileCover(*client_, "png"));
  run(client_->setSession("tok-10", Json{{"id", 10}}));
  settle();
  // failureCode takes a task, but this upload is already running as a future. The wrapper owns the
  // future and passes on its result or its exception.
  auto wait = [](kit::Future<std::string> f) -> kit::Task<std::string> {
    co_return co_await std::move(f);
  };
  EXPECT_EQ(failureCode(wait(std::move(pending))), "bad_token");
  EXPECT_EQ(client_->token(), std::optional<std::string>("tok-10"));
}

}  // namespace
}  // namespace zevo::ui::testing
