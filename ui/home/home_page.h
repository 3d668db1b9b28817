#pragma once
// HomePage: the page of the main window's home tab. A greeting, the My
// Wave hero, the quick-access tiles and the titled rows of mixes, artists,
// favourites, trending and the wave's own preview, filled by its HomeModel.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/home/home_model.h"
#include "ui/home/mix_page_model.h"
#include "ui/service/session_user.h"

namespace zevo::ui {

class DesktopNavState;

struct HomePageDeps {
  HomeModel::Deps model;
  // The signed-in user (its name greets); none: nobody is greeted by name.
  kit::ValueNotifier<std::optional<SessionUser>>* currentUser = nullptr;
  // The local hour for the greeting; empty: the system's.
  std::function<int()> localHour;
  // Opens a mix; empty: the navigation state's collection tab, or outside
  // the shell the mix's own page with these dependencies.
  std::function<void(const Mix&)> openMix;
  std::shared_ptr<const MixPageModel::Deps> mixDeps;
  // Finds an artist card's avatar when its pick has none; empty: none.
  std::function<kit::Task<std::optional<std::string>>(std::string name)> resolveArtistAvatar;
};

class HomePage : public kit::StatefulView {
 public:
  HomePage(DesktopNavState* nav, std::shared_ptr<const HomePageDeps> deps)
      : nav(nav), deps(std::move(deps)) {}
  DesktopNavState* nav;  // none outside the shell
  std::shared_ptr<const HomePageDeps> deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The current local hour (0..23).
int currentLocalHour();

}  // namespace zevo::ui
