// The account form pieces' rules: the mark rasters (one render per size,
// sixteen sizes kept, the oldest pushed out) and the avatar's initial.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/async/main_context.h"
#include "ui/account/app_mark.h"
#include "ui/account/user_views.h"
#include "ui/base/memory_profile.h"

namespace zevo::ui {
namespace {

TEST(MarkRasters, OneRenderPerSizeAndTheOldestOfSeventeenLeaves) {
  setTestBinding(false);
  ensureMarkRaster(40);
  ensureMarkRaster(40);  // a second mark of the same size while it renders
  EXPECT_TRUE(markRasterPending(40));
  const int before = markRasterRevision().value();
  kit::drain_main_context();
  EXPECT_EQ(markRasterRevision().value(), before + 1) << "rendered once";
  EXPECT_FALSE(markRasterPending(40));
  kit::ImageRef forty = cachedMarkRaster(40);
  ASSERT_TRUE(forty);
  EXPECT_EQ(cairo_image_surface_get_width(forty->get()), 40);
  // The mark in white on a clear square.
  cairo_surface_t* s = forty->get();
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int opaque = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const unsigned char* px = data + y * stride + x * 4;
      if (px[3] > 250) {
        ++opaque;
        EXPECT_GT(px[0], 250);
      }
    }
  EXPECT_GT(opaque, 200);
  EXPECT_EQ(data[3], 0) << "the corner stays clear";
  ensureMarkRaster(40);
  EXPECT_FALSE(markRasterPending(40)) << "a cached size is not rendered again";

  for (int key = 100; key < 100 + kMarkRasterLimit; ++key) ensureMarkRaster(key);
  kit::drain_main_context();
  EXPECT_FALSE(cachedMarkRaster(40)) << "the seventeenth size pushed out the first";
  EXPECT_TRUE(cachedMarkRaster(100));
  EXPECT_TRUE(cachedMarkRaster(100 + kMarkRasterLimit - 1));

  setTestBinding(true);
  ensureMarkRaster(60);
  EXPECT_FALSE(markRasterPending(60)) << "screens drawn for tests stay vector";
  setTestBinding(false);
}

TEST(UserAvatar, TheInitialIsTheWholeFirstCharacter) {
  EXPECT_EQ(userInitial(""), "?");
  EXPECT_EQ(userInitial("anna"), "A");
  EXPECT_EQ(userInitial("ёжик"), "Ё");
  EXPECT_EQ(userInitial("\U0001F1EF\U0001F1F5 Kenji"), "\U0001F1EF\U0001F1F5");
  EXPECT_EQ(userInitial("e\u0301clair"), "E\u0301");
}

}  // namespace
}  // namespace zevo::ui
