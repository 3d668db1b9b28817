#pragma once
// The profile editor of the account page: the avatar and the banner, each
// uploaded or removed by its own button, and the display name, handle and
// bio ("О себе", at most 300 characters), saved together. The names go to the
// service (PATCH /api/me), the trimmed bio to "profile_bio_v1"; a refused
// save shows the service's error text and writes no bio. Answers true
// after a save, false when closed. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/profile/profile_pictures.h"

namespace zevo::ui {

class ApiClient;
class SettingsStore;

inline constexpr std::size_t kProfileBioLimit = 300;

struct ProfileEditDeps {
  ApiClient* api = nullptr;
  SettingsStore* settings = nullptr;
  std::function<void()> afterSave;  // the sync push, outside tests
  // The picture a button takes (the file chooser when unset); none when
  // cancelled.
  std::function<kit::Task<std::optional<std::string>>(ProfilePicture)> pickPicture;
};

kit::Task<bool> showDesktopProfileEditDialog(kit::BuildContext& ctx, ProfileEditDeps deps,
                                             std::string bio);

// The save itself: the account update, then the bio. Throws what the
// service or the store threw.
kit::Task<void> saveProfileEdits(ProfileEditDeps deps, std::string displayName, std::string handle,
                                 std::string bio);

}  // namespace zevo::ui
