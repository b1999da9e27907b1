#pragma once
// LoadImageMgr: remote pictures by URL, fetched once per installation. Two caches: a map in
// memory for the life of the process, and PNG files under "<persistent data folder>/pics",
// each named by the MD5 digest of its URL, written atomically. The files are kept under a size
// quota: writing a new one first removes the oldest until it fits. Main thread only.
//
//   LoadImageMgr::instance().LoadImage(url, [](LoadImageMgr::Texture t) { ... }, owner);
//
// A "texture" is the decoded picture (RGBA pixels, readable); the renderer uploads it when it
// draws it. Every picture, from the network or from a cache file, is decoded under the picture
// codec's limits.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/services/picture_codec.h"

namespace game {

class LoadImageMgr {
public:
  using Texture = std::shared_ptr<const engine::Picture>;

  static LoadImageMgr& instance();

  // Delivers the picture of url to loadEnd at most once: at once from memory, else from the
  // cache file (read and decoded in this call), else once the download completes. Never on
  // failure. With an owner, nothing is delivered once the owner is destroyed.
  void LoadImage(const std::string& url, std::function<void(Texture)> loadEnd, engine::Ref<engine::Object> owner = {});
  // One GET of url; downloadEnd runs once, on the main thread, with the decoded picture or
  // (false, nothing). A failure writes "<error text>: <url>" to the log.
  void DownloadImage(const std::string& url, std::function<void(bool ok, Texture texture)> downloadEnd);

  // The cache key of a URL: the 32-character lowercase MD5 digest of its UTF-8 bytes.
  static std::string GetMD5(const std::string& msg);
  // Re-encodes the picture as PNG and writes the cache file of url, under the quota. A failure
  // is logged; the picture stays in memory only.
  void Save2LocalPath(const std::string& url, const Texture& texture);
  // The cache folder, created when missing.
  std::string GetLocalPath();

  const std::map<std::string, Texture>& imageDic() const { return m_ImageDic; }
  std::uint64_t QuotaBytes() const { return m_QuotaBytes; }
  void SetQuotaBytes(std::uint64_t bytes) { m_QuotaBytes = bytes; }
  // The limits pictures are decoded under; the reply size limit follows MaxInputBytes.
  engine::PictureLimits Limits;

  // Forgets the memory map, as a program restart would (tests, the runner).
  void ResetForRestart() { m_ImageDic.clear(); }
  // Low memory: forgets the pictures nothing else holds (the cache files keep them). Returns how
  // many were forgotten.
  std::size_t DropUnusedMemory();

private:
  LoadImageMgr();
  // The decoded cache file of url, or nothing (logged) when it cannot be read or decoded.
  Texture ReadCacheFile(const std::string& path);
  void Remember(const std::string& url, const Texture& texture);
  // Removes the oldest cache files until incoming more bytes fit; false when they never can.
  bool MakeRoom(const std::string& folder, const std::string& replacing, std::uint64_t incoming);

  static std::unique_ptr<LoadImageMgr> s_Instance;
  std::map<std::string, Texture> m_ImageDic;
  std::uint64_t m_QuotaBytes;
};

}  // namespace game
