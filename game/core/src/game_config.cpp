/*
 * Keeps two session flags, caches the player's settings in front of the preference store, and
 * turns save text into its encrypted form and back. A setting is fetched from the preferences on
 * first use and then served from its cache, while a write updates both. Encryption is DES in CBC
 * mode with PKCS#7 padding, written out as Base64; decryption walks the same steps backwards and
 * hands back its input unchanged as soon as one of them does not fit. The key text and IV come
 * from the cipher settings header and are set up once. The check for a save waits for the shared
 * save writer first.
 */
#include "game/core/game_config.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cmath>
#include <filesystem>

#include "engine/core/det_math.h"
#include "engine/services/paths.h"
#include "engine/services/services.h"
#include "game/core/save_cipher_settings.h"
#include "game/core/save_writer.h"

namespace game {

bool GameConfig::IsContinue = false;
bool GameConfig::IsInGame = false;

namespace {

// The settings' caches: -1 until first read.
struct SettingCache {
  const char* Key;
  float Value = -1.0f;
};
SettingCache g_MasterVolume{"MasterVolume"};
SettingCache g_BGMVolume{"BGMVolume"};
SettingCache g_SFXVolume{"SFXVolume"};
SettingCache g_Sensitivity{"Sensitivity"};

float ReadSetting(SettingCache& cache) {
  // Any negative value counts as not read yet, so the cache only holds for settings of zero or
  // more; a negative one would be fetched again on every call.
  if (cache.Value < 0.0f) cache.Value = engine::Services::Get().Prefs().GetFloat(cache.Key, 1.0f);
  return cache.Value;
}

void WriteSetting(SettingCache& cache, float value) {
  cache.Value = value;
  engine::Services::Get().Prefs().SetFloat(cache.Key, value);
}

// Two digits make a byte, the high half first: "1f" gives 1 * 16 + 15 = 31. Both letter cases are
// accepted.
std::array<std::uint8_t, 8> ParseIv(const char* hex) {
  std::array<std::uint8_t, 8> iv{};
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < iv.size(); ++i) {
    int hi = hex[2 * i] ? nibble(hex[2 * i]) : -1;
    // The low digit is looked at only when the high one was valid, so a string that ends early
    // stops the loop instead of being read past its terminator.
    int lo = (hi >= 0 && hex[2 * i + 1]) ? nibble(hex[2 * i + 1]) : -1;
    if (hi < 0 || lo < 0) break;  // cannot happen: the build refuses a malformed setting
    iv[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return iv;
}

// The UTF-8 bytes of the first n code points of text.
std::string FirstCodePoints(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  std::size_t count = 0;
  while (i < text.size() && count < n) {
    auto lead = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is
    // 0xE, so three. A byte that cannot start a sequence counts as one code point, so the loop
    // always advances.
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    i += len;
    ++count;
  }
  // A sequence cut off at the end of the text can carry i past the size, hence the limit.
  return text.substr(0, std::min(i, text.size()));
}

bool MakeKey(const std::string& keyBytes, des_ctx& ctx) {
  // The length is in bytes, so eight code points make a key only when each of them is a single
  // byte.
  if (keyBytes.size() != DES_KEY_SIZE) return false;
  return des_set_key(&ctx, reinterpret_cast<const std::uint8_t*>(keyBytes.data())) == 1;
}

// Strict standard Base64: the alphabet, length a multiple of 4, at most two '=' at the end.
bool IsStrictBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return false;
  std::size_t pad = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (c == '=') {
      ++pad;
      continue;
    }
    // Once a '=' has been seen nothing but '=' may follow, so "AB=C" is refused although its
    // length is right.
    if (!alpha || pad > 0) return false;
  }
  return pad <= 2;
}

}  // namespace

const std::array<std::uint8_t, 8>& GameConfig::SaveIv() {
  // A function-local static is initialised once, even when several threads arrive here together.
  static const std::array<std::uint8_t, 8> iv = ParseIv(settings::SaveIvHex);
  return iv;
}

const std::string& GameConfig::SaveKeyText() {
  static const std::string key = settings::SaveKeyText;
  return key;
}

float GameConfig::MasterVolume() { return ReadSetting(g_MasterVolume); }
void GameConfig::SetMasterVolume(float value) { WriteSetting(g_MasterVolume, value); }
float GameConfig::BGMVolume() { return ReadSetting(g_BGMVolume); }
void GameConfig::SetBGMVolume(float value) { WriteSetting(g_BGMVolume, value); }
float GameConfig::SFXVolume() { return ReadSetting(g_SFXVolume); }
void GameConfig::SetSFXVolume(float value) { WriteSetting(g_SFXVolume, value); }
float GameConfig::Sensitivity() { return ReadSetting(g_Sensitivity); }
void GameConfig::SetSensitivity(float value) { WriteSetting(g_Sensitivity, value); }

