#pragma once
// SelfUpdater: the observable update state of the settings page's update
// pane, the periodic check of the service's announcement, the download in
// resumable 1 MiB ranges, the SHA-256 check, the install (a Debian package
// through sudo, pkexec or a password dialog and sudo; an AppImage swapped in
// place) and the relaunch. Listeners are notified after every change.
//
// Nothing is fetched over plain http except from a loopback service (the
// hash comes from the same answer as the address). Package addresses never
// reach a log line: a beta address may carry a token.
//
// One process-wide instance (selfUpdater()); main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/service/update/update_info.h"

namespace zevo::ui {

class ApiClient;

enum class UpdateStage {
  idle,
  checking,
  downloading,
  verifying,
  readyToInstall,
  installing,
  readyToRestart,
  error
};
enum class SudoOutcome { success, cancelled, wrongPassword, unavailable };

inline constexpr std::int64_t kUpdateRangeBytes = 1048576;
inline constexpr std::int64_t kUpdateRangeLimit = 2 * 1048576;
inline constexpr std::int64_t kUpdateSizeLimit = 188743680;

// SHA-256 of a file's content, 64 lower-case hex characters; throws when it
// cannot be read.
std::string sha256OfFile(const std::filesystem::path& file);

class SelfUpdater : public kit::ChangeNotifier {
 public:
  struct Deps {
    ApiClient* api = nullptr;
    std::filesystem::path directory;         // the update directory ("ota_update")
    std::string buildNumber = "0";           // the running build's number
    std::string arch = platformArch();       // the running machine's
    std::optional<std::string> appImage;     // "APPIMAGE" at start, when set and not blank
    std::string selfExe;                     // what /proc/self/exe named at start
    std::optional<std::string> searchPath;   // where the privilege tools are looked up
    std::filesystem::path stagingDirectory;  // the system's temporary folder
    kit::Duration retryUnit = std::chrono::seconds(2);
    std::function<bool()> autoUpdateEnabled;
    std::function<bool()> testBinding;  // checks and updates do nothing while it holds
    // Ends the program through the window controller's normal quit.
    std::function<void()> quit;
    std::function<std::string(const std::string&)> translate;
    // showDesktopNotification(title, body, id, payload); failures ignored.
    std::function<void(const std::string&, const std::string&, int, const std::string&)> notify;
    std::function<void(const std::string&)> log;
    // Waits for this process before the relaunched program starts (tests
    // name another one).
    int waitForPid = 0;
  };

  explicit SelfUpdater(Deps deps);
  ~SelfUpdater() override;

  UpdateStage stage() const { return stage_; }
  const std::optional<UpdateInfo>& available() const { return available_; }
  std::optional<double> progress() const { return progress_; }
  // In the language shown now: a change of language retells a kept status.
  std::optional<std::string> status() const;
  const std::optional<std::string>& error() const { return error_; }
  bool lastCheckFailed() const { return lastCheckFailed_; }
  const std::optional<std::string>& downloadedPath() const { return downloadedPath_; }
  const std::optional<std::string>& relaunchTarget() const { return relaunchTarget_; }
  bool busy() const { return busy_; }

  // Called with the update and whether a restart finishes it.
  std::function<void(const UpdateInfo&, bool restartReady)> onUpdateReady;

  void start();
  kit::Task<std::optional<UpdateInfo>> check(bool silent, bool autoDownload = false);
  kit::Task<bool> update(UpdateInfo update, bool background);
  void cancelDownload();
  void relaunch();
  void clearDownloads();
  std::filesystem::path updateDirectory();
  std::optional<std::filesystem::path> findVerifiedDownload(const UpdateInfo& u);

  // Steps, public for tests.
  kit::Task<std::filesystem::path> download(std::string url, std::string fileName, bool withAuth);
  kit::Task<bool> install(UpdateInfo u, std::filesystem::path file, bool background);
  kit::Task<SudoOutcome> askPasswordAndSudoInstall(std::filesystem::path staged);
  std::optional<std::filesystem::path> stageDebPackage(const UpdateInfo& u,
                                                       const std::filesystem::path& file);
  bool swapAppImage(const std::filesystem::path& file, const std::filesystem::path& appImage);

 private:
  kit::Task<bool> installDebInteractive(UpdateInfo u, std::filesystem::path file);
  kit::Task<bool> sudoInstallNonInteractive(std::filesystem::path staged);
  bool finishDebInstall(const std::filesystem::path& staged, const std::filesystem::path& file,
                        const UpdateInfo& u, bool background);
  // A status as said in Russian, with the version or percentage it names
  // (in place of "{v}"/"{p}", else after the text).
  struct StatusText {
    std::string russian;
    std::string value;
  };
  void fail(const std::string& russian);
  void set(UpdateStage stage, std::optional<double> progress, std::optional<StatusText> status);
  std::string tr(const std::string& russian) const;
  StatusText availableText(const UpdateInfo* u) const;
  StatusText percentText(int percent) const;
  void offerManualInstall(const UpdateInfo& u, const std::filesystem::path& file);
  void logLine(const std::string& line) const;

  Deps deps_;
  UpdateStage stage_ = UpdateStage::idle;
  std::optional<UpdateInfo> available_;
  std::optional<double> progress_;
  std::optional<StatusText> status_;
  std::optional<std::string> error_;
  bool lastCheckFailed_ = false;
  std::optional<std::string> downloadedPath_, downloadedSha256_, relaunchTarget_;
  bool cancelled_ = false;
  bool busy_ = false;
  bool background_ = false;  // the running update's: its download says so
  kit::Timer firstCheck_, periodicCheck_;
  kit::TaskScope tasks_;  // last
};

// The process-wide updater over apiClient() and the app's folders.
SelfUpdater& selfUpdater();

// Starts `target` once `waitPid` has ended (at most 8 s), directly, with
// its output discarded; false when it is not an executable file or cannot
// be started.
bool startAfterExit(const std::string& target, int waitPid);

}  // namespace zevo::ui
