/*
 * Runs the web request service against a scripted HTTP server on the local machine and checks what
 * its completions receive. A request starts with Web->Get, its completion waits in the dispatcher,
 * and the test thread runs it by draining. Most tests go through a helper that alternates draining
 * and sleeping until the reply is there; those on cancelling and shutdown drain by hand, to
 * control what is still queued at that moment. A route has to be registered before the request
 * that needs it.
 */
#include "engine/services/web_request.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/services/dispatcher.h"
#include "test_http_server.h"

namespace {

using namespace std::chrono_literals;
using engine::WebReply;
using engine::WebRequestOptions;
using testsupport::TestHttpServer;

// Short limits, so a misbehaving server costs a test seconds, not minutes.
WebRequestOptions QuickOptions() {
  WebRequestOptions o;
  o.ConnectTimeout = 5s;
  o.TotalTimeout = 20s;
  // Under one byte per second for two seconds counts as stalled, well before the 20-second total
  // limit.
  o.LowSpeedBytesPerSecond = 1;
  o.LowSpeedTime = 2s;
  o.MaxReplyBytes = 64u << 10;
  o.MaxRedirects = 5;
  return o;
}

// Member order matters: the service is built on the dispatcher, so the dispatcher is declared
// first and destroyed after it.
struct WebFixture : ::testing::Test {
  engine::MainThreadDispatcher Dispatcher;
  // Optional, so that a test can destroy the service early while the dispatcher and the server
  // live on.
  std::optional<engine::WebRequestService> Web{std::in_place, Dispatcher};
  TestHttpServer Server;
  // True just while Drain runs, which lets a completion check that it was called from there.
  bool Draining = false;

  void Drain() {
    Draining = true;
    Dispatcher.Drain();
    Draining = false;
  }

  // Sends one request and drains the dispatcher until its completion ran (or a minute passed).
  WebReply Fetch(const std::string& url, const WebRequestOptions& options = QuickOptions()) {
    std::optional<WebReply> got;
    const std::thread::id mainThread = std::this_thread::get_id();
    Web->Get(
        url,
        [&](WebReply& reply) {
          EXPECT_EQ(std::this_thread::get_id(), mainThread);
          EXPECT_TRUE(Draining) << "completion ran outside the dispatcher";
          // The reply comes as a mutable reference, so its contents can be moved out.
          got = std::move(reply);
        },
        options);
    // Three times the 20-second total limit of QuickOptions, so the service's own time-outs end a
    // request before this wait gives up.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!got && std::chrono::steady_clock::now() < deadline) {
      Drain();
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(got.has_value()) << "no completion for " << url;
    // After a missed completion the caller gets an empty reply, so its checks fail normally
    // instead of reading an empty optional.
    return got.value_or(WebReply{});
  }
};

TEST_F(WebFixture, ReplyArrivesOnTheMainThreadThroughTheDispatcher) {
  Server.Serve("/json", 200, "application/json", R"({"city":"Shenzhen"})");
  WebReply reply = Fetch(Server.Url("/json"));
  EXPECT_TRUE(reply.Ok()) << reply.Error;
  EXPECT_EQ(reply.Status, 200);
  EXPECT_EQ(reply.ContentType, "application/json");
  EXPECT_EQ(reply.Body, R"({"city":"Shenzhen"})");
  EXPECT_EQ(Web->InFlight(), 0u);
}

TEST_F(WebFixture, ErrorStatusIsAnErrorWithTheBodyKept) {
  // No route is registered for this path, so the server's own 404 answer comes back.
  WebReply reply = Fetch(Server.Url("/missing"));
  EXPECT_FALSE(reply.Ok());
  EXPECT_NE(reply.Error.find("404"), std::string::npos) << reply.Error;
  EXPECT_EQ(reply.Body, "not found");
}

TEST_F(WebFixture, RedirectWithinHttpIsFollowed) {
  Server.Route("/old", [this](const TestHttpServer::Request&, TestHttpServer::Connection& out) {
    out.Write(TestHttpServer::Reply(302, "", "", "Location: " + Server.Url("/new") + "\r\n"));
  });
  Server.Serve("/new", 200, "text/plain", "moved here");
  WebReply reply = Fetch(Server.Url("/old"));
  EXPECT_TRUE(reply.Ok()) << reply.Error;
  EXPECT_EQ(reply.Body, "moved here");
}

TEST_F(WebFixture, OtherSchemesAndClosedPortsFail) {
  // Binding to port 0 makes the system pick a free port, getsockname reads it back, and closing
  // the socket leaves a port that refuses connections.
  const int closedPort = [] {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t n = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);  // nothing listens there now
    return ntohs(a.sin_port);
  }();
  const std::vector<std::string> urls = {"file:///etc/passwd", "ftp://127.0.0.1/x",
                                         "http://127.0.0.1:" + std::to_string(closedPort) + "/json", "not a url"};
  for (const std::string& url : urls) {
    WebReply reply = Fetch(url);
    EXPECT_FALSE(reply.Ok()) << url;
    EXPECT_TRUE(reply.Body.empty()) << url;
  }
}

