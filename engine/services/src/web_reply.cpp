/*
 * Holds the request rules that need no network code: which addresses are refused before sending,
 * and how the outcome of a transfer becomes a WebReply.
 */
#include <cctype>

#include "engine/services/web_request.h"

namespace engine {

std::string RefusedAddressReason(std::string_view url) {
  auto startsWith = [url](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return "not an http or https address";
  for (char c : url) {
    // Without the cast, bytes from 0x80 up could be negative and count as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return "the address holds a space or a control character";
  }
  return {};
}

bool ReplyTooLarge(std::size_t received, std::size_t announced, std::size_t limit) {
  // A reply of exactly limit bytes passes.
  return received > limit || announced > limit;
}

WebReply FinishReply(std::string url, long status, std::string contentType, std::string body, bool tooLarge,
                     std::size_t limit, std::string transportError) {
  WebReply reply;
  reply.Url = std::move(url);
  reply.Status = status;
  reply.ContentType = std::move(contentType);
  // Size comes first, so a transfer aborted for its size reports that and not the transport error
  // the abort caused.
  if (tooLarge || ReplyTooLarge(body.size(), 0, limit)) {
    reply.Error = "reply larger than " + std::to_string(limit) + " bytes";
    return reply;  // part of a reply is no reply
  }
  if (!transportError.empty()) {
    reply.Error = std::move(transportError);
    return reply;
  }
  // Status 404 sets "HTTP error 404" and still keeps the body below.
  if (status >= 400)
    reply.Error = "HTTP error " + std::to_string(status);
  else if (status == 0)
    reply.Error = "no HTTP reply";
  reply.Body = std::move(body);
  return reply;
}

}  // namespace engine
