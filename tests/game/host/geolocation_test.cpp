/*
 * Tests the lookups that fill the holder's two region names. The first service sets
 * selfcityregionname0 and the second selfcityregionname1; if the second fails or its reply is
 * unusable, a plain text service is asked instead. Making the holder starts the lookups, so
 * replies must be served before Lookup, and GetIP0 and GetIP1 repeat them later. The last tests
 * call the reply parsers directly, without a server.
 */
#include "game/host/ip_info.h"
#include "host_fixture.h"
#include "test_http_server.h"

namespace {

using game::ExampleVi;
using testsupport::TestHttpServer;

struct Geolocation : hosttest::HostFixture {
  TestHttpServer Server;

  // Three services on the test server, at /one, /two and /text.
  ExampleVi& Lookup() {
    ExampleVi& vi = MakeSettings(Server.Url("/one"), Server.Url("/two"), Server.Url("/text"));
    // Waits for the fallback request too, so both names are final when the holder is returned.
    EXPECT_TRUE(SettleWeb());
    return vi;
  }
  // The holder is given base addresses and adds the rest itself, so the paths served here differ
  // from those passed in Lookup.
  void First(const std::string& body) { Server.Serve("/one/json/", 200, "application/json", body); }
  void Second(const std::string& body) { Server.Serve("/two/json", 200, "application/json", body); }
  void Text(const std::string& body) { Server.Serve("/text/ip.jsp", 200, "text/plain; charset=utf-8", body); }
};

TEST_F(Geolocation, WorkedExamples) {
  struct Case {
    const char* Name;
    std::string FirstReply, SecondReply, TextReply;
    std::string Region0, Region1;
  };
  // For "Guangdong" with "Shenzhen" the city is taken. A fallback text that contains 北京, an entry
  // of the ban list, is cut down to that name. Any other text is trimmed at its ends, where the
  // ideographic space U+3000 counts as white space, and keeps its inner space: "厦门市 电信".
  const std::vector<Case> cases = {
      {"first service names a municipality", R"({"status":"success","regionName":"Beijing","city":"Beijing"})",
       R"({"province":"广东省","city":"深圳市"})", "", "Beijing", "深圳市"},
      {"first service names a province: the city", R"({"regionName":"Guangdong","city":"Shenzhen","lat":22.5})",
       R"({"province":"重庆市","city":"重庆市"})", "", "Shenzhen", "重庆市"},
      {"second service: Shanghai's province", R"({"regionName":"Shanghai","city":"Shanghai"})",
       R"({"province":"上海市","city":"上海市","code":"0"})", "", "Shanghai", "上海市"},
      {"second service: Tianjin is on the second list only", R"({"regionName":"Tianjin","city":"Tianjin"})",
       R"({"province":"天津市","city":"天津市"})", "", "Tianjin", "天津市"},
      {"second service fails: the fallback text with 北京", R"({"regionName":"Hebei","city":"Langfang"})", "not json",
       "您的IP地址是：1.2.3.4 来自：北京市 联通", "Langfang", "北京"},
      {"fallback text without 北京: all of it, trimmed", R"({"regionName":"Fujian","city":"Xiamen"})", "[1]",
       " \t厦门市 电信\r\n\u3000", "Xiamen", "厦门市 电信"},
  };
  for (const Case& c : cases) {
    First(c.FirstReply);
    Second(c.SecondReply);
    Text(c.TextReply);
    ExampleVi& vi = Lookup();
    EXPECT_EQ(vi.selfcityregionname0, c.Region0) << c.Name;
    EXPECT_EQ(vi.selfcityregionname1, c.Region1) << c.Name;
    // Removes the holder, so that the next row starts from a new one with "xxx" in both names
    // instead of this row's results.
    Eng->Destroy(&vi.GetGameObject());
    Step();
  }
}

TEST_F(Geolocation, FirstServiceUnreachableOnlyLogsItsError) {
  Second(R"({"province":"广东省","city":"深圳市"})");
  ExampleVi& vi = Lookup();  // /one/json/ is not served: 404
  EXPECT_EQ(vi.selfcityregionname0, "xxx");
  EXPECT_TRUE(Logged("HTTP error 404"));
  EXPECT_FALSE(Logged("IP1:Error"));
  // The second service answered, so the text service was not needed. A failure of the first does
  // not lead to it.
  EXPECT_EQ(Server.Hits("/text/ip.jsp"), 0);
}

TEST_F(Geolocation, SecondServiceUnreachableFallsBackToTheText) {
  Text("北京市");
  ExampleVi& vi = Lookup();
  // The whole reply was 北京市; the stored name is just the part on the ban list.
  EXPECT_EQ(vi.selfcityregionname1, "北京");
  EXPECT_EQ(Server.Hits("/text/ip.jsp"), 1);
}

TEST_F(Geolocation, EmptyBanListMakesTheFallbackChangeNothing) {
  Text("厦门市");
  ExampleVi& vi = MakeSettings("", Server.Url("/two"), Server.Url("/text"));
  vi.BanCityList.clear();
  // The waking lookup must be over before "kept" is written, or its reply could overwrite it.
  ASSERT_TRUE(SettleWeb());
  // The waking lookup ran with the list still full; the host's GetIP1 runs with it empty.
  vi.selfcityregionname1 = "kept";
  vi.GetIP1();
  ASSERT_TRUE(SettleWeb());
  EXPECT_EQ(vi.selfcityregionname1, "kept");
  // One request from waking and one from GetIP1: the text service was asked again, and its answer
  // was deliberately not used.
  EXPECT_EQ(Server.Hits("/text/ip.jsp"), 2);
}

TEST_F(Geolocation, HostRestartsTheLookupsByName) {
  First(R"({"regionName":"Guangdong","city":"Shenzhen"})");
  Second(R"({"province":"广东省","city":"深圳市"})");
  ExampleVi& vi = Lookup();
  First(R"({"regionName":"Guangdong","city":"Guangzhou"})");
  Second(R"({"province":"广东省","city":"广州市"})");
  EXPECT_TRUE(Messages->Send("ExampleVi", "GetIP0"));
  EXPECT_TRUE(Messages->Send("ExampleVi", "GetIP1"));
  // The calls by name are only queued until this frame runs. Without it, the wait below could
  // begin before the requests exist.
  Step();
  ASSERT_TRUE(SettleWeb());
  EXPECT_EQ(vi.selfcityregionname0, "Guangzhou");
  EXPECT_EQ(vi.selfcityregionname1, "广州市");
}

// A broken reply keeps the last good names, whatever the server does.
TEST_F(Geolocation, MisbehavingServersKeepTheLastGoodNames) {
  using Request = TestHttpServer::Request;
  using Connection = TestHttpServer::Connection;
  First(R"({"regionName":"Guangdong","city":"Shenzhen"})");
  Second(R"({"province":"广东省","city":"深圳市"})");
  ExampleVi& vi = Lookup();
  ASSERT_EQ(vi.selfcityregionname0, "Shenzhen");
  ASSERT_EQ(vi.selfcityregionname1, "深圳市");

  // The page contains 北京 on purpose: taken as a plain text reply it would change the second name.
  const std::string portal = "<html><head><title>Wi-Fi login</title></head><body>北京 Airport</body></html>";
  struct Case {
    const char* Name;
    TestHttpServer::Handler Serve;
    bool TextServiceToo = true;  // JSON is a fine text reply; those cases leave the text service down
  };
  // Builds a handler that sends one fixed reply. The bytes sit behind a shared pointer, so copying
  // the handler into the table and into three routes does not copy the ten megabyte body.
  auto fixed = [](int status, std::string type, std::string body) {
    auto reply = std::make_shared<std::string>(TestHttpServer::Reply(status, type, body));
    return [reply](const Request&, Connection& out) { out.Write(*reply); };
  };
  // The sixty kilobytes of JSON go to the text service as well, where they are far beyond the 64
  // characters a name may have.
  const std::vector<Case> cases = {
      {"captive portal page", fixed(200, "text/html", portal)},
      {"wrong types", fixed(200, "application/json", R"({"regionName":7,"city":["Beijing"],"province":{}})"), false},
      {"not an object", fixed(200, "application/json", R"(["Beijing"])"), false},
      {"no names at all", fixed(200, "application/json", R"({"status":"fail","message":"private range"})"), false},
      {"a million levels deep", fixed(200, "application/json", std::string(1000000, '[') + std::string(1000000, ']'))},
      {"ten megabytes", fixed(200, "application/json", std::string(10u << 20, ' '))},
      {"sixty kilobytes of JSON", fixed(200, "application/json", "[\"" + std::string(60000, 'x') + "\"]")},
      {"one byte every ten seconds",
       [](const Request&, Connection& out) {
         // Promises 100 bytes and then sends one every ten seconds, so the client has to give up
         // by itself. The loop ends when Sleep or Write returns false.
         if (!out.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{")) return;
         while (out.Sleep(10) && out.Write(" ")) {
         }
       }},
      {"endless chunked body",
       [](const Request&, Connection& out) {
         if (!out.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
         // Chunk sizes are hexadecimal: 400 is 1024 bytes. The closing chunk of size 0 is never
         // sent, so the body has no end of its own.
         const std::string chunk = "400\r\n" + std::string(1024, ' ') + "\r\n";
         while (out.Write(chunk)) {
         }
       }},
      {"redirect loop",
       [](const Request& request, Connection& out) {
         // Sends the client back to the path it has just asked for, so the client must limit how
         // many redirects it follows.
         out.Write(TestHttpServer::Reply(302, "", "", "Location: " + request.Target + "\r\n"));
       }},
      {"redirect to a local file",
       [](const Request&, Connection& out) {
         // A redirect must not lead from the web to a local file, whose content might otherwise
         // pass for a location text.
         out.Write(TestHttpServer::Reply(302, "", "", "Location: file:///etc/hostname\r\n"));
       }},
  };
  for (const Case& c : cases) {
    Server.Route("/one/json/", c.Serve);
    Server.Route("/two/json", c.Serve);
    Server.Route("/text/ip.jsp",
                 c.TextServiceToo ? c.Serve : TestHttpServer::Handler(fixed(404, "text/plain", "not found")));
    LogLines.clear();
    vi.GetIP0();
    vi.GetIP1();
    ASSERT_TRUE(SettleWeb()) << c.Name;
    // The names are not set again between cases, so a reply that got through would fail here under
    // its own case name.
    EXPECT_EQ(vi.selfcityregionname0, "Shenzhen") << c.Name;
    EXPECT_EQ(vi.selfcityregionname1, "深圳市") << c.Name;
  }
}

TEST(GeoReplies, FillingByFieldName) {
  // Unknown fields are skipped whatever they hold, a null is accepted, and the whole number 114
  // fills a floating point field.
  std::optional<game::IpInfo> info =
      game::ParseIpInfo(R"({"city":"Shenzhen","lat":22.54,"lon":114,"extra":{"a":[1,2]},"zip":null})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->city, "Shenzhen");
  EXPECT_EQ(info->regionName, "");  // absent: the default
  EXPECT_DOUBLE_EQ(info->lat, 22.54);
  EXPECT_DOUBLE_EQ(info->lon, 114.0);

  std::string error;
  EXPECT_FALSE(game::ParseIpInfo(R"({"lat":"22.5"})", &error));
  // The message names the field that had the wrong type.
  EXPECT_NE(error.find("lat"), std::string::npos);
  EXPECT_FALSE(game::ParseIpInfo1(R"({"city":5})"));
  EXPECT_FALSE(game::ParseIpInfo1("<html></html>"));
  EXPECT_FALSE(game::ParseIpInfo1(""));
  EXPECT_TRUE(game::ParseIpInfo1(R"({"province":"四川省","city":"成都市","unknown":1})"));
  const std::string deep = "{\"city\":" + std::string(20000, '[') + std::string(20000, ']') + "}";
  EXPECT_FALSE(game::ParseIpInfo(deep, &error));
  // An array is the wrong type for a city anyway, so the text of the error is what shows that the
  // depth limit stopped this reply.
  EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

// Repeats a whole UTF-8 sequence; the count constructor of std::string can repeat only a single
// byte.
std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(GeoReplies, LocationText) {
  struct Case {
    std::string Body;
    std::optional<std::string> Name;
  };
  // No value means that the reply is refused. White space at the ends is removed before the length
  // is measured, so 64 letters between a space and a line break still fit, while 65 do not. The 64
  // Chinese characters take 192 bytes and pass. Markup is refused even when it contains 北京, and so
  // are control characters inside the text.
  const std::vector<Case> cases = {
      {"北京市", "北京"},
      {"  厦门市\n", "厦门市"},
      {"\r\n\t", std::nullopt},
      {"<html>北京</html>", std::nullopt},
      {"\xE5\x8E\xA6\xFF", "\xE5\x8E\xA6\xEF\xBF\xBD"},           // a stray byte becomes U+FFFD
      {" " + std::string(64, 'a') + "\n", std::string(64, 'a')},  // the longest name taken
      {std::string(65, 'a'), std::nullopt},
      {Repeat("\xEF\xBF\xBD", 20000), std::nullopt},  // 60 KB of replacement characters
      {Repeat("厦", 64), Repeat("厦", 64)},           // counted in characters, not bytes
      {"厦门\n市", std::nullopt},                     // a line break inside
      {"厦门\x1b[2J", std::nullopt},                  // an escape sequence
      {"厦门\xC2\x85市", std::nullopt},               // a C1 control character
  };
  for (const Case& c : cases) EXPECT_EQ(game::ParseLocationText(c.Body, "北京"), c.Name) << c.Body;
  // The no-break space U+00A0 and the em space U+2003 are trimmed as well; the space between the
  // letters stays.
  EXPECT_EQ(game::TrimWhiteSpace("\u3000\u00a0 a b \u2003"), "a b");
}

}  // namespace
