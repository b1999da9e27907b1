#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the web code: each route is a handler that
// writes whatever bytes it likes (well-formed replies, slow trickles, endless bodies, redirects),
// so misbehaving servers can be staged without any network beyond loopback.
//
//   TestHttpServer server;
//   server.Serve("/json", 200, "application/json", R"({"city":"Shenzhen"})");
//   server.Route("/slow", [](const auto& request, auto& out) { out.Write(...); out.Sleep(10); });
//   std::string url = server.Url("/json");
//
// One thread per connection; the connection is closed when its handler returns. Destroying the
// server wakes every sleeping handler, closes every socket and joins every thread.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

class TestHttpServer {
public:
  struct Request {
    std::string Method;
    std::string Target;  // path and query as sent
    std::string Path;    // without the query
  };

  class Connection {
  public:
    // False once the client has gone or the server is stopping.
    bool Write(std::string_view bytes);
    // Waits; false when the server began stopping meanwhile.
    bool Sleep(double seconds);

  private:
    friend class TestHttpServer;
    Connection(TestHttpServer& server, int fd) : m_Server(server), m_Fd(fd) {}
    TestHttpServer& m_Server;
    int m_Fd;
  };

  using Handler = std::function<void(const Request& request, Connection& out)>;

  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int Port() const { return m_Port; }
  // "http://127.0.0.1:<port>" followed by target.
  std::string Url(std::string_view target = "") const;

  // A request's target is matched whole first, then its path without the query. Unmatched: 404.
  void Route(std::string target, Handler handler);
  // A fixed reply.
  void Serve(std::string target, int status, std::string contentType, std::string body);
  // How many requests arrived for a target (as matched, path or whole target).
  int Hits(std::string_view target) const;

  // A complete reply with Content-Length and Connection: close.
  static std::string Reply(int status, std::string_view contentType, std::string_view body,
                           std::string_view extraHeaders = "");

private:
  void AcceptLoop();
  void Handle(int fd);

  int m_Listen = -1;
  int m_Port = 0;
  std::atomic<bool> m_Stopping{false};
  mutable std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::map<std::string, Handler, std::less<>> m_Routes;
  std::map<std::string, int, std::less<>> m_Hits;
  std::vector<int> m_Open;  // connection sockets still open
  std::vector<std::thread> m_Threads;
  std::thread m_Acceptor;
};

}  // namespace testsupport
