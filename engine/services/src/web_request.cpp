// The desktop's and the phone's backend; the web build has web_request_fetch.cpp.
#ifndef __EMSCRIPTEN__

#include "engine/services/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "engine/services/dispatcher.h"

namespace engine {

// One request, shared by the main thread and the worker. m_Live, the worker's lists and the queued
// completion each hold a shared_ptr, so it lasts until the last of them lets go. The address,
// options and completion are filled in before the request is handed over under m_Mutex; Cancelled
// is atomic because both threads use it afterwards.
struct WebRequestService::Request {
  Id RequestId = 0;
  std::string Url;
  WebRequestOptions Options;
  Completion Done;
  std::atomic<bool> Cancelled{false};
  bool Finished = false;  // main thread: the completion ran or was dropped

  // Worker only.
  CURL* Easy = nullptr;
  std::string Body;
  bool TooLarge = false;
  char ErrorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

WebRequestService* g_Web = nullptr;
// curl's global set-up runs once per process, even if services are created one after another.
std::once_flag g_CurlInit;

CURLM* Multi(void* multi) { return static_cast<CURLM*>(multi); }

// libcurl calls this on the worker as body bytes arrive. Body never grows past the limit, so the
// subtraction cannot wrap: with a limit of 100 and 90 bytes held, a chunk of 10 is taken and one
// of 11 aborts the transfer.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* request = static_cast<WebRequestService::Request*>(user);
  const std::size_t bytes = size * count;
  // libcurl does not stop a body of unknown length by itself; this is where the size limit holds.
  if (bytes > request->Options.MaxReplyBytes - request->Body.size()) {
    request->TooLarge = true;
    return 0;  // any count other than bytes aborts the transfer
  }
  request->Body.append(data, bytes);
  return bytes;
}

std::string LimitText(std::size_t bytes) { return "reply larger than " + std::to_string(bytes) + " bytes"; }

// Sets up the transfer; false (with the error in the request) when curl refuses it.
bool Prepare(WebRequestService::Request& r) {
  r.Easy = curl_easy_init();
  if (!r.Easy) {
    std::snprintf(r.ErrorBuffer, sizeof(r.ErrorBuffer), "cannot create a transfer");
    return false;
  }
  const WebRequestOptions& o = r.Options;
  CURL* e = r.Easy;
  bool ok = true;
  // One refused option fails the whole request, so a transfer never starts with a limit, protocol
  // or TLS setting missing.
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(e, CURLOPT_URL, r.Url.c_str()));
  set(curl_easy_setopt(e, CURLOPT_PRIVATE, &r));
  set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.ErrorBuffer));
  set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(o.MaxRedirects)));
  set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.ConnectTimeout.count())));
  set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(o.TotalTimeout.count())));
  set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, o.LowSpeedBytesPerSecond));
  set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(o.LowSpeedTime.count())));
  set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.MaxReplyBytes)));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(e, CURLOPT_USERAGENT, "Burrak/0.1"));
  set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody));
  set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &r));
  // Used only when curl left no text of its own, so its more exact message wins.
  if (!ok && !r.ErrorBuffer[0]) std::snprintf(r.ErrorBuffer, sizeof(r.ErrorBuffer), "cannot set up the transfer");
  return ok;
}

// Must run before Release: status and content type are read from the easy handle, and the type
// string belongs to it until copied. The body is moved out of the request, so this is called once
// for each.
WebReply MakeReply(WebRequestService::Request& r, CURLcode result) {
  WebReply reply;
  reply.Url = r.Url;
  if (r.Easy) {
    long status = 0;
    curl_easy_getinfo(r.Easy, CURLINFO_RESPONSE_CODE, &status);
    reply.Status = status;
    char* type = nullptr;
    if (curl_easy_getinfo(r.Easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) reply.ContentType = type;
  }
  if (result != CURLE_OK) {
    // When WriteBody aborts, curl reports only a write error, and TooLarge tells the real cause.
    // The other code comes when the size is known to curl to be over the limit. Both must be
    // tested before the general error text.
    if (r.TooLarge || result == CURLE_FILESIZE_EXCEEDED)
      reply.Error = LimitText(r.Options.MaxReplyBytes);
    else if (r.ErrorBuffer[0])
      reply.Error = r.ErrorBuffer;
    else
      reply.Error = curl_easy_strerror(result);
    r.Body.clear();  // part of a reply is no reply
  } else if (reply.Status >= 400) {
    reply.Error = "HTTP error " + std::to_string(reply.Status);
  } else if (reply.Status == 0) {
    reply.Error = "no HTTP reply";
  }
  reply.Body = std::move(r.Body);
  return reply;
}

// attached says whether the handle was added to multi; an added one has to be removed before it is
// cleaned up. Clearing Easy makes a second call harmless.
void Release(CURLM* multi, WebRequestService::Request& r, bool attached) {
  if (!r.Easy) return;
  if (attached) curl_multi_remove_handle(multi, r.Easy);
  curl_easy_cleanup(r.Easy);
  r.Easy = nullptr;
}

}  // namespace

