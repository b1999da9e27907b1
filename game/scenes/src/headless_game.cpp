#include "game/scenes/headless_game.h"

#include <algorithm>
#include <charconv>

#include "engine/core/game_object.h"
#include "engine/services/paths.h"
#include "game/audio/game_sounds.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/ui/game_ui.h"
#include "game/player/player_controls.h"
#include "game/scenes/bot.h"
#include "game/scenes/control_commands.h"
#include "game/world/ore_manager.h"

namespace game {

std::optional<std::vector<ScriptLine>> ParseScript(std::string_view text, std::string* error) {
  std::vector<ScriptLine> lines;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    line = line.substr(first);
    std::size_t space = line.find_first_of(" \t");
    std::string_view timeText = line.substr(0, space);
    double t = 0.0;
    auto [ptr, ec] = std::from_chars(timeText.data(), timeText.data() + timeText.size(), t);
    if (ec != std::errc() || ptr != timeText.data() + timeText.size() || t < 0.0 || space == std::string_view::npos) {
      if (error) *error = "line " + std::to_string(number) + ": expected '<seconds> <command>'";
      return std::nullopt;
    }
    std::string_view command = line.substr(space);
    command.remove_prefix(std::min(command.find_first_not_of(" \t"), command.size()));
    lines.push_back({t, std::string(command), number});
    if (end == text.size()) break;
  }
  std::stable_sort(lines.begin(), lines.end(), [](const ScriptLine& a, const ScriptLine& b) { return a.Time < b.Time; });
  return lines;
}

HeadlessGame::HeadlessGame(HeadlessOptions options) : m_Options(std::move(options)) {
  if (!m_Options.DataDir.empty()) engine::Paths::SetPersistentDataPath(m_Options.DataDir);
  GameConfig::ResetSettingsCache();
  m_Engine = std::make_unique<engine::Engine>(m_Clock, m_Options.Seed);
  m_Services = std::make_unique<engine::Services>(*m_Engine);
  m_Audio = std::make_unique<engine::AudioEngine>(*m_Engine);
  GameSounds::Synthesize(m_Audio->Clips());
  m_Physics = std::make_unique<engine::PhysicsWorld>(*m_Engine);
  m_Input = std::make_unique<engine::InputKit>(*m_Engine);
  m_Engine->AddSystem(*m_Input, engine::SystemOrder::Input);
  SetUpPlayerControls(*m_Input);
  RegisterControlCommands(m_Console, *m_Input);
  Bot::RegisterCommand(m_Console, *m_Input);
  m_Host = InstallHost(m_Options.Host, *m_Engine, *m_Services);
  m_Host->RegisterCommands(m_Console);
  m_Assets = RegisterGameScenes(*m_Engine, m_Options.Extensions);
  m_Assets->TerrainWaitsEachFrame = m_Options.TerrainWaitsEachFrame;
  RegisterUiCommands(m_Console);
}

HeadlessGame::~HeadlessGame() {
  m_Engine->Shutdown();  // scenes go while the services their components use still exist
  m_Host.reset();
  m_Audio.reset();
  PlayerControls::Release(m_Input.get());
  m_Engine->RemoveSystem(*m_Input);
  m_Input.reset();
  m_Physics.reset();
  m_Services.reset();
  m_Engine.reset();
}

bool HeadlessGame::Start() {
  GameConfig::IsContinue = m_Options.Continue;
  GameConfig::IsInGame = true;
  m_Engine->LoadSceneAsync("Digging");
  // The scene builds over a couple of frames; the game manager starts on the first frame after.
  for (int i = 0; i < 8; ++i) {
    Step();
    engine::Scene* scene = m_Engine->ActiveScene();
    if (scene && scene->Name() == "Digging" && !m_Engine->IsLoading()) {
      Step();
      break;
    }
  }
  m_StartTime = m_Engine->Time().UnscaledTime();
  const bool started = GameManager::Exists() && GameManager::Inst().Started();
  if (started) WatchRun();
  return started;
}

void HeadlessGame::Step() {
  m_Clock.Advance(m_Options.FrameTime);
  m_Engine->Frame();
}

// Real (unscaled) seconds, so a script keeps running while the game is paused (settings open).
double HeadlessGame::GameTime() const { return m_Engine->Time().UnscaledTime() - m_StartTime; }

void HeadlessGame::SetScript(std::vector<ScriptLine> script) {
  m_Script = std::move(script);
  m_NextScript = 0;
}

