// The updater against the fake service's announcement and packages, with
// sudo, pkexec, zenity, kdialog and xdg-open played by scripts on a PATH
// of the test's own.
#include "ui/service/update/self_updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using zevo::test::Reply;

// The bytes depend on the offset alone, so two calls with one length agree. The pattern repeats
// every 251 bytes, which does not divide the 1 MiB range: offset 0 holds 7 and offset 1048576
// holds 199, so a range written twice or in the wrong place changes the content.
std::string bytesOf(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) % 251);
  return s;
}

std::string sha256Of(const std::string& bytes, const fs::path& scratch) {
  // The unnamed stream is closed at the end of this statement, so the bytes are on disk before the
  // hash reads them. The scratch file is overwritten by the next call.
  std::ofstream(scratch, std::ios::binary) << bytes;
  return sha256OfFile(scratch);
}

// The id of a process that has ended: a relaunch waiting for it starts at once.
int deadPid() {
  // The child leaves through _exit, which runs none of the test program's exit handlers and
  // flushes no copied stream buffers. The waitpid then reaps it, so the id no longer stands even
  // for a zombie.
  const pid_t p = fork();
  if (p == 0) _exit(0);
  waitpid(p, nullptr, 0);
  return static_cast<int>(p);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class UpdaterTest : public ServiceTest {
 protected:
  // Builds an updater whose folders all lie in the test's own directory. appImage and translate
  // stay unset: tests of the in-place swap set the first themselves, and the statuses are compared
  // in Russian.
  UpdaterTest() {
    fs::create_directories(bin_);
    fs::create_directories(dir_ / "stage");
    data_.add_user("tok", 7);
    SelfUpdater::Deps d;
    d.api = client_.get();
    d.directory = dir_ / "ota_update";
    // The announcements below use the same scheme: 2099 counts as 99 and is older than this build,
    // 2124 counts as 124 and is newer.
    d.buildNumber = "4100";  // 100 on x64
    // Only the path is set here. The file appears when a test calls installedProgram(), and
    // without it a relaunch has nothing to start.
    d.selfExe = (dir_ / "installed" / "zevo_music").string();
    // A tool exists for the updater when the test has written its script here, so the machine's
    // real sudo is not picked up.
    d.searchPath = bin_.string();
    d.stagingDirectory = dir_ / "stage";
    // The default unit is 2 seconds; with it the tests that run through several failed attempts
    // would spend their time waiting.
    d.retryUnit = std::chrono::milliseconds(1);
    d.autoUpdateEnabled = [this] { return autoUpdate_; };
    d.quit = [this] { ++quits_; };
    d.notify = [this](const std::string& title, const std::string& body, int id,
                      const std::string&) {
      notes_.push_back(title + "|" + body + "|" + std::to_string(id));
    };
    d.log = [this](const std::string& line) { logs_.push_back(line); };
    d.waitForPid = deadPid();
    // Kept so that a test can change one dependency and call makeUpdater() again; the updater
    // takes its Deps at construction.
    deps_ = d;
    makeUpdater();
  }

 public:
  // Replaces the updater by a fresh one, which forgets stage, status and the known update but
  // finds the same folders on disk. The callback belongs to the updater object and is attached
  // anew; a listener added to the earlier updater is not carried over, so call listen() after
  // this.
  void makeUpdater() {
    updater_ = std::make_unique<SelfUpdater>(deps_);
    updater_->onUpdateReady = [this](const UpdateInfo& u, bool restart) {
      ready_.push_back(u.versionName + (restart ? " restart" : " downloaded"));
    };
  }

  // A script standing for a program: logs its arguments (and its input
  // when it reads one) and exits with `code`, printing `out`.
  void tool(const std::string& name, const std::string& body) {
    const fs::path p = bin_ / name;
    // The call is logged before the body runs, so it is recorded whatever the exit code. Appending
    // to one shared file keeps the order of calls across different tools.
    std::ofstream(p) << "#!/bin/sh\necho \"" << name << " $*\" >> '" << log_.string() << "'\n"
                     << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  void tool(const std::string& name, int code, const std::string& out = {}) {
    // The text becomes a printf format inside single quotes: "hunter2\\n" in C++ reaches the shell
    // as hunter2\n and is printed with a real line end. A percent sign or a single quote in it
    // would not survive.
    tool(name, (out.empty() ? "" : "printf '" + out + "'\n") + "exit " + std::to_string(code));
  }
  // Keeps the first word of each logged line, so a sudo call with any arguments reads as "sudo".
  // With no log file yet the result is empty, which means that no tool ran.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.find(' ')));
    return out;
  }
  void installedProgram() {
    fs::create_directories(dir_ / "installed");
    // The script leaves a marker file, so a test can tell that the relaunched program really ran
    // and not just that a quit was requested.
    std::ofstream(deps_.selfExe) << "#!/bin/sh\ntouch '" << (dir_ / "relaunched").string() << "'\n";
    fs::permissions(deps_.selfExe, fs::perms::owner_all);
  }

  UpdateInfo offer(const std::string& bytes, const std::string& path = "/packages/p.deb",
                   UpdateArtifactKind kind = UpdateArtifactKind::linuxDeb,
                   std::string channel = "stable") {
    // Cuts the package name out of the address. For "/packages/t.deb?t=secret-token" the question
    // mark is at 15, and 15 - 0 - 10 gives the five characters "t.deb". Without a query find()
    // returns npos, the count becomes huge and substr stops at the end of the path.
    data_.package(
        path.substr(path.find("/packages/") + 10, path.find('?') - path.find("/packages/") - 10),
        bytes);
    UpdateInfo u;
    u.versionCode = 2124;
    u.versionName = "1.2.4";
    u.url = fake_.url(path);
    // The hash matches the served bytes, so the offer passes verification unless a test overwrites
    // this field.
    u.sha256 = sha256Of(bytes, dir_ / "scratch");
    u.channel = std::move(channel);
    u.kind = kind;
    return u;
  }

  zevo::test::FakeUserData data_{fake_};
  // This path and the log's are built from the base class's directory, which exists before any
  // member here is initialised.
  fs::path bin_ = dir_ / "bin";
  fs::path log_ = dir_ / "calls.log";
  SelfUpdater::Deps deps_;
  std::unique_ptr<SelfUpdater> updater_;
  bool autoUpdate_ = false;
  int quits_ = 0;
  std::vector<std::string> notes_, logs_, ready_;
};

TEST_F(UpdaterTest, CheckTextsSilentAndVisible) {
  data_.set_version(R"({"linux":{"version_code":2099,"deb_url":"/packages/p.deb","deb_sha256":")" +
                    std::string(64, 'a') + R"("}})");
  fs::create_directories(dir_ / "ota_update");
  std::ofstream(dir_ / "ota_update" / "old.deb") << "x";
  // 99 is not newer than 100: silent clears the text and the folder.
  EXPECT_FALSE(run(updater_->check(true)));
  // A silent check that finds nothing newer leaves no status, while the visible one below answers
  // the user in words.
  EXPECT_FALSE(updater_->status());
  EXPECT_FALSE(fs::exists(dir_ / "ota_update" / "old.deb"));
  EXPECT_FALSE(run(updater_->check(false)));
  EXPECT_EQ(updater_->status(), "Установлена актуальная версия");
  // This announcement has no hash, yet the check still reports the version and stays idle, since
  // nothing has been downloaded.
  data_.set_version(
      R"({"linux":{"version_code":2124,"version_name":"1.2.4","deb_url":"/packages/p.deb"}})");
  auto found = run(updater_->check(true));
  ASSERT_TRUE(found);
  EXPECT_EQ(updater_->stage(), UpdateStage::idle);
  EXPECT_EQ(updater_->status(), "Доступна версия 1.2.4");
  // A failing service: one retry, then the visible check says so.
  fake_.server().route("GET", "/api/app/version", Reply::status_only(500));
  EXPECT_TRUE(run(updater_->check(false)));  // the known update stays
  EXPECT_EQ(updater_->stage(), UpdateStage::error);
  EXPECT_EQ(updater_->status(), "Не удалось проверить обновления");
  EXPECT_TRUE(updater_->lastCheckFailed());
}

