// The libraries the engine opens when a feature first needs them: each one has every function the engine
// calls (so a missing one shows here, not in a player's game), and a headless run loads none of them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/detail/mixer_library.hpp"
#include "platform/net/detail/curl_library.hpp"
#include "platform/render/detail/image_library.hpp"
#include "platform/ui/detail/font_library.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(OptionalLibrariesTest, EachHasEveryFunctionTheEngineCalls) {
    std::string error;
    EXPECT_TRUE(platform::LoadLibraryTable<platform::detail::MixerLibrary>(platform::detail::kMixerSoname, error))
        << error;
    EXPECT_TRUE(platform::LoadLibraryTable<platform::detail::ImageLibrary>(platform::detail::kImageSoname, error))
        << error;
    EXPECT_TRUE(platform::LoadLibraryTable<platform::detail::FontLibrary>(platform::detail::kFontSoname, error))
        << error;
    EXPECT_TRUE(platform::LoadLibraryTable<platform::detail::CurlLibrary>(platform::detail::kCurlSoname, error))
        << error;
}

TEST(OptionalLibrariesTest, AHeadlessRunOfTheMainSceneLoadsNone) {
    // The dynamic loader names every library it maps, at start or later.
    const test::TempDir dir("optional-libraries");
    const std::string command = "LD_DEBUG=files " + std::string(ARDO_RUN_EXE) + " --headless --frames 2 --log " +
                                dir / "run.log" + " 2>&1 >/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string loaded;
    std::array<char, 4096> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe.get())) loaded += chunk.data();
    ASSERT_NE(loaded.find("libSDL2-2.0.so.0"), std::string::npos) << "LD_DEBUG gave no list of libraries";
    for (const char* soname : {platform::detail::kMixerSoname, platform::detail::kImageSoname,
                               platform::detail::kFontSoname, platform::detail::kCurlSoname})
        EXPECT_EQ(loaded.find(soname), std::string::npos) << soname << " was loaded";
}

}  // namespace
