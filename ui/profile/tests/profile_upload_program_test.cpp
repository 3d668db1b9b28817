// The real zevo_music on an X server and session bus of its own, signed in
// as "anna" against the fake service, with GTK's own file chooser (the
// bus has no portal, so the chooser is drawn in the program): "Редактировать
// профиль" on the own profile or on the account page, then the editor's
// picture button, a PNG the test wrote chosen by its path, the crop
// dialog's "Сохранить". The cropped picture goes up with a PUT, the editor
// is closed with "Отмена" and the sidebar walked through (that once ended
// the program: the picker's coroutine let go of the editor's state once
// more than it held it), and the page shows the new picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_account.h"
#include "tests/support/fake_pictures.h"
#include "tests/support/fake_profiles.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

// The sidebar's rows in the 1280 × 820 window, and the account card at
// its foot.
constexpr int kSidebarX = 90, kHomeY = 113, kSearchY = 155, kLibraryY = 197, kProfileY = 239;
constexpr int kAccountCardX = 125, kAccountCardY = 690;
// The crop dialog's "Сохранить".
constexpr int kCropSaveX = 815, kCropSaveY = 643;

// The picture the test chooses: one colour no theme of the program uses.
constexpr std::uint32_t kPictureColour = 0x18E05A;
constexpr int kPictureSide = 256;

struct Point {
  int x, y;
};
struct Box {
  int x0, y0, x1, y1;
};

struct UploadCase {
  const char* name;
  const char* kind;  // the fake service's name of the picture
  const char* path;  // where the PUT goes
  Point page;        // what opens the page with the editor
  Point edit;        // the page's "Редактировать профиль"
  Point pick;        // the editor's button that opens the chooser
  Point cancel;      // the editor's "Отмена"
  // The PNG the crop dialog hands over.
  int width, height;
  // Where the page shows the picture afterwards, and how many of its
  // pixels at least.
  Box shown;
  int shownPixels;
};

const UploadCase kCases[] = {
    // The own profile's editor: the first icon under the header card's
    // identity opens it; the camera on the avatar, "Добавить обложку".
    {"avatar",
     "avatar",
     "/api/me/avatar",
     {kSidebarX, kProfileY},
     {313, 259},
     {501, 291},
     {695, 642},
     512,
     512,
     {294, 130, 374, 210},
     3000},
    {"banner",
     "banner",
     "/api/me/banner",
     {kSidebarX, kProfileY},
     {313, 259},
     {598, 265},
     {695, 642},
     1024,
     341,
     {276, 112, 900, 230},
     12000},
    // The account page's editor: "Сменить аватар".
    {"account_avatar",
     "avatar",
     "/api/me/avatar",
     {kAccountCardX, kAccountCardY},
     {633, 283},
     {597, 270},
     {695, 596},
     512,
     512,
     {302, 148, 374, 220},
     2500},
};

// The width and height in a PNG's header; none for other bytes.
std::optional<std::pair<int, int>> pngSize(const std::string& bytes) {
  static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
  if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  auto be32 = [&](std::size_t at) {
    return int((std::uint32_t(std::uint8_t(bytes[at])) << 24) |
               (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]));
  };
  return std::pair<int, int>(be32(16), be32(20));
}

// Pixels of the box whose channels are each within `tolerance` of `colour`.
int countColour(const zevo::test::Shot& shot, int x0, int y0, int x1, int y1, std::uint32_t colour,
                int tolerance) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(y1, shot.height); ++y)
    for (int x = std::max(0, x0); x < std::min(x1, shot.width); ++x) {
      const std::uint32_t p = shot.at(x, y);
      bool near = true;
      for (int shift : {16, 8, 0})
        near =
            near && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= tolerance;
      n += near;
    }
  return n;
}

void PrintTo(const UploadCase& c, std::ostream* os) {
  *os << c.name;
}

// The signed-in program with the fake service's accounts and pictures.
class ProfileUploadBed : public ::testing::Test {
 protected:
  explicit ProfileUploadBed(const std::string& shots)
      : shots_(zevo::test::test_shots_dir("profile_upload_" + shots)) {
    accounts_.add_account("anna", "secret-pass", 7, "anna@example.org");
    profiles_.set_publisher_lookup([this](const std::string& token) {
      const long long id = accounts_.owner(token);
      return std::pair<std::string, long long>(id == 7 ? "anna" : "", id);
    });
    token_ = accounts_.open_session(7);
    pictures_.set_user(token_, accounts_.user_json(7).dump());
    // GET /api/me carries the new picture too, as the real service's does.
    pictures_.on_change([this](const std::string&, const Json& user) {
      Json members = Json::object();
      for (const char* key : {"avatar", "banner"})
        members[key] = user.contains(key) ? user[key] : Json();
      accounts_.set_user_members(7, members);
    });
    zevo::test::write_program_session(home_.path(), token_, 7, "anna");
    writePicture(picture_, kPictureColour);
  }

