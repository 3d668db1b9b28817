/*
 * Finds, downloads, verifies and installs new builds of the app. check() asks the service for its
 * version, and update() takes the package through download(), a SHA-256 comparison and install(),
 * which swaps the AppImage or hands a Debian package to dpkg. Stage, progress and status are
 * shared members, changed before listeners are told. busy_ keeps a second download from starting,
 * and cancelled_ is polled while one runs. A finished install sets relaunchTarget_, which
 * relaunch() starts once this process has gone. Background runs skip the error stage and leave the
 * restart to the user.
 */
#include "ui/service/update/self_updater.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <ctime>
#include <fstream>

#include "toolkit/net/http_client.h"
#include "toolkit/plugins/plugin_error.h"
#include "toolkit/plugins/process_runner.h"
#include "ui/service/api_client.h"
#include "ui/service/service_config.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace fs = std::filesystem;
namespace {

using Json = nlohmann::json;

// Thrown inside check() and update() to reach their common failure path. The text goes to the log
// at most; the user sees a fixed message.
struct StateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The error_code overload does not throw for a missing file or a refused removal, so this can be
// called from catch blocks and cleanup paths.
void deleteFileQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// Plain http only to a loopback service: the package and its hash would
// both come from an answer anybody on the way could rewrite.
bool safeServiceBase(const std::string& base) {
  GUri* uri = g_uri_parse(base.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  // The getters may return null, which std::string must not be built from, and they point into
  // `uri`, so both values are copied before the unref.
  const std::string scheme = text::lower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const std::string host = text::lower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  g_uri_unref(uri);
  return scheme == "https" || (scheme == "http" && isLoopbackHost(host));
}

// Replaces the first mark only; 3 is the length of "{v}". Text without the mark comes back
// unchanged.
std::string replaceVersion(std::string text, const std::string& v) {
  if (auto at = text.find("{v}"); at != std::string::npos) text.replace(at, 3, v);
  return text;
}

// Dialog programs end the password with a newline. Only line ends are cut, because spaces may
// belong to the password.
std::string withoutTrailingNewlines(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

// Hashes in pieces of 64 KiB, so a large package is not loaded whole. The digest is lower-case
// hex, and callers compare it as a plain string.
std::string sha256OfFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    // The last read is usually short and sets the stream's fail bit, but gcount() still reports
    // its bytes. Checking the stream instead would lose the end of the file.
    if (in.gcount() > 0) g_checksum_update(sum, reinterpret_cast<const guchar*>(buf), in.gcount());
  }
  // The string belongs to the checksum object, so it is copied before the free.
  std::string hex = g_checksum_get_string(sum);
  g_checksum_free(sum);
  return hex;
}

// Starts `target` from a detached grandchild once `waitPid` has ended. The target is checked
// before the fork because a failure of execv() can no longer be reported: true does not promise
// that the program came up.
bool startAfterExit(const std::string& target, int waitPid) {
  struct stat st {};
  if (target.empty() || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::access(target.c_str(), X_OK) != 0)
    return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // Only async-signal-safe calls from here on. The grandchild is adopted
    // by init, so nobody has to reap it.
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    // The standard streams are pointed at /dev/null, so the new program does not hold the terminal
    // or pipes of the old one.
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    // Nothing else of ours goes with it (the /dev/null above included): the
    // new program would hold the stream proxy's sockets, the library file
    // and the display connection of the one it replaces.
    ::closefrom(3);
    // Signal 0 only tests whether the process exists. 80 rounds of 100 ms wait about 8 s, then the
    // new program starts even if the old one is still there.
    for (int i = 0; i < 80 && ::kill(waitPid, 0) == 0; ++i) {
      struct timespec pause {
        0, 100000000
      };
      ::nanosleep(&pause, nullptr);
    }
    // Only the program name is passed on. The arguments this process was started with are not
    // repeated; the environment is inherited.
    char* const argv[] = {const_cast<char*>(target.c_str()), nullptr};
    ::execv(target.c_str(), argv);
    ::_exit(127);
  }
  // The first child exits right after its own fork, so this wait is short, and it leaves no zombie
  // behind.
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SelfUpdater::SelfUpdater(Deps deps) : deps_(std::move(deps)) {
  // 0 stands for this process, the one relaunch() wants gone before the new program starts.
  if (deps_.waitForPid == 0) deps_.waitForPid = static_cast<int>(::getpid());
}
SelfUpdater::~SelfUpdater() = default;

// The Russian text is the lookup key and also what is shown when no translator is set.
std::string SelfUpdater::tr(const std::string& russian) const {
  return deps_.translate ? deps_.translate(russian) : russian;
}

void SelfUpdater::logLine(const std::string& line) const {
  if (deps_.log) deps_.log(line);
}

// Updates all three members before notifying, so listeners never see a new stage with an old text.
// error_ is left alone here.
void SelfUpdater::set(UpdateStage stage, std::optional<double> progress,
                      std::optional<StatusText> status) {
  stage_ = stage;
  progress_ = progress;
  status_ = std::move(status);
  notify_listeners();
}

void SelfUpdater::fail(const std::string& russian) {
  // error_ is translated now and keeps that wording, while the status below keeps the Russian key
  // and is translated when it is read.
  error_ = tr(russian);
  set(UpdateStage::error, std::nullopt, StatusText{russian});
}

// Translates on each read, so a change of language shows without a new status. The value replaces
// "{v}" or "{p}", as in "Скачиваю… {p}%" with 42 giving "Скачиваю… 42%". A text without a mark
// gets it appended: "Доступна версия" and "2.1" give "Доступна версия 2.1".
std::optional<std::string> SelfUpdater::status() const {
  if (!status_) return std::nullopt;
  std::string s = tr(status_->russian);
  if (status_->value.empty()) return s;
  for (const char* mark : {"{v}", "{p}"})
    if (auto at = s.find(mark); at != std::string::npos) return s.replace(at, 3, status_->value);
  return s + " " + status_->value;
}

// A background download keeps one text; the bar shows how far it is.
SelfUpdater::StatusText SelfUpdater::percentText(int percent) const {
  if (background_) return {"Скачиваю в фоне…", {}};
  return {"Скачиваю… {p}%", std::to_string(percent)};
}

SelfUpdater::StatusText SelfUpdater::availableText(const UpdateInfo* u) const {
  if (u && !u->versionName.empty()) return {"Доступна версия", u->versionName};
  return {"Доступно обновление", {}};
}

// Creates the directory on demand and may throw. findVerifiedDownload() turns that into "nothing
// found", download() passes it on to update().
fs::path SelfUpdater::updateDirectory() {
  fs::create_directories(deps_.directory);
  return deps_.directory;
}

// Removes files and symlinks at the top level and leaves subdirectories. For a symlink the link
// goes, not its target. A directory that does not exist gives an empty loop.
void SelfUpdater::clearDownloads() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(deps_.directory, ec)) {
    std::error_code ignored;
    if (e.is_regular_file(ignored) || e.is_symlink(ignored)) fs::remove(e.path(), ignored);
  }
}

