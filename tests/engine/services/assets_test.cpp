/*
 * Checks that asset files are read whole from one folder, with a size limit and a message on
 * failure, and that a name cannot lead outside that folder. The fixture builds a small asset
 * folder in a temporary directory and points the process-wide asset path at it. The last test uses
 * no fixture: it clears the path and looks for the real assets that the build put in place.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/services/assets.h"
#include "engine/services/paths.h"
#include "temp_dir.h"

namespace {

class Assets : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(Dir.Path() / "lang");
    std::ofstream(Dir.Path() / "lang" / "en.json", std::ios::binary) << "{\"Hi\":\"Hello\"}";
    engine::Paths::SetAssetPath(Dir.Path());
  }
  // The path is static state that would otherwise outlive the test and still name this temporary
  // folder.
  void TearDown() override { engine::Paths::SetAssetPath({}); }
  testsupport::TempDir Dir;
};

TEST_F(Assets, ReadsWholeFilesAndSaysWhyOneIsNotRead) {
  std::string error;
  EXPECT_EQ(engine::ReadAsset("lang/en.json", 1024, &error), "{\"Hi\":\"Hello\"}");

  // The file holds 14 bytes, so a limit of 5 refuses it outright instead of returning the first 5.
  EXPECT_FALSE(engine::ReadAsset("lang/en.json", 5, &error));
  EXPECT_NE(error.find("larger than 5 bytes"), std::string::npos) << error;

  EXPECT_FALSE(engine::ReadAsset("lang/fr.json", 1024, &error));
  EXPECT_NE(error.find((Dir.Path() / "lang" / "fr.json").string()), std::string::npos) << error;

  std::ofstream(Dir.Path() / "empty.json");
  // An empty file is a successful read of an empty string, distinct from the empty optional of a
  // failure.
  EXPECT_EQ(engine::ReadAsset("empty.json", 1024, &error), "");
}

TEST_F(Assets, NamesCannotClimbOutOfTheAssetFolder) {
  // The target really exists, so the refusals below must come from the name and not from a missing
  // file. It lies beside the temporary folder and has to be removed by hand.
  std::ofstream(Dir.Path().parent_path() / "outside.json") << "{}";
  for (const char* name : {"../outside.json", "lang/../../outside.json", "/etc/passwd", "..\\outside.json", ""}) {
    std::string error;
    EXPECT_FALSE(engine::ReadAsset(name, 1024, &error)) << name;
    EXPECT_NE(error.find("not a name inside the asset folder"), std::string::npos) << name << ": " << error;
  }
  std::filesystem::remove(Dir.Path().parent_path() / "outside.json");
  // Dots inside a name are fine.
  std::ofstream(Dir.Path() / "lang" / "..en.json") << "{}";
  EXPECT_TRUE(engine::ReadAsset("lang/..en.json", 1024));
}

TEST(AssetFolder, TheBuildCarriesDataAndFontsNextToItsPrograms) {
  if (std::getenv("BURRAK_ASSET_DIR")) GTEST_SKIP() << "BURRAK_ASSET_DIR is set";
  // Clears any path set earlier in the process, so that AssetPath has to find the folder itself.
  engine::Paths::SetAssetPath({});
  const std::filesystem::path found = engine::Paths::AssetPath();
  EXPECT_TRUE(found.is_absolute()) << found;
  // The copy in the build tree, not the source tree's data/.
  if (const char* source = std::getenv("BURRAK_SOURCE_DIR")) {
    // Both sides are resolved first, so a symbolic link or a dotted path to the source tree would
    // still compare equal and fail the test.
    EXPECT_NE(std::filesystem::weakly_canonical(found),
              std::filesystem::weakly_canonical(std::filesystem::path(source) / "data"));
  }
  for (const char* name : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/wqy-microhei.ttc",
                           "lang/en.json", "tuning/role.json"}) {
    std::string error;
    std::optional<std::string> bytes = engine::ReadAsset(name, 64u << 20, &error);
    // Stops the test on a failed read, because the next line dereferences the optional. The limit
    // is 64 x 1048576 bytes.
    ASSERT_TRUE(bytes) << error;
    EXPECT_GT(bytes->size(), 0u) << name;
  }
}

}  // namespace