void HeadlessGame::RunDueScript() {
  while (m_NextScript < m_Script.size() && m_Script[m_NextScript].Time <= GameTime() + 1e-9) {
    const ScriptLine& line = m_Script[m_NextScript++];
    ConsoleResult result = m_Console.Execute(line.Command);
    if (OnCommand) OnCommand(line, result);
  }
}

void HeadlessGame::RunFor(double seconds) {
  const double end = GameTime() + seconds;
  RunDueScript();
  while (GameTime() + 1e-9 < end) {
    Step();
    RunDueScript();
  }
}

namespace {

std::optional<std::filesystem::file_time_type> FileTime(const std::string& path) {
  std::error_code ec;
  std::filesystem::file_time_type t = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return t;
}

}  // namespace

void HeadlessGame::WatchRun() {
  RoleManager* role = GameManager::Inst().Role;
  if (!role) return;
  m_Stats = RunStats{};
  m_Stats.StartLevels[0] = role->ShovelLevel();
  m_Stats.StartLevels[1] = role->InventoryLevel();
  m_Stats.StartLevels[2] = role->BatteryLevel();
  m_Stats.StartLevels[3] = role->JetpackLevel();
  m_Stats.LastMoney = role->Money();
  m_Stats.RoleFileTime = FileTime(GameConfig::CharacterPath());
  m_Stats.OreFileTime = FileTime(GameConfig::OreSavePath());
  // A sale raises the money by the bag's value while the bag still holds the ores (the bag is
  // emptied after the money event); that tells it from every other change of the money.
  role->OnMoneyChanged.Subscribe([this, role](int money) {
    const int delta = money - m_Stats.LastMoney;
    m_Stats.LastMoney = money;
    if (delta > 0 && role->BagCount() > 0 && delta == role->GetBagValue()) {
      m_Stats.OresSold += role->BagCount();
      m_Stats.MoneyEarned += delta;
    }
  });
}

nlohmann::json HeadlessGame::State() const {
  nlohmann::json s = nlohmann::json::object();
  RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  if (role) {
    s["ShovelLevel"] = role->ShovelLevel();
    s["InventoryLevel"] = role->InventoryLevel();
    s["BatteryLevel"] = role->BatteryLevel();
    s["JetpackLevel"] = role->JetpackLevel();
    s["Battery"] = role->Battery();
    s["MaxBattery"] = role->MaxBattery();
    s["HP"] = role->HP();
    s["Money"] = role->Money();
    s["DynamiteCount"] = role->DynamiteCount();
    s["LampCount"] = role->LampCount();
    s["BagCount"] = role->BagCount();
    s["BagCapacity"] = role->BagCapacity();
    nlohmann::json counts = nlohmann::json::object();
    for (int i = 0; i < OreTypeCount; ++i) counts[std::string(OreTypeName(static_cast<OreType>(i)))] = 0;
    for (const auto& [type, count] : role->OreCounts().Entries()) counts[std::string(OreTypeName(type))] = count;
    s["OreCounts"] = counts;
    s["OresInWorld"] = OreManager::Exists() ? OreManager::Inst().OresInWorld() : 0;
    s["IsDeath"] = role->IsDeath();
    s["Upgrades"] = {{"Shovel", role->ShovelLevel() - m_Stats.StartLevels[0]},
                     {"Inventory", role->InventoryLevel() - m_Stats.StartLevels[1]},
                     {"Battery", role->BatteryLevel() - m_Stats.StartLevels[2]},
                     {"Jetpack", role->JetpackLevel() - m_Stats.StartLevels[3]}};
    s["OresSold"] = m_Stats.OresSold;
    s["MoneyEarned"] = m_Stats.MoneyEarned;
    auto rewritten = [](const std::string& path, const std::optional<std::filesystem::file_time_type>& before) {
      std::optional<std::filesystem::file_time_type> now = FileTime(path);
      return now.has_value() && (!before || *now != *before);
    };
    s["SaveWritten"] = rewritten(GameConfig::CharacterPath(), m_Stats.RoleFileTime) &&
                       rewritten(GameConfig::OreSavePath(), m_Stats.OreFileTime);
  }
  if (!GameManager::LoadFailure().empty()) s["SaveError"] = GameManager::LoadFailure();
  AddHostState(s);
  return s;
}

}  // namespace game
