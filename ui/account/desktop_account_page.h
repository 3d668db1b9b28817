#pragma once
// The account tab of the main window. Signed out: a promo that opens the
// sign-in dialogs. Signed in: the profile header with "Выйти", the cloud
// sync row, the login methods, the device sessions and the account
// deletion. It reads the current user on every build, so a sign-in or
// sign-out anywhere switches its face at once. Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/account_calls.h"

namespace zevo::ui {

using SyncTime = std::optional<std::chrono::system_clock::time_point>;

// The sync row's status: "Ещё не выполнялась", "Синхронизировано только
// что" under a minute (or a time ahead of now), the whole minutes under an
// hour, else the local hh:mm of the last pass.
std::string syncStatusText(SyncTime last, std::chrono::system_clock::time_point now);
// "@username", else the name, else "Telegram ID " and the id.
std::string telegramAccountLabel(const Json& telegram);

// What the page reads and calls beyond the service client.
struct AccountPageDeps {
  SignOutDeps signOut;                             // api is the page's client
  std::function<kit::Task<int>()> favouriteCount;  // empty: 0
  std::function<kit::Task<int>()> playlistCount;   // empty: 0
  std::function<kit::Task<std::string>()> bio;     // "profile_bio_v1"
  const kit::ValueNotifier<SyncTime>* lastSyncTime = nullptr;
  const kit::Listenable* favouritesChanged = nullptr;
  std::function<void()> openProfile;
  // Opens the profile editor with the bio; true after a save. Empty: no
  // "Редактировать профиль" button.
  std::function<kit::Task<bool>(kit::BuildContext&, std::string bio)> editProfile;
  bool loadOnOpen = true;  // off under the headless test binding
};

class DesktopAccountPage : public kit::StatefulView {
 public:
  explicit DesktopAccountPage(AccountPageDeps d) : deps(std::move(d)) {}
  AccountPageDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr desktopAccountPage(AccountPageDeps deps);

// The profile module's editor for the account page; empty until installed.
std::function<kit::Task<bool>(kit::BuildContext&, std::string bio)>& accountProfileEditor();

// The one sign-out of the account pages: asks "Выйти из аккаунта?", pushes
// unsynced data (asking again when that failed), leaves the room, tells the
// service and ends the session. True when it signed out. `ctx` is used
// only while `alive` answers true (empty: always).
kit::Task<bool> confirmSignOut(kit::BuildContext& ctx, SignOutDeps deps,
                               std::function<bool()> alive = {});

}  // namespace zevo::ui
