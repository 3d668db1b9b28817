/*
 * Builds the white card: the text is encoded into a shared matrix, which goes to a painter inside
 * a rounded clip, and an empty matrix stands in when the text is too long.
 */
#include "ui/common/qr/qr_code_view.h"

#include <glib.h>

#include <memory>

#include "toolkit/ui/widgets/views.h"
#include "ui/common/painters/qr_matrix_painter.h"
#include "ui/common/qr/qr_encoder.h"

namespace zevo::ui {

kit::ViewPtr QrCodeView::build(kit::BuildContext&) const {
  std::shared_ptr<const QrMatrix> matrix;
  // Just the length error is handled here; any other exception, such as a failed allocation,
  // leaves build().
  try {
    matrix = std::make_shared<const QrMatrix>(encodeQr(text));
  } catch (const QrPayloadError& e) {
    // The card stays: a sign-in dialog keeps its layout and says nothing
    // it cannot show.
    g_log("zevo", G_LOG_LEVEL_MESSAGE, "qr: %s (%s = %zu bytes)", e.what(), e.name(), e.value());
    matrix = std::make_shared<const QrMatrix>();
  }
  kit::BoxDecoration card;
  card.color = kit::kWhite;
  card.borderRadius = kit::BorderRadius::circular(20);
  // The clip repeats the card's radius, so nothing painted shows outside its rounded corners.
  return kit::sizedBox(
      size, size,
      kit::decorated(card, kit::clipRRect(kit::BorderRadius::circular(20),
                                          kit::customPaint(std::make_shared<QrMatrixPainter>(
                                                               std::move(matrix), quietZone),
                                                           {size, size}))));
}

kit::ViewPtr qrCodeView(std::string text) {
  return std::make_shared<QrCodeView>(std::move(text));
}

}  // namespace zevo::ui