// Lets a package from an earlier run be used without a new download. The file name is not enough:
// the hash is computed again, so a partial or changed file counts as absent, and so does one that
// cannot be read.
std::optional<fs::path> SelfUpdater::findVerifiedDownload(const UpdateInfo& u) {
  if (!u.isSha256Hex()) return std::nullopt;
  try {
    const fs::path p = updateDirectory() / updateFileName(u);
    if (fs::is_regular_file(p) && sha256OfFile(p) == u.sha256) return p;
  } catch (...) {
  }
  return std::nullopt;
}

void SelfUpdater::start() {
  if (deps_.testBinding && deps_.testBinding()) return;
  // Cancelling first makes a second start() replace the timers instead of doubling them.
  firstCheck_.cancel();
  periodicCheck_.cancel();
  auto run = [this] {
    // Read at each tick, so switching automatic updates on or off takes effect without a restart.
    const bool autoOn = deps_.autoUpdateEnabled && deps_.autoUpdateEnabled();
    // The coroutine takes its values as parameters, which are copied into its frame. Captures
    // would live in the lambda object, which is gone after this statement while the task still
    // runs.
    tasks_.spawn([](SelfUpdater* self, bool a) -> kit::Task<void> {
      (void)co_await self->check(true, a);
    }(this, autoOn));
  };
  firstCheck_ = kit::Timer::once(std::chrono::seconds(8), run);
  periodicCheck_ = kit::Timer::periodic(std::chrono::minutes(30), [run](std::int64_t) { run(); });
}