TEST_F(UpdaterTest, PlainHttpServiceElsewhereIsRefused) {
  makeClient("http://updates.example");  // not loopback: never fetched
  // Deps holds a plain pointer to the client, so after makeClient() both the pointer and the
  // updater built from it have to be renewed.
  deps_.api = client_.get();
  makeUpdater();
  EXPECT_FALSE(run(updater_->check(false)));
  EXPECT_EQ(updater_->status(), "Не удалось проверить обновления");
  // Hands the address straight to update(), so the refusal is shown for the download too and not
  // just for the check.
  UpdateInfo u;
  u.url = "http://updates.example/p.deb";
  u.sha256 = std::string(64, 'a');
  EXPECT_FALSE(run(updater_->update(u, false)));
  EXPECT_EQ(updater_->status(), "Не удалось скачать обновление");
}

TEST_F(UpdaterTest, RangesAssembleTheWholePackage) {
  // Comes to 2109497 bytes, so three ranges are needed. The last request still asks for a full
  // MiB, up to 3145727, and the server's shorter answer ends the file at byte 2109496.
  const std::string bytes = bytesOf(2 * 1048576 + 12345);
  tool("sudo", 0);
  installedProgram();
  auto u = offer(bytes);
  EXPECT_TRUE(run(updater_->update(u, false)));
  std::vector<std::string> ranges;
  for (auto& r : fake_.requests())
    if (r.path == "/packages/p.deb") ranges.push_back(r.header("Range").value_or(""));
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-1048575", "bytes=1048576-2097151",
                                              "bytes=2097152-3145727"}));
  EXPECT_EQ(calls(), (std::vector<std::string>{"sudo"}));
  EXPECT_EQ(quits_, 1);
  // The relaunched program is a separate process that starts on its own time, so the marker is
  // waited for.
  ASSERT_TRUE(zevo::test::pump_until([&] { return fs::exists(dir_ / "relaunched"); }, 10000));
}

