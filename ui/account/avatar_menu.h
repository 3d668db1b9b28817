#pragma once
// The avatar menu of the account page: "Выбрать фото" (picked, cropped to
// a 512 px circle, shown at once while it uploads) and, when the user has a
// picture, "Убрать фото" (asked first, gone at once while the service
// removes it). A failure puts the previous picture back and says why in a
// snack bar. Main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "ui/common/dialogs/image_crop.h"

namespace zevo::ui {

class ApiClient;

// The service side of the picture (the direct upload of its bytes, the
// removal); both fail with ApiException. The profile module installs the
// program's.
struct AvatarCalls {
  std::function<kit::Task<void>(ApiClient&, std::string bytes)> upload;
  std::function<kit::Task<void>(ApiClient&)> remove;
};
AvatarCalls& accountAvatarCalls();

struct AvatarMenuDeps {
  ApiClient* api = nullptr;
  AvatarCalls calls;              // accountAvatarCalls() when empty
  std::filesystem::path cropDir;  // the private crops folder when empty
};

// The user text of a failed avatar change: "network" asks to check the
// internet, another service error its apiErrorMessage, anything else (the
// picking, the crop, the file) "Не получилось открыть картинку".
std::string avatarFailureText(std::exception_ptr failure);

// Shows the menu over the page while `page` gives its context and carries
// out the choice. Never fails.
kit::Task<void> editAvatar(ShownContext page, AvatarMenuDeps deps);

}  // namespace zevo::ui
