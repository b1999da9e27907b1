/*
 * Tests the feed component, which downloads a JSON array, copies the ad settings in it to the
 * holder on the same object and offers a promotion. GoodFeed serves an icon and returns a matching
 * body; Begin sets the address, builds the objects and waits for the download. A feed is judged as
 * a whole before it is stored, so a refused one leaves the text, the settings and the promotion as
 * they were.
 */
#include "engine/services/picture_codec.h"
#include "game/host/cross_promotion_feed.h"
#include "host_fixture.h"
#include "test_http_server.h"

namespace {

using game::CrossPromotionFeed;
using game::ExampleVi;
using testsupport::TestHttpServer;

struct Feed : hosttest::HostFixture {
  TestHttpServer Server;
  ExampleVi* Vi = nullptr;
  CrossPromotionFeed* Promo = nullptr;
  int Changes = 0;

  // The settings holder with the feed on its object; the feed downloads on the first frame.
  void Begin(const std::string& feedPath) {
    game::HostSettings::Current().FeedAddress = Server.Url(feedPath);
    Vi = &MakeSettings();
    Promo = Vi->GetGameObject().AddComponent<CrossPromotionFeed>();
    // Subscribed before the first Step, which starts the download, so that no change goes
    // uncounted.
    Promo->OnPromotionChanged.Subscribe([this] { ++Changes; });
    Step();
    ASSERT_TRUE(SettleWeb());
  }

  std::string GoodFeed() {
    engine::Picture icon;
    icon.Width = icon.Height = 2;
    // 2 x 2 pixels of 4 bytes each make 16 bytes.
    icon.Rgba.assign(16, 200);
    Server.Serve("/icon.png", 200, "image/png", *engine::EncodePng(icon));
    // The ad text is the first record's type and the banned text the fourth record's desc. The
    // second record's type "x" would show up in the settings if the wrong record were read.
    return R"([{"type":"true3","name":"Other Game","icon":")" + Server.Url("/icon.png") +
           R"(","link":"https://example.com/other"},{"type":"x"},{},{"desc":"ShenzhenGuangzhou"},{"name":"extra"}])";
  }
};

TEST_F(Feed, GoodFeedSetsTheAdSettingsAndOffersThePromotion) {
  const std::string feed = GoodFeed();
  Server.Serve("/feed", 200, "application/json", feed);
  Begin("/feed");
  EXPECT_EQ(Vi->urlJsonString, feed);
  EXPECT_EQ(Vi->adCounttype, "true3");
  EXPECT_EQ(Vi->totalcityname, "ShenzhenGuangzhou");
  // Neither region name is in the banned text, so the "3" in "true3" decides: 180.
  EXPECT_EQ(Vi->time_interval, 180);
  EXPECT_EQ(Host.Statistics, (std::vector<std::pair<int, int>>{{180, 180}}));
  ASSERT_TRUE(Promo->CurrentPromotion());
  EXPECT_EQ(Promo->CurrentPromotion()->Name, "Other Game");
  EXPECT_EQ(Promo->CurrentPromotion()->Link, "https://example.com/other");
  ASSERT_TRUE(Promo->CurrentPromotion()->Picture);  // loaded through the picture cache
  EXPECT_EQ(Promo->CurrentPromotion()->Picture->Width, 2);
  EXPECT_EQ(Changes, 2);  // the promotion, then its picture
  EXPECT_EQ(CrossPromotionFeed::Find(), Promo);
}

TEST_F(Feed, BrokenFeedsKeepTheLastGoodOne) {
  const std::string good = GoodFeed();
  Server.Serve("/feed", 200, "application/json", good);
  Begin("/feed");
  ASSERT_EQ(Vi->adCounttype, "true3");

  // Several bodies begin with a valid "true0", which would give an interval of 60 if a feed were
  // applied record by record. Three records are too few because the fourth is needed.
  const std::vector<std::pair<const char*, std::string>> broken = {
      {"captive portal page", "<html><body>Please log in</body></html>"},
      {"an object", R"({"type":"true0"})"},
      {"three records", R"([{"type":"true0"},{},{}])"},
      {"a record that is not an object", R"([{"type":"true0"},1,{},{"desc":""}])"},
      {"type of the wrong type", R"([{"type":0},{},{},{"desc":"x"}])"},
      {"desc of the wrong type", R"([{"type":"true0"},{},{},{"desc":["x"]}])"},
      {"a million levels deep", std::string(1000000, '[') + std::string(1000000, ']')},
      {"ten megabytes", "[" + std::string(10u << 20, ' ') + "]"},
  };
  for (const auto& [name, body] : broken) {
    Server.Serve("/feed", 200, "application/json", body);
    Promo->Refresh();
    ASSERT_TRUE(SettleWeb()) << name;
    EXPECT_EQ(Vi->urlJsonString, good) << name;
    EXPECT_EQ(Vi->adCounttype, "true3") << name;
    EXPECT_EQ(Vi->totalcityname, "ShenzhenGuangzhou") << name;
    EXPECT_EQ(Vi->time_interval, 180) << name;
    EXPECT_TRUE(Promo->CurrentPromotion()) << name;
  }
  // The list was never cleared, so its one entry is the good feed's: no broken reply caused a new
  // calculation.
  EXPECT_EQ(Host.Statistics.size(), 1u);
}

TEST_F(Feed, EmptyArrayIsStoredAndChangesNoSetting) {
  Server.Serve("/feed", 200, "application/json", "[]");
  Begin("/feed");
  // An empty array is a valid feed, so its text replaces the old one, but there are no records to
  // take settings from.
  EXPECT_EQ(Vi->urlJsonString, "[]");
  EXPECT_EQ(Vi->adCounttype, "6");
  EXPECT_EQ(Vi->time_interval, 15);
  EXPECT_TRUE(Host.Statistics.empty());
  EXPECT_FALSE(Promo->CurrentPromotion());
}

TEST_F(Feed, OnlyWebLinksArePromoted) {
  Begin("/none");  // 404: the settings keep their scene values
  EXPECT_EQ(Vi->urlJsonString, "xdsd");
  const std::string records = R"({"type":"true"},{},{},{"desc":""})";
  // A true result means that the feed was accepted. The promotion is judged apart from it: here
  // the icon is fine and the link is not, and in the next feed it is the other way round.
  EXPECT_TRUE(Promo->ApplyFeed(R"([{"icon":"https://a/i.png","link":"javascript:void"},)" + records + "]"));
  EXPECT_FALSE(Promo->CurrentPromotion());
  EXPECT_TRUE(Promo->ApplyFeed(R"([{"icon":"file:///etc/passwd","link":"https://a/"},)" + records + "]"));
  EXPECT_FALSE(Promo->CurrentPromotion());
  // The promotion may come from a later record than the first, and the scheme is compared without
  // regard to case.
  EXPECT_TRUE(Promo->ApplyFeed(R"([{"type":"true"},{"icon":"HTTPS://a/i.png","link":"http://a/app"},{},{"desc":""}])"));
  ASSERT_TRUE(Promo->CurrentPromotion());
  EXPECT_EQ(Promo->CurrentPromotion()->Link, "http://a/app");
}

}  // namespace
