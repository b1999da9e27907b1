/*
 * Fetches pictures by URL from three places in turn: a map in memory, PNG files in a folder, and
 * the network. LoadImage hands the first good picture to the callback; a downloaded one is also
 * put in the map and saved under the MD5 of its URL. MakeRoom keeps the folder within the quota by
 * deleting old files before a write, and DropUnusedMemory clears pictures from the map that
 * nothing else holds.
 */
#include "game/host/load_image_mgr.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/md5.h"
#include "engine/services/paths.h"
#include "engine/services/web_request.h"
#include "game/host/host_settings.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// A cache file's name: 32 lowercase hex digits and ".png". Nothing else in the folder is ours.
bool IsCacheFileName(const std::string& name) {
  // The size test comes first because it makes position 32 valid for the compare and for the range
  // below.
  if (name.size() != 36 || name.compare(32, 4, ".png") != 0) return false;
  return std::all_of(name.begin(), name.begin() + 32,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::unique_ptr<LoadImageMgr> LoadImageMgr::s_Instance;

LoadImageMgr::LoadImageMgr() : m_QuotaBytes(HostSettings::Current().PictureCacheQuotaBytes) {}

LoadImageMgr& LoadImageMgr::instance() {
  if (!s_Instance) s_Instance.reset(new LoadImageMgr());
  return *s_Instance;
}

std::string LoadImageMgr::GetMD5(const std::string& msg) { return engine::Md5Hex(msg); }

std::string LoadImageMgr::GetLocalPath() {
  const std::string folder = engine::Paths::PersistentDataPath() + "/pics";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) engine::Log::Line("Cannot create ", folder, ": ", ec.message());
  }
  return folder;
}

void LoadImageMgr::LoadImage(const std::string& url, std::function<void(Texture)> loadEnd,
                             engine::Ref<engine::Object> owner) {
  // Notes whether an owner was passed at all. When the picture arrives, an empty owner means
  // either that none was given, and loadEnd runs, or that it was destroyed meanwhile, and loadEnd
  // is dropped.
  const bool owned = static_cast<bool>(owner);
  auto deliver = [owner, owned, loadEnd = std::move(loadEnd)](const Texture& texture) {
    if (owned && !owner) return;
    if (loadEnd) loadEnd(texture);
  };

  // A hit in memory or on disk calls loadEnd before LoadImage returns, so callers must be ready
  // for the callback at once.
  if (auto it = m_ImageDic.find(url); it != m_ImageDic.end()) {
    deliver(it->second);
    return;
  }

  const std::string path = GetLocalPath() + "/" + GetMD5(url) + ".png";
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    if (Texture texture = ReadCacheFile(path)) {
      deliver(texture);
      Remember(url, texture);
      return;
    }
    // A cache file that cannot be read falls through to the network, which rewrites it.
  }

  // The reply may come after LoadImage has returned, so url and deliver are captured by value. On
  // failure loadEnd is not called; DownloadImage logs the reason.
  DownloadImage(url, [this, url, deliver](bool ok, Texture texture) {
    if (!ok) return;
    deliver(texture);
    Remember(url, texture);
    Save2LocalPath(url, texture);
  });
}

void LoadImageMgr::DownloadImage(const std::string& url, std::function<void(bool ok, Texture texture)> downloadEnd) {
  engine::WebRequestService* web = engine::WebRequestService::TryGet();
  if (!web) {
    if (downloadEnd) downloadEnd(false, nullptr);
    engine::Log::Line("no web service: ", url);
    return;
  }
  engine::WebRequestOptions options = web->Defaults();
  options.MaxReplyBytes = Limits.MaxInputBytes;
  // The callback captures this copy instead of the manager, so a reply is decoded with the limits
  // in force when the request was sent.
  const engine::PictureLimits limits = Limits;
  web->Get(
      url,
      [limits, downloadEnd = std::move(downloadEnd)](engine::WebReply& reply) {
        std::string error = reply.Error;
        Texture texture;
        if (error.empty()) {
          engine::PictureDecodeReport report;
          if (std::optional<engine::Picture> picture = engine::DecodePicture(reply.Body, limits, &report))
            texture = std::make_shared<const engine::Picture>(std::move(*picture));
          else
            error = std::string("picture refused (") + engine::PictureErrorName(report.Error) + "): " + report.Message;
        }
        if (downloadEnd) downloadEnd(texture != nullptr, texture);
        if (!texture) engine::Log::Line(error, ": ", reply.Url);
      },
      options);
}

