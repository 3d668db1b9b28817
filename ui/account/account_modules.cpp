/*
 * Connects the account screens to the running program by storing page factories in the shell's
 * slots. Each factory runs later, when its page is asked for, and looks up the services at that
 * moment. Both account pages get their own sign-out bundle from programSignOut, share the sync
 * service's last sync time, and skip loading on open under the test binding.
 */
#include "ui/account/account_modules.h"

#include "ui/account/account_page.h"
#include "ui/account/api_error_texts.h"
#include "ui/account/desktop_account_page.h"
#include "ui/account/login_page.h"
#include "ui/base/memory_profile.h"
#include "ui/base/native/core_api.h"
#include "ui/base/settings_store.h"
#include "ui/common/tracks/favourites.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/sync_service.h"
#include "ui/service/text_util.h"
#include "ui/shell/frame/playlists_read.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

SignOutDeps programSignOut() {
  SignOutDeps d;
  d.api = &apiClient();
  d.settings = &nativeSettings();
  d.leaveRoom = []() -> kit::Task<void> {
    // The hook is read when leaveRoom runs, so one set after the page was built still counts. An
    // empty hook means there is nothing to wait for.
    if (auto& leave = signOutLeaveRoomHook()) co_await leave();
  };
  d.syncNow = []() -> kit::Task<void> {
    std::exception_ptr failure;
    try {
      co_await syncService().syncNow();
      // A sync counts as finished once the pending writes are done too; a failure in either step
      // takes the same path below.
      co_await syncService().dirtyWritesDone();
    } catch (...) {
      failure = std::current_exception();
    }
    // The page shows the reason in the app's words; the log keeps the text.
    if (failure) {
      syncService().logLine("[sync] syncNow error: " + text::failureText(failure));
      // Rethrown so the awaiting page learns of the failure and can show it.
      std::rethrow_exception(failure);
    }
  };
  return d;
}

}  // namespace

void installAccountModules() {
  installAccountErrorTexts();
  ShellSlots& slots = shellSlots();
  slots.signInPage = [] { return loginPage(apiClient()); };
  programAccountPage() = [] {
    AccountScreenDeps deps;
    deps.signOut = programSignOut();
    deps.lastSyncTime = &syncService().lastSyncTime;
    deps.loadOnOpen = !isTestBinding();
    return accountPage(std::move(deps));
  };
  slots.pageFor(DesktopNavTab::account) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    AccountPageDeps deps;
    deps.signOut = programSignOut();
    deps.favouriteCount = []() -> kit::Task<int> {
      co_return int((co_await native::favoriteTracks()).size());
    };
    deps.playlistCount = []() -> kit::Task<int> {
      co_return int((co_await readPlaylists(PlaylistsRead::fresh)).size());
    };
    deps.bio = []() -> kit::Task<std::string> {
      co_return (co_await nativeSettings().get("profile_bio_v1")).value_or("");
    };
    deps.lastSyncTime = &syncService().lastSyncTime;
    deps.favouritesChanged = &favouritesRevision();
    // The pointer is copied out because args is a reference that may end with this call. With no
    // navigation state, openProfile does nothing.
    DesktopNavState* nav = args.nav;
    deps.openProfile = [nav] {
      if (nav) nav->select(DesktopNavTab::profile);
    };
    deps.editProfile = accountProfileEditor();
    deps.loadOnOpen = !isTestBinding();
    return desktopAccountPage(std::move(deps));
  };
}

}  // namespace zevo::ui