  // A PNG of one colour.
  static void writePicture(const fs::path& file, std::uint32_t colour) {
    zevo::test::Shot picture;
    picture.width = picture.height = kPictureSide;
    picture.rgb.assign(std::size_t(kPictureSide) * kPictureSide, colour);
    picture.writePng(file);
  }

  ::testing::AssertionResult start() {
    if (x_.display().empty()) return ::testing::AssertionFailure() << "no private X server";
    run_.emplace(x_.display(), home_.path());
    if (!run_->up()) return ::testing::AssertionFailure() << "no window or no MPRIS player";
    window_ = run_->window();
    return ::testing::AssertionSuccess();
  }
  // The end of what the program wrote (GTK's chooser adds many warnings).
  std::string log() {
    const std::string all = run_ ? run_->log() : std::string();
    return all.substr(all.size() > 6000 ? all.size() - 6000 : 0);
  }
  zevo::test::Shot grab() { return screen_.grab(window_); }
  void save(const std::string& name) { grab().writePng(shots_ / (name + ".png")); }
  bool click(int x, int y) { return run_->clickAt(x, y); }
  // The program still runs and its MPRIS2 player answers.
  bool alive() { return run_->status().has_value(); }

  zevo::test::Shot clickUntilChanged(int x, int y, int x0, int y0, int w, int h) {
    return run_->clickUntilChanged(x, y, x0, y0, w, h);
  }

