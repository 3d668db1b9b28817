// Library files that cannot be trusted, opened the way start-up opens them:
// each answers one clear error, and the file is left byte for byte as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "core/components/db/core_state.h"
#include "core/components/db/database.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::db {
namespace {

namespace fs = std::filesystem;
using zevo::test::TempDir;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_all(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string random_bytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// A real library of a few hundred pages, closed cleanly (no WAL beside it).
std::string healthy_library(const fs::path& dir) {
  const auto path = dir / "made.db";
  {
    auto db = Database::open(path.string());
    EXPECT_TRUE(db) << db.error().message;
    auto r = db->in_transaction([&]() -> Status {
      for (int i = 0; i < 3000; ++i)
        if (auto a = db->insert_favorite({"youtube", "vid" + std::to_string(i),
                                          "Title " + std::to_string(i), "Artist", 200.0,
                                          "https://i.ytimg.com/vi/x/hq.jpg"});
            !a)
          return std::unexpected(to_boxed(a.error()));
      return {};
    });
    EXPECT_TRUE(r) << r.error().display();
  }
  EXPECT_FALSE(fs::exists(dir / "made.db-wal"));
  auto bytes = read_all(path);
  fs::remove(path);
  return bytes;
}

struct BadLibrary {
  const char* name;
  std::function<std::string(const std::string& healthy)> make;
};

TEST(DamagedLibrary, EachAnswersTheDamagedErrorAndTheFileStaysAsItWas) {
  TempDir dir;
  const std::string healthy = healthy_library(dir.path());
  ASSERT_GT(healthy.size(), 100u * 4096);
  const size_t page = 4096;
  const std::vector<BadLibrary> cases = {
      {"half file", [](const std::string& h) { return h.substr(0, h.size() / 2); }},
      {"garbage header", [](const std::string& h) { return random_bytes(100, 1) + h.substr(100); }},
      {"text",
       [](const std::string&) {
         std::string t;
         while (t.size() < 50000) t += "Это не база данных, а текст.\n";
         return t;
       }},
      {"random bytes", [](const std::string&) { return random_bytes(64 * 1024, 2); }},
      {"page overwritten mid-file",
       [&](const std::string& h) {
         std::string d = h;
         const size_t at = (h.size() / page / 2) * page;
         d.replace(at, page, random_bytes(page, 3));
         return d;
       }},
      {"page zeroed mid-file",
       [&](const std::string& h) {
         std::string d = h;
         const size_t at = (h.size() / page / 3) * page;
         d.replace(at, page, std::string(page, '\0'));
         return d;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir / (std::string("data-") + std::to_string(&c - cases.data()));
    fs::create_directories(data);
    const fs::path db = data / "player.db";
    const std::string bytes = c.make(healthy);
    write_all(db, bytes);

    auto opened = Database::open(db.string());
    ASSERT_FALSE(opened) << "opened a damaged library";
    EXPECT_EQ(opened.error().code, SQLITE_CORRUPT);
    EXPECT_TRUE(opened.error().message.starts_with(kLibraryDamaged)) << opened.error().message;

    // Start-up's own way in answers the same words.
    auto state = build_core_state(data.string(), library_dir_for(data.string()));
    ASSERT_FALSE(state);
    EXPECT_TRUE(state.error().display().starts_with(kLibraryDamaged)) << state.error().display();

    EXPECT_EQ(read_all(db), bytes) << "the damaged file was written to";
    EXPECT_FALSE(fs::exists(data / "player.db-wal") && fs::file_size(data / "player.db-wal") > 0);
  }
}

// A fresh file and an empty one are new libraries, and a healthy one opens
// with its rows: the check refuses only what is damaged.
TEST(DamagedLibrary, HealthyAndEmptyFilesOpen) {
  TempDir dir;
  const std::string healthy = healthy_library(dir.path());
  write_all(dir / "healthy.db", healthy);
  auto db = Database::open((dir / "healthy.db").string());
  ASSERT_TRUE(db) << db.error().message;
  auto favs = db->list_favorites();
  ASSERT_TRUE(favs);
  EXPECT_EQ(favs->size(), 3000u);

  write_all(dir / "empty.db", "");
  auto empty = Database::open((dir / "empty.db").string());
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_TRUE(empty->list_favorites()->empty());
}

}  // namespace
}  // namespace zevo::core::db
