#pragma once
// The full-page account screen ("Аккаунт") of a signed-in user, laid out
// for narrow windows as well as wide ones: the profile with the avatar
// menu and the names, the ways to sign in with the QR approval, the sync
// status with "Синхронизировать сейчас", the account's devices, signing
// out and deleting the account. It follows the current user at once and
// loads the devices itself (GET /api/me, never from the cache; a pull
// down reloads). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/account_calls.h"
#include "ui/account/avatar_menu.h"
#include "ui/account/desktop_account_page.h"
#include "ui/account/device_sessions.h"

namespace zevo::ui {

// The Telegram row's subtitle: "не привязан" without a "telegram" object;
// its trimmed username with one "@" in front; else its trimmed name as it
// is when it starts with "@" or holds a space, otherwise with "@"; else
// "привязан".
std::string telegramRowLabel(const std::optional<Json>& telegram);
// "Ещё не было", else "Последняя: hh:mm" in local time.
std::string lastSyncLabel(SyncTime last);

// Narrower margins and the small avatar: under 395 px or text above 1.1.
bool accountPageCompact(double width, double textScale);
// The sync button on a line of its own: under 420 px or text above 1.12.
bool accountPageNarrow(double width, double textScale);

// One device row as the page reads its record.
struct DeviceRowFacts {
  std::optional<long long> id;
  bool current = false, online = false;
  std::string name;  // sessionRowName
  std::string ip;    // trimmed
  // Offline: the last-seen text and " · " with the ip; none for the current
  // device (nothing to say) and for an online one (drawn as "Онлайн").
  std::optional<std::string> status;
};
DeviceRowFacts deviceRowFacts(const DeviceSession& session);

struct AccountScreenDeps {
  SignOutDeps signOut;  // api is the page's client; syncNow also serves the sync button
  const kit::ValueNotifier<SyncTime>* lastSyncTime = nullptr;
  AvatarMenuDeps avatar;   // its api is the page's
  bool loadOnOpen = true;  // off under the headless test binding
};

class AccountPage : public kit::StatefulView {
 public:
  explicit AccountPage(AccountScreenDeps d) : deps(std::move(d)) {}
  AccountScreenDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};
kit::ViewPtr accountPage(AccountScreenDeps deps);

// The program's page (its sync, sign-out and pictures), installed with the
// account modules; empty until then.
std::function<kit::ViewPtr()>& programAccountPage();

}  // namespace zevo::ui
