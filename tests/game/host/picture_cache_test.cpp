/*
 * Checks the picture cache against a local web server. LoadImage looks in memory first, then for a
 * PNG file named after the MD5 of the URL, and last asks the network; a good download is
 * delivered, kept in memory and written to disk. Failures are logged and the callback is not run.
 * The manager is one shared instance, so these tests rely on the fixture's SetUp to empty it and
 * set its quota. Server hit counts tell which of the three sources answered.
 */
#include <atomic>
#include <filesystem>

#include "engine/services/files.h"
#include "engine/services/picture_codec.h"
#include "game/host/load_image_mgr.h"
#include "host_fixture.h"
#include "test_http_server.h"

namespace {

namespace fs = std::filesystem;
using game::LoadImageMgr;
using testsupport::TestHttpServer;

// Makes an opaque picture that differs by seed. The bytes wrap at 256: with seed 1, pixel 0 is
// (40, 0, 1, 255) and pixel 216 has red 0 again. PNG is lossless, so tests can compare the pixels
// exactly after a round trip.
engine::Picture Pattern(int seed, int size = 8) {
  engine::Picture p;
  p.Width = size;
  p.Height = size;
  for (int i = 0; i < size * size; ++i)
    p.Rgba.insert(p.Rgba.end(), {static_cast<std::uint8_t>(seed * 40 + i), static_cast<std::uint8_t>(i * 3),
                                 static_cast<std::uint8_t>(seed), 255});
  return p;
}

struct PictureCache : hosttest::HostFixture {
  TestHttpServer Server;
  LoadImageMgr& Mgr = LoadImageMgr::instance();

  std::string Folder() const { return (Dir.Path() / "pics").string(); }
  // Repeats the manager's naming rule, so tests can look for a file, age it or plant one without
  // asking the manager.
  std::string FileOf(const std::string& url) const { return Folder() + "/" + LoadImageMgr::GetMD5(url) + ".png"; }

  // Serves a pattern picture as PNG; returns its URL.
  std::string ServePicture(const std::string& path, int seed, int size = 8) {
    Server.Serve(path, 200, "image/png", *engine::EncodePng(Pattern(seed, size)));
    return Server.Url(path);
  }

  // Loads url and steps until the web is quiet; the pictures delivered, in order.
  std::vector<LoadImageMgr::Texture> Load(const std::string& url, engine::Ref<engine::Object> owner = {}) {
    // The callback writes into this local list, so the web has to settle before the function
    // returns. A failed load gives an empty list, and an empty owner ties the delivery to no
    // object.
    std::vector<LoadImageMgr::Texture> delivered;
    Mgr.LoadImage(
        url, [&](LoadImageMgr::Texture t) { delivered.push_back(std::move(t)); }, owner);
    EXPECT_TRUE(SettleWeb());
    return delivered;
  }
};

TEST_F(PictureCache, KeysAreTheMd5OfTheUrl) {
  // Worked out with an independent MD5 tool.
  EXPECT_EQ(LoadImageMgr::GetMD5("http://example.com/Pic.png"), "92d1ce8ffacefd9c2d2f5cebc89fbfd3");
  // Differs from the URL above in the case of one letter and gets an unrelated key: the URL is
  // hashed as written.
  EXPECT_EQ(LoadImageMgr::GetMD5("http://example.com/pic.png"), "80609bac7b10e72b762c5ec45bdc557c");
  // Whatever characters the URL has, its key is 32 lowercase hex digits, which will do as a file
  // name.
  for (const std::string url : {"", "https://例子.测试/图.png", "x"}) {
    const std::string key = LoadImageMgr::GetMD5(url);
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
  }
}

TEST_F(PictureCache, DownloadIsDeliveredKeptAndWrittenAsPng) {
  const std::string url = ServePicture("/a.png", 1);
  // The folder does not exist until a picture needs it.
  ASSERT_FALSE(fs::exists(Folder()));
  std::vector<LoadImageMgr::Texture> delivered = Load(url);
  ASSERT_EQ(delivered.size(), 1u);
  ASSERT_TRUE(delivered[0]);
  EXPECT_EQ(delivered[0]->Rgba, Pattern(1).Rgba);
  EXPECT_EQ(Mgr.imageDic().count(url), 1u);
  EXPECT_TRUE(fs::is_directory(Folder()));
  std::optional<std::string> file = engine::ReadFile(FileOf(url));
  ASSERT_TRUE(file);
  // Reads the file back through the decoder, since the bytes written need not equal those served.
  std::optional<engine::Picture> stored = engine::DecodePicture(*file);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Rgba, Pattern(1).Rgba);
  EXPECT_EQ(Server.Hits("/a.png"), 1);
}