  // The program's own windows other than the main one (GTK's chooser).
  std::vector<unsigned long> otherWindows() {
    std::vector<unsigned long> out;
    auto found = zevo::test::run_tool(
        {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(run_->pid())}, x_.display());
    if (!found) return out;
    std::istringstream lines(*found);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && std::stoul(line) != window_) out.push_back(std::stoul(line));
    return out;
  }

  // The file chooser: the picture's path in the home folder typed (a "~"
  // opens the chooser's location field), then Return; true once the chooser
  // closed. Keys that went elsewhere are typed again into the field, which
  // Ctrl+L brings up and Ctrl+A empties.
  // The field lists each folder of the path as it is typed, and GTK 3.24
  // loses the names it listed of an entry removed meanwhile (its file
  // system model drops the row without its values): typed from "/", the
  // path went through the temporary folders, where the suite's other tests
  // come and go, and LeakSanitizer found 30 of GTK's blocks at the end. The
  // home folder holds only what this test and the program put there.
  ::testing::AssertionResult chooseFile(const fs::path& file) {
    std::optional<unsigned long> chooser;
    zevo::test::poll_until(
        [&] {
          auto others = otherWindows();
          if (!others.empty()) chooser = others.front();
          return chooser.has_value();
        },
        20s);
    if (!chooser) return ::testing::AssertionFailure() << "no file chooser came";
    const std::string id = std::to_string(*chooser);
    // Its list drawn and still: it takes keys.
    zevo::test::settled_shot(screen_, *chooser, 0, 0, 0, 0, 20s)
        .writePng(shots_ / "20_chooser.png");
    auto tool = [&](std::vector<std::string> argv) {
      return zevo::test::run_tool(argv, x_.display()).has_value();
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
      tool({"xdotool", "windowraise", id, "windowfocus", "--sync", id});
      if (attempt > 0) tool({"xdotool", "key", "ctrl+l", "ctrl+a"});
      // The field takes the keys that follow once it has come.
      tool({"xdotool", "type", "~"});
      std::this_thread::sleep_for(300ms);
      tool({"xdotool", "type", "--delay", "40",
            "/" + file.lexically_relative(home_.path()).string()});
      std::this_thread::sleep_for(500ms);
      screen_.grab(*chooser).writePng(shots_ /
                                      ("21_chooser_typed_" + std::to_string(attempt) + ".png"));
      tool({"xdotool", "key", "Return"});
      if (zevo::test::poll_until([&] { return otherWindows().empty(); }, 8s))
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the chooser stayed open";
  }

  std::vector<zevo::test::RecordedRequest> puts(const char* path) {
    return service_.requests_to("PUT", path);
  }

  // The case's page, its editor, the picture button, `file` chosen and
  // cropped, "Сохранить": true once the PUT went up (the `nth` to its path).
  ::testing::AssertionResult uploadThrough(const UploadCase& c, const fs::path& file,
                                           std::uint32_t colour, std::size_t nth = 1) {
    if (clickUntilChanged(c.page.x, c.page.y, 252, 100, 672, 620).empty())
      return ::testing::AssertionFailure() << "the page did not open";
    if (zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s).empty())
      return ::testing::AssertionFailure() << "the page never held still";
    save("10_page");
    if (clickUntilChanged(c.edit.x, c.edit.y, 360, 90, 560, 640).empty())
      return ::testing::AssertionFailure() << "the editor did not open";
    save("11_editor");
    if (!click(c.pick.x, c.pick.y)) return ::testing::AssertionFailure() << "no click";
    if (auto chosen = chooseFile(file); !chosen) return chosen;
    // The crop dialog over the editor, the picture in its frame.
    if (!zevo::test::poll_until(
            [&] { return countColour(grab(), 410, 207, 870, 567, colour, 12) > 20000; }, 20s))
      return ::testing::AssertionFailure() << "no crop dialog with the picture";
    if (zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s).empty())
      return ::testing::AssertionFailure() << "the crop dialog never held still";
    save("30_crop");
    if (!click(kCropSaveX, kCropSaveY)) return ::testing::AssertionFailure() << "no click";
    if (!zevo::test::poll_until([&] { return puts(c.path).size() >= nth; }, 30s))
      return ::testing::AssertionFailure() << "no PUT " << c.path;
    return ::testing::AssertionSuccess();
  }

  zevo::test::FakeService service_;
  zevo::test::FakeUserData data_{service_};
  zevo::test::FakeAccount accounts_{service_, data_};
  zevo::test::FakeProfiles profiles_{service_};
  zevo::test::FakePictures pictures_{service_};
  zevo::test::EnvGuard url_{"ZEVO_SERVICE_URL", service_.base_url()};
  // Freed blocks go straight back to the shared lists, whose links glibc
  // checks: a write into a freed block ends the program instead of passing.
  zevo::test::EnvGuard heap_{"GLIBC_TUNABLES", "glibc.malloc.tcache_count=0"};
  zevo::test::TempDir home_;
  fs::path picture_ = home_.path() / "picture.png";
  fs::path shots_;
  std::string token_;
  zevo::test::PrivateX x_;
  zevo::test::Screen screen_{x_.display()};
  zevo::test::DbusSession bus_;
  std::optional<zevo::test::ProgramRun> run_;  // last: the program ends first
  unsigned long window_ = 0;
};

class ProfileUploadProgramTest : public ProfileUploadBed,
                                 public ::testing::WithParamInterface<UploadCase> {
 protected:
  ProfileUploadProgramTest() : ProfileUploadBed(GetParam().name) {}
};

TEST_P(ProfileUploadProgramTest, ThePictureGoesUpAndTheProgramLivesOnAfterTheEditorCloses) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  const UploadCase& c = GetParam();
  ASSERT_TRUE(start()) << log();
  ASSERT_FALSE(zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s).empty());
  save("00_shell");

  // The page with the editor, the editor, the picture chosen and cropped:
  // the framed picture goes up as it came from the crop.
  ASSERT_TRUE(uploadThrough(c, picture_, kPictureColour)) << log();
  const zevo::test::RecordedRequest put = puts(c.path).front();
  EXPECT_EQ(put.header("Authorization").value_or(""), "Bearer " + token_);
  EXPECT_EQ(pngSize(put.body), std::make_pair(c.width, c.height)) << "not the cropped PNG";
  EXPECT_EQ(pictures_.uploaded(c.kind), put.body);
  ASSERT_FALSE(zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s).empty());
  save("40_uploaded");

  // "Отмена" closes the editor; then the sidebar, entry by entry, and back
  // to the editor's page: the program answers after each.
  const zevo::test::Shot closed = clickUntilChanged(c.cancel.x, c.cancel.y, 400, 135, 480, 550);
  ASSERT_TRUE(alive()) << "the program ended when the editor closed\n" << log();
  ASSERT_FALSE(closed.empty()) << "the editor did not close";
  save("50_closed");
  struct Stop {
    const char* name;
    int x, y;
  };
  const Stop stops[] = {{"home", kSidebarX, kHomeY},
                        {"library", kSidebarX, kLibraryY},
                        {"search", kSidebarX, kSearchY},
                        {"page", c.page.x, c.page.y}};
  int taken = 60;
  for (const Stop& stop : stops) {
    ASSERT_TRUE(click(stop.x, stop.y));
    // The page has time to come and the dialog's tree to go.
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(alive()) << "the program ended after opening " << stop.name << "\n" << log();
    ASSERT_FALSE(zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s).empty())
        << "no window after opening " << stop.name;
    save(std::to_string(taken++) + "_" + stop.name);
  }
  EXPECT_EQ(run_->log().find("AddressSanitizer"), std::string::npos) << log();

  // The profile shows the new picture (the local copy that the editor
  // kept: the avatar's path rides along with the service's user, the
  // banner's is the setting).
  zevo::test::Shot shown;
  EXPECT_TRUE(zevo::test::poll_until(
      [&] {
        shown = grab();
        return !shown.empty() && countColour(shown, c.shown.x0, c.shown.y0, c.shown.x1, c.shown.y1,
                                             kPictureColour, 12) > c.shownPixels;
      },
      20s))
      << "the profile does not show the new " << c.kind;
  shown.writePng(shots_ / "70_page.png");
}