TEST_F(UpdaterTest, AServerIgnoringRangesIsAcceptedOnTheFirstAnswer) {
  const std::string bytes = bytesOf(300000);
  tool("sudo", 0);
  installedProgram();
  auto u = offer(bytes);
  // Registers the package again after offer(), this time from a server that answers with the whole
  // file whatever range is asked.
  data_.package("p.deb", bytes, /*ranges=*/false);
  EXPECT_TRUE(run(updater_->update(u, true)));
  // In the background a finished install does not quit the program: it stops at this stage, tells
  // onUpdateReady and leaves the relaunch target ready.
  EXPECT_EQ(updater_->stage(), UpdateStage::readyToRestart);
  EXPECT_EQ(updater_->status(), "Обновление 1.2.4 готово — перезапустите приложение");
  EXPECT_EQ(ready_, (std::vector<std::string>{"1.2.4 restart"}));
  EXPECT_EQ(updater_->relaunchTarget(), deps_.selfExe);
}

TEST_F(UpdaterTest, ARangeAtAnotherOffsetIsRetriedNotAppended) {
  const std::string bytes = bytesOf(5000);
  int served = 0;
  auto u = offer(bytes, "/packages/odd.deb");
  fake_.server().route("GET", "/packages/odd.deb", [&](const zevo::test::RecordedRequest& req) {
    // The first answer starts at byte 10 although the download begins at 0. Appending it would
    // give a file of 4990 bytes with its beginning lost; the second request has to start over at
    // 0.
    if (served++ == 0) {
      Reply r = Reply::bytes(bytes.substr(10));
      r.status = 206;
      r.header("Content-Range", "bytes 10-4999/5000");
      return r;
    }
    (void)req;
    Reply r = Reply::bytes(bytes);
    r.with_ranges();
    return r;
  });
  // Calls the download step alone, so no hash check or install can hide what was written.
  auto path = run(updater_->download(u.url, "odd.deb", false));
  EXPECT_EQ(slurp(path), bytes);
  EXPECT_EQ(served, 2);
}

