#pragma once
// MD5 digests, for naming cached files after what they hold (not for anything secret).

#include <string>
#include <string_view>

namespace engine {

// The 32-character lowercase hexadecimal MD5 digest of bytes.
std::string Md5Hex(std::string_view bytes);

}  // namespace engine
