/*
 * Turns the caller's summary and the signed-in account into user cards and leaves the decision to
 * openProfileByHandle, whose callback then pushes the page.
 */
#include "ui/social/user_page_opener.h"

#include "ui/account/profile_data/profile_service.h"
#include "ui/base/app_ports.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

// Allocated once and never destroyed, so the reference stays valid even during exit. The function
// is empty until one is installed.
PushedUserProfilePage& pushedUserProfilePage() {
  static auto* make = new PushedUserProfilePage();
  return *make;
}

void pushUserProfile(std::string handle, std::optional<UserSummary> summary) {
  std::optional<UserCard> card;
  if (summary) card = UserCard{summary->username, summary->id};
  // Stays empty without an API client, without a signed-in user or with an id of 0 or less.
  std::optional<UserCard> signedIn;
  if (ApiClient* api = profileEnv().api)
    if (const auto& me = api->currentUser().value(); me && me->id() > 0)
      signedIn = UserCard{me->username(), me->id()};
  openProfileByHandle(nullptr, std::move(handle), card, signedIn,
                      [summary](const std::string& h, const std::optional<UserCard>&) {
                        NavigatorPort* root = appPorts().navigator;
                        if (!root || !root->ready()) return;
                        const PushedUserProfilePage& make = pushedUserProfilePage();
                        if (!make) {
                          root->openProfileByHandle(h);
                          return;
                        }
                        // The builder holds its own copies of the function, handle and summary, so
                        // it may run after this callback has returned.
                        root->pushPage([make, h, summary] { return make(h, summary); });
                      });
}

}  // namespace zevo::ui
