#include "ui/home/home_install.h"

#include "ui/app/app_ports.h"
#include "ui/app/i18n/translate.h"
#include "ui/home/home_page.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"

namespace zevo::ui {

void installHomePage(ShellSlots& slots) {
  registerHomeReset();
  auto deps = std::make_shared<HomePageDeps>();
  deps->model.core = nativeHomeCore();
  deps->model.notice = [](const std::string& text, int seconds) {
    if (NoticePort* n = appPorts().notices) n->showNotice(text, seconds);
  };
  deps->model.translate = [](const std::string& s) { return i18n::translate(s); };
  deps->currentUser = &apiClient().currentUser();
  std::shared_ptr<const HomePageDeps> shared = deps;
  slots.pageFor(DesktopNavTab::home) = [shared](const ShellPageArgs& args) -> kit::ViewPtr {
    return std::make_shared<HomePage>(args.nav, shared);
  };
}

}  // namespace zevo::ui
