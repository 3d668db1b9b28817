#pragma once
// The one mapping from a failed service call to the text shown to the
// user, installed as the service client's apiErrorMessage.

#include <string>

#include "ui/service/api_exception.h"

namespace zevo::ui {

// The text for the exception's code (exact comparison, case included), in
// the UI language. Pure; never fails.
std::string accountErrorText(const ApiException& e);

// Makes accountErrorText the process's apiErrorMessage.
void installAccountErrorTexts();

}  // namespace zevo::ui
