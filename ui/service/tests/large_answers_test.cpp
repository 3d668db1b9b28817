// Large and dense answers through the request pipeline: the members a
// caller names are all that is built, a body or a tree past its limit is
// refused with a code of its own (the service was reached), and large
// bodies live in the cache's disk copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;
using zevo::test::Reply;

// `{"a":0}` `values` times: each costs some 190 bytes as a tree.
std::string denseItems(int values) {
  std::string s = "[";
  for (int i = 0; i < values; ++i) s += i ? ",{\"a\":0}" : "{\"a\":0}";
  return s + "]";
}

std::shared_ptr<const kit::JsonFields> fieldsOf(std::vector<kit::JsonFields> f) {
  return std::make_shared<const kit::JsonFields>(kit::JsonFields{"", std::move(f)});
}

class LargeAnswersTest : public ServiceTest {};

TEST_F(LargeAnswersTest, NamedFieldsAreKeptWithTheMaintenanceNoticeAndErrorsWhole) {
  fake_.answer("GET", "/api/list",
               Reply::json(R"({"keep":{"a":1,"b":2},"drop":[1,2,3],)"
                           R"("maintenance":{"active":true,"message":" Работы "}})"));
  ApiRequestOptions o;
  o.noCache = true;
  o.fields = fieldsOf({{"keep", {{"a", {}}}}});
  EXPECT_EQ(run(client_->request("GET", "/api/list", o)),
            Json::parse(R"({"keep":{"a":1},"maintenance":{"active":true,"message":" Работы "}})"));
  EXPECT_TRUE(monitor_.status().maintenance);
  EXPECT_EQ(monitor_.status().message, "Работы");

  // A refusal carries its whole body: a conflict's value is read from it.
  fake_.answer("GET", "/api/list",
               Reply::json(R"({"error":"conflict","value":"v","rev":3,"drop":1})", 409));
  std::optional<Json> body;
  EXPECT_EQ(failureCode(client_->request("GET", "/api/list", o), &body), "conflict");
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, Json::parse(R"({"error":"conflict","value":"v","rev":3,"drop":1})"));
}

TEST_F(LargeAnswersTest, ADenseAnswerPastTheTreeLimitIsRefusedAndChangesNothing) {
  // About 60 MB as a tree from 3.5 MB of text.
  const std::string dense = R"({"items":)" + denseItems(320'000) + R"(,"v":2})";
  run(client_->etagCache().store("/api/big", Json{{"v", 1}}, std::string("\"e1\"")));
  fake_.answer("GET", "/api/big", Reply::json(dense).header("ETag", "\"e2\""));

  EXPECT_EQ(failureCode(client_->request("GET", "/api/big", {.allowStale = false})),
            kAnswerTooLarge);
  // A stale answer stays what it was, on disk too.
  EXPECT_EQ(run(client_->request("GET", "/api/big")), (Json{{"v", 1}}));
  settle();
  makeClient(fake_.base_url());
  EXPECT_EQ(run(client_->etagCache().readBody("/api/big")), (Json{{"v", 1}}));
  EXPECT_EQ(run(client_->etagCache().readEtag("/api/big")), "\"e1\"");

  // The same text is read when the caller needs none of the dense part.
  ApiRequestOptions o;
  o.noCache = true;
  o.fields = fieldsOf({{"v", {}}});
  EXPECT_EQ(run(client_->request("GET", "/api/big", o)), (Json{{"v", 2}}));
}

TEST_F(LargeAnswersTest, AnOversizedAnswerSaysSoInsteadOfNoConnection) {
  struct Case {
    const char* name;
    std::string body;
    const char* code;
    const char* text;  // apiErrorMessage before the account texts are installed
  };
  const std::string tooLarge = "Ответ сервера слишком большой";
  const Case cases[] = {
      {"a tree past its limit", R"({"items":)" + denseItems(320'000) + "}", kAnswerTooLarge,
       tooLarge.c_str()},
      {"a body past its limit", R"({"pad":")" + std::string(kMaxServiceAnswerBytes, 'x') + R"("})",
       kAnswerTooLarge, tooLarge.c_str()},
      // Not a size refusal: a malformed answer stays what it was.
      {"a malformed answer", "[1, 2", "network", "Нет соединения с сервером"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.answer("GET", "/api/playlist", Reply::json(c.body));
    const std::size_t before = fake_.requests().size();
    try {
      run(client_->request("GET", "/api/playlist", {.noCache = true, .allowStale = false}));
      ADD_FAILURE() << "the answer was taken";
    } catch (const ApiException& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(apiErrorMessage(e), c.text);
    }
    // The service answered: it is not marked unreachable, and the same
    // answer is not asked for twice.
    EXPECT_FALSE(monitor_.status().offline);
    EXPECT_EQ(fake_.requests().size() - before, 1u);
  }
}

TEST_F(LargeAnswersTest, ALargeCachedAnswerComesBackFromDiskOnNotModified) {
  const std::string large = R"({"text":")" + std::string(400'000, 'x') + R"("})";
  fake_.resource("/api/large", large, "\"L1\"");
  EXPECT_EQ(run(client_->request("GET", "/api/large"))["text"].get<std::string>().size(), 400'000u);
  settle();
  EXPECT_EQ(run(client_->request("GET", "/api/large"))["text"].get<std::string>().size(), 400'000u);
  auto log = fake_.requests_to("GET", "/api/large");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].header("If-None-Match"), "\"L1\"");
}

TEST_F(LargeAnswersTest, ABodyThatCannotBeWrittenTakesItsEtagAway) {
  EtagCache& cache = client_->etagCache();
  run(cache.store("/api/x", Json{{"v", 1}}, std::string("\"e1\"")));
  // A folder where the body goes: its write fails, the old file stays.
  const fs::path body = dir_ / "zevo_json_cache" / cache.cacheKey("/api/x");
  fs::remove(body);
  fs::create_directories(body / "in-the-way");
  run(cache.store("/api/x", Json{{"v", 2}}, std::string("\"e2\"")));
  EXPECT_FALSE(fs::exists(dir_ / "zevo_json_cache" / (cache.cacheKey("/api/x") + ".etag")));
  makeClient(fake_.base_url());
  EXPECT_EQ(run(client_->etagCache().readEtag("/api/x")), std::nullopt);
}

}  // namespace
}  // namespace zevo::ui::testing