TEST_F(UpdaterTest, DownloadFailuresEndWithTheirState) {
  const std::string bytes = bytesOf(4000);
  auto u = offer(bytes, "/packages/nototal.deb");
  fake_.server().route("GET", "/packages/nototal.deb", [&](const zevo::test::RecordedRequest&) {
    Reply r = Reply::bytes(bytes);
    r.status = 206;
    // The star means that the total is unknown. The answer is refused although all 4000 bytes came
    // with it, and the update ends as a failed download.
    r.header("Content-Range", "bytes 0-3999/*");
    return r;
  });
  EXPECT_FALSE(run(updater_->update(u, false)));
  EXPECT_EQ(updater_->status(), "Не удалось скачать обновление");
  // A broken file: deleted, said so.
  auto bad = offer(bytes, "/packages/bad.deb");
  bad.sha256 = std::string(64, 'f');
  EXPECT_FALSE(run(updater_->update(bad, false)));
  EXPECT_EQ(updater_->status(), "Файл повреждён при загрузке, попробуй ещё раз");
  EXPECT_FALSE(fs::exists(dir_ / "ota_update" / updateFileName(bad)));
  // Six refused attempts: "download failed"; in the background the offer stays.
  fake_.server().route("GET", "/packages/gone.deb", Reply::status_only(503));
  auto gone = offer(bytes, "/packages/gone.deb");
  // offer() registers a package at this same address, so the refusal is set after it.
  fake_.server().route("GET", "/packages/gone.deb", Reply::status_only(503));
  EXPECT_FALSE(run(updater_->update(gone, true)));
  EXPECT_EQ(updater_->stage(), UpdateStage::idle);
  EXPECT_EQ(updater_->status(), "Доступна версия 1.2.4");
  int tries = 0;
  for (auto& r : fake_.requests()) tries += r.path == "/packages/gone.deb";
  EXPECT_EQ(tries, 6);
}

TEST_F(UpdaterTest, OnlyABetaAddressWithoutItsOwnTokenGetsTheBearer) {
  // Gives the client a session token; without one no case could show an Authorization header.
  run(client_->setSession("tok", json{{"id", 7}}));
  const std::string bytes = bytesOf(100);
  struct Case {
    const char* path;
    const char* channel;
    bool auth;
  };
  const Case cases[] = {{"/packages/a.deb", "beta", true},
                        {"/packages/b.deb?t=secret-token", "beta", false},
                        {"/packages/c.deb", "stable", false}};
  for (const auto& c : cases) {
    auto u = offer(bytes, c.path, UpdateArtifactKind::linuxDeb, c.channel);
    // Drops the requests of the previous case, so the first entry read below belongs to this
    // download.
    fake_.clear_log();
    (void)run(
        updater_->download(u.url, "x.deb", u.channel == "beta" && !hasQueryParameter(u.url, "t")));
    auto log = fake_.requests();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].header("Authorization").has_value(), c.auth) << c.path;
  }
}

struct InstallCase {
  const char* name;
  // Receives the fixture by its base type. A test class may not reach protected members through an
  // UpdaterTest reference, which is why the helpers it calls are public.
  std::function<void(UpdaterTest&)> tools;
  std::vector<std::string> calls;
  UpdateStage stage;
  const char* status;  // none: relaunched
  bool result;
};

