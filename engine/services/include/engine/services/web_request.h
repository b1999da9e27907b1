#pragma once
// The web-request service: HTTP(S) GET requests on libcurl.
//
//   WebRequestService web(services.Dispatcher());   one per program, made at start-up
//   web.Get(url, [](WebReply& reply){ ... });       completion runs on the main thread
//
// Requests run on one worker thread (curl's multi interface, so a slow server holds up no other
// request) and complete through the main-thread dispatcher, at the start of a later frame. A
// failure is an error text in the reply, never an exception. Every request is bounded: connect
// and total time-outs, a low-speed limit, a maximum reply size enforced as the bytes arrive,
// a bounded number of redirects, HTTP and HTTPS only (after redirects too), TLS verified.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class MainThreadDispatcher;

struct WebRequestOptions {
  std::chrono::milliseconds ConnectTimeout{10'000};
  std::chrono::milliseconds TotalTimeout{30'000};
  // Slower than LowSpeedBytesPerSecond for LowSpeedTime in a row ends the transfer.
  long LowSpeedBytesPerSecond = 32;
  std::chrono::seconds LowSpeedTime{10};
  std::size_t MaxReplyBytes = 1u << 20;
  int MaxRedirects = 5;
};

struct WebReply {
  std::string Url;          // as requested
  std::string Error;        // empty when the request succeeded
  long Status = 0;          // the last HTTP status, 0 when no reply arrived
  std::string ContentType;  // as the server sent it, may be empty
  std::string Body;         // what arrived; on an error status, the error page

  bool Ok() const { return Error.empty(); }
};

class WebRequestService {
public:
  using Id = std::uint64_t;
  using Completion = std::function<void(WebReply& reply)>;

  // Main thread. Becomes the service TryGet() returns until it is destroyed.
  explicit WebRequestService(MainThreadDispatcher& dispatcher);
  // Stops the worker; requests still in flight are dropped and never complete.
  ~WebRequestService();
  WebRequestService(const WebRequestService&) = delete;
  WebRequestService& operator=(const WebRequestService&) = delete;

  static WebRequestService* TryGet();

  // The options of requests that name none. Main thread.
  WebRequestOptions& Defaults() { return m_Defaults; }

  // Main thread. The completion runs exactly once, on the main thread, unless the request is
  // cancelled or the service is destroyed first. An address that is not http:// or https://
  // fails like any other request (its completion runs with an error).
  Id Get(std::string url, Completion done);
  Id Get(std::string url, Completion done, const WebRequestOptions& options);
  // Main thread. The completion will not run; cancelling a finished or unknown id does nothing.
  void Cancel(Id id);
  // Requests sent whose completions have not run yet.
  std::size_t InFlight() const;

  struct Request;

private:
  void Run();

  MainThreadDispatcher& m_Dispatcher;
  WebRequestOptions m_Defaults;
  mutable std::mutex m_Mutex;
  std::vector<std::shared_ptr<Request>> m_Incoming;  // waiting for the worker
  std::vector<std::shared_ptr<Request>> m_Live;      // sent, completion not run
  bool m_Stop = false;
  Id m_NextId = 1;
  void* m_Multi = nullptr;  // CURLM*, touched by the worker only after construction
  std::thread m_Worker;
};

}  // namespace engine