// Returns the newer version or nullopt. When the request fails, or while an update is running, it
// returns what was known before. A silent check leaves stage and error untouched on failure.
kit::Task<std::optional<UpdateInfo>> SelfUpdater::check(bool silent, bool autoDownload) {
  if (deps_.testBinding && deps_.testBinding()) co_return std::nullopt;
  if (busy_) co_return available_;
  lastCheckFailed_ = false;
  if (!silent) set(UpdateStage::checking, progress_, StatusText{"Проверяю обновления…"});
  std::optional<UpdateInfo> found;
  bool failed = false;
  try {
    if (!deps_.api || !deps_.api->isConfigured()) throw StateError("no service");
    const std::string base = deps_.api->config().base_url;
    if (!safeServiceBase(base)) throw StateError("the service address is not protected");
    auto fetch = [this]() -> kit::Task<Json> {
      ApiRequestOptions o;
      o.noCache = true;
      co_return co_await deps_.api->request("GET", "/api/app/version", std::move(o));
    };
    Json answer;
    bool first = true;
    try {
      answer = co_await fetch();
    } catch (...) {
      // co_await is not allowed inside a catch handler, so the failure is only noted here, and the
      // pause and second request follow outside.
      first = false;
    }
    if (!first) {
      co_await kit::delay(deps_.retryUnit);
      answer = co_await fetch();
    }
    found = parseUpdateInfo(answer, base, deps_.appImage.has_value());
  } catch (...) {
    failed = true;
  }
  if (failed) {
    lastCheckFailed_ = true;
    if (!silent) {
      error_ = tr("Не удалось проверить обновления");
      set(UpdateStage::error, std::nullopt, StatusText{"Не удалось проверить обновления"});
    }
    co_return available_;
  }
  // Strictly less: the same version code means that the app is current. The own build number is
  // normalised for the architecture first, to be comparable with the base code.
  if (found && normaliseVersionCode(deps_.buildNumber, deps_.arch) < found->baseVersionCode()) {
    // This very package is already installed and waits for a restart. Going back to idle would
    // offer it again and start another download.
    if (stage_ == UpdateStage::readyToRestart && downloadedSha256_ == found->sha256) {
      available_ = found;
    } else {
      available_ = found;
      if (auto file = findVerifiedDownload(*found)) {
        downloadedPath_ = file->string();
        downloadedSha256_ = found->sha256;
        stage_ = UpdateStage::readyToInstall;
        status_ = StatusText{"Обновление {v} загружено", found->versionName};
      } else {
        stage_ = UpdateStage::idle;
        status_ = availableText(&*found);
      }
    }
    notify_listeners();
    // The setting is asked again because it may have changed while the request ran. Only the idle
    // stage qualifies, so a package already downloaded or installed is not fetched twice.
    if (autoDownload && deps_.autoUpdateEnabled && deps_.autoUpdateEnabled() &&
        stage_ == UpdateStage::idle) {
      tasks_.spawn([](SelfUpdater* self, UpdateInfo u) -> kit::Task<void> {
        (void)co_await self->update(u, true);
      }(this, *found));
    }
    co_return found;
  }
  // Nothing newer is offered, so all traces of an earlier offer go, including the relaunch target
  // and the files in the download directory.
  available_.reset();
  downloadedPath_.reset();
  downloadedSha256_.reset();
  relaunchTarget_.reset();
  stage_ = UpdateStage::idle;
  status_ = silent ? std::nullopt : std::optional(StatusText{"Установлена актуальная версия"});
  notify_listeners();
  clearDownloads();
  co_return std::nullopt;
}