TEST_F(UpdaterTest, InteractiveDebInstallThroughThePrivilegeTools) {
  // Plays a sudo that needs a password: with -n it fails at once, otherwise it reads one line from
  // its input and accepts just "hunter2".
  const std::string sudoOnlyWithPassword =
      "if [ \"$1\" = \"-n\" ]; then exit 1; fi\nread pw\n[ \"$pw\" = \"hunter2\" ] && exit 0\nexit "
      "1";
  const InstallCase cases[] = {
      {"sudo",
       [](UpdaterTest& t) { t.tool("sudo", 0); },
       {"sudo"},
       UpdateStage::installing,
       nullptr,
       true},
      {"pkexec 0",
       [](UpdaterTest& t) {
         t.tool("sudo", 1);
         t.tool("pkexec", 0);
       },
       {"sudo", "pkexec"},
       UpdateStage::installing,
       nullptr,
       true},
      {"pkexec 126",
       [](UpdaterTest& t) {
         t.tool("sudo", 1);
         // pkexec ends with 126 when the user dismisses its dialog. That counts as a cancellation,
         // so no second password dialog follows and the package stays ready to install.
         t.tool("pkexec", 126);
       },
       {"sudo", "pkexec"},
       UpdateStage::readyToInstall,
       "Установка отменена",
       false},
      {"pkexec 127, zenity",
       [&](UpdaterTest& t) {
         t.tool("sudo", sudoOnlyWithPassword);
         // With 127 pkexec could not authorise, so the updater asks for the password itself and
         // runs sudo a second time with it, hence two sudo entries in the expected calls.
         t.tool("pkexec", 127);
         t.tool("zenity", 0, "hunter2\\n");
       },
       {"sudo", "pkexec", "zenity", "sudo"},
       UpdateStage::installing,
       nullptr,
       true},
      {"no pkexec, kdialog, wrong password",
       [&](UpdaterTest& t) {
         t.tool("sudo", sudoOnlyWithPassword);
         // Without pkexec and zenity the password comes from kdialog. A wrong one returns to
         // readyToInstall, not to error, so the user can try again with the same package.
         t.tool("kdialog", 0, "nope\\n");
       },
       {"sudo", "kdialog", "sudo"},
       UpdateStage::readyToInstall,
       "Неверный пароль или ошибка установки — попробуйте ещё раз",
       false},
      {"zenity cancelled",
       [](UpdaterTest& t) {
         t.tool("sudo", 1);
         // A dialog that ends with 1 was cancelled: sudo is not called again, because there is no
         // password to give it.
         t.tool("zenity", 1);
       },
       {"sudo", "zenity"},
       UpdateStage::readyToInstall,
       "Установка отменена",
       false},
      {"pkexec fails otherwise",
       [](UpdaterTest& t) {
         t.tool("sudo", 1);
         // Any code here other than 0, 126 and 127 stands for a failed installation, so the update
         // ends in error with no password dialog.
         t.tool("pkexec", 3);
       },
       {"sudo", "pkexec"},
       UpdateStage::error,
       "Не удалось установить обновление",
       false},
      {"only xdg-open",
       [](UpdaterTest& t) { t.tool("xdg-open", 0); },
       {},
       UpdateStage::readyToInstall,
       "Открыт установщик пакета",
       true},
      {"nothing at all",
       [](UpdaterTest&) {},
       {},
       UpdateStage::readyToInstall,
       "Обновление 1.2.4 загружено",
       false},
  };
  const std::string bytes = bytesOf(1000);
  for (const auto& c : cases) {
    // Removes the scripts of the previous case; a leftover pkexec would change which tool the next
    // case reaches.
    fs::remove_all(bin_);
    fs::create_directories(bin_);
    fs::remove(log_);
    notes_.clear();
    quits_ = 0;
    installedProgram();
    c.tools(*this);
    makeUpdater();
    auto u = offer(bytes);
    EXPECT_EQ(run(updater_->update(u, false)), c.result) << c.name;
    auto got = calls();
    // The names are C strings, so one side is made a std::string to compare text and not pointers.
    // update() may return before xdg-open has written its log line, so the call is awaited here
    // and then taken out of the comparison, as the case lists no calls.
    if (c.name == std::string("only xdg-open")) {
      ASSERT_TRUE(zevo::test::pump_until([&] { return !calls().empty(); })) << c.name;
      got = {};
    }
    EXPECT_EQ(got, c.calls) << c.name;
    EXPECT_EQ(updater_->stage(), c.stage) << c.name;
    if (c.status) {
      EXPECT_EQ(updater_->status(), c.status) << c.name;
      EXPECT_EQ(quits_, 0) << c.name;
    } else {
      EXPECT_EQ(updater_->status(), "Перезапускаю…") << c.name;
      EXPECT_EQ(quits_, 1) << c.name;
    }
    // In these two cases nothing could install the package, so the user gets one notification that
    // names the download folder as a file address.
    const bool manual =
        c.name == std::string("only xdg-open") || c.name == std::string("nothing at all");
    EXPECT_EQ(notes_.size(), manual ? 1u : 0u) << c.name;
    if (manual) {
      EXPECT_NE(notes_[0].find("file://" + (dir_ / "ota_update").string()), std::string::npos);
    }
    // No staged copy is left behind except for the package installer.
    std::size_t staged = 0;
    for (auto& e : fs::directory_iterator(dir_ / "stage")) {
      (void)e;
      ++staged;
    }
    // The package installer opened by xdg-open still has to read its staged copy after update()
    // has returned, so that one remains.
    EXPECT_EQ(staged, c.name == std::string("only xdg-open") ? 1u : 0u) << c.name;
    // Empties the staging folder so that the next case counts from zero.
    fs::remove_all(dir_ / "stage");
    fs::create_directories(dir_ / "stage");
  }
}

