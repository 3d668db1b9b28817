// FFmpeg is opened by the first container, not with the core: a process that
// never decodes never maps it.
#include "core/components/audio/ffmpeg_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/components/audio/ffmpeg_media.h"
#include "core/components/audio/offset_file.h"
#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::audio {
namespace {

// Looks for the name in the kernel's list of this process's mappings, where a loaded shared
// library appears with its path. A substring is enough, so version suffixes after ".so" do not
// matter.
bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(library) != std::string::npos) return true;
  return false;
}

Result<MediaContainer> openFile(const std::filesystem::path& file, const std::string& hint) {
  auto reader = OffsetFile::open(file.string(), 0);
  // The error is moved on unchanged, so the test can print why the open failed.
  if (!reader) return std::unexpected(std::move(reader.error()));
  return MediaContainer::open(std::make_unique<OffsetFile>(std::move(*reader)), hint);
}

TEST(FfmpegLibrary, OpensWithTheFirstContainerAndNotBefore) {
  zevo::test::TempDir dir;
  const auto flac = zevo::test::audio::make_chirp(dir.path(), "chirp.flac", 0.5, "-c:a flac");
  // These checks must come before openFile, and no earlier test in the same process may have
  // opened a container. make_chirp does not disturb them, because its ffmpeg runs as a child
  // process with its own mappings.
  EXPECT_FALSE(mapped("libavformat.so")) << "nothing of FFmpeg before the first container";
  EXPECT_FALSE(mapped("libavcodec.so"));

  auto container = openFile(flac, "flac");
  ASSERT_TRUE(container) << container.error().display();
  EXPECT_EQ(ffmpeg_load_error(), std::nullopt);
  EXPECT_TRUE(mapped("libavformat.so"));
  EXPECT_TRUE(mapped("libswresample.so"));
  EXPECT_NE(container->get(), nullptr);
}

}  // namespace
}  // namespace zevo::core::audio
