// The rules the curl and the browser backends share: which addresses are refused before a
// request goes out, when a reply is too large, and what a finished transfer becomes.
#include <gtest/gtest.h>

#include "engine/services/web_request.h"

namespace {

TEST(WebReplyRules, OnlyHttpAndHttpsAddressesGoOut) {
  struct Case {
    const char* Url;
    bool Sent;
  } cases[] = {
      {"http://example.org/json", true},
      {"HTTPS://example.org", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"data:text/plain,x", false},
      {"http://a b", false},
      {"http://a\nb", false},
      {"", false},
      {" http://example.org", false},
      {"blob:https://x/1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::RefusedAddressReason(c.Url).empty(), c.Sent) << c.Url;
}

TEST(WebReplyRules, TheSizeLimitHoldsForWhatArrivedAndForWhatTheServerAnnounced) {
  EXPECT_FALSE(engine::ReplyTooLarge(1024, 0, 1024));
  EXPECT_TRUE(engine::ReplyTooLarge(1025, 0, 1024));
  EXPECT_TRUE(engine::ReplyTooLarge(10, 1025, 1024));  // refused before the body arrives
  EXPECT_FALSE(engine::ReplyTooLarge(10, 1024, 1024));
}

TEST(WebReplyRules, AFinishedTransferIsAnErrorOrABodyNeverPartOfOne) {
  engine::WebReply ok = engine::FinishReply("u", 200, "application/json", "{}", false, 64, "");
  EXPECT_TRUE(ok.Ok());
  EXPECT_EQ(ok.Body, "{}");
  EXPECT_EQ(ok.ContentType, "application/json");

  engine::WebReply notFound = engine::FinishReply("u", 404, "", "page", false, 64, "");
  EXPECT_EQ(notFound.Error, "HTTP error 404");
  EXPECT_EQ(notFound.Body, "page");  // the error page, as from curl

  engine::WebReply refused = engine::FinishReply("u", 0, "", "", false, 64, "");
  EXPECT_FALSE(refused.Ok());  // CORS or the network: no status at all

  engine::WebReply large = engine::FinishReply("u", 200, "", std::string(65, 'x'), false, 64, "");
  EXPECT_EQ(large.Error, "reply larger than 64 bytes");
  EXPECT_TRUE(large.Body.empty());
  EXPECT_EQ(engine::FinishReply("u", 200, "", "x", true, 64, "").Error, "reply larger than 64 bytes");

  engine::WebReply broken = engine::FinishReply("u", 200, "", "half", false, 64, "timed out");
  EXPECT_EQ(broken.Error, "timed out");
  EXPECT_TRUE(broken.Body.empty());
}

}  // namespace