TEST_F(PictureCache, DeliveredPictureComesFromMemoryAtOnce) {
  const std::string url = ServePicture("/a.png", 1);
  Load(url);
  fs::remove_all(Folder());  // neither disk nor network is asked again
  int calls = 0;
  // No frame is stepped between this call and the check of calls: a picture in memory is delivered
  // inside LoadImage itself.
  Mgr.LoadImage(url, [&](LoadImageMgr::Texture t) {
    ++calls;
    EXPECT_TRUE(t);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Server.Hits("/a.png"), 1);
  EXPECT_FALSE(fs::exists(Folder() + "/" + LoadImageMgr::GetMD5(url) + ".png"));
}

TEST_F(PictureCache, CachedFileIsUsedInsteadOfTheNetwork) {
  const std::string url = ServePicture("/a.png", 2);
  Load(url);
  Mgr.ResetForRestart();  // a new run: memory empty, the file still there
  std::vector<LoadImageMgr::Texture> delivered = Load(url);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0]->Rgba, Pattern(2).Rgba);
  // Still the single hit of the first load, so the second picture can only have come from the
  // file.
  EXPECT_EQ(Server.Hits("/a.png"), 1);
}

TEST_F(PictureCache, BrokenCacheFileFallsThroughToTheNetworkWhichRewritesIt) {
  const std::string url = ServePicture("/a.png", 3);
  // Called for its effect on the disk: the folder must be there before the broken file is planted
  // in it.
  Mgr.GetLocalPath();
  ASSERT_TRUE(engine::WriteFileAtomic(FileOf(url), "not a picture"));
  std::vector<LoadImageMgr::Texture> delivered = Load(url);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(Server.Hits("/a.png"), 1);
  std::optional<std::string> file = engine::ReadFile(FileOf(url));
  ASSERT_TRUE(file);
  // The planted text would not decode, so a picture here means that the download replaced it.
  EXPECT_TRUE(engine::DecodePicture(*file));
}

TEST_F(PictureCache, FailuresDeliverNothingAndWriteNothing) {
  Server.Serve("/portal.png", 200, "text/html", "<html>log in first</html>");
  // Half a PNG still begins with a proper header, so this failure shows up only when the whole
  // picture is decoded.
  std::string truncated = *engine::EncodePng(Pattern(4, 64));
  truncated.resize(truncated.size() / 2);
  Server.Serve("/cut.png", 200, "image/png", truncated);
  // Three kinds of failure: an address with no route (404), a good status with a web page in place
  // of a picture, and a picture cut short. Status 200 alone is not enough to be cached.
  for (const std::string path : {"/missing.png", "/portal.png", "/cut.png"}) {
    const std::string url = Server.Url(path);
    // Cleared on each pass, so the lines found below belong to this address.
    LogLines.clear();
    EXPECT_TRUE(Load(url).empty()) << path;
    EXPECT_FALSE(fs::exists(FileOf(url))) << path;
    EXPECT_EQ(Mgr.imageDic().count(url), 0u) << path;
    EXPECT_TRUE(LoggedContaining(": " + url)) << path;
    if (std::string_view(path) == "/missing.png") {
      EXPECT_TRUE(Logged("HTTP error 404: " + url));
    }
  }
}

