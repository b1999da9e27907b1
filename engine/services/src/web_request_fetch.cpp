// The web build's backend: the browser's fetch through emscripten_fetch. Requests start and
// complete on the main thread (the browser calls back between frames); completions still go
// through the dispatcher, so they run at the start of a later frame as on the desktop.
#ifdef __EMSCRIPTEN__

#include <emscripten/fetch.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/services/dispatcher.h"
#include "engine/services/web_request.h"

namespace engine {

struct WebRequestService::Request : std::enable_shared_from_this<WebRequestService::Request> {
  Id RequestId = 0;
  std::string Url;
  WebRequestOptions Options;
  Completion Done;
  std::atomic<bool> Cancelled{false};
  bool Finished = false;
  MainThreadDispatcher* Dispatcher = nullptr;
  emscripten_fetch_t* Fetch = nullptr;  // while the browser runs it
  bool TooLarge = false;
};

namespace {

using Request = WebRequestService::Request;

WebRequestService* g_Web = nullptr;

// Hands the reply to the dispatcher; the completion runs at the start of a later frame.
void Deliver(const std::shared_ptr<Request>& r, WebReply reply) {
  r->Dispatcher->Enqueue([r, reply = std::move(reply)]() mutable {
    if (r->Finished) return;
    r->Finished = true;
    if (r->Cancelled || !r->Done) return;
    WebRequestService::Completion done = std::move(r->Done);
    done(reply);
  });
}

// Ends a transfer the browser still runs. emscripten_fetch_close calls onerror at once for a
// transfer in flight, so the request is detached first and that call finds nothing.
void Abandon(Request& r) {
  emscripten_fetch_t* fetch = std::exchange(r.Fetch, nullptr);
  if (!fetch) return;
  fetch->userData = nullptr;
  emscripten_fetch_close(fetch);
}

std::string ContentTypeOf(emscripten_fetch_t* fetch) {
  const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length == 0) return {};
  std::string headers(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
  headers.resize(std::strlen(headers.c_str()));
  std::string lower = headers;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t at = lower.find("content-type:");
  if (at == std::string::npos) return {};
  std::size_t start = at + 13;
  while (start < headers.size() && headers[start] == ' ') ++start;
  const std::size_t end = headers.find_first_of("\r\n", start);
  return headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// onsuccess and onerror: the transfer is over (whatever its status).
void TransferOver(emscripten_fetch_t* fetch, bool transferOk) {
  auto* raw = static_cast<Request*>(fetch->userData);
  if (!raw) return;  // abandoned: Abandon closes it
  std::shared_ptr<Request> r = raw->shared_from_this();
  r->Fetch = nullptr;
  const std::size_t limit = r->Options.MaxReplyBytes;
  const auto received = static_cast<std::size_t>(fetch->numBytes);
  const bool tooLarge = r->TooLarge || ReplyTooLarge(received, 0, limit);
  std::string body;
  if (transferOk && !tooLarge && fetch->data && received > 0) body.assign(fetch->data, received);
  std::string error;
  // No status: the browser refused (the network, the server's CORS headers, mixed content) or
  // the time ran out.
  if (!transferOk && fetch->status == 0) error = "no reply (network, CORS or time-out)";
  WebReply reply =
      FinishReply(r->Url, fetch->status, ContentTypeOf(fetch), std::move(body), tooLarge, limit, std::move(error));
  emscripten_fetch_close(fetch);
  Deliver(r, std::move(reply));
}

void Progress(emscripten_fetch_t* fetch) {
  auto* raw = static_cast<Request*>(fetch->userData);
  if (!raw || raw->TooLarge) return;
  const auto received = static_cast<std::size_t>(fetch->dataOffset + fetch->numBytes);
  if (!ReplyTooLarge(received, static_cast<std::size_t>(fetch->totalBytes), raw->Options.MaxReplyBytes)) return;
  // The browser does not stop a large body by itself: it ends here, as with curl. Closed from
  // the dispatcher, not inside the browser's own progress call.
  raw->TooLarge = true;
  std::shared_ptr<Request> r = raw->shared_from_this();
  r->Dispatcher->Enqueue([r] {
    if (!r->Fetch) return;
    Abandon(*r);
    if (r->Finished) return;
    r->Finished = true;
    if (r->Cancelled || !r->Done) return;
    WebReply reply = FinishReply(r->Url, 0, {}, {}, true, r->Options.MaxReplyBytes, {});
    WebRequestService::Completion done = std::move(r->Done);
    done(reply);
  });
}

}  // namespace

WebRequestService::WebRequestService(MainThreadDispatcher& dispatcher) : m_Dispatcher(dispatcher) {
  assert(!g_Web && "one web-request service at a time");
  g_Web = this;
}

WebRequestService::~WebRequestService() {
  for (auto& r : m_Live) {
    r->Cancelled = true;  // a completion may already wait in the dispatcher
    Abandon(*r);
  }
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
  request->Dispatcher = &m_Dispatcher;
  request->RequestId = m_NextId++;
  std::erase_if(m_Live, [](const std::shared_ptr<Request>& r) { return r->Finished || r->Cancelled; });
  m_Live.push_back(request);

  const std::string refused = RefusedAddressReason(request->Url);
  if (!refused.empty()) {
    Deliver(request, FinishReply(request->Url, 0, {}, {}, false, options.MaxReplyBytes, refused));
    return request->RequestId;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max<long long>(1, options.TotalTimeout.count()));
  attr.userData = request.get();  // m_Live keeps it alive while the browser runs it
  attr.onsuccess = [](emscripten_fetch_t* fetch) { TransferOver(fetch, true); };
  attr.onerror = [](emscripten_fetch_t* fetch) { TransferOver(fetch, false); };
  attr.onprogress = &Progress;
  request->Fetch = emscripten_fetch(&attr, request->Url.c_str());
  if (!request->Fetch)
    Deliver(request, FinishReply(request->Url, 0, {}, {}, false, options.MaxReplyBytes,
                                 "the browser would not start the request"));
  return request->RequestId;
}

void WebRequestService::Cancel(Id id) {
  for (auto& r : m_Live)
    if (r->RequestId == id) {
      r->Cancelled = true;
      Abandon(*r);
    }
}

std::size_t WebRequestService::InFlight() const {
  return static_cast<std::size_t>(std::count_if(
      m_Live.begin(), m_Live.end(), [](const std::shared_ptr<Request>& r) { return !r->Finished && !r->Cancelled; }));
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
