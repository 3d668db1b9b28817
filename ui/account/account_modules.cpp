#include "ui/account/account_modules.h"

#include "ui/account/api_error_texts.h"
#include "ui/account/login_page.h"
#include "ui/service/service_context.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

void installAccountModules() {
  installAccountErrorTexts();
  shellSlots().signInPage = [] { return loginPage(apiClient()); };
}

}  // namespace zevo::ui