TEST_F(PictureCache, QuotaRemovesTheOldestFiles) {
  const std::string a = ServePicture("/a.png", 1);
  const std::string b = ServePicture("/b.png", 2);
  const std::string c = ServePicture("/c.png", 3);
  const std::uint64_t size = engine::EncodePng(Pattern(1))->size();
  // Two and a half times one file: the half leaves room for small differences in compressed size,
  // yet a third file goes over.
  Mgr.SetQuotaBytes(size * 2 + size / 2);  // room for two
  Load(a);
  // The three loads follow each other within moments, so their file times could be too close to
  // order. Each file is aged right after the load that writes it, making a the oldest and b the
  // next.
  fs::last_write_time(FileOf(a), fs::file_time_type::clock::now() - std::chrono::hours(2));
  Load(b);
  fs::last_write_time(FileOf(b), fs::file_time_type::clock::now() - std::chrono::hours(1));
  // The third file brings the total to about three sizes against a quota of two and a half;
  // removing a alone is enough, so b stays.
  Load(c);
  EXPECT_FALSE(fs::exists(FileOf(a)));
  EXPECT_TRUE(fs::exists(FileOf(b)));
  EXPECT_TRUE(fs::exists(FileOf(c)));

  // A picture larger than the whole quota is delivered but kept in memory only.
  const std::string big = ServePicture("/big.png", 5, 64);
  EXPECT_EQ(Load(big).size(), 1u);
  // Storing it could not fit even with every other file removed, so it is not written and c is not
  // sacrificed for it.
  EXPECT_FALSE(fs::exists(FileOf(big)));
  EXPECT_TRUE(fs::exists(FileOf(c)));
}

TEST_F(PictureCache, NothingIsDeliveredToADestroyedOwner) {
  const std::string png = *engine::EncodePng(Pattern(1));
  // Shared by the test and the server's handler, which may outlive this function's locals, and
  // atomic because they run on different threads.
  auto release = std::make_shared<std::atomic<bool>>(false);
  Server.Route("/held.png", [png, release](const TestHttpServer::Request&, TestHttpServer::Connection& out) {
    // Holds the reply until the test releases it; the loop also ends when Sleep returns false.
    while (!*release && out.Sleep(0.01)) {
    }
    out.Write(TestHttpServer::Reply(200, "image/png", png));
  });
  const std::string url = Server.Url("/held.png");
  engine::GameObject* owner = Eng->CreateObject("Button");
  int calls = 0;
  Mgr.LoadImage(
      url, [&](LoadImageMgr::Texture) { ++calls; }, owner);
  // Destruction waits for the end of the frame, so the step below has to come before the release.
  // Otherwise the reply could reach an owner that is still alive.
  Eng->Destroy(owner);
  Step();  // the owner goes at the end of this frame, while the server holds the reply
  *release = true;
  ASSERT_TRUE(SettleWeb());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Mgr.imageDic().count(url), 1u);  // the picture itself is still cached
}

TEST_F(PictureCache, TwoLoadsInFlightBothDeliverAndTheFirstFillsTheMap) {
  const std::string url = ServePicture("/a.png", 6);
  std::vector<LoadImageMgr::Texture> delivered;
  Mgr.LoadImage(url, [&](LoadImageMgr::Texture t) { delivered.push_back(t); });
  // The first request has not been answered, so memory is still empty and this call sends a
  // request of its own. That is why two hits are expected.
  Mgr.LoadImage(url, [&](LoadImageMgr::Texture t) { delivered.push_back(t); });
  ASSERT_TRUE(SettleWeb());
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(Server.Hits("/a.png"), 2);
  // The later arrival is delivered to its own caller but does not replace the entry in the map.
  EXPECT_EQ(Mgr.imageDic().at(url), delivered[0]);
}

}  // namespace