// Returns true when the package is installed, or at least ready for the user to install or handed
// to an installer. `u` is taken by value because the coroutine outlives the caller's statement.
kit::Task<bool> SelfUpdater::update(UpdateInfo u, bool background) {
  if (deps_.testBinding && deps_.testBinding()) co_return false;
  // The package is already in place, so a second request only restarts the app, and a background
  // one does nothing.
  if (stage_ == UpdateStage::readyToRestart && relaunchTarget_ && downloadedSha256_ == u.sha256) {
    if (!background) relaunch();
    co_return true;
  }
  if (busy_) co_return false;
  const std::string base = deps_.api ? deps_.api->config().base_url : std::string();
  // Address, link and hash are checked before any state changes, so a refused package leaves busy_
  // and available_ as they were.
  if (!safeServiceBase(base) || !resolveUpdateUrl(u.url, base) || !u.isSha256Hex()) {
    if (!background) fail("Не удалось скачать обновление");
    co_return false;
  }
  busy_ = true;
  background_ = background;
  cancelled_ = false;
  available_ = u;
  error_.reset();
  bool failed = false;
  bool result = false;
  try {
    auto file = findVerifiedDownload(u);
    if (!file) {
      set(UpdateStage::downloading, 0.0, StatusText{background ? "Скачиваю в фоне…" : "Скачиваю…"});
      // Beta packages need the session's token, unless the link already carries one in its `t`
      // parameter.
      const bool withAuth = u.channel == "beta" && !hasQueryParameter(u.url, "t");
      const fs::path path = co_await download(u.url, updateFileName(u), withAuth);
      // The cancel can arrive after the last piece was received. cancelDownload() has already set
      // stage and text, so only the file and busy_ are left to settle.
      if (cancelled_) {
        deleteFileQuietly(path);
        busy_ = false;
        co_return false;
      }
      set(UpdateStage::verifying, std::nullopt, StatusText{"Проверяю файл…"});
      // A package with the wrong hash is deleted before anything can use it, and the next attempt
      // starts from nothing.
      if (sha256OfFile(path) != u.sha256) {
        deleteFileQuietly(path);
        logLine("[update] the downloaded package does not match its hash");
        if (background) {
          set(UpdateStage::idle, std::nullopt, std::nullopt);
        } else {
          fail("Файл повреждён при загрузке, попробуй ещё раз");
        }
        busy_ = false;
        co_return false;
      }
      file = path;
    }
    // Recorded before install(), which may stop at readyToInstall and leave the package on disk
    // for later.
    downloadedPath_ = file->string();
    downloadedSha256_ = u.sha256;
    result = co_await install(u, *file, background);
  } catch (const std::exception& e) {
    failed = true;
    logLine(std::string("[update] failed: ") + e.what());
  } catch (...) {
    failed = true;
  }
  busy_ = false;
  if (failed) {
    // After a cancel the thrown "cancelled" also ends here, but the state shown is already right
    // and must not turn into an error.
    if (!cancelled_) {
      if (background) {
        set(UpdateStage::idle, std::nullopt, availableText(&u));
      } else {
        fail("Не удалось скачать обновление");
      }
    }
    co_return false;
  }
  co_return result;
}

