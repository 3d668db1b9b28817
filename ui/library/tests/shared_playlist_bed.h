#pragma once
// The real program signed in as "seven" against the fake service, which
// shares one playlist under the code c0de; the saved SoundCloud answers
// serve its tracks.
#include <string>

#include "tests/support/fake_service.h"
#include "tests/support/fake_shared_playlists.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {

struct SharedPlaylistBed : SoundCloudProgramBed {
  explicit SharedPlaylistBed(const std::string& playlist) {
    data.add_user("tok-7", 7, "seven");
    zevo::test::write_program_session(home.path(), "tok-7", 7, "seven");
    shared.put("c0de", playlist);
  }

  // The program started on the playlist's link.
  zevo::test::ProgramRun openLink() {
    return zevo::test::ProgramRun(x.display(), home.path(),
                                  zevo::test::ProgramRun::Options{.args = {"redadarur://p/c0de"}});
  }
  bool linkAsked() const { return !service.requests_to("GET", kLink).empty(); }

  static constexpr const char* kLink = "/api/share/playlist/c0de";
  zevo::test::FakeService service;
  zevo::test::FakeUserData data{service};
  zevo::test::FakeSharedPlaylists shared{service};
  zevo::test::EnvGuard serviceUrl{"ZEVO_SERVICE_URL", service.base_url()};
};

}  // namespace zevo::ui::test
