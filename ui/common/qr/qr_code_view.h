#pragma once
// The QR symbol of a text on a white rounded card: 204 × 204, corner radius
// 20, a quiet zone of 4 modules, black on white. The text is encoded at
// every build; one that does not fit shows the plain light card and is
// logged (its length only, never the text). Main thread only.

#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class QrCodeView : public kit::StatelessView {
 public:
  explicit QrCodeView(std::string text) : text(std::move(text)) {}
  kit::ViewPtr build(kit::BuildContext& ctx) const override;

  std::string text;
  double size = 204;
  int quietZone = 4;
};

kit::ViewPtr qrCodeView(std::string text);

}  // namespace zevo::ui
