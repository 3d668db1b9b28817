// Loudness lookups and prewarm requests against the loopback server.
#include "ui/player/gain_lookup.h"

#include <gtest/gtest.h>

#include "tests/support/main_loop.h"
#include "tests/support/test_server.h"
#include "toolkit/async/task.h"

namespace zevo::ui {
namespace {

// The leading /t/ of the path becomes /l/ and the query is kept. File paths, addresses with /t/
// further in, and text that is no address give no result.
TEST(GainLookupRules, LoudnessUrl) {
  EXPECT_EQ(loudnessUrlFor("http://127.0.0.1:5/t/youtube/abc?x=1"),
            "http://127.0.0.1:5/l/youtube/abc?x=1");
  EXPECT_FALSE(loudnessUrlFor("/music/a.mp3"));
  EXPECT_FALSE(loudnessUrlFor("http://127.0.0.1:5/x/t/a"));
  EXPECT_FALSE(loudnessUrlFor(""));
  EXPECT_FALSE(loudnessUrlFor("::not a url"));
}

// A gain counts if the status is 200 and the body is an object with a number in it. The header
// form refuses "nan" although it parses as a number.
TEST(GainLookupRules, Answers) {
  EXPECT_EQ(parseLoudnessAnswer(200, R"({"gain_db":-3.5})"), -3.5);
  EXPECT_FALSE(parseLoudnessAnswer(200, R"({"gain_db":null})"));
  EXPECT_FALSE(parseLoudnessAnswer(404, R"({"gain_db":1})"));
  EXPECT_FALSE(parseLoudnessAnswer(200, "[1]"));
  EXPECT_FALSE(parseLoudnessAnswer(200, "{"));
  EXPECT_EQ(parseGainHeader(std::string("2.25")), 2.25);
  EXPECT_FALSE(parseGainHeader(std::string("nan")));
  EXPECT_FALSE(parseGainHeader(std::string("loud")));
  EXPECT_FALSE(parseGainHeader(std::nullopt));
}

// Pumps the main loop until the task is done, and gives nullopt on timeout. block_on then just
// unpacks a finished result. For lookups the answer is nested: the outer optional says the task
// finished, the inner one whether a gain was found.
template <class T>
std::optional<T> await(kit::Task<T> task) {
  kit::Future<T> f = kit::start(std::move(task));
  if (!test::pump_until([&] { return f.ready(); }, 10000)) return std::nullopt;
  return kit::block_on(
      [](kit::Future<T> x) -> kit::Task<T> { co_return co_await std::move(x); }(std::move(f)));
}

TEST(GainLookupServer, AsksTheProxyForLoudnessAndPrewarms) {
  test::TestServer server;
  server.route("GET", "/l/youtube/a",
               test::Reply{200, "", {{"Content-Type", "application/json"}}, R"({"gain_db":4.5})"});
  server.route("GET", "/t/youtube/a",
               test::Reply{200, "", {{"x-zevo-gain-db", "-2"}}, std::string(10000, 'x')});
  GainLookup lookup;
  auto gain = await(lookup.loudness(server.url("/t/youtube/a")));
  ASSERT_TRUE(gain);
  EXPECT_EQ(*gain, 4.5);
  auto warm = await(lookup.prewarm(server.url("/t/youtube/a")));
  ASSERT_TRUE(warm);
  EXPECT_EQ(*warm, -2);
  bool sawPrewarm = false;
  for (const auto& r : server.requests())
    if (r.path == "/t/youtube/a") sawPrewarm = r.header("X-Zevo-Prewarm") == "1";
  EXPECT_TRUE(sawPrewarm);
  // This path has no route, so the lookup should finish normally with an empty gain and not throw.
  auto missing = await(lookup.loudness(server.url("/t/youtube/none")));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

}  // namespace
}  // namespace zevo::ui
