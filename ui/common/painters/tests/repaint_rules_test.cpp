// When each shared painter repaints: one row per compared field, the new
// painter against the one it replaces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "toolkit/ui/render_effects.h"
#include "ui/common/painters/qr_matrix_painter.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

namespace {

using PainterPtr = std::shared_ptr<const kit::Painter>;

struct RepaintRow {
  std::string name;
  PainterPtr next, prev;
  bool repaints;
};

// A painter of another kind always repaints; else its own test decides.
bool repaints(const kit::Painter& next, const kit::Painter& prev) {
  if (typeid(next) != typeid(prev)) return true;
  return next.shouldRepaint(prev);
}

std::vector<RepaintRow> qrRows() {
  auto modules = std::make_shared<const QrMatrix>(encodeQr("VORODU:ABCDEFGH"));
  auto sameModules = std::make_shared<const QrMatrix>(*modules);
  auto painter = [](std::shared_ptr<const QrMatrix> m, kit::Color dark = kit::kBlack) {
    return std::make_shared<QrMatrixPainter>(std::move(m), 4, dark);
  };
  return {
      {"qr: same matrix object", painter(modules), painter(modules), false},
      {"qr: new matrix with the same modules", painter(sameModules), painter(modules), true},
      {"qr: colours are not compared", painter(modules, kit::kWhite), painter(modules), false},
  };
}

}  // namespace

TEST(RepaintRules, Table) {
  std::vector<RepaintRow> rows;
  for (auto& r : qrRows()) rows.push_back(std::move(r));
  for (const RepaintRow& r : rows) EXPECT_EQ(repaints(*r.next, *r.prev), r.repaints) << r.name;
}
