#pragma once
// The profile editor of the account page: the avatar and the banner, each
// uploaded or removed by its own button (a new avatar shows at once from
// its crop, a new banner lets go of the profile page editor's local one,
// so the newest picture is the one shown), and the display name, handle and
// bio ("О себе", at most 300 characters), saved together. The names go to the
// service (PATCH /api/me), the trimmed bio to "profile_bio_v1"; a refused
// save shows the service's error text and writes no bio. Answers true
// after a save, false when closed. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/profile/profile_pictures.h"

namespace zevo::kit {
class FocusNode;
class TextEditingController;
}  // namespace zevo::kit

namespace zevo::ui {

class ApiClient;
class SettingsStore;
struct AccountColors;

inline constexpr std::size_t kProfileBioLimit = 300;

struct ProfileEditDeps {
  ApiClient* api = nullptr;
  SettingsStore* settings = nullptr;
  std::function<void()> afterSave;  // the sync push, outside tests
  // The picture a button takes (the file chooser and the crop dialog when
  // unset); none when cancelled.
  std::function<kit::Task<std::optional<std::string>>(ProfilePicture)> pickPicture;
  // Where the profile page's editor keeps the banner's local copy (the
  // application support folder when empty) and both editors the avatar
  // shown while it uploads (a private cache folder when empty).
  std::filesystem::path supportDir, cropDir;
};

// The bio's multi-line field of both editors: wraps, Enter breaks the
// line, at most kProfileBioLimit characters; it is `minLines` to
// `maxLines` lines high and scrolls past that.
kit::ViewPtr profileBioField(const AccountColors& c,
                             std::shared_ptr<kit::TextEditingController> controller,
                             std::shared_ptr<kit::FocusNode> focus, std::string hint, int minLines,
                             int maxLines);

kit::Task<bool> showDesktopProfileEditDialog(kit::BuildContext& ctx, ProfileEditDeps deps,
                                             std::string bio);

// The save itself: the account update, then the bio. Throws what the
// service or the store threw.
kit::Task<void> saveProfileEdits(ProfileEditDeps deps, std::string displayName, std::string handle,
                                 std::string bio);

// The own profile page's editor ("Редактировать профиль"): the banner
// (cover) and the avatar take effect at once, each by its own button (the
// banner also as a local "banner_<ms>.jpg" named by "profile_banner_v1");
// "Сохранить" stores the trimmed bio and sends only names that were
// changed and not cleared. True after a save, false when closed.
kit::Task<bool> showProfileEditDialog(kit::BuildContext& ctx, ProfileEditDeps deps, std::string bio,
                                      std::optional<std::string> banner);
// The save of that editor: the bio (a failed write ignored), then, signed
// in, the changed names (PATCH /api/me and a fresh GET /api/me). True when
// names were sent. Throws what the account update threw.
kit::Task<bool> saveProfilePageEdits(ProfileEditDeps deps, std::string name, std::string handle,
                                     std::string bio);
// Whether a "profile_banner_v1" value names one of the editor's own local
// banner files: "banner_…" right in `supportDir`.
bool isLocalBannerFile(const std::string& value, const std::filesystem::path& supportDir);

// The avatar's crop shown on the current user at once while it uploads
// (kept as a private file in `deps.cropDir`): every view shows the newest
// picture, also over a local one an earlier change left. The callback puts
// the user before back (for a failed upload). Throws when the file cannot
// be written.
std::function<void()> showCropAsAvatar(const ProfileEditDeps& deps, const std::string& bytes);
// After a banner changed on the service by the account page's editor: the
// profile page editor's local banner, which the own page prefers, is let
// go ("profile_banner_v1" emptied, its file removed), so the service's new
// banner shows everywhere. A failed write is skipped.
kit::Task<void> forgetLocalBanner(const ProfileEditDeps& deps);

}  // namespace zevo::ui
