// init_library builds the library state with the real providers: the
// state holds the very handles that every provider lookup answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

#include "core/components/db/library.h"
#include "core/components/shared/provider.h"
#include "core/src/api/bodies.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::api {
namespace {

TEST(InitLibraryProviders, TheStateHoldsTheRegistrysProvidersInOrder) {
  db::reset_library_for_tests();
  zevo::test::TempDir dir;
  std::filesystem::create_directories(dir / "bad");
  zevo::test::write_file(dir / "bad" / "player.db", std::string(8192, 'z'));
  ASSERT_FALSE(init_library((dir / "bad").string()));  // nothing installed, so nothing to look at

  ASSERT_TRUE(init_library((dir / "data").string()));
  auto lib = db::lock_library();
  ASSERT_TRUE(lib);
  const ProviderList& held = lib->state().providers;
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& p : held) names.emplace_back(p->id(), p->display_name());
  EXPECT_EQ(names,
            (std::vector<std::pair<std::string, std::string>>{
                {"soundcloud", "SoundCloud"}, {"bandcamp", "Bandcamp"}, {"youtube", "YouTube"}}));
  // Of the provider modules' own kinds (this test links them as the core does).
  const ProviderPtr made[] = {make_soundcloud_provider({}), make_bandcamp_provider({}),
                              make_youtube_provider({})};
  ASSERT_EQ(held.size(), std::size(made));
  for (size_t i = 0; i < held.size(); ++i)
    EXPECT_EQ(typeid(*held[i]), typeid(*made[i])) << held[i]->id();
  for (const auto& p : held) EXPECT_EQ(find_provider(p->id()).get(), p.get()) << p->id();
  EXPECT_EQ(provider_base_dir(), dir / "data");
}

}  // namespace
}  // namespace zevo::core::api
