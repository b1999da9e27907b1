// The screenshot key of the real desktop game: every press is a picture of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "burrak_run.h"
#include "temp_dir.h"

namespace {

// The taps are 0.1 apart and span 0.2 in all, so at least two of them share a whole second. A file
// name made from the second alone would let a later picture replace an earlier one.
TEST(BurrakScreenshotKey, PressesWithinOneSecondEachKeepTheirPicture) {
  testsupport::TempDir dir;
  const testsupport::BurrakRun run = testsupport::RunBurrak(dir.Path(),
                                                            "0.2 key f12 tap\n"
                                                            "0.3 key f12 tap\n"
                                                            "0.4 key f12 tap\n",
                                                            0.6);
  ASSERT_TRUE(run.Ok()) << run.Output;
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    // Searching from position 0 makes this a prefix test. An empty file is not counted as a
    // picture.
    if (name.rfind("screenshot-", 0) == 0 && entry.path().extension() == ".png" && entry.file_size() > 0) ++pictures;
  }
  EXPECT_EQ(pictures, 3) << run.Output;
}

}  // namespace
