/*
 * Registers console commands that play the game by text. Some feed scripted buttons, axes and look
 * input into the input kit, while others read or change the active scene directly. Argument 0 is
 * the command's own name, so parameters start at index 1. Handlers test the argument count before
 * indexing, and those that need a running game look it up afresh on every call. The two turning
 * commands share one conversion from degrees to look input.
 */
#include "game/scenes/control_commands.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/det_math.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/parse_number.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/services/services.h"
#include "engine/terrain/terrain_api.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/player/move_controller.h"
#include "game/player/tool_controller.h"
#include "game/scenes/game_scenes.h"
#include "game/world/ore_manager.h"

namespace game {
namespace {

// Names a script may press, matched exactly and with case. The set is sorted, so the usage text
// built from it lists them in that order, and a name added here shows up there by itself.
const std::set<std::string, std::less<>>& Buttons() {
  static const std::set<std::string, std::less<>> names{GameConfig::InputShoot,
                                                        GameConfig::InputInteract,
                                                        GameConfig::InputDynamite,
                                                        GameConfig::InputLamp,
                                                        "Jump",
                                                        "Sprint"};
  return names;
}

// The usage text of the axis command spells these names out by hand, so a change here must be
// repeated there.
const std::set<std::string, std::less<>>& Axes() {
  static const std::set<std::string, std::less<>> names{"Horizontal", "Vertical", "LookHor", "LookVer"};
  return names;
}

bool ParseFloat(const std::string& s, float& out) { return engine::ParseFloat(s, out); }

// Three numbers from args[first] on; false when any is missing or not a finite number.
bool ParsePoint(const std::vector<std::string>& args, std::size_t first, glm::vec3& out) {
  // Tested before any indexing: with first = 1 the numbers sit at 1, 2 and 3, so at least four
  // arguments are needed.
  if (args.size() < first + 3) return false;
  // Components are stored as they are parsed, so after a failure out may hold a partly read point
  // and must not be used.
  for (int i = 0; i < 3; ++i)
    if (!ParseFloat(args[first + static_cast<std::size_t>(i)], out[i]) || !std::isfinite(out[i])) return false;
  return true;
}

ConsoleResult Fail(std::string text) { return {false, std::move(text)}; }

std::string ButtonList() {
  std::string list;
  for (const std::string& b : Buttons()) list += (list.empty() ? "" : "|") + b;
  return list;
}

// Walks from the game manager through the role to the move controller beside it. If any link is
// missing the answer is 20, so callers get a usable speed even with no game running.
float LookSpeed() {
  if (GameManager::Exists())
    if (RoleManager* role = GameManager::Inst().Role)
      if (const MoveController* move = role->GetGameObject().GetComponent<MoveController>())
        return move->EffectiveLookSpeed();
  return 20.0f;
}

}  // namespace

// Inverts turn = input * frame time * look speed, to find the input that gives the wanted turn
// within one frame. With a frame of 0.02 s and a speed of 20 the rate is 0.4, so 90 degrees needs
// an input of 225. The floor on the frame time keeps a zero frame from dividing by zero.
glm::vec2 LookInputFor(glm::vec2 degrees, float frameTime) {
  const float rate = std::max(frameTime, 1e-4f) * LookSpeed();
  return degrees / rate;
}

// The handlers keep a plain pointer to the kit, so the kit must outlive every command registered
// here, and any hold timer still pending.
void RegisterControlCommands(DebugConsole& console, engine::InputKit& kit) {
  engine::InputKit* k = &kit;
  console.Register("press", [k](const std::vector<std::string>& args) -> ConsoleResult {
    if (args.size() != 2 || !Buttons().count(args[1])) return Fail("usage: press <" + ButtonList() + ">");
    k->ScriptPress(args[1]);
    return {};
  });
  console.Register("release", [k](const std::vector<std::string>& args) -> ConsoleResult {
    if (args.size() != 2 || !Buttons().count(args[1])) return Fail("usage: release <" + ButtonList() + ">");
    k->ScriptRelease(args[1]);
    return {};
  });
  console.Register("hold", [k](const std::vector<std::string>& args) -> ConsoleResult {
    float seconds = 0.0f;
    if (args.size() != 3 || !Buttons().count(args[1]) || !ParseFloat(args[2], seconds) || seconds < 0.0f)
      return Fail("usage: hold <" + ButtonList() + "> <seconds>");
    k->ScriptPress(args[1]);
    // The timer fires after this call has returned, when args may be gone, so the closure carries
    // its own copy of the name.
    const std::string name = args[1];
    engine::Services::Get().Timers().Register(seconds, [k, name] { k->ScriptRelease(name); });
    return {};
  });
  console.Register("axis", [k](const std::vector<std::string>& args) -> ConsoleResult {
    float value = 0.0f;
    if (args.size() != 3 || !Axes().count(args[1]) || !ParseFloat(args[2], value))
      return Fail("usage: axis <Horizontal|Vertical|LookHor|LookVer> <-1..1>");
    // An out-of-range value is pulled in, not refused: 3 acts as 1.
    k->ScriptAxis(args[1], std::clamp(value, -1.0f, 1.0f));
    return {};
  });
  console.Register("where", [](const std::vector<std::string>&) -> ConsoleResult {
    engine::Scene* scene = engine::Engine::Get().ActiveScene();
    engine::GameObject* player = scene ? scene->FindObject(names::Player) : nullptr;
    if (!player) return Fail("no game is running");
    const glm::vec3 p = player->GetTransform().Position();
    const ToolController* tools = player->GetComponent<ToolController>();
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "at " << p.x << " " << p.y << " " << p.z << " yaw " << player->GetTransform().EulerAngles().y;
    // The aim is reported only when the last aim hit something, since the point means nothing
    // otherwise.
    if (tools && tools->LastAim().Hit) {
      const glm::vec3 a = tools->LastAim().Point;
      out << " aim " << a.x << " " << a.y << " " << a.z << (tools->LastAim().Ground ? " ground" : "");
    }
    return {true, out.str()};
  });
  console.Register("drop", [](const std::vector<std::string>& args) -> ConsoleResult {
    // A missing name and an unknown one both end as an empty optional, so the test below covers
    // both with one usage message.
    std::optional<OreType> type = args.size() >= 2 ? OreTypeFromName(args[1]) : std::nullopt;
    float distance = 1.5f;
    if (!type || args.size() > 3 || (args.size() == 3 && (!ParseFloat(args[2], distance) || distance <= 0.0f)))
      return Fail("usage: drop <OreKind> [distance]");
    engine::Scene* scene = engine::Engine::Get().ActiveScene();
    engine::GameObject* player = scene ? scene->FindObject(names::Player) : nullptr;
    // Stays null when the scene, the player or its camera is missing, so a single check below
    // stands for all three.
    const engine::Camera* eye = player ? player->GetComponentInChildren<engine::Camera>() : nullptr;
    if (!eye || !OreManager::Exists()) return Fail("no game is running");
    const engine::Transform& view = eye->GetTransform();
    const glm::vec3 at = view.Position() + view.Forward() * distance;
    OreManager& ores = OreManager::Inst();
    // The spawn position is relative to the ore manager, so the world point is converted first.
    // glm's quaternion constructor takes w first, which makes this the identity rotation.
    if (!ores.Spawn(*type, ores.GetTransform().InverseTransformPoint(at), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)))
      return Fail("no template for that ore");
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "dropped " << args[1] << " at " << at.x << " " << at.y << " " << at.z;
    return {true, out.str()};
  });
  console.Register("face", [k](const std::vector<std::string>& args) -> ConsoleResult {
    if (args.size() != 2) return Fail("usage: face <Object>");
    engine::Scene* scene = engine::Engine::Get().ActiveScene();
    engine::GameObject* player = scene ? scene->FindObject(names::Player) : nullptr;
    const engine::Camera* eye = player ? player->GetComponentInChildren<engine::Camera>() : nullptr;
    if (!eye) return Fail("no game is running");
    // The scene needs no check of its own here: an eye was found, so the scene exists.
    engine::GameObject* target = scene->FindObject(args[1]);
    if (!target) return Fail("no object " + args[1]);
    // The middle of what can be hit: its collider's centre where it has one.
    const engine::Collider* collider = target->GetComponent<engine::Collider>();
    const glm::vec3 aim = target->GetTransform().TransformPoint(collider ? collider->Center : glm::vec3(0.0f));
    const glm::vec3 from = eye->GetTransform().Position();
    const glm::vec3 f = eye->GetTransform().Forward();
    const glm::vec3 d = aim - from;
    // A shorter vector gives no dependable direction to turn to.
    if (glm::length(d) < 1e-3f) return Fail("the eye is at " + args[1]);
    // Yaw is 0 along +z and grows towards +x, so (1, 0, 0) gives 90 degrees.
    auto yawOf = [](glm::vec3 v) { return glm::degrees(engine::DetMath::Atan2(v.x, v.z)); };
    // Pitch is the angle above the horizontal plane, positive upwards, within -90 to 90.
    auto pitchOf = [](glm::vec3 v) {
      return glm::degrees(engine::DetMath::Atan2(v.y, glm::length(glm::vec2(v.x, v.z))));
    };
    float yaw = yawOf(d) - yawOf(f);
    // Takes the short way round: facing -170 with the target at 170, the difference of 340 becomes
    // -20. Pitch needs no such wrap.
    yaw = std::remainder(yaw, 360.0f);
    const float pitch = pitchOf(d) - pitchOf(f);
    // When the last frame has no length, 1/60 s stands in below. Leaving it to the floor in
    // LookInputFor would make the input about 167 times larger.
    const float frame = engine::Engine::Get().Time().DeltaTime();
    k->ScriptLook(LookInputFor({yaw, pitch}, frame > 0.0f ? frame : 1.0f / 60.0f));
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << "turning " << yaw << " right, " << pitch << " up";
    return {true, out.str()};
  });
  console.Register("teleport", [](const std::vector<std::string>& args) -> ConsoleResult {
    glm::vec3 to{0.0f};
    float yaw = 0.0f;
    if ((args.size() != 4 && args.size() != 5) || !ParsePoint(args, 1, to) ||
        (args.size() == 5 && (!ParseFloat(args[4], yaw) || !std::isfinite(yaw))))
      return Fail("usage: teleport <x> <y> <z> [yaw]");
    engine::Scene* scene = engine::Engine::Get().ActiveScene();
    engine::GameObject* player = scene ? scene->FindObject(names::Player) : nullptr;
    MoveController* move = player ? player->GetComponent<MoveController>() : nullptr;
    if (!move) return Fail("no game is running");
    // The controller's own way of putting the player somewhere, at rest: a mark to go to.
    engine::GameObject* mark = scene->CreateObject("TeleportMark");
    mark->GetTransform().SetPosition(to);
    // Without a yaw argument the player keeps the present heading; pitch and roll are zeroed
    // either way.
    mark->GetTransform().SetEulerAngles({0.0f, args.size() == 5 ? yaw : player->GetTransform().EulerAngles().y, 0.0f});
    move->Respawn(mark->GetTransform());
    engine::Engine::Get().Destroy(mark);
    return {};
  });
  console.Register("carve", [](const std::vector<std::string>& args) -> ConsoleResult {
    glm::vec3 from{0.0f}, to{0.0f};
    float radius = 0.0f;
    // The radius test is written as a negated range so that a NaN, which fails both comparisons,
    // is refused as well.
    if ((args.size() != 5 && args.size() != 8) || !ParsePoint(args, 1, from) || !ParseFloat(args[4], radius) ||
        !(radius >= 0.25f && radius <= 6.0f) || (args.size() == 8 && !ParsePoint(args, 5, to)))
      return Fail("usage: carve <x> <y> <z> <radius 0.25..6> [<to x> <to y> <to z>]");
    // With one point the line has zero length, which gives zero steps and a single ball.
    if (args.size() == 5) to = from;
    if (!GameManager::Exists() || !GameManager::Inst().TerrainMaster) return Fail("no game is running");
    engine::terrain::TerrainMaster& terrain = *GameManager::Inst().TerrainMaster;
    // Balls of that radius every two thirds of it along the line, as a tool that digs a way.
    const float length = glm::length(to - from);
    // Rounding up keeps the spacing at or below 0.66 of the radius. For a radius of 3 and a length
    // of 10 the quotient is about 5.05, so 6 steps and 7 balls.
    const int steps = length > 0.0f ? std::max(1, static_cast<int>(std::ceil(length / (radius * 0.66f)))) : 0;
    int queued = 0;
    // The bound is inclusive so that both ends of the line get a ball.
    for (int i = 0; i <= steps; ++i) {
      engine::terrain::ModifyRequest request;
      request.Position = steps > 0 ? glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)) : from;
      request.Size = glm::vec3(radius);
      // Stops at the first refusal. Balls queued before it are not withdrawn, so the message tells
      // how many will still be carved.
      if (!terrain.ModifyBuffered(request)) return Fail("the terrain's queue is full after " + std::to_string(queued));
      ++queued;
    }
    return {true, "carving " + std::to_string(queued)};
  });
  console.Register("look", [k](const std::vector<std::string>& args) -> ConsoleResult {
    glm::vec2 degrees{0.0f};
    if (args.size() != 3 || !ParseFloat(args[1], degrees.x) || !ParseFloat(args[2], degrees.y))
      return Fail("usage: look <degrees right> <degrees up>");
    // The kit reads one frame of look; the frame that reads it is as long as the last one.
    const float frame = engine::Engine::Get().Time().DeltaTime();
    k->ScriptLook(LookInputFor(degrees, frame > 0.0f ? frame : 1.0f / 60.0f));
    return {};
  });
}

}  // namespace game