// Each misbehaving server ends in an error within its limit.
struct Misbehaviour {
  const char* Name;
  TestHttpServer::Handler Serve;
  const char* ErrorContains;
  // The default lets a case leave its options out; the trickle case changes them.
  WebRequestOptions Options = QuickOptions();
};

TEST_F(WebFixture, MisbehavingServersEndWithinTheirLimits) {
  using Request = TestHttpServer::Request;
  using Connection = TestHttpServer::Connection;
  std::vector<Misbehaviour> cases;
  cases.push_back({"one byte every ten seconds",
                   [](const Request&, Connection& out) {
                     // Promising 1000 bytes keeps the client waiting after the first one.
                     if (!out.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")) return;
                     while (out.Write("x") && out.Sleep(10)) {
                     }
                   },
                   "too slow"});
  cases.push_back({"endless chunked body",
                   [](const Request&, Connection& out) {
                     if (!out.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
                     // 400 is hexadecimal for the 1024 bytes that follow. No total length is sent,
                     // so the limit has to act on what has arrived: 64 chunks make exactly 65536
                     // bytes, and the next one exceeds it.
                     const std::string chunk = "400\r\n" + std::string(1024, 'a') + "\r\n";
                     while (out.Write(chunk)) {
                     }
                   },
                   "reply larger than"});
  cases.push_back({"ten megabytes announced",
                   [](const Request&, Connection& out) {
                     out.Write(TestHttpServer::Reply(200, "application/json", std::string(10u << 20, ' ')));
                   },
                   "reply larger than"});
  cases.push_back({"ten megabytes until the connection closes",
                   [](const Request&, Connection& out) {
                     // With neither a length nor chunking, the body ends when the connection
                     // closes.
                     if (!out.Write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
                     const std::string block(64u << 10, '[');
                     // 160 blocks of 64 KiB make 10 MiB.
                     for (int i = 0; i < 160 && out.Write(block); ++i) {
                     }
                   },
                   "reply larger than"});
  // 64 bytes every 0.1 seconds is about 640 bytes per second, too fast for the low-speed limit. In
  // two seconds that is some 1300 bytes, far below the size limit, so the total time-out is what
  // ends it.
  Misbehaviour trickle{"a steady trickle past the total time-out",
                       [](const Request&, Connection& out) {
                         if (!out.Write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
                         while (out.Write(std::string(64, 'x')) && out.Sleep(0.1)) {
                         }
                       },
                       "timed out"};
  trickle.Options.TotalTimeout = 2s;
  cases.push_back(trickle);
  cases.push_back({"redirect loop",
                   [](const Request& request, Connection& out) {
                     // Redirects to the path just requested, until the limit of five is used up.
                     out.Write(TestHttpServer::Reply(302, "", "", "Location: " + request.Target + "\r\n"));
                   },
                   "redirects"});
  cases.push_back({"redirect to a local file",
                   [](const Request&, Connection& out) {
                     // The scheme rule has to hold for redirect targets too, not just for the
                     // first URL.
                     out.Write(TestHttpServer::Reply(302, "", "", "Location: file:///etc/passwd\r\n"));
                   },
                   "file"});

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string path = "/case" + std::to_string(i);
    Server.Route(path, cases[i].Serve);
    WebReply reply = Fetch(Server.Url(path), cases[i].Options);
    EXPECT_FALSE(reply.Ok()) << cases[i].Name;
    EXPECT_NE(reply.Error.find(cases[i].ErrorContains), std::string::npos) << cases[i].Name << ": " << reply.Error;
    // Unlike a 404, a broken transfer hands over none of the bytes received so far.
    EXPECT_TRUE(reply.Body.empty()) << cases[i].Name;
  }
}

TEST_F(WebFixture, SlowServerHoldsUpNoOtherRequest) {
  Server.Route("/stall", [](const TestHttpServer::Request&, TestHttpServer::Connection& out) { out.Sleep(60); });
  Server.Serve("/fast", 200, "text/plain", "fast");
  bool stalledDone = false;
  for (int i = 0; i < 4; ++i)
    Web->Get(
        Server.Url("/stall"), [&](WebReply&) { stalledDone = true; }, QuickOptions());
  WebReply reply = Fetch(Server.Url("/fast"));
  EXPECT_EQ(reply.Body, "fast");
  // The stalled requests would hit their own two-second low-speed limit, so this also shows that
  // the fast reply did not wait for them.
  EXPECT_FALSE(stalledDone);
  EXPECT_EQ(Web->InFlight(), 4u);
}

TEST_F(WebFixture, CancelledRequestNeverCompletes) {
  Server.Route("/stall", [](const TestHttpServer::Request&, TestHttpServer::Connection& out) { out.Sleep(60); });
  Server.Serve("/fast", 200, "text/plain", "fast");
  bool ran = false;
  auto id = Web->Get(Server.Url("/stall"), [&](WebReply&) { ran = true; });
  Web->Cancel(id);
  // Cancelling lowers the count at once, with no drain in between.
  EXPECT_EQ(Web->InFlight(), 0u);
  // A cancelled request that had already finished is dropped too.
  auto fastId = Web->Get(Server.Url("/fast"), [&](WebReply&) { ran = true; });
  while (Dispatcher.Pending() == 0) std::this_thread::sleep_for(1ms);
  // The completion is already queued but has not run, since nothing has drained yet; cancelling
  // must still stop it.
  Web->Cancel(fastId);
  Drain();
  EXPECT_FALSE(ran);
}

TEST_F(WebFixture, DestroyingTheServiceDropsRequestsInFlight) {
  Server.Route("/stall", [](const TestHttpServer::Request&, TestHttpServer::Connection& out) { out.Sleep(60); });
  bool ran = false;
  Web->Get(Server.Url("/stall"), [&](WebReply&) { ran = true; });
  EXPECT_EQ(engine::WebRequestService::TryGet(), &*Web);
  Web.reset();  // must not wait for the stalled server
  EXPECT_EQ(engine::WebRequestService::TryGet(), nullptr);
  // Runs whatever is left in the queue, to show that no completion outlives the service.
  Drain();
  EXPECT_FALSE(ran);
}

// TLS is verified: a server with a self-signed certificate is refused. Uses the openssl tool.
TEST_F(WebFixture, SelfSignedCertificateIsRefused) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl not installed";
  // The process id keeps test runs in parallel out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("burrak_tls_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string key = (dir / "key.pem").string();
  const std::string cert = (dir / "cert.pem").string();
  // The -nodes option leaves the key unencrypted, so the server starts without asking for a
  // passphrase.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                           " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);

  // The port is chosen beforehand because the server takes it as an argument.
  int port = 0;
  {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t n = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    ::close(fd);
  }
  const std::string accept = "127.0.0.1:" + std::to_string(port);
  pid_t child = ::fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key", key.c_str(),
             "-www", "-quiet", static_cast<char*>(nullptr));
    // Reached only if execlp failed. _Exit ends the child without running the exit handlers and
    // destructors it inherited from the test process.
    std::_Exit(127);
  }
  // Must stop here if fork failed: kill with -1 would signal every process this user may signal.
  ASSERT_GT(child, 0);
  // Wait until it listens.
  for (int i = 0; i < 500; ++i) {
    // A fresh socket per attempt, as one whose connect failed can't be reused portably. 500 tries
    // 10 ms apart allow about five seconds.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    if (up) break;
    std::this_thread::sleep_for(10ms);
  }
  WebReply reply = Fetch("https://127.0.0.1:" + std::to_string(port) + "/");
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(reply.Ok());
  // A refused connection would fail as well, so the error has to name the certificate.
  EXPECT_NE(reply.Error.find("certificate"), std::string::npos) << reply.Error;
}

}  // namespace
