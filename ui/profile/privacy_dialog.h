#pragma once
// "Настройки приватности": who sees each part of the own profile
// (everyone, friends, nobody) and who may invite the user to listen
// together. The choices live in the dialog until "Сохранить": the privacy
// goes to "profile_privacy_v1" (the sync carries it), the invitation
// audience to the service's notification preferences, and only when those
// were read from the service, so that defaults never overwrite the user's
// real preferences. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_records.h"
#include "ui/account/profile_data/user_summary.h"
#include "ui/social/notification_prefs.h"

namespace zevo::ui {

class ApiClient;
class SettingsStore;

struct PrivacyItem {
  const char* key;    // the JSON key
  const char* label;  // untranslated
  Vis ProfilePrivacy::*field;
};
// The eight items in the order of the screen.
const std::vector<PrivacyItem>& privacyItems();

// A friend's chip: the name; when it is empty, "@" and the username, or
// "@" and the id.
std::string inviteChipLabel(const UserSummary& friendCard);
// Adds the id at the end of the list, or removes it when present.
void toggleInviteException(InviteExceptions& exceptions, long long id);

struct PrivacyDialogDeps {
  // None: no invitation section and nothing sent to the service.
  ApiClient* api = nullptr;
  SettingsStore* settings = nullptr;
  std::function<void()> afterSave;  // starts the sync; not awaited
};

// Stores the privacy (a failed write is ignored), raises profileRevision
// and runs afterSave. Never fails.
kit::Task<void> savePrivacy(PrivacyDialogDeps deps, ProfilePrivacy privacy);

// What the dialog shows once loaded.
struct PrivacyDialogData {
  ProfilePrivacy privacy;
  std::optional<NotificationPrefs> prefs;  // none: not answered with 200
  std::vector<UserSummary> friends;
};
// The stored privacy (all everyone when absent or unreadable), the
// preferences and the friends; a failure of either call only leaves its
// part out.
kit::Task<PrivacyDialogData> loadPrivacyDialogData(PrivacyDialogDeps deps);

// The dialog's content (for tests and the opener); `onClose` runs once the
// dialog wants to close.
kit::ViewPtr privacyDialog(PrivacyDialogDeps deps, std::function<void()> onClose);

// Opens the dialog over `ctx`; completes when it has closed.
kit::Task<void> showPrivacyDialog(kit::BuildContext& ctx, PrivacyDialogDeps deps);
// The same with the program's service, settings and sync (profileEnv);
// under the test binding it asks the service nothing.
kit::Task<void> openPrivacyDialog(kit::BuildContext& ctx);

}  // namespace zevo::ui