// Fetches the package range by range, or in one stream if the server ignores ranges and answers
// 200. Throws on failure and returns the path of a complete file whose hash the caller still has
// to compare.
kit::Task<fs::path> SelfUpdater::download(std::string url, std::string fileName, bool withAuth) {
  const fs::path path = updateDirectory() / fileName;
  deleteFileQuietly(path);
  auto out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*out) throw std::runtime_error("cannot write the update file");
  kit::net::HttpClient client;
  std::int64_t received = 0;
  std::optional<std::int64_t> total;
  // The size is unknown until the first answer, so the loop runs at least once.
  while (!total || received < *total) {
    if (cancelled_) throw StateError("cancelled");
    std::string body;
    bool gotRange = false, streamedWhole = false;
    for (int attempt = 0; attempt < 6 && !gotRange && !streamedWhole; ++attempt) {
      if (cancelled_) throw StateError("cancelled");
      // The wait grows with the attempt: 1, 2, 3, 4 and 5 units, so 15 in all before the range is
      // given up.
      if (attempt >= 1) {
        progress_ = total ? static_cast<double>(received) / static_cast<double>(*total) : 0.0;
        status_ = StatusText{"Связь оборвалась, пробую ещё раз…"};
        notify_listeners();
        co_await kit::delay(deps_.retryUnit * attempt);
      }
      kit::net::HttpRequest req;
      req.url = url;
      // A redirect counts as a failed attempt. The address update() checked is therefore the one
      // fetched, and the token is sent nowhere else.
      req.follow_redirects = false;
      // Both ends are inclusive, hence the -1: a range of 100 bytes from 200 asks for 200 to 299.
      req.range = kit::net::ByteRange{received, received + kUpdateRangeBytes - 1};
      req.head_timeout = std::chrono::seconds(20);
      req.read_timeout = std::chrono::seconds(20);
      if (withAuth && deps_.api && deps_.api->token())
        req.headers.emplace_back("Authorization", "Bearer " + *deps_.api->token());
      enum class Mode { none, range, whole } mode = Mode::none;
      std::optional<std::string> fatal;
      std::optional<std::int64_t> declared;
      std::int64_t written = 0;
      int lastPercent = -1;
      body.clear();
      bool ok = true;
      try {
        auto onHead = [&](const kit::net::HttpResponse& head) {
          if (head.status == 206) {
            // The range must begin exactly at `received`, or its bytes would land at the wrong
            // offset. With 1000 bytes received, "bytes 1000-1999/5000" is accepted and gives a
            // total of 5000.
            const std::string range(text::trim(head.header("content-range").value_or("")));
            if (!range.starts_with("bytes " + std::to_string(received) + "-")) return false;
            std::int64_t t = 0;
            try {
              std::size_t used = 0;
              const std::string tail = range.substr(range.rfind('/') + 1);
              t = std::stoll(tail, &used);
              // The number has to fill the whole tail. "5000x" becomes 0 here and "*" throws in
              // stoll(), and both are refused by the limit check below.
              if (used != tail.size()) t = 0;
            } catch (...) {
              t = 0;
            }
            if (t < 1 || t > kUpdateSizeLimit) {
              // `fatal` ends the download at once, since asking again would not shrink the file.
              // Returning false without it costs just one attempt.
              fatal = "update exceeds size limit";
              return false;
            }
            if (!total) total = t;
            mode = Mode::range;
            return true;
          }
          // A whole body is accepted only at the start. After some ranges have been written it
          // would be appended to them.
          if (head.status == 200 && received == 0) {
            declared = head.content_length();
            if (declared && *declared > kUpdateSizeLimit) {
              fatal = "update exceeds size limit";
              return false;
            }
            mode = Mode::whole;
            return true;
          }
          return false;
        };
        // A range is collected in memory and written once complete, so a broken one leaves the
        // file untouched. A whole body goes straight to the file.
        auto onPiece = [&](std::string_view piece) {
          if (cancelled_) {
            fatal = "cancelled";
            return false;
          }
          if (mode == Mode::range) {
            body.append(piece);
            if (static_cast<std::int64_t>(body.size()) > kUpdateRangeLimit ||
                received + static_cast<std::int64_t>(body.size()) > kUpdateSizeLimit) {
              fatal = "chunk exceeds size limit";
              return false;
            }
            return true;
          }
          if (piece.empty()) return true;
          out->write(piece.data(), static_cast<std::streamsize>(piece.size()));
          written += static_cast<std::int64_t>(piece.size());
          if (written > kUpdateSizeLimit) {
            fatal = "update exceeds size limit";
            return false;
          }
          if (declared && *declared > 0) {
            const int p = static_cast<int>(std::clamp<double>(
                std::round(static_cast<double>(written) * 100.0 / static_cast<double>(*declared)),
                0, 100));
            // Listeners are told only when the rounded percent changes, not for every piece. 51 of
            // 200 bytes is 25.5 and shows as 26.
            if (p != lastPercent) {
              lastPercent = p;
              progress_ = static_cast<double>(written) / static_cast<double>(*declared);
              status_ = percentText(p);
              notify_listeners();
            }
          }
          return true;
        };
        (void)co_await client.send_streamed(req, std::move(onHead), std::move(onPiece));
      } catch (...) {
        ok = false;
      }
      // Thrown outside the try block, whose catch-all would otherwise turn it into another
      // attempt.
      if (fatal) throw StateError(*fatal);
      // A stream that ends early can look like success. 900 bytes of a declared 1000, or none at
      // all, count as a failed attempt.
      if (ok && mode == Mode::whole && (written == 0 || (declared && written < *declared)))
        ok = false;
      if (!ok || mode == Mode::none) {
        // Only a whole body writes during the attempt, and it starts at offset 0, so truncating
        // the file loses no finished range.
        if (written > 0) {
          out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
          if (!*out) throw std::runtime_error("cannot write the update file");
        }
        continue;
      }
      if (mode == Mode::whole) {
        streamedWhole = true;
        received = written;
        // Making total equal to received ends the outer loop.
        total = written;
      } else {
        gotRange = true;
      }
    }
    if (!streamedWhole) {
      // Reached with no range after six attempts. An empty range is an error too: `received` would
      // not move and the loop would never end.
      if (!gotRange || body.empty() ||
          received + static_cast<std::int64_t>(body.size()) > kUpdateSizeLimit)
        throw StateError("download failed");
      out->write(body.data(), static_cast<std::streamsize>(body.size()));
      received += static_cast<std::int64_t>(body.size());
    }
    if (total && *total >= 1) {
      progress_ = static_cast<double>(received) / static_cast<double>(*total);
      status_ = percentText(static_cast<int>(
          std::round(static_cast<double>(received) * 100.0 / static_cast<double>(*total))));
      notify_listeners();
    }
  }
  // Closing flushes the buffer, so a full disk may show only now. The writes above are not checked
  // one by one, and the stream keeps their failure until here.
  out->close();
  if (!*out) throw std::runtime_error("cannot write the update file");
  co_return path;
}

