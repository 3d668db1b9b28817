/*
 * Asks for a new name for a signed-in device, sends it to the service and passes the outcome to
 * the view that lists the device. renameListedDeviceSession drives the path: it awaits
 * renameDeviceSessionFlow, which awaits the dialog and then the service call, and it reports
 * through the callbacks of a DeviceRenameHost. The view may go away during either wait, so its
 * context is asked for again afterwards. listingRenameHost holds the view weakly, so a pending
 * rename does not keep it alive.
 */
#include "ui/account/device_rename_dialog.h"

#include <any>
#include <memory>

#include "toolkit/async/completer.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_calls.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/device_sessions.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/matching/text_match.h"

namespace zevo::ui {

kit::Task<std::optional<std::string>> showDeviceRenameDialog(kit::BuildContext& ctx,
                                                             std::string current) {
  // Made once outside the builder, so that running the builder again keeps the typed text and the
  // focus.
  auto text = std::make_shared<kit::TextEditingController>(current);
  auto focus = std::make_shared<kit::FocusNode>();
  // The buttons need the handle that showAccountDialog returns only after it has been given their
  // builder. The cell is shared empty, filled by the assignment below and read when a button is
  // tapped.
  auto cell = std::make_shared<DialogHandle>();
  kit::Completer<std::optional<std::string>> result;
  kit::DialogOptions options;
  options.maxWidth = 424;
  *cell = showAccountDialog(
      ctx,
      [text, focus, cell](kit::BuildContext& inner) -> kit::ViewPtr {
        const AccountColors c = accountColorsOf(inner);
        auto save = [text, cell] {
          // Input of three spaces trims to nothing and leaves the dialog open; " TV " closes it
          // with "TV".
          std::string name = trimText(text->text());
          if (!name.empty()) closeDialog(*cell, name);
        };
        AccountFieldOptions field;
        field.controller = text;
        field.focus = focus;
        field.label = i18n::translate("Название устройства");
        field.maxLength = 64;
        field.autofocus = true;
        field.onSubmitted = [save](const std::string&) { save(); };
        kit::ViewPtr body = kit::column(
            {kit::text(i18n::translate("Переименовать устройство"),
                       accountText(18, 800, c.onSurface)),
             kit::sizedBox(std::nullopt, 16),
             kit::constrained({0, 380, 0, kit::kInfinity}, accountField(c, field)),
             kit::sizedBox(std::nullopt, 16),
             kit::row(
                 {kit::spacer(),
                  accountButton(c, {.kind = AccountButtonKind::text,
                                    .label = i18n::translate("Отмена"),
                                    .height = 40,
                                    .onTap = [cell] { closeDialog(*cell); }}),
                  kit::sizedBox(8, 0),
                  accountButton(
                      c, {.label = i18n::translate("Сохранить"), .height = 40, .onTap = save})})},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
             .mainAxisSize = kit::MainAxisSize::min});
        return accountDialogFrame(inner, body, 424);
      },
      options);
  auto route = cell->route.lock();
  // Without a route nothing would ever complete the result, and the await below would not end.
  if (!route) co_return std::nullopt;
  route->onComplete = [result](const std::any& r) mutable {
    // The pointer form of any_cast gives null for an empty or differently typed result instead of
    // throwing, so a dismissal becomes nullopt.
    const auto* name = std::any_cast<std::string>(&r);
    result.complete(name ? std::optional<std::string>(*name) : std::nullopt);
  };
  co_return co_await result.future();
}

kit::Task<DeviceRenameOutcome> renameDeviceSessionFlow(kit::BuildContext& ctx, ApiClient& api,
                                                       long long sessionId, std::string current,
                                                       std::function<bool()> shown) {
  DeviceRenameOutcome out;
  std::optional<std::string> next = co_await showDeviceRenameDialog(ctx, current);
  // The dialog's answer is already trimmed, so the old name is trimmed too: " TV " confirmed as
  // "TV" counts as unchanged. An empty `shown` skips the visibility test.
  if (!next || *next == trimText(current) || (shown && !shown())) co_return out;
  try {
    co_await renameDeviceSession(api, sessionId, *next);
    // Reached only when the call did not throw, so at most one of name and error is set.
    out.name = std::move(next);
  } catch (...) {
    out.error = renameFailureText(std::current_exception());
  }
  co_return out;
}

kit::Task<void> renameListedDeviceSession(DeviceRenameHost host, ApiClient& api,
                                          long long sessionId, std::string current) {
  kit::BuildContext* ctx = host.context ? host.context() : nullptr;
  if (!ctx) co_return;
  // host.context was tested above, so the copy can be called without a check.
  auto shown = [context = host.context] { return context() != nullptr; };
  const DeviceRenameOutcome out =
      co_await renameDeviceSessionFlow(*ctx, api, sessionId, std::move(current), shown);
  // The wait may have outlived the view; `ctx` from before it must not be used from here on.
  if (!host.context()) co_return;
  if (out.error) {
    if (host.report) host.report(*out.error);
    co_return;
  }
  if (!out.name) co_return;
  if (host.renamed) host.renamed(sessionId, *out.name);
  if (host.report) host.report(i18n::translate("Название устройства обновлено"));
}

DeviceRenameHost listingRenameHost(std::weak_ptr<kit::StateBase> view,
                                   std::function<void(long long, const std::string&)> apply) {
  DeviceRenameHost host;
  host.context = [view]() -> kit::BuildContext* {
    auto s = view.lock();
    return s && s->mounted() ? &s->context() : nullptr;
  };
  host.renamed = [view, apply = std::move(apply)](long long session, const std::string& name) {
    // The lock keeps the state alive during the call, and mounted() covers a state that still
    // exists but has left the tree.
    if (auto s = view.lock(); s && s->mounted()) apply(session, name);
  };
  host.report = [view](const std::string& text) {
    if (auto s = view.lock(); s && s->mounted()) showAccountSnack(s->context(), text);
  };
  return host;
}

// An entry without a readable id yields nullopt and matches nothing. "device" is the key
// sessionName reads first, so the new name wins over an existing "name".
void renameListedEntry(std::vector<Json>& sessions, long long id, const std::string& name) {
  for (auto& entry : sessions)
    if (sessionId(entry) == id) entry["device"] = name;
}

}  // namespace zevo::ui
