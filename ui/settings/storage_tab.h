#pragma once
// The settings page's "Память и данные" tab: the audio cache and the
// downloads with their figures and actions, the histories, the library
// import, and the about card with the updater's controls. Every change of
// stored data ends with a fresh count. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/settings/settings_writers.h"

namespace zevo::ui {

class SelfUpdater;

// What the tab asks of the core and of the other stores; the program's are
// the core's, tests replace them.
struct StorageCalls {
  std::function<kit::Task<core::FileTotals>()> audioCacheStats, downloadsStats;
  std::function<kit::Task<void>()> clearAudioCache;
  std::function<kit::Task<void>(bool)> setCacheEnabled;
  std::function<kit::Task<void>(std::uint64_t)> setCacheLimitMb;
  std::function<kit::Task<std::vector<std::string>>()> searchHistory;
  std::function<kit::Task<void>(std::string)> forgetSearchQuery;
  // The number of listened tracks kept.
  std::function<kit::Task<int>()> listenHistoryCount;
  std::function<kit::Task<void>()> clearListenHistory;
  // Notifies when the listening history changed; the tab counts it again.
  const kit::Listenable* listenHistoryChanged = nullptr;
  // Every download, index and recorded Music-folder copy; throws on failure.
  std::function<kit::Task<void>()> deleteAllDownloads;
  // Exports the downloads and opens the Music folder; its path or none.
  std::function<kit::Task<std::optional<std::string>>()> openDownloadsFolder;
  // The updater, null when there is none.
  std::function<SelfUpdater*()> updater;
  // "Zevo Music <version> (<build>)" of the running build.
  std::function<std::string()> versionText;
  // The year review's row: shown while this holds (none: never); its
  // subtitle says a preview while the review is not open to everybody.
  std::function<bool()> yearReviewShown, yearReviewOpen;
  std::function<void(kit::BuildContext&)> openYearReview;
};
StorageCalls nativeStorageCalls();

// "<n> трек(а/ов) · <size>": from 1024 MB "x.xx GB", else "x.x MB".
std::string formatStorageFigure(int count, double megabytes);
// "Zevo Music 0.1.0 (1)".
std::string buildVersionText(const std::string& version, const std::string& buildNumber);
// "Ошибка: " and the service's message for its errors, else the native text.
std::string settingsErrorText(std::exception_ptr error);

// `nav` may be null (no library to show the downloads in).
kit::ViewPtr storageTab(DesktopNavState* nav, SettingsWriters writers, StorageCalls calls,
                        bool highlightAbout = false);

}  // namespace zevo::ui