TEST_F(UpdaterTest, BackgroundDebWithoutPasswordlessSudoWaitsForTheUser) {
  tool("sudo", 1);
  // This pkexec would succeed, so its absence from the calls shows that the background path stops
  // after the passwordless sudo.
  tool("pkexec", 0);
  auto u = offer(bytesOf(500));
  EXPECT_TRUE(run(updater_->update(u, true)));
  EXPECT_EQ(calls(), (std::vector<std::string>{"sudo"}));  // no password asked in the background
  EXPECT_EQ(updater_->stage(), UpdateStage::readyToInstall);
  EXPECT_EQ(updater_->status(), "Обновление 1.2.4 загружено");
  EXPECT_EQ(ready_, (std::vector<std::string>{"1.2.4 downloaded"}));
  // The next check finds the verified package on disk.
  data_.set_version(
      R"({"linux":{"version_code":2124,"version_name":"1.2.4","deb_url":"/packages/p.deb","deb_sha256":")" +
      u.sha256 + R"("}})");
  // The new updater remembers nothing, so the stage found below can come only from the file on
  // disk, matched against the announced hash.
  makeUpdater();
  ASSERT_TRUE(run(updater_->check(true)));
  EXPECT_EQ(updater_->stage(), UpdateStage::readyToInstall);
  EXPECT_EQ(updater_->status(), "Обновление 1.2.4 загружено");
}

