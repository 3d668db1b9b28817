// The QR view and its matrix painter: goldens at 204 × 204 and in a wide
// 300 × 204 box, the module geometry, the plain light square of an empty
// matrix, and a text that does not fit.
#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/painters/qr_matrix_painter.h"
#include "ui/common/qr/qr_code_view.h"
#include "ui/common/qr/qr_encoder.h"
#include "ui/common/qr/tests/qr_scan.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using kit::testing::pixelAt;

namespace {

// Cairo clears a new ARGB32 surface to transparent, so a pixel the painter leaves alone has alpha
// 0 and passes neither isWhite nor isBlack.
kit::CairoSurface paintPainter(const QrMatrixPainter& p, int w, int h) {
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  kit::CairoContext cr(cairo_create(img.get()));
  p.paint(cr.get(), {double(w), double(h)});
  return img;
}

// The opaque dark backdrop is neither white nor black, so a spot the view leaves uncovered can be
// told from its light card and its modules.
kit::CairoSurface renderView(kit::ViewPtr v, kit::Size size) {
  kit::UiRoot root;
  root.setView(
      kit::colored(kit::Color::fromARGB(0xFF2B2930), kit::align(kit::Alignment::topLeft(), v)));
  kit::CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  return img;
}

std::filesystem::path golden(const std::string& name) {
  return std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/qr/tests/golden" / (name + ".png");
}

// An exact match: a blended pixel on the edge of a module is neither white nor black, so the tests
// probe away from edges.
bool isWhite(cairo_surface_t* img, int x, int y) {
  const auto p = pixelAt(img, x, y);
  return p.a == 255 && p.r == 255 && p.g == 255 && p.b == 255;
}
bool isBlack(cairo_surface_t* img, int x, int y) {
  const auto p = pixelAt(img, x, y);
  return p.a == 255 && p.r == 0 && p.g == 0 && p.b == 0;
}

// Reads the symbol off a picture: the module at each centre.
QrMatrix sample(cairo_surface_t* img, double left, double top, double module, int n) {
  QrMatrix m(n, std::vector<bool>(n));
  // Truncating gives the pixel that holds the centre. With 204 / 33 px a module and the code at
  // 24.73, column 0 is read at 27.8, so pixel 27, about 3 px from either edge.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      m[r][c] = isBlack(img, int(left + (c + 0.5) * module), int(top + (r + 0.5) * module));
  return m;
}

}  // namespace

TEST(QrMatrixPainter, ModulesInASquareBox) {
  // 25 × 25 with only the corner modules dark: 204 / 33 px a module, the
  // code's origin at 4 modules (about 24.7 px).
  QrMatrix m(25, std::vector<bool>(25));
  // Two opposite corners fix both the origin and the scale: a wrong module size would move the far
  // one.
  m[0][0] = m[24][24] = true;
  auto img = paintPainter(QrMatrixPainter(std::make_shared<const QrMatrix>(m)), 204, 204);
  const double module = 204.0 / 33, origin = 4 * module;
  // The edge at 24.73 runs through pixel 24, so the checks use 23, still quiet zone, and 25,
  // wholly dark.
  EXPECT_TRUE(isWhite(img.get(), 23, 23));
  EXPECT_TRUE(isBlack(img.get(), int(origin) + 1, int(origin) + 1));
  EXPECT_TRUE(isBlack(img.get(), int(origin + 24.5 * module), int(origin + 24.5 * module)));
  EXPECT_TRUE(isWhite(img.get(), int(origin + 1.5 * module), int(origin + 0.5 * module)));
  EXPECT_TRUE(isWhite(img.get(), 203, 203));
}

TEST(QrMatrixPainter, EmptyMatrixIsALightSquare) {
  // The box is not square on purpose: the light colour has to reach the sides beyond a centred 40
  // px square too.
  auto img = paintPainter(QrMatrixPainter(std::make_shared<const QrMatrix>()), 60, 40);
  for (int y = 0; y < 40; y += 3)
    for (int x = 0; x < 60; x += 3) ASSERT_TRUE(isWhite(img.get(), x, y)) << x << "," << y;
}