LoadImageMgr::Texture LoadImageMgr::ReadCacheFile(const std::string& path) {
  std::optional<std::string> bytes = engine::ReadFile(path, Limits.MaxInputBytes);
  if (!bytes) {
    engine::Log::Line("cannot read the cached picture: ", path);
    return nullptr;
  }
  engine::PictureDecodeReport report;
  std::optional<engine::Picture> picture = engine::DecodePicture(*bytes, Limits, &report);
  if (!picture) {
    engine::Log::Line("cached picture refused (", engine::PictureErrorName(report.Error), "): ", path);
    return nullptr;
  }
  return std::make_shared<const engine::Picture>(std::move(*picture));
}

// emplace keeps an entry that is already there: if two downloads of one URL overlap, the texture
// that arrived first stays in the map.
void LoadImageMgr::Remember(const std::string& url, const Texture& texture) { m_ImageDic.emplace(url, texture); }

void LoadImageMgr::Save2LocalPath(const std::string& url, const Texture& texture) {
  if (!texture) return;
  std::string error;
  // Encodes the decoded picture anew instead of storing the received bytes, so the file matches
  // its .png name whatever format came in.
  std::optional<std::string> png = engine::EncodePng(*texture, &error);
  if (!png) {
    engine::Log::Line("Error: cannot encode the picture of ", url, ": ", error);
    return;
  }
  const std::string folder = GetLocalPath();
  const std::string name = GetMD5(url) + ".png";
  if (!MakeRoom(folder, name, png->size())) {
    engine::Log::Line("Error: the picture of ", url, " is larger than the picture cache");
    return;
  }
  if (!engine::WriteFileAtomic(folder + "/" + name, *png))
    engine::Log::Line("Error: cannot cache the picture of ", url);
}

// Deletes cache files, oldest write time first, until incoming fits. With a quota of 100, files of
// 40, 30 and 20 from the oldest on, and 35 incoming, the sum is 125; removing the 40 leaves 85 and
// the loop stops. The first test refuses a picture larger than the whole quota before anything is
// deleted.
bool LoadImageMgr::MakeRoom(const std::string& folder, const std::string& replacing, std::uint64_t incoming) {
  if (incoming > m_QuotaBytes) return false;
  struct Entry {
    fs::path Path;
    fs::file_time_type Time;
    std::uint64_t Size;
  };
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    // The file about to be replaced is neither counted nor deleted, since the write overwrites it.
    // Files with foreign names are left alone and do not count towards the quota.
    if (name == replacing || !IsCacheFileName(name) || !e.is_regular_file(ec)) continue;
    const std::uint64_t size = e.file_size(ec);
    if (ec) continue;
    entries.push_back({e.path(), e.last_write_time(ec), size});
    total += size;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Time < b.Time; });
  for (const Entry& e : entries) {
    if (total + incoming <= m_QuotaBytes) break;
    // A file that could not be removed stays in the total, so the final test can still fail after
    // the loop.
    if (fs::remove(e.Path, ec)) total -= e.Size;
  }
  return total + incoming <= m_QuotaBytes;
}

std::size_t LoadImageMgr::DropUnusedMemory() {
  // A use count of 1 means the map holds the last reference. A dropped picture can be read again
  // from its cache file at the next LoadImage. Returns the number dropped.
  return std::erase_if(m_ImageDic, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace game
