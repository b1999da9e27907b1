/*
 * Turns the character record and the ore list into JSON text and back, and moves that text to and
 * from encrypted files. Writing goes from ToJson to WriteSaveFile; reading goes from ReadSaveFile
 * through DecodeSaveText to one of the FromJson functions. Those check each member through Reader
 * and refuse the whole save at the first bad one, so a caller gets a complete record or none. The
 * reason for a refusal travels in the optional error string, which DescribeRefusal words for
 * display.
 */
#include "game/core/save_records.h"

#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/json_limits.h"
#include "game/core/game_config.h"

namespace game {
namespace {

// Members keep their order, and floats stay floats, so 0.1f is written "0.1" and reads back exact.
using SaveJson =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Save files are flat: a record, a list, a vector. Anything deeper is not ours.
constexpr int SaveMaxDepth = 8;
// 64 MiB, measured on the file as stored, before it is decrypted.
constexpr std::size_t SaveMaxBytes = 64u << 20;
// DescribeRefusal compares error texts with this one, so ParseObject must hand it on unchanged.
constexpr const char* NotASave = "are not a save";

// Reads members with a failure that sticks: after the first one, Member returns null, the getters
// return zero or false, and later reasons are dropped. Callers can therefore read a run of members
// and test Ok once. Object is a reference, so the document must outlive the Reader.
struct Reader {
  const SaveJson& Object;
  std::string* Error;
  bool Ok = true;

  const SaveJson* Member(const char* name) {
    if (!Ok) return nullptr;
    auto it = Object.find(name);
    if (it == Object.end()) {
      Fail(std::string("missing member \"") + name + "\"");
      return nullptr;
    }
    return &*it;
  }
  void Fail(std::string why) {
    if (Ok && Error) *Error = std::move(why);
    Ok = false;
  }
  int Int(const char* name) {
    const SaveJson* v = Member(name);
    if (!v) return 0;
    // A number written with a fraction, such as 3.0, is refused even when its value is whole.
    if (!v->is_number_integer()) {
      Fail(std::string("\"") + name + "\" is not an integer");
      return 0;
    }
    // Unsigned values are capped before the cast. Without that, 18446744073709551615 would turn
    // into -1 and pass the range test below.
    std::int64_t value = v->is_number_unsigned()
                             ? static_cast<std::int64_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), INT64_MAX))
                             : v->get<std::int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) {
      Fail(std::string("\"") + name + "\" is out of range");
      return 0;
    }
    return static_cast<int>(value);
  }
  float Float(const char* name) {
    const SaveJson* v = Member(name);
    if (!v) return 0.0f;
    // Whole numbers are accepted too, so a charge written as 50 reads as 50.0.
    if (!v->is_number()) {
      Fail(std::string("\"") + name + "\" is not a number");
      return 0.0f;
    }
    float f = v->get<float>();
    // RoleManager::Load limits these values with std::clamp, which returns a NaN unchanged, so it
    // has to be stopped here.
    if (!std::isfinite(f)) {
      Fail(std::string("\"") + name + "\" is not finite");
      return 0.0f;
    }
    return f;
  }
  bool Bool(const char* name) {
    const SaveJson* v = Member(name);
    if (!v) return false;
    if (!v->is_boolean()) {
      Fail(std::string("\"") + name + "\" is not true or false");
      return false;
    }
    return v->get<bool>();
  }
};

std::optional<SaveJson> ParseObject(std::string_view text, std::string* error) {
  std::string why;
  std::optional<SaveJson> doc = engine::ParseJsonLimited<SaveJson>(text, &why, SaveMaxDepth);
  // Whatever the parser's reason (not JSON, nested too deep), the bytes are not a save.
  if (!doc || !doc->is_object()) {
    if (error) *error = NotASave;
    return std::nullopt;
  }
  return doc;
}

