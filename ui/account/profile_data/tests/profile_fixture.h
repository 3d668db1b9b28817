/*
 * Replaces the process-wide profile environment and sources with ones that answer from the
 * fixture's members, so a test steers the code by assigning to them. The constructor saves both
 * before replacing them and the destructor puts them back, since they outlive a test. The caches
 * are cleared at both ends so that nothing remembered reaches the next test. Tests that need a
 * session call signIn first.
 */
#pragma once
// A signed-in service client on the fake service with its profiles, an
// in-memory settings store and the profile environment pointed at both.
#include <gtest/gtest.h>

#include "tests/support/fake_profiles.h"
#include "ui/account/profile_data/profile_loader.h"
#include "ui/account/profile_data/profile_service.h"
#include "ui/base/settings_store.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {

class ProfileTest : public ServiceTest {
 protected:
  ProfileTest() {
    env_ = profileEnv();
    sources_ = profileSources();
    imageServiceBase() = fake_.base_url();
    ProfileEnv& env = profileEnv();
    env.api = client_.get();
    env.settings = &settings_;
    env.playlists = [this]() -> kit::Task<std::vector<core::Playlist>> { co_return playlists_; };
    env.sharePlaylist = [this](core::Playlist p) -> kit::Task<std::string> {
      // Counted before the failure is thrown, so failed attempts show in the list as well. The
      // count ends the link: sharing p1 first gives "p1-1" and sharing it again "p1-2", which
      // tells a reused code from a new one.
      shared_.push_back(p.id);
      if (shareFails_) throw ApiException("network");
      co_return fake_.url("/s/" + p.id + "-" + std::to_string(shared_.size()));
    };
    // Reads the member at each call, so a test can change the mark midway.
    env.pendingFirstPassUser = [this] { return pending_; };
    env.confirmedOwnerUser = [this] { return confirmed_; };
    profileSources() = {};
    profileSources().favourites = [this]() -> kit::Task<std::vector<core::Track>> {
      co_return favourites_;
    };
    profileSources().playlists = [this]() -> kit::Task<SharedPlaylistList> {
      co_return playlists_;
    };
    clearProfileCache();
    clearProfilePageCache();
  }
  ~ProfileTest() override {
    clearProfileCache();
    clearProfilePageCache();
    profileEnv() = env_;
    profileSources() = sources_;
  }

  void signIn(long long id = 7, const std::string& username = "anna") {
    Json user{{"id", id}};
    if (!username.empty()) user["username"] = username;
    run(client_->setSession("tok", user));
    profiles_.add_publisher("tok", username, id);
  }

  static core::Track track(std::string id, std::string title = "T") {
    core::Track t;
    t.source = "youtube";
    t.id = std::move(id);
    t.title = std::move(title);
    t.artist = "A";
    t.duration_sec = 100;
    return t;
  }

  zevo::test::FakeProfiles profiles_{fake_};
  MemorySettings settings_;
  std::vector<core::Playlist> playlists_;
  std::vector<core::Track> favourites_;
  std::vector<std::string> shared_;
  bool shareFails_ = false;
  std::optional<long long> pending_, confirmed_;
  ProfileEnv env_;
  ProfileSources sources_;
};

}  // namespace zevo::ui::testing