INSTANTIATE_TEST_SUITE_P(Pictures, ProfileUploadProgramTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UploadCase>& info) {
                           return std::string(info.param.name);
                         });

class ProfilePictureSequenceTest : public ProfileUploadBed {
 protected:
  ProfilePictureSequenceTest() : ProfileUploadBed("sequence") {}
};

// The avatar changed on the profile page, then again on the account page:
// the second picture is the one every view shows (the account page's
// avatar and the sidebar's card), not the first one's local copy.
TEST_F(ProfilePictureSequenceTest, TheAccountPagesAvatarAfterTheProfilePagesShowsTheNewest) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  constexpr std::uint32_t kSecondColour = 0xF0B010;
  const fs::path second = home_.path() / "second.png";
  writePicture(second, kSecondColour);
  ASSERT_TRUE(start()) << log();
  ASSERT_FALSE(zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s).empty());

  const UploadCase& onProfile = kCases[0];
  const UploadCase& onAccount = kCases[2];
  ASSERT_EQ(std::string(onProfile.name), "avatar");
  ASSERT_EQ(std::string(onAccount.name), "account_avatar");
  ASSERT_TRUE(uploadThrough(onProfile, picture_, kPictureColour)) << log();
  ASSERT_FALSE(
      clickUntilChanged(onProfile.cancel.x, onProfile.cancel.y, 400, 135, 480, 550).empty())
      << "the profile page's editor did not close\n"
      << log();
  // The sidebar's card at its foot shows the first picture.
  constexpr int kCardX0 = 16, kCardY0 = 650, kCardX1 = 240, kCardY1 = 740;
  ASSERT_TRUE(zevo::test::poll_until(
      [&] {
        return countColour(grab(), kCardX0, kCardY0, kCardX1, kCardY1, kPictureColour, 12) > 200;
      },
      20s))
      << "the sidebar's card does not show the first picture";
  save("60_first");

  ASSERT_TRUE(uploadThrough(onAccount, second, kSecondColour, 2)) << log();
  EXPECT_EQ(pictures_.uploaded("avatar"), puts("/api/me/avatar").back().body);
  ASSERT_FALSE(
      clickUntilChanged(onAccount.cancel.x, onAccount.cancel.y, 400, 135, 480, 550).empty())
      << "the account page's editor did not close\n"
      << log();
  zevo::test::Shot shown;
  const Box& a = onAccount.shown;
  const bool newest = zevo::test::poll_until(
      [&] {
        shown = grab();
        return countColour(shown, a.x0, a.y0, a.x1, a.y1, kSecondColour, 12) >
                   onAccount.shownPixels &&
               countColour(shown, kCardX0, kCardY0, kCardX1, kCardY1, kSecondColour, 12) > 200;
      },
      20s);
  shown.writePng(shots_ / "70_second.png");
  EXPECT_TRUE(newest) << "the account page or the sidebar's card does not show the second picture";
  EXPECT_LT(countColour(shown, kCardX0, kCardY0, kCardX1, kCardY1, kPictureColour, 12), 20)
      << "the first picture is still shown";
}

}  // namespace
}  // namespace zevo::ui