TEST_F(UpdaterTest, AppImageIsSwappedInPlaceAndRelaunched) {
  const fs::path appImage = dir_ / "apps" / "Zevo.AppImage";
  fs::create_directories(appImage.parent_path());
  std::ofstream(appImage) << "old";
  deps_.appImage = appImage.string();
  makeUpdater();
  // The new image is itself a runnable script, so its content can be compared and it could also be
  // started.
  const std::string fresh = "#!/bin/sh\ntouch '" + (dir_ / "relaunched").string() + "'\n";
  auto u = offer(fresh, "/packages/z.AppImage", UpdateArtifactKind::linuxAppImage);
  EXPECT_TRUE(run(updater_->update(u, true)));
  EXPECT_EQ(slurp(appImage), fresh);
  EXPECT_TRUE(fs::status(appImage).permissions() != fs::perms::none &&
              (fs::status(appImage).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // The temporary name beside the target must be gone once the swap is done.
  EXPECT_FALSE(fs::exists(appImage.string() + ".zevo-new"));
  EXPECT_EQ(updater_->relaunchTarget(), appImage.string());
  EXPECT_EQ(ready_, (std::vector<std::string>{"1.2.4 restart"}));
}

TEST_F(UpdaterTest, AppImageOutsideAnAppImageRelaunchesTheDownload) {
  const std::string fresh = "#!/bin/sh\ntouch '" + (dir_ / "relaunched").string() + "'\n";
  auto u = offer(fresh, "/packages/y.AppImage", UpdateArtifactKind::linuxAppImage);
  EXPECT_TRUE(run(updater_->update(u, false)));
  // With no running AppImage there is nothing to replace, so the downloaded file itself becomes
  // the program to start, and the marker shows that it could be executed.
  EXPECT_EQ(updater_->relaunchTarget(), (dir_ / "ota_update" / updateFileName(u)).string());
  EXPECT_EQ(quits_, 1);
  ASSERT_TRUE(zevo::test::pump_until([&] { return fs::exists(dir_ / "relaunched"); }, 10000));
}

TEST_F(UpdaterTest, RelaunchRefusesAMissingTarget) {
  tool("sudo", 0);  // installed, but the program it names is not there
  auto u = offer(bytesOf(100));
  // The result is true because the package was installed. The error stage comes from the relaunch
  // after it, and no quit follows, so the user keeps the running program.
  EXPECT_TRUE(run(updater_->update(u, false)));
  EXPECT_EQ(updater_->stage(), UpdateStage::error);
  EXPECT_EQ(updater_->status(), "Не удалось запустить обновление");
  EXPECT_EQ(quits_, 0);
}

TEST_F(UpdaterTest, NoLogLineHoldsAToken) {
  run(client_->setSession("tok", json{{"id", 7}}));
  auto u = offer(bytesOf(100), "/packages/t.deb?t=secret-token");
  u.sha256 = std::string(64, '0');  // fails verification: a logged failure
  EXPECT_FALSE(run(updater_->update(u, false)));
  // A second kind of failure, a refused request instead of a wrong hash, so that the lines logged
  // on both ways are looked at.
  fake_.server().route("GET", "/packages/t.deb", Reply::status_only(500));
  EXPECT_FALSE(run(updater_->update(u, false)));
  // Without a logged line the loop below would pass with nothing checked.
  ASSERT_FALSE(logs_.empty());
  for (const auto& line : logs_) {
    EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
    EXPECT_EQ(line.find("/packages/"), std::string::npos) << line;
  }
}

// What the download says while it runs: the percentage for the user who
// asked for it, "in the background" for an automatic one.
TEST_F(UpdaterTest, ADownloadTellsWhetherItRunsInTheBackground) {
  // Comes to 2097162 bytes. After the first range 1048576 of them are there, 49.9998 percent,
  // shown as 50; after the second 99.9995 percent, shown as 100. The last 10 bytes do not change
  // the text.
  const std::string bytes = bytesOf(2 * 1048576 + 10);
  tool("sudo", 0);
  installedProgram();
  auto u = offer(bytes);
  struct Case {
    bool background;
    std::vector<std::string> statuses;
  };
  const Case cases[] = {
      {true, {"Скачиваю в фоне…"}},
      {false, {"Скачиваю…", "Скачиваю… 50%", "Скачиваю… 100%"}},
  };
  for (const auto& c : cases) {
    // Deletes the package of the previous case, so that the second case has a download to watch.
    updater_->clearDownloads();
    makeUpdater();
    std::vector<std::string> seen;
    kit::Subscription sub = updater_->listen([&] {
      if (updater_->stage() != UpdateStage::downloading) return;
      const std::string s = updater_->status().value_or("");
      // Listeners run after every change, also when the text stays the same, so equal neighbours
      // are folded into one.
      if (seen.empty() || seen.back() != s) seen.push_back(s);
    });
    (void)run(updater_->update(u, c.background));
    EXPECT_EQ(seen, c.statuses) << (c.background ? "background" : "asked for");
  }
}

TEST_F(UpdaterTest, CancellingStopsTheDownloadWithoutAnError) {
  const std::string bytes = bytesOf(3 * 1048576);
  auto u = offer(bytes);
  kit::Subscription sub = updater_->listen([&] {
    // The first of three ranges brings the progress to a third, so the cancellation comes from
    // inside a notification with two ranges still to fetch. Before any progress is known the value
    // counts as 0.
    if (updater_->stage() == UpdateStage::downloading && updater_->progress().value_or(0) > 0.2)
      updater_->cancelDownload();
  });
  EXPECT_FALSE(run(updater_->update(u, false)));
  // Cancelling goes back to the offer with no error set, unlike a failed download the user asked
  // for, which says that it failed.
  EXPECT_EQ(updater_->stage(), UpdateStage::idle);
  EXPECT_EQ(updater_->status(), "Доступна версия 1.2.4");
  EXPECT_FALSE(updater_->error());
}

}  // namespace
}  // namespace zevo::ui::testing