TEST(QrMatrixPainter, WideBoxCentresTheCodeAndStillReadsBack) {
  const QrSymbol s = encodeQrSymbol("VORODU:7KQ2M9XA3T");
  auto painter = QrMatrixPainter(std::make_shared<const QrMatrix>(s.modules));
  auto img = paintPainter(painter, 300, 204);
  const int n = static_cast<int>(s.modules.size());
  // The height is the shorter side and sets the module size. The 96 px of width left over split
  // into 48 on each side.
  const double module = 204.0 / (n + 8);
  // The light colour fills the whole box; the code starts 48 px + 4 modules in.
  EXPECT_TRUE(isWhite(img.get(), 2, 2));
  EXPECT_TRUE(isWhite(img.get(), 297, 200));
  // The top left module belongs to a finder pattern, so it is dark whatever the text.
  EXPECT_TRUE(isBlack(img.get(), int(48 + 4.5 * module), int(4.5 * module)));
  EXPECT_TRUE(isWhite(img.get(), int(48 + 3.5 * module), int(4.5 * module)));
  EXPECT_EQ(sample(img.get(), 48 + 4 * module, 4 * module, module, n), s.modules);
  zevo::test::TempDir tmp;
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden("qr_matrix_300x204"), tmp.path()));
}

TEST(QrCodeView, SignInCodeOnItsCard) {
  const std::string payload = "VORODU:7KQ2M9XA3T";
  auto img = renderView(qrCodeView(payload), {204, 204});
  // Rounded corners show what is behind; inside, the modules of the text.
  EXPECT_FALSE(isWhite(img.get(), 1, 1));
  // The middle of the top edge lies clear of the rounded corners, so the card is already light 2
  // px in.
  EXPECT_TRUE(isWhite(img.get(), 102, 2));
  const QrMatrix m = encodeQr(payload);
  const int n = static_cast<int>(m.size());
  const double module = 204.0 / (n + 8);
  EXPECT_EQ(sample(img.get(), 4 * module, 4 * module, module, n), m);
  zevo::test::TempDir tmp;
  EXPECT_TRUE(
      zevo::test::matches_golden(img.get(), golden("qr_code_view_204"), tmp.path(), {24, 40, {}}));
}

TEST(QrCodeView, TextThatDoesNotFitShowsTheLightCardAndLogs) {
  std::vector<std::string> logged;
  // A lambda without captures converts to GLib's C callback, so the vector travels as user data
  // and must outlive the handler.
  const guint handler = g_log_set_handler(
      "zevo", GLogLevelFlags(G_LOG_LEVEL_MASK),
      [](const gchar*, GLogLevelFlags, const gchar* message, gpointer out) {
        static_cast<std::vector<std::string>*>(out)->push_back(message);
      },
      &logged);
  // 272 bytes is one more than the largest payload.
  auto img = renderView(qrCodeView(std::string(272, 'x')), {204, 204});
  // Removed before the first ASSERT, which returns from the test on failure and would leave the
  // handler with a pointer to a dead vector.
  g_log_remove_handler("zevo", handler);
  // The 12 px inset keeps the samples off the rounded corners.
  for (int y = 12; y < 192; y += 4)
    for (int x = 12; x < 192; x += 4) ASSERT_TRUE(isWhite(img.get(), x, y)) << x << "," << y;
  // An ASSERT, since the lines below read logged[0].
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Payload exceeds supported QR Versions 1–10 (max 271 bytes)"),
            std::string::npos);
  EXPECT_NE(logged[0].find("272"), std::string::npos);
  // The length may be logged but the text may not, as a payload can be a sign-in code.
  EXPECT_EQ(logged[0].find("xxxx"), std::string::npos);
}
