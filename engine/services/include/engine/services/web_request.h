#pragma once
// The web-request service: HTTP(S) GET requests, on libcurl on the desktop and the phone and on
// the browser's fetch (emscripten_fetch) in the web build.
//
//   WebRequestService web(services.Dispatcher());   one per program, made at start-up
//   web.Get(url, [](WebReply& reply){ ... });       completion runs on the main thread
//
// Requests run on one worker thread (curl's multi interface, so a slow server holds up no other
// request) and complete through the main-thread dispatcher, at the start of a later frame. A
// failure is an error text in the reply, never an exception. Every request is bounded: connect
// and total time-outs, a low-speed limit, a maximum reply size enforced as the bytes arrive,
// a bounded number of redirects, HTTP and HTTPS only (after redirects too), TLS verified.
//
// In the browser the page's rules come on top: another origin answers only with CORS headers
// (Access-Control-Allow-Origin), a plain-http address from an https page is blocked (mixed
// content), and the browser follows redirects and checks certificates itself. The connect and
// low-speed limits have no counterpart there; the total time-out and the size limit hold.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

// The rules both backends share. Whether a request for url is refused before it is sent (any
// address that is not http:// or https://); the reason, empty when it may go.
std::string RefusedAddressReason(std::string_view url);
// Whether a reply has gone past the limit: received bytes so far, or the length the server
// announced (0 when it announced none).
bool ReplyTooLarge(std::size_t received, std::size_t announced, std::size_t limit);
// What a finished transfer is to the caller: a transport error (non-empty transportError, or a
// reply too large) drops the body; an HTTP status of 400 and above is an error that keeps it; no
// status at all is an error.
WebReply FinishReply(std::string url, long status, std::string contentType, std::string body, bool tooLarge,
                     std::size_t limit, std::string transportError);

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
  MainThreadDispatcher& m_Dispatcher;
  WebRequestOptions m_Defaults;
  std::vector<std::shared_ptr<Request>> m_Live;  // sent, completion not run
  Id m_NextId = 1;
#ifndef __EMSCRIPTEN__
  // curl's worker; the browser's fetch needs none.
  void Run();
  mutable std::mutex m_Mutex;
  std::vector<std::shared_ptr<Request>> m_Incoming;  // waiting for the worker
  bool m_Stop = false;
  void* m_Multi = nullptr;  // CURLM*, touched by the worker only after construction
  std::thread m_Worker;
#endif
};

}  // namespace engine
