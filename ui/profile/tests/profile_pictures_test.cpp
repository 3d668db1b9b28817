// The profile's pictures: a picked file brought to its upload shape or
// refused with a clear text, and the direct upload against the fake
// service: the answer's user taken, no redirect followed with the token, the
// answer read within bounds, a 401 ending the session.
#include "ui/profile/profile_pictures.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fake_pictures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "ui/account/profile_data/tests/profile_fixture.h"

namespace zevo::ui {
namespace {

using zevo::test::Reply;

// Paints a one-colour surface and encodes it as PNG in memory. The refusal test also patches the
// returned bytes directly, so they must stay a complete PNG with its header at the front.
std::string pngOf(int w, int h) {
  kit::CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  kit::CairoContext cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), 0.2, 0.6, 0.9);
  cairo_paint(cr.get());
  std::string out;
  // Cairo hands the PNG over in several pieces, so the callback appends. The call is synchronous,
  // which keeps the pointer to the local string valid throughout.
  cairo_surface_write_to_png_stream(
      s.get(),
      [](void* closure, const unsigned char* data, unsigned int n) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  return out;
}

// Decodes with a loader fixed to JPEG, so this checks the output format as well as the size. Bytes
// that yield no pixbuf give {0, 0}, which matches no expected size.
std::pair<int, int> jpegSize(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                          nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(loader);
  std::pair<int, int> size =
      p ? std::pair{gdk_pixbuf_get_width(p), gdk_pixbuf_get_height(p)} : std::pair{0, 0};
  // The pixbuf belongs to the loader, so its size is read before this releases both.
  g_object_unref(loader);
  return size;
}

class ProfilePicturesTest : public testing::ProfileTest {
 protected:
  // The stream is a temporary: it is flushed and closed at the end of its statement, before the
  // caller gets the path. Writing the same name again replaces the old content.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = tmp_.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  zevo::test::TempDir tmp_;
  zevo::test::FakePictures pictures_{fake_};
};

TEST_F(ProfilePicturesTest, PicturesAreCutToTheirShapeOrRefused) {
  // The output size depends on the kind alone, whatever the source's proportions, and small
  // sources are enlarged: 300×200 becomes 512×512 as an avatar. A banner is three to one: 1024 / 3
  // rounds down to 341.
  struct Case {
    int w, h;
    ProfilePicture kind;
    std::pair<int, int> out;
  } cases[] = {{300, 200, ProfilePicture::avatar, {512, 512}},
               {300, 200, ProfilePicture::banner, {1024, 341}},
               {40, 900, ProfilePicture::banner, {1024, 341}},
               {4000, 100, ProfilePicture::avatar, {512, 512}}};
  for (const Case& c : cases) {
    const std::string jpeg = preparePicture(write("p.png", pngOf(c.w, c.h)), c.kind);
    EXPECT_EQ(jpegSize(jpeg), c.out) << c.w << "×" << c.h;
  }
  std::string huge = pngOf(1, 1);
  // In a PNG the width is a big-endian number at bytes 16 to 19, after the signature and the first
  // chunk's length and type: 0x4E20 = 78 * 256 + 32 = 20000.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x4E, huge[19] = 0x20;  // 20000 px wide
  for (const auto& [name, bytes] :
       {std::pair{"text.png", std::string("not a picture")}, std::pair{"huge.png", huge},
        std::pair{"empty.png", std::string()}}) {
    try {
      preparePicture(write(name, bytes), ProfilePicture::avatar);
      ADD_FAILURE() << name << " was taken";
    } catch (const std::runtime_error& e) {
      // All three inputs must give the same text. An exception of another type is not caught here
      // and fails the test.
      EXPECT_STREQ(e.what(), "Не удалось открыть изображение") << name;
    }
  }
  EXPECT_THROW(preparePicture(tmp_.path() / "missing.png", ProfilePicture::banner),
               std::runtime_error);
}

TEST_F(ProfilePicturesTest, AnUploadTakesTheAnswersUser) {
  signIn();
  pictures_.set_user("tok", R"({"id":7,"username":"anna","display_name":"Анна"})");
  run(uploadPicture(*client_, ProfilePicture::banner, "JPEGBYTES"));
  EXPECT_EQ(pictures_.uploaded("banner"), "JPEGBYTES");
  const auto user = client_->currentUser().value();
  ASSERT_TRUE(user);
  // The service's answer holds the banner as a path, and bannerUrl puts the base URL in front of
  // it.
  EXPECT_EQ(user->bannerUrl(fake_.base_url()),
            fake_.base_url() + pictures_.user("tok")["banner"].get<std::string>());
  EXPECT_EQ(user->label(), "Анна");
  run(deletePicture(*client_, ProfilePicture::banner));
  EXPECT_FALSE(client_->currentUser().value()->bannerUrl(fake_.base_url()));
  EXPECT_EQ(pictures_.calls(), (std::vector<std::string>{"PUT banner", "DELETE banner"}));

  // An empty answer is a success that changes nothing.
  pictures_.queue("PUT", "/api/me/avatar", {Reply::status_only(200)});
  run(uploadPicture(*client_, ProfilePicture::avatar, "A"));
  EXPECT_EQ(client_->currentUser().value()->label(), "Анна");
}

TEST_F(ProfilePicturesTest, TheTokenIsNeverSentOnARedirectAndAnswersAreBounded) {
  signIn();
  pictures_.set_user("tok", R"({"id":7,"username":"anna"})");
  zevo::test::TestServer elsewhere;
  elsewhere.route("*", "/steal", [](const zevo::test::RecordedRequest&) {
    return Reply::json(R"({"user":{"id":666}})");
  });
  // A 307 keeps the method and body, so a client following it would repeat the PUT at the second
  // server, whose "*" route would record it.
  pictures_.queue("PUT", "/api/me/banner", {Reply::redirect(307, elsewhere.url("/steal"))});
  EXPECT_EQ(failureCode(uploadPicture(*client_, ProfilePicture::banner, "B")), "http_307");
  EXPECT_TRUE(elsewhere.requests().empty()) << "the redirect was not followed";

  // The wrapper adds 10 characters to the padding, so the body is kPictureAnswerLimit + 20 bytes.
  // It is well-formed JSON, so a parse error cannot explain the failure.
  pictures_.queue(
      "PUT", "/api/me/banner",
      {Reply::json("{\"pad\":\"" + std::string(kPictureAnswerLimit + 10, 'x') + "\"}")});
  EXPECT_EQ(failureCode(uploadPicture(*client_, ProfilePicture::banner, "B")), "network");

  // Valid JSON that is not an object counts as a failed answer too, under the same code as an
  // oversized one.
  pictures_.queue("PUT", "/api/me/banner", {Reply::json("[1,2]")});
  EXPECT_EQ(failureCode(uploadPicture(*client_, ProfilePicture::banner, "B")), "network");

  // The code comes from the body's "error" here, whereas the bare redirect above was named after
  // its status.
  pictures_.queue("PUT", "/api/me/avatar", {Reply::json(R"({"error":"too_big"})", 413)});
  EXPECT_EQ(failureCode(uploadPicture(*client_, ProfilePicture::avatar, "B")), "too_big");
  EXPECT_TRUE(client_->token()) << "still signed in";

  // This case comes last because it drops the token the earlier uploads rely on.
  pictures_.queue("PUT", "/api/me/avatar", {Reply::json(R"({"error":"bad_token"})", 401)});
  EXPECT_EQ(failureCode(uploadPicture(*client_, ProfilePicture::avatar, "B")), "bad_token");
  EXPECT_FALSE(client_->token()) << "a 401 ends the session";
}

}  // namespace
}  // namespace zevo::ui
