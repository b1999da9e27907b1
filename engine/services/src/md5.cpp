/*
 * Computes the MD5 digest of a byte string with nettle and returns it as 32 lowercase hex digits,
 * high nibble first, so the byte 0x0A becomes "0a".
 */
#include "engine/services/md5.h"

#include <nettle/md5.h>

#include <cstdint>

namespace engine {

std::string Md5Hex(std::string_view bytes) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * MD5_DIGEST_SIZE);
  for (std::uint8_t b : digest) {
    out.push_back(Hex[b >> 4]);
    out.push_back(Hex[b & 0xF]);
  }
  return out;
}

}  // namespace engine
