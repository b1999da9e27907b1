/*
 * Runs a loopback HTTP server whose acceptor thread starts one thread per connection; that thread
 * reads a request head, picks a route and lets its handler write raw bytes to the socket. The
 * mutex guards the routes, hit counts, open sockets and thread list, and it also pairs with the
 * condition variable that sleeping handlers wait on. Shutdown sets the stop flag, unblocks socket
 * calls and sleepers, then joins the acceptor before the connection threads.
 */
#include "test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testsupport {
namespace {

const char* StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

bool TestHttpServer::Connection::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (m_Server.m_Stopping) return false;
    // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that would
    // end the process. A send may also take only part of the bytes, hence the loop.
    ssize_t n = ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool TestHttpServer::Connection::Sleep(double seconds) {
  std::unique_lock<std::mutex> lock(m_Server.m_Mutex);
  // wait_for returns the predicate's value, so a full timeout gives false and is negated to true.
  // The wait releases the mutex, so other connections carry on.
  return !m_Server.m_Wake.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [this] { return m_Server.m_Stopping.load(); });
}

TestHttpServer::TestHttpServer() {
  m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_Listen < 0) throw std::runtime_error("test server: no socket");
  int one = 1;
  ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_Listen, 64) != 0)
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  socklen_t length = sizeof(address);
  ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
  m_Port = ntohs(address.sin_port);
  m_Acceptor = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Set under the mutex so a sleeper can't miss the wake-up between testing the flag and
    // starting to wait.
    m_Stopping = true;
    for (int fd : m_Open) ::shutdown(fd, SHUT_RDWR);
  }
  m_Wake.notify_all();
  ::shutdown(m_Listen, SHUT_RDWR);
  // Once the acceptor has ended, no thread can be added to the list taken below.
  m_Acceptor.join();
  ::close(m_Listen);
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    threads.swap(m_Threads);
  }
  // Joined without the mutex, because each connection thread needs it to finish.
  for (auto& t : threads) t.join();
}

std::string TestHttpServer::Url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(m_Port) + std::string(target);
}

void TestHttpServer::Route(std::string target, Handler handler) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Routes[std::move(target)] = std::move(handler);
}

void TestHttpServer::Serve(std::string target, int status, std::string contentType, std::string body) {
  auto reply = std::make_shared<std::string>(Reply(status, contentType, body));
  // Copies of the handler share one reply string through the pointer, so a large body isn't
  // duplicated per request.
  Route(std::move(target), [reply](const Request&, Connection& out) { out.Write(*reply); });
}

int TestHttpServer::Hits(std::string_view target) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto it = m_Hits.find(target);
  return it == m_Hits.end() ? 0 : it->second;
}

std::string TestHttpServer::Reply(int status, std::string_view contentType, std::string_view body,
                                  std::string_view extraHeaders) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
  if (!contentType.empty()) out += "Content-Type: " + std::string(contentType) + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // Inserted verbatim, so each extra header must bring its own "\r\n".
  out += extraHeaders;
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}

void TestHttpServer::AcceptLoop() {
  for (;;) {
    int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // shut down
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A connection accepted after the destructor went through the open sockets would otherwise
    // never be shut down.
    if (m_Stopping) {
      ::close(fd);
      return;
    }
    m_Open.push_back(fd);
    m_Threads.emplace_back([this, fd] { Handle(fd); });
  }
}

void TestHttpServer::Handle(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  Request request;
  std::size_t lineEnd = head.find("\r\n");
  std::string line = head.substr(0, lineEnd);
  std::size_t a = line.find(' ');
  std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
  if (b != std::string::npos) {
    request.Method = line.substr(0, a);
    request.Target = line.substr(a + 1, b - a - 1);
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, giving target "/a?x=1" and path "/a".
    // Without a '?', find returns npos and the path is the whole target.
    request.Path = request.Target.substr(0, request.Target.find('?'));
  }

  Handler handler;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string matched;
    if (auto it = m_Routes.find(request.Target); it != m_Routes.end()) {
      // Copied so that it runs after the mutex is released; Sleep locks the same mutex.
      handler = it->second;
      matched = request.Target;
    } else if (auto jt = m_Routes.find(request.Path); jt != m_Routes.end()) {
      handler = jt->second;
      matched = request.Path;
    }
    if (!request.Target.empty()) ++m_Hits[handler ? matched : request.Target];
  }
  Connection out(*this, fd);
  if (request.Target.empty()) {
    // not HTTP; just close
  } else if (handler) {
    handler(request, out);
  } else {
    out.Write(Reply(404, "text/plain", "not found"));
  }
  ::shutdown(fd, SHUT_WR);
  // Closing and removing the descriptor under one lock keeps the destructor from shutting down a
  // number the system has since reused.
  std::lock_guard<std::mutex> lock(m_Mutex);
  ::close(fd);
  m_Open.erase(std::remove(m_Open.begin(), m_Open.end(), fd), m_Open.end());
}

}  // namespace testsupport
