// The peak memory of reading a large service answer through the client,
// each case in a process of its own (ctest runs one test per process): the
// process's peak over its resting size stays within 100 MB, whether the
// answer is refused as too dense a tree or read for the members its reader
// names.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/large_answers.h"
#include "tests/support/sanitizer_build.h"
#include "ui/library/shared_playlist_data.h"
#include "ui/service/sync/sync_service.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

constexpr long kMaxRiseKb = 100 * 1024;
constexpr std::size_t kMB = 1'000'000;

struct AnswerCase {
  const char* name;
  std::string (*make)(std::size_t bytes);
  std::size_t bytes;
  std::shared_ptr<const kit::JsonFields> (*fields)();  // null: the whole answer
  // Checks a read answer; null: the answer is refused as too large.
  void (*check)(const Json& answer);
};

std::shared_ptr<const kit::JsonFields> noFields() {
  return nullptr;
}
std::string dense(std::size_t bytes) {
  return zevo::test::dense_answer(bytes);
}
std::string playlist(std::size_t bytes) {
  return zevo::test::padded_playlist_answer(20'000, bytes);
}
std::string syncState(std::size_t bytes) {
  return zevo::test::padded_sync_answer(4 * kMB, bytes);
}
void checkPlaylist(const Json& a) {
  ASSERT_EQ(a.at("tracks").size(), 20'000u);
  EXPECT_EQ(a.at("name"), "Большой список");
  EXPECT_EQ(a.at("tracks").at(19'999),
            Json::parse(R"({"source":"youtube","id":"v19999","title":"Песня номер 19999",)"
                        R"("artist":"Artist 199","duration_sec":319,)"
                        R"("artwork":"https://i.ytimg.com/vi/v19999/hqdefault.jpg"})"));
}
void checkSync(const Json& a) {
  EXPECT_EQ(a.at("docs").at("favorites").at("value").get<std::string>().size(), 4 * kMB);
  EXPECT_EQ(a.at("docs").at("favorites").at("rev"), 7);
  EXPECT_FALSE(a.contains("pad"));
}

const AnswerCase kCases[] = {
    {"Dense10MB", dense, 10 * kMB, noFields, nullptr},
    {"Dense15_9MB", dense, 15'900'000, noFields, nullptr},
    {"SharedPlaylist15_9MB", playlist, 15'900'000, sharedPlaylistFields, checkPlaylist},
    {"SyncState15_9MB", syncState, 15'900'000, syncStateFields, checkSync},
};

class LargeAnswerMemory : public ServiceTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LargeAnswerMemory, PeakStaysWithin100MBOfRest) {
  const AnswerCase& c = GetParam();
  const auto file = dir_ / "answer.json";
  {
    std::ofstream out(file, std::ios::binary);
    out << c.make(c.bytes);
  }
  ASSERT_GT(std::filesystem::file_size(file), c.bytes / 100 * 99);
  zevo::test::AnswerFileServer server;
  server.serve("/api/answer", file);
  makeClient(server.base_url());

  ApiRequestOptions o;
  o.noCache = true;
  o.allowStale = false;
  o.fields = c.fields();
  std::optional<Json> answer;
  std::string failure;
  const auto m = zevo::test::measure_answer([&] {
    try {
      answer = run(client_->request("GET", "/api/answer", o));
    } catch (const ApiException& e) {
      failure = e.code();
    }
  });
  ASSERT_EQ(m.error, "");
  std::printf("%s: rest %ld KiB, peak %ld KiB, rise %ld KiB\n", c.name, m.rest_kb, m.peak_kb,
              m.rise_kb());
  EXPECT_LE(m.rise_kb(), zevo::test::memory_bound_kb(kMaxRiseKb));
  if (c.check) {
    ASSERT_TRUE(answer) << failure;
    c.check(*answer);
  } else {
    EXPECT_EQ(failure, kAnswerTooLarge);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, LargeAnswerMemory, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevo::ui::testing