WebRequestService::WebRequestService(MainThreadDispatcher& dispatcher) : m_Dispatcher(dispatcher) {
  std::call_once(g_CurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  m_Multi = curl_multi_init();
  assert(!g_Web && "one web-request service at a time");
  g_Web = this;
  // Started last, because Run reads m_Multi straight away.
  m_Worker = std::thread([this] { Run(); });
}

WebRequestService::~WebRequestService() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Set under the mutex that Run holds when it tests it. The wake-up then ends the worker's poll
    // early, and the multi handle is cleaned up only after the join, since the worker uses it
    // until it exits.
    m_Stop = true;
  }
  curl_multi_wakeup(Multi(m_Multi));
  m_Worker.join();
  // After the join no further completion can be queued. Those already queued hold the request and
  // not the service, so they can run later, see the flag and do nothing.
  for (auto& r : m_Live) r->Cancelled = true;  // their completions may already wait in the dispatcher
  curl_multi_cleanup(Multi(m_Multi));
  if (g_Web == this) g_Web = nullptr;
}

WebRequestService* WebRequestService::TryGet() { return g_Web; }

WebRequestService::Id WebRequestService::Get(std::string url, Completion done) {
  return Get(std::move(url), std::move(done), m_Defaults);
}

WebRequestService::Id WebRequestService::Get(std::string url, Completion done, const WebRequestOptions& options) {
  auto request = std::make_shared<Request>();
  request->Url = std::move(url);
  request->Options = options;
  request->Done = std::move(done);
  // Finished and cancelled requests leave m_Live only here, on the next Get.
  std::erase_if(m_Live, [](const std::shared_ptr<Request>& r) { return r->Finished || r->Cancelled; });
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    request->RequestId = m_NextId++;
    m_Incoming.push_back(request);
  }
  m_Live.push_back(request);
  // Without this the new request could wait out the worker's poll, up to 500 ms.
  curl_multi_wakeup(Multi(m_Multi));
  return request->RequestId;
}

// Only sets the flag. The worker drops the transfer on its next pass, and a completion already
// queued checks the flag before it calls Done.
void WebRequestService::Cancel(Id id) {
  for (auto& r : m_Live)
    if (r->RequestId == id) r->Cancelled = true;
  curl_multi_wakeup(Multi(m_Multi));
}

std::size_t WebRequestService::InFlight() const {
  // Counted instead of taking the size, because ended requests stay in the list until the next
  // Get.
  return static_cast<std::size_t>(std::count_if(
      m_Live.begin(), m_Live.end(), [](const std::shared_ptr<Request>& r) { return !r->Finished && !r->Cancelled; }));
}

// The worker's loop: take new requests, start them, drop cancelled ones, let curl move data, hand
// over what finished, then sleep until there is more to do. Easy handles are created, used and
// freed on this thread only.
void WebRequestService::Run() {
  CURLM* multi = Multi(m_Multi);
  std::vector<std::shared_ptr<Request>> active;

  auto complete = [this](const std::shared_ptr<Request>& r, WebReply reply) {
    m_Dispatcher.Enqueue([r, reply = std::move(reply)]() mutable {
      if (r->Finished) return;
      // Set before the call, so InFlight asked from inside the completion no longer counts this
      // request.
      r->Finished = true;
      if (r->Cancelled || !r->Done) return;
      // Moved to a local, so the captures go when the call ends although m_Live may keep the
      // request longer.
      Completion done = std::move(r->Done);
      done(reply);
    });
  };

  for (;;) {
    std::vector<std::shared_ptr<Request>> incoming;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (m_Stop) break;
      // Swapped out, so the lock is not held during curl calls and Get does not wait for them.
      incoming.swap(m_Incoming);
    }
    for (auto& r : incoming) {
      if (r->Cancelled) continue;
      if (!Prepare(*r) || curl_multi_add_handle(multi, r->Easy) != CURLM_OK) {
        // The code given here only supplies fallback text; a message Prepare left in the buffer is
        // used first. The handle never joined multi, hence false below.
        WebReply reply = MakeReply(*r, CURLE_FAILED_INIT);
        Release(multi, *r, false);
        complete(r, std::move(reply));
        continue;
      }
      active.push_back(r);
    }
    // Done before curl runs, so a request seen as cancelled here receives no more data.
    std::erase_if(active, [multi](const std::shared_ptr<Request>& r) {
      if (!r->Cancelled) return false;
      Release(multi, *r, true);
      return true;
    });

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Request* raw = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
      // Copied now, because the message is no longer valid once its handle is removed from multi.
      const CURLcode result = message->data.result;
      auto it = std::find_if(active.begin(), active.end(), [raw](const auto& r) { return r.get() == raw; });
      if (it == active.end()) continue;
      // Keeps the request alive across the erase, which drops the worker's own reference.
      std::shared_ptr<Request> r = *it;
      active.erase(it);
      WebReply reply = MakeReply(*r, result);
      Release(multi, *r, true);
      complete(r, std::move(reply));
    }
    // Sleeps at most 500 ms, and less on socket activity, a curl time-out or a wake-up from Get,
    // Cancel or the destructor.
    curl_multi_poll(multi, nullptr, 0, 500, nullptr);
  }

  // On stop, transfers under way are released without a completion.
  for (auto& r : active) Release(multi, *r, true);
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
