// Library files that cannot be trusted, opened the way start-up opens them:
// each answers one clear error, and the file is left byte for byte as it was.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
  const char* error_start = kLibraryDamaged;
};

TEST(DamagedLibrary, EachAnswersTheDamagedErrorAndTheFileStaysAsItWas) {
  TempDir dir;
  const std::string healthy = healthy_library(dir.path());
  ASSERT_GT(healthy.size(), 100u * 4096);
  const size_t page = 4096;
  const std::vector<BadLibrary> cases = {
      {"half file", [](const std::string& h) { return h.substr(0, h.size() / 2); }},
      {"zero length", [](const std::string&) { return std::string(); }, kLibraryEmpty},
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
    EXPECT_TRUE(opened.error().message.starts_with(c.error_start)) << opened.error().message;

    // Start-up's own way in answers the same words.
    auto state = build_core_state(data.string(), library_dir_for(data.string()));
    ASSERT_FALSE(state);
    EXPECT_TRUE(state.error().display().starts_with(c.error_start)) << state.error().display();

    EXPECT_EQ(read_all(db), bytes) << "the damaged file was written to";
    EXPECT_FALSE(fs::exists(data / "player.db-wal") && fs::file_size(data / "player.db-wal") > 0);
  }
}

// A healthy library opens with its rows: the check refuses only what is
// damaged.
TEST(DamagedLibrary, HealthyFilesOpen) {
  TempDir dir;
  const std::string healthy = healthy_library(dir.path());
  write_all(dir / "healthy.db", healthy);
  auto db = Database::open((dir / "healthy.db").string());
  ASSERT_TRUE(db) << db.error().message;
  auto favs = db->list_favorites();
  ASSERT_TRUE(favs);
  EXPECT_EQ(favs->size(), 3000u);
}

// Start-up with no library makes a whole one (never an empty file that the
// next start would have to refuse), even over the scratch file of a
// creation that never finished; it takes writes and opens again with them.
TEST(DamagedLibrary, NoLibraryYetGivesAWholeNewOne) {
  TempDir dir;
  for (const bool leftover : {false, true}) {
    SCOPED_TRACE(leftover ? "over a leftover scratch file" : "first start");
    const fs::path data = dir / (leftover ? "b" : "a");
    fs::create_directories(data);
    if (leftover) {
      write_all(data / "player.db.new", "half made");
      write_all(data / "player.db.new-journal", "half made");
    }
    {
      auto state = build_core_state(data.string(), library_dir_for(data.string()));
      ASSERT_TRUE(state) << state.error().display();
      ASSERT_TRUE((*state)->db.set_setting("k", "v"));
    }
    EXPECT_GT(fs::file_size(data / "player.db"), 0u);
    EXPECT_FALSE(fs::exists(data / "player.db.new"));
    EXPECT_FALSE(fs::exists(data / "player.db.new-journal"));
    struct stat st {};
    ASSERT_EQ(::stat((data / "player.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto again = build_core_state(data.string(), library_dir_for(data.string()));
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_EQ((*again)->db.get_setting("k").value(), std::optional<std::string>("v"));
  }
}

// Root reads and writes through every mode, so these cases run in a child
// process that has become an unprivileged user; it answers start-up's error
// text (or "opened") through a pipe.
constexpr uid_t kNobody = 65534;

std::string open_as_nobody(const fs::path& data) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::string answer;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      answer = "<could not become nobody>";
    } else {
      auto state = build_core_state(data.string(), library_dir_for(data.string()));
      answer = state ? "opened" : state.error().display();
    }
    (void)!::write(fds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string answer;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return answer;
}

struct ForbiddenLibrary {
  const char* name;
  mode_t folder_mode;
  uid_t file_owner;
  mode_t file_mode;
  bool file_exists;
  const char* error_start;  // how the answer begins
};

TEST(DamagedLibrary, AFileOrFolderTheUserMayNotWriteAnswersWhyAndStaysAsItWas) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user";
  TempDir dir;
  const std::string healthy = healthy_library(dir.path());
  // The other user must pass through the folders above (a test run's own
  // temporary folder may be private; passing through is all it gains, and
  // it stays so: tests that run at once share those folders).
  for (fs::path p = dir.path(); !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH))
      ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);
    if (p == p.root_path()) break;
  }
  const std::vector<ForbiddenLibrary> cases = {
      {"mode 000, another user's", 0700, 0, 0000, true, kLibraryNoAccess},
      {"mode 000, the user's own", 0700, kNobody, 0000, true, kLibraryNoAccess},
      {"read-only, another user's", 0700, 0, 0644, true, kLibraryNoAccess},
      {"read-only folder", 0500, kNobody, 0600, true, kLibraryFolderReadOnly},
      {"read-only folder, no library yet", 0500, kNobody, 0600, false, kLibraryFolderReadOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir / (std::string("data-") + std::to_string(&c - cases.data()));
    fs::create_directories(data);
    fs::create_directories(data / "library");
    ASSERT_EQ(::chown((data / "library").c_str(), kNobody, kNobody), 0);
    const fs::path db = data / "player.db";
    if (c.file_exists) {
      write_all(db, healthy);
      ASSERT_EQ(::chown(db.c_str(), c.file_owner, c.file_owner), 0);
      ASSERT_EQ(::chmod(db.c_str(), c.file_mode), 0);
    }
    ASSERT_EQ(::chown(data.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(data.c_str(), c.folder_mode), 0);

    const std::string answer = open_as_nobody(data);
    EXPECT_TRUE(answer.starts_with(c.error_start)) << answer;

    if (c.file_exists) {
      EXPECT_EQ(read_all(db), healthy) << "the library was written to";
      struct stat st {};
      ASSERT_EQ(::stat(db.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.file_mode) << "its mode was changed";
      EXPECT_EQ(st.st_uid, c.file_owner);
    } else {
      EXPECT_FALSE(fs::exists(db));
    }
    EXPECT_FALSE(fs::exists(data / "player.db-wal"));
    EXPECT_FALSE(fs::exists(data / "player.db-shm"));
  }
}

}  // namespace
}  // namespace zevo::core::db