// Marks all four settings as unread, so the next getter goes back to the preferences. Needed when
// the stored values change without passing through the setters.
void GameConfig::ResetSettingsCache() {
  for (SettingCache* c : {&g_MasterVolume, &g_BGMVolume, &g_SFXVolume, &g_Sensitivity}) c->Value = -1.0f;
}

std::string GameConfig::GetLean(std::string_view key) { return engine::Services::Get().Lang().Get(key, key); }

float GameConfig::LinearToDecibel(float linearVolume) {
  // The logarithm of zero has no finite value, so silence gets a fixed floor. Otherwise 1 gives 0
  // dB and 0.1 gives 20 * -1 = -20 dB.
  if (linearVolume == 0.0f) return -144.0f;
  return 20.0f * engine::DetMath::Log10(linearVolume);
}

std::string GameConfig::CharacterPath() {
  return engine::Paths::PersistentDataPath() + "/BurrakData/CharacterData.txt";
}
std::string GameConfig::OreSavePath() { return engine::Paths::PersistentDataPath() + "/BurrakData/OreData.txt"; }

bool GameConfig::HasSave() {
  SaveWriter::Shared().WaitIdle();  // a save being written is a save
  std::error_code ec;
  // The ore file alone decides, which is why SaveStore::DeleteAll removes it before the others. An
  // error while looking counts as no save.
  return std::filesystem::is_regular_file(OreSavePath(), ec);
}

std::string GameConfig::EncryptDES(const std::string& encryptString, const std::string& encryptKey) {
  des_ctx ctx;
  if (!MakeKey(FirstCodePoints(encryptKey, 8), ctx)) return encryptString;
  // PKCS#7: always 1 to 8 bytes of padding, each holding the count.
  const std::size_t padding = DES_BLOCK_SIZE - encryptString.size() % DES_BLOCK_SIZE;
  // Five bytes of text get three bytes of value 3; sixteen get a whole extra block of 8s, so the
  // last byte is padding in every case and can be removed without doubt.
  std::string plain = encryptString;
  plain.append(padding, static_cast<char>(padding));
  std::string cipher(plain.size(), '\0');
  // CBC overwrites the IV buffer as it goes, so it works on a copy; the shared one has to be the
  // same for the next call.
  std::array<std::uint8_t, 8> iv = SaveIv();
  cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, iv.data(), plain.size(),
              reinterpret_cast<std::uint8_t*>(cipher.data()), reinterpret_cast<const std::uint8_t*>(plain.data()));
  std::string out(BASE64_ENCODE_RAW_LENGTH(cipher.size()), '\0');
  base64_encode_raw(out.data(), cipher.size(), reinterpret_cast<const std::uint8_t*>(cipher.data()));
  return out;
}

// Text that was never encrypted comes back as it is, since each failed check returns the original
// string, whitespace included. The caller cannot tell from the result which of the two happened;
// the parser that gets the text has to.
std::string GameConfig::DecryptDES(const std::string& decryptString, const std::string& decryptKey) {
  des_ctx ctx;
  if (!MakeKey(decryptKey, ctx)) return decryptString;
  // Editors and other encoders break Base64 into lines or pad it with spaces; those are not part
  // of the text, as most decoders agree.
  std::string text;
  text.reserve(decryptString.size());
  for (char c : decryptString)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') text.push_back(c);
  if (!IsStrictBase64(text)) return decryptString;
  std::string cipher(BASE64_DECODE_LENGTH(text.size()), '\0');
  base64_decode_ctx b64;
  base64_decode_init(&b64);
  std::size_t length = cipher.size();
  if (!base64_decode_update(&b64, &length, reinterpret_cast<std::uint8_t*>(cipher.data()), text.size(), text.data()) ||
      !base64_decode_final(&b64))
    return decryptString;
  // The buffer was sized for the longest possible result. Twelve characters ending in one '='
  // decode to just eight bytes.
  cipher.resize(length);
  if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return decryptString;
  std::string plain(cipher.size(), '\0');
  std::array<std::uint8_t, 8> iv = SaveIv();
  cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE, iv.data(), cipher.size(),
              reinterpret_cast<std::uint8_t*>(plain.data()), reinterpret_cast<const std::uint8_t*>(cipher.data()));
  const auto padding = static_cast<unsigned char>(plain.back());
  // The count is checked before it is used: a larger one could put the start of the loop below
  // before the beginning of the text. A wrong key or altered data often shows up here.
  if (padding < 1 || padding > DES_BLOCK_SIZE) return decryptString;
  for (std::size_t i = plain.size() - padding; i < plain.size(); ++i)
    if (static_cast<unsigned char>(plain[i]) != padding) return decryptString;
  plain.resize(plain.size() - padding);
  return plain;
}

}  // namespace game