// Copies next to the AppImage and renames over it. The download directory may be on another file
// system, where a rename fails; within one directory it replaces the file in one step, so the old
// or the new program is there at any moment. On failure the old one stays.
bool SelfUpdater::swapAppImage(const fs::path& file, const fs::path& appImage) {
  const fs::path fresh = appImage.string() + ".zevo-new";
  try {
    fs::copy_file(file, fresh, fs::copy_options::overwrite_existing);
    fs::permissions(fresh, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    fs::rename(fresh, appImage);
    return true;
  } catch (...) {
    deleteFileQuietly(fresh);
    return false;
  }
}

// Copies the verified package to a new file with an unpredictable name for dpkg. The caller owns
// the copy and has to delete it; nullopt means that nothing is left behind.
std::optional<fs::path> SelfUpdater::stageDebPackage(const UpdateInfo& u, const fs::path& file) {
  const fs::path dir =
      deps_.stagingDirectory.empty() ? fs::path(g_get_tmp_dir()) : deps_.stagingDirectory;
  std::string tmpl =
      (dir / ("redadarur-update-" + std::to_string(u.versionCode) + "-XXXXXX.deb")).string();
  // Fills in the X characters of `tmpl` in place, so the path is taken from it afterwards. O_EXCL
  // refuses a file that already exists.
  const int fd = g_mkstemp_full(tmpl.data(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  const fs::path staged = tmpl;
  bool ok = true;
  {
    std::ifstream in(file, std::ios::binary);
    char buf[65536];
    while (ok && in) {
      in.read(buf, sizeof buf);
      // write() may take fewer bytes than offered, so the rest is offered again from `off`.
      for (std::streamsize off = 0; ok && off < in.gcount();) {
        const ssize_t n = ::write(fd, buf + off, static_cast<size_t>(in.gcount() - off));
        if (n <= 0)
          ok = false;
        else
          off += n;
      }
    }
    // A read that stopped before the end of the file, or a source that never opened, must not pass
    // for a full copy.
    if (!in.eof()) ok = false;
  }
  // Other accounts may read the package only once it is complete. close() is checked as well,
  // because it can report a delayed write error.
  if (::fchmod(fd, 0644) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    deleteFileQuietly(staged);
    return std::nullopt;
  }
  return staged;
}

kit::Task<bool> SelfUpdater::sudoInstallNonInteractive(fs::path staged) {
  try {
    kit::ProcessOptions o;
    o.search_path = deps_.searchPath;
    // With -n sudo fails instead of asking for a password, so this attempt cannot hang. A missing
    // sudo gives false like a refusal does.
    std::vector<std::string> argv{"sudo", "-n", "dpkg", "-i", staged.string()};
    auto r = co_await kit::run_process(std::move(argv), std::move(o));
    co_return r.exit_code == 0;
  } catch (...) {
  }
  co_return false;
}

// The common end of every dpkg run that succeeded. Both copies are dropped, and the app restarts
// at once unless the run was in the background, where the user decides when.
bool SelfUpdater::finishDebInstall(const fs::path& staged, const fs::path& file,
                                   const UpdateInfo& u, bool background) {
  deleteFileQuietly(staged);
  deleteFileQuietly(file);
  downloadedPath_.reset();
  // The program this process was started as: the package replaced it in
  // place, wherever it is installed.
  relaunchTarget_ = deps_.selfExe;
  if (background) {
    set(UpdateStage::readyToRestart, std::nullopt,
        StatusText{"Обновление {v} готово — перезапустите приложение", u.versionName});
    if (onUpdateReady) onUpdateReady(u, true);
  } else {
    relaunch();
  }
  return true;
}

kit::Task<bool> SelfUpdater::install(UpdateInfo u, fs::path file, bool background) {
  if (u.kind == UpdateArtifactKind::linuxAppImage) {
    // Needed even when the swap below fails, because then the downloaded file itself is what gets
    // started.
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    bool swapped = false;
    if (deps_.appImage && swapAppImage(file, *deps_.appImage)) {
      swapped = true;
      deleteFileQuietly(file);
      downloadedPath_.reset();
      relaunchTarget_ = *deps_.appImage;
    } else {
      // The download stays on disk in this case, since it is now the relaunch target.
      relaunchTarget_ = file.string();
    }
    if (background) {
      set(UpdateStage::readyToRestart, std::nullopt,
          StatusText{"Обновление {v} готово — перезапустите приложение", u.versionName});
      if (onUpdateReady) onUpdateReady(u, swapped);
    } else {
      relaunch();
    }
    co_return true;
  }
  if (!background) co_return co_await installDebInteractive(u, file);
  auto staged = stageDebPackage(u, file);
  if (staged) {
    const bool installed = co_await sudoInstallNonInteractive(*staged);
    if (installed) co_return finishDebInstall(*staged, file, u, true);
  }
  // Without a password nothing could be installed. The staged copy goes, but the verified download
  // stays, so a later interactive update() can use it.
  if (staged) deleteFileQuietly(*staged);
  set(UpdateStage::readyToInstall, std::nullopt,
      StatusText{"Обновление {v} загружено", u.versionName});
  if (onUpdateReady) onUpdateReady(u, false);
  co_return true;
}

// Tries the ways to gain root in order: sudo without a password, pkexec, a password dialog with
// sudo, and last the desktop's package installer. Each exit deletes the staged copy, except when
// that installer has been opened and still has to read it.
kit::Task<bool> SelfUpdater::installDebInteractive(UpdateInfo u, fs::path file) {
  set(UpdateStage::installing, std::nullopt, StatusText{"Устанавливаю…"});
  auto staged = stageDebPackage(u, file);
  if (!staged) {
    fail("Не удалось установить обновление");
    co_return false;
  }
  const bool installed = co_await sudoInstallNonInteractive(*staged);
  if (installed) co_return finishDebInstall(*staged, file, u, false);
  set(UpdateStage::installing, std::nullopt,
      StatusText{"Устанавливаю… Подтвердите пароль администратора"});
  // 127 means that pkexec did not get to run dpkg, including when it is not installed, and leads
  // on to the password dialog.
  int code = 127;
  try {
    kit::ProcessOptions o;
    o.search_path = deps_.searchPath;
    std::vector<std::string> argv{"pkexec", "dpkg", "-i", staged->string()};
    code = (co_await kit::run_process(std::move(argv), std::move(o))).exit_code;
  } catch (const kit::PluginError&) {
    code = 127;  // not there
  }
  if (code == 0) co_return finishDebInstall(*staged, file, u, false);
  // pkexec gives 126 when the user dismisses its dialog. That is a decision, so no other way is
  // tried and the download stays ready.
  if (code == 126) {
    deleteFileQuietly(*staged);
    set(UpdateStage::readyToInstall, std::nullopt, StatusText{"Установка отменена"});
    co_return false;
  }
  // Any other code means that the install itself failed, and asking for the password again would
  // not help.
  if (code != 127) {
    deleteFileQuietly(*staged);
    fail("Не удалось установить обновление");
    co_return false;
  }
  const SudoOutcome outcome = co_await askPasswordAndSudoInstall(*staged);
  switch (outcome) {
    case SudoOutcome::success:
      co_return finishDebInstall(*staged, file, u, false);
    case SudoOutcome::cancelled:
      deleteFileQuietly(*staged);
      set(UpdateStage::readyToInstall, std::nullopt, StatusText{"Установка отменена"});
      co_return false;
    case SudoOutcome::wrongPassword:
      deleteFileQuietly(*staged);
      set(UpdateStage::readyToInstall, std::nullopt,
          StatusText{"Неверный пароль или ошибка установки — попробуйте ещё раз"});
      co_return false;
    case SudoOutcome::unavailable:
      break;
  }
  // The notification names the downloaded file and not the staged copy, which is deleted if no
  // installer opens.
  offerManualInstall(u, file);
  try {
    (void)kit::start_detached({"xdg-open", staged->string()}, {}, deps_.searchPath);
  } catch (...) {
    // No package installer either: the notification's link is what is left.
    deleteFileQuietly(*staged);
    set(UpdateStage::readyToInstall, std::nullopt,
        StatusText{"Обновление {v} загружено", u.versionName});
    co_return false;
  }
  set(UpdateStage::readyToInstall, std::nullopt, StatusText{"Открыт установщик пакета"});
  co_return true;
}

void SelfUpdater::offerManualInstall(const UpdateInfo& u, const fs::path& file) {
  if (!deps_.notify) return;
  // The verified package on this disk, and the service's address only when
  // it carries no token.
  std::string body = tr("Установите пакет вручную:") + " file://" + file.string();
  if (!hasQueryParameter(u.url, "t") && !hasQueryParameter(u.url, "token")) body += "\n" + u.url;
  try {
    deps_.notify(replaceVersion(tr("Обновление {v} загружено"), u.versionName), body, 900002,
                 "update");
  } catch (...) {
  }
}

kit::Task<SudoOutcome> SelfUpdater::askPasswordAndSudoInstall(fs::path staged) {
  const std::string prompt = tr("Введите пароль администратора для обновления Zevo Music");
  std::optional<kit::ProcessResult> dialog;
  kit::ProcessOptions o;
  o.search_path = deps_.searchPath;
  try {
    std::vector<std::string> argv{"zenity", "--password", "--title=Zevo Music"};
    dialog = co_await kit::run_process(std::move(argv), o);
  } catch (const kit::PluginError&) {
  }
  // kdialog is tried only if zenity could not be started. A zenity dialog that was closed has a
  // result and must not bring up a second one.
  if (!dialog) {
    try {
      std::vector<std::string> argv{"kdialog", "--title", "Zevo Music", "--password", prompt};
      dialog = co_await kit::run_process(std::move(argv), o);
    } catch (const kit::PluginError&) {
      co_return SudoOutcome::unavailable;
    }
  }
  if (dialog->exit_code != 0) co_return SudoOutcome::cancelled;
  std::string password = withoutTrailingNewlines(dialog->out);
  // An empty password is treated like a cancel, so sudo is not run for it.
  if (password.empty()) co_return SudoOutcome::cancelled;
  try {
    kit::ProcessOptions s = o;
    // The password goes through standard input, as -S expects, and not through the arguments,
    // which other processes can list.
    s.stdin_data = password + "\n";
    std::vector<std::string> argv{"sudo", "-S", "-k", "-p", "", "dpkg", "-i", staged.string()};
    auto r = co_await kit::run_process(std::move(argv), s);
    std::fill(password.begin(), password.end(), '\0');
    // sudo and dpkg share one exit code, so a failed install is reported as wrongPassword too. The
    // status text names both causes.
    co_return r.exit_code == 0 ? SudoOutcome::success : SudoOutcome::wrongPassword;
  } catch (...) {
  }
  co_return SudoOutcome::unavailable;
}

void SelfUpdater::relaunch() {
  if (!relaunchTarget_ || relaunchTarget_->empty()) return;
  set(UpdateStage::installing, std::nullopt, StatusText{"Перезапускаю…"});
  // The helper is started before quit() because it waits for this process to end. If it cannot
  // start, the app keeps running and shows the error.
  if (!startAfterExit(*relaunchTarget_, deps_.waitForPid)) {
    fail("Не удалось запустить обновление");
    return;
  }
  if (deps_.quit) deps_.quit();
}

void SelfUpdater::cancelDownload() {
  if (stage_ != UpdateStage::downloading && stage_ != UpdateStage::verifying) return;
  // Only raises the flag. download() notices it at the next piece or attempt and throws, and until
  // then busy_ stays set, so a new update() returns false. An install that has begun cannot be
  // cancelled.
  cancelled_ = true;
  progress_.reset();
  status_ = available_ ? std::optional(availableText(&*available_)) : std::nullopt;
  stage_ = UpdateStage::idle;
  notify_listeners();
}

}  // namespace zevo::ui