SaveJson Vec(glm::vec3 v) { return SaveJson{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

}  // namespace

// The member names are the file format and must match RoleDataFromJson letter for letter,
// "InventroyLevel" included; respelling one would make existing saves unreadable.
std::string ToJson(const RoleData& r) {
  SaveJson j = SaveJson::object();
  j["ShovelLevel"] = r.ShovelLevel;
  j["InventroyLevel"] = r.InventroyLevel;
  j["BatteryLevel"] = r.BatteryLevel;
  j["JetPackLevel"] = r.JetPackLevel;
  j["CurrentBattery"] = r.CurrentBattery;
  j["CurrentHP"] = r.CurrentHP;
  j["Money"] = r.Money;
  j["DynamiteCount"] = r.DynamiteCount;
  j["LampCount"] = r.LampCount;
  return j.dump();
}

std::string ToJson(const OreSaveData& r) {
  SaveJson list = SaveJson::array();
  for (const OreSave& ore : r.oreSave) {
    SaveJson o = SaveJson::object();
    o["OreType"] = static_cast<int>(ore.Type);
    o["IsPickUp"] = ore.IsPickUp;
    o["Position"] = Vec(ore.Position);
    o["Angle"] = SaveJson{{"x", ore.Angle.x}, {"y", ore.Angle.y}, {"z", ore.Angle.z}, {"w", ore.Angle.w}};
    list.push_back(std::move(o));
  }
  SaveJson j = SaveJson::object();
  j["oreSave"] = std::move(list);
  return j.dump();
}

// Checks presence and type only and ignores extra members. Levels or counts outside the ranges of
// play pass here and are clamped by RoleManager::Load.
std::optional<RoleData> RoleDataFromJson(std::string_view text, std::string* error) {
  std::optional<SaveJson> doc = ParseObject(text, error);
  if (!doc) return std::nullopt;
  Reader in{*doc, error};
  RoleData r;
  r.ShovelLevel = in.Int("ShovelLevel");
  r.InventroyLevel = in.Int("InventroyLevel");
  r.BatteryLevel = in.Int("BatteryLevel");
  r.JetPackLevel = in.Int("JetPackLevel");
  r.CurrentBattery = in.Float("CurrentBattery");
  r.CurrentHP = in.Float("CurrentHP");
  r.Money = in.Int("Money");
  r.DynamiteCount = in.Int("DynamiteCount");
  r.LampCount = in.Int("LampCount");
  if (!in.Ok) return std::nullopt;
  return r;
}

std::optional<OreSaveData> OreSaveDataFromJson(std::string_view text, std::string* error) {
  std::optional<SaveJson> doc = ParseObject(text, error);
  if (!doc) return std::nullopt;
  auto list = doc->find("oreSave");
  if (list == doc->end() || !list->is_array()) {
    if (error) *error = "\"oreSave\" is missing or not a list";
    return std::nullopt;
  }
  // Tested before the reserve below, so an oversized list is refused without memory being set
  // aside for it.
  if (list->size() > MaxSavedOres) {
    if (error)
      *error = "holds " + std::to_string(list->size()) + " ores, more than the " + std::to_string(MaxSavedOres) +
               " a save may hold";
    return std::nullopt;
  }
  OreSaveData data;
  data.oreSave.reserve(list->size());
  for (const SaveJson& item : *list) {
    if (!item.is_object()) {
      if (error) *error = "an ore record is not an object";
      return std::nullopt;
    }
    Reader in{item, error};
    OreSave ore;
    int type = in.Int("OreType");
    ore.IsPickUp = in.Bool("IsPickUp");
    const SaveJson* pos = in.Member("Position");
    const SaveJson* angle = in.Member("Angle");
    // Ok is tested first because pos and angle are null once a member has failed.
    if (in.Ok && (!pos->is_object() || !angle->is_object())) in.Fail("\"Position\" or \"Angle\" is not an object");
    if (!in.Ok) return std::nullopt;
    Reader p{*pos, error};
    ore.Position = {p.Float("x"), p.Float("y"), p.Float("z")};
    Reader a{*angle, error};
    float qx = a.Float("x"), qy = a.Float("y"), qz = a.Float("z"), qw = a.Float("w");
    if (!p.Ok || !a.Ok) return std::nullopt;
    // The number must be a known kind before it is cast to the enum.
    if (!IsValidOreType(type)) {
      if (error) *error = "unknown ore kind " + std::to_string(type);
      return std::nullopt;
    }
    ore.Type = static_cast<OreType>(type);
    // The glm constructor takes w first, while the file lists x, y, z, w.
    glm::quat q(qw, qx, qy, qz);
    // For example, a length of 2 is divided out, while 1.0005 is within the tolerance and the
    // rotation is kept as read.
    float len = std::sqrt(qw * qw + qx * qx + qy * qy + qz * qz);
    // What the game wrote is kept bit for bit; a rotation that is far from unit length is
    // normalised, and a zero one (which cannot be) becomes no rotation rather than NaN.
    if (len <= 1e-6f)
      ore.Angle = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    else
      ore.Angle = std::abs(len - 1.0f) > 1e-3f ? q / len : q;
    data.oreSave.push_back(ore);
  }
  return data;
}

// Logs the plain JSON, encrypts it and writes it in one atomic step, making the folder first if
// needed. Returns false when the folder or the file cannot be written.
bool WriteSaveFile(const std::string& path, const std::string& json) {
  engine::Log::Line(json);
  std::string text = GameConfig::EncryptDES(json, GameConfig::SaveKeyText());
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    engine::Log::Line("Cannot create the save folder for ", path, ": ", ec.message());
    return false;
  }
  return engine::WriteFileAtomic(path, text);
}

std::optional<std::string> ReadSaveFile(const std::string& path, std::string* error) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::error_code ec;
  // Asking for the size first lets a missing file and an oversized one be told apart from one that
  // cannot be read.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    if (error) *error = name + " is missing";
    return std::nullopt;
  }
  if (size > SaveMaxBytes) {
    if (error) *error = name + " is too large";
    return std::nullopt;
  }
  std::optional<std::string> text = engine::ReadFile(path, SaveMaxBytes);
  if (!text) {
    if (error) *error = name + " cannot be read";
    return std::nullopt;
  }
  return DecodeSaveText(*text);
}

std::string DescribeRefusal(std::string_view name, const std::string& error) {
  // This text continues a sentence, so it is joined without a colon; other reasons follow the
  // name, as in "name: missing member".
  if (error == NotASave) return "the contents of " + std::string(name) + " are not a save";
  return std::string(name) + ": " + error;
}

// Reports no failure of its own: text that does not come out as a JSON object is refused later by
// ParseObject.
std::string DecodeSaveText(const std::string& bytes) {
  std::string json = GameConfig::DecryptDES(bytes, GameConfig::SaveKeyText());
  // A broken file can be anything up to the size limit; the log gets its start.
  constexpr std::size_t LogLimit = 64u << 10;
  if (json.size() <= LogLimit)
    engine::Log::Line(json);
  else
    engine::Log::Line(std::string_view(json).substr(0, LogLimit), "... (", json.size(), " bytes)");
  return json;
}

}  // namespace game
