/*
 * Assembles in code the player, its tools, the stations and the surroundings, wiring component
 * references as each object is made. Templates are prepared first, and their build functions run
 * only when a copy is made. The player's tool controller then receives pointers into the same
 * assets, so those must stay in place while the player exists. Layers and tags set here are what
 * the masks and lookups elsewhere go by, so both sides have to agree.
 */
#include "game/scenes/digging_layout.h"

#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/voxel_terrain_view.h"
#include "engine/terrain/custom_brush.h"
#include "game/audio/game_sounds.h"
#include "game/core/game_config.h"
#include "game/core/role_manager.h"
#include "game/player/dig_tool.h"
#include "game/player/dynamite_charge.h"
#include "game/player/lamp_model.h"
#include "game/player/lamp_obj.h"
#include "game/player/magma_detector.h"
#include "game/player/move_controller.h"
#include "game/player/tool_controller.h"
#include "game/player/tool_models.h"
#include "game/scenes/game_layers.h"
#include "game/ui/interface_links.h"
#include "game/ui/station_name_tags.h"
#include "game/world/interact_station.h"
#include "game/world/station_models.h"

namespace game {
namespace {

// How far a tap tool swings back from its rest position at the height of a strike.
constexpr float StrikeStroke = 0.31f;
// Where the tool and the hand dynamite sit in front of the eye.
constexpr glm::vec3 HandDynamitePosition{0.28f, -0.3f, 0.5f};

engine::MeshRenderer* AddMesh(engine::GameObject& o, engine::MeshPtr mesh, bool inHand) {
  auto* r =
      o.AddComponent<engine::MeshRenderer>(std::move(mesh), std::vector<engine::Material>{engine::Material::Lit()});
  // Things held before the eye draw on the view-model layer and cast no shadow, since a shadow
  // would show a tool floating in the world.
  if (inHand) {
    r->Layer = engine::RenderLayer::ViewModel;
    r->CastShadows = false;
  }
  return r;
}

// Each audio source made in this file comes from here, which keeps them all on the effects mixer
// group.
engine::AudioSource* AddSfxSource(engine::GameObject& o) {
  auto* source = o.AddComponent<engine::AudioSource>();
  source->SetOutputGroup(engine::MixerGroup::SFX);
  return source;
}

// The build function holds its own copies of the config and the model, because it runs later, when
// the caller's reference may no longer be valid. The model is made once here and not again for
// each tool built.
engine::ObjectTemplate DigToolTemplate(const ToolLevelConfig& config) {
  const DigToolModel model = MakeDigToolModel(config.Level);
  return {"DigTool_L" + std::to_string(config.Level), [config, model](engine::GameObject& o) {
            auto* tool = o.AddComponent<DigTool>();
            tool->m_Config = config;
            tool->m_IsDrill = config.IsDrill;
            tool->m_RestZ = config.ModelPosition.z;
            // The two z values bound the stroke: a rest position of 0.6 gives a strike position of
            // 0.29.
            tool->m_StrikeZ = config.ModelPosition.z - StrikeStroke;
            AddMesh(o, model.Body, true);
            engine::GameObject* head = o.GetScene().CreateObject("Head", &o.GetTransform());
            head->GetTransform().SetLocalPosition(model.HeadOffset);
            AddMesh(*head, model.Head, true);
            // A tap tool thrusts as a whole; a drill spins its bit.
            tool->m_Model = config.IsDrill ? &head->GetTransform() : &o.GetTransform();
            engine::AudioSource* source = AddSfxSource(o);
            source->SetClip(config.IsDrill ? GameSounds::DigDrill(config.Level) : GameSounds::DigStrike(config.Level));
            // A drill's sound runs on for as long as it digs, while a strike is heard once per
            // blow.
            source->SetLoop(config.IsDrill);
            tool->m_AudioSource = source;
            // One set of crunch sounds per material, indexed by the enum's value. A drill gets
            // none.
            if (!config.IsDrill)
              for (int m = 0; m < StrikeMaterialCount; ++m)
                tool->m_CrunchClips[static_cast<std::size_t>(m)] = GameSounds::Crunches(static_cast<StrikeMaterial>(m));
            // As a child of the tool, the brush moves along with it.
            engine::GameObject* brush = o.GetScene().CreateObject("Brush", &o.GetTransform());
            tool->m_CustomBrush = brush->AddComponent<engine::terrain::CustomBrush>();
          }};
}

engine::ObjectTemplate LampTemplate(float reach) {
  engine::MeshPtr mesh = LampModel();
  return {"Lamp", [mesh, reach](engine::GameObject& o) {
            o.SetTag(GameConfig::TagLamp);
            o.SetLayer(layers::Lamp);
            auto* collider = o.AddComponent<engine::SphereCollider>(0.25f);
            // Raised by its own radius, so the sphere rests on the lamp's origin instead of being
            // half sunk in the surface the lamp stands on.
            collider->Center = {0.0f, 0.25f, 0.0f};
            auto* renderer = o.AddComponent<engine::MeshRenderer>(mesh, LampPreviewMaterials());
            engine::GameObject* light = o.GetScene().CreateObject("Light", &o.GetTransform());
            light->GetTransform().SetLocalPosition(LampLightOffset);
            auto* l = light->AddComponent<engine::Light>();
            l->Colour = LampLightColour;
            l->Intensity = LampLightIntensity;
            l->Range = LampLightRange(reach);
            // The light sits on a child object so it can be switched without touching the lamp
            // itself. It starts dark, in step with the preview materials the renderer begins with.
            light->SetActive(false);
            auto* lamp = o.AddComponent<LampObj>();
            lamp->m_Renderer = renderer;
            lamp->m_Collider = collider;
            // The lamp carries both material sets, so it can change from preview to placed without
            // building anything new.
            lamp->m_PreviewMaterials = LampPreviewMaterials();
            lamp->m_PlacedMaterials = LampPlacedMaterials();
            lamp->m_LightObject = light;
          }};
}

engine::ObjectTemplate DynamiteTemplate() {
  engine::MeshPtr mesh = DynamiteChargeModel();
  return {"DynamiteCharge", [mesh](engine::GameObject& o) {
            o.SetLayer(layers::Dynamite);
            o.AddComponent<engine::SphereCollider>(0.12f);
            auto* body = o.AddComponent<engine::Rigidbody>();
            body->Mass = 0.4f;
            body->AngularDrag = 0.5f;
            // The mesh has its own child object, so the charge can act on what is seen while the
            // body, collider and sound on the root carry on.
            engine::GameObject* model = o.GetScene().CreateObject("Model", &o.GetTransform());
            AddMesh(*model, mesh, false);
            auto* charge = o.AddComponent<DynamiteCharge>();
            charge->m_Body = body;
            charge->m_Model = model;
            charge->m_GroundMask = layers::DynamiteGroundMask;
            charge->m_DestroyMask = layers::DynamiteDestroyMask;
            charge->m_AudioSource = AddSfxSource(o);
            charge->m_ThrowClip = GameSounds::Clip(GameSounds::DynamiteThrow);
            charge->m_FuseClip = GameSounds::Clip(GameSounds::DynamiteFuse);
            charge->m_ExplodeClip = GameSounds::Clip(GameSounds::DynamiteExplode);
            charge->m_AudioSource->SetLoop(true);  // the fuse hisses until the blast
          }};
}

}  // namespace

// Run this once for a given set of ore templates: the ore part wraps whatever build function is
// there, so a second run would give every ore two colliders. The tool, lamp and dynamite templates
// are simply replaced.
void BuildPlayerTemplates(GameAssets& assets) {
  for (int i = 0; i < OreTypeCount; ++i) {
    engine::ObjectTemplate& t = assets.OreTemplates[static_cast<std::size_t>(i)];
    const float size = assets.Tune.OreSizes[static_cast<std::size_t>(i)];
    // The old build function is copied before it is replaced, and the new one calls that copy
    // first. An ore without one still gets its layer and collider.
    auto build = t.Build;
    t.Build = [build, size](engine::GameObject& ore) {
      if (build) build(ore);
      ore.SetLayer(layers::Ore);
      // The tuned size is a diameter: 0.4 gives a radius of 0.2.
      ore.AddComponent<engine::SphereCollider>(size * 0.5f);
    };
  }
  std::vector<ToolLevelConfig>& levels = assets.Tune.ToolLevels;
  assets.DigToolTemplates.clear();
  // Sized in full before any address is taken. Growing the vector afterwards could move its
  // elements and leave the ModelTemplate pointers dangling.
  assets.DigToolTemplates.resize(levels.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Set before the template is made, because DigToolTemplate copies the level, and the tool's
    // own config should carry this pointer too.
    levels[i].ModelTemplate = &assets.DigToolTemplates[i];
    assets.DigToolTemplates[i] = DigToolTemplate(levels[i]);
  }
  assets.LampTemplate = LampTemplate(assets.Tune.Sight.LampReach);
  assets.DynamiteTemplate = DynamiteTemplate();
}

// The hierarchy runs from the player to a pivot at eye height, then the camera, then the tool
// holder, hand dynamite and marker, so whatever is held follows the view. Returns pointers to the
// main components; the scene made the objects behind them.
PlayerParts BuildPlayer(engine::Scene& scene, GameAssets& assets, glm::vec3 position) {
  const Tuning& tune = assets.Tune;
  PlayerParts parts;
  engine::GameObject* player = scene.CreateObject(names::Player);
  parts.Player = player;
  player->SetTag("Player");
  player->SetLayer(layers::Player);
  player->GetTransform().SetPosition(position);

  auto* controller = player->AddComponent<engine::CharacterController>();
  controller->Height = layout::PlayerHeight;
  controller->Radius = layout::PlayerRadius;
  controller->StepOffset = 0.45f;
  controller->SlopeLimit = 50.0f;

  engine::GameObject* pivot = scene.CreateObject("CameraPivot", &player->GetTransform());
  pivot->GetTransform().SetLocalPosition({0.0f, layout::EyeHeight, 0.0f});
  engine::GameObject* eye = scene.CreateObject("Camera", &pivot->GetTransform());
  eye->SetTag("MainCamera");
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->SetFieldOfView(65.0f);
  parts.Camera = camera;
  engine::GameObject* holder = scene.CreateObject("ToolHolder", &eye->GetTransform());
  engine::GameObject* hand = scene.CreateObject("HandDynamite", &eye->GetTransform());
  hand->GetTransform().SetLocalPosition(HandDynamitePosition);
  hand->GetTransform().SetLocalEulerAngles({-20.0f, 0.0f, 10.0f});
  AddMesh(*hand, HandDynamiteModel(), true);
  // Starts hidden; the tool controller is given the object below and can show it.
  hand->SetActive(false);
  engine::GameObject* marker = scene.CreateObject("ShootPressMarker", &eye->GetTransform());
  marker->SetActive(false);

  // Role, move and tool components refer to one another, so all are created before any field is
  // wired.
  auto* role = player->AddComponent<RoleManager>();
  auto* move = player->AddComponent<MoveController>();
  auto* tools = player->AddComponent<ToolController>();
  auto* magma = player->AddComponent<MagmaDetector>();
  engine::AudioSource* source = AddSfxSource(*player);
  source->SetClip(GameSounds::Clip(GameSounds::Jetpack));
  // The jetpack sound loops, and its source goes to the move controller below.
  source->SetLoop(true);
  parts.Role = role;
  parts.Move = move;
  parts.Tools = tools;

  InterfaceLinks& ui = InterfaceLinks::Get();
  role->m_MoveController = move;
  role->m_ToolController = tools;
  role->m_Feedback = &ui;
  role->m_InventoryCapacities = tune.InventoryCapacities;
  role->m_BatteryCapacities = tune.BatteryCapacities;
  role->m_JetpackSpeeds = tune.JetpackSpeeds;
  engine::GameObject* arrow = scene.CreateObject(names::TipsArrow, &player->GetTransform());
  arrow->SetActive(false);
  role->m_TipsArrow = arrow;

  move->m_Role = role;
  move->m_CameraPivot = &pivot->GetTransform();
  move->m_Controller = controller;
  move->m_WalkSpeed = tune.Movement.WalkSpeed;
  move->m_SprintSpeed = tune.Movement.SprintSpeed;
  move->m_LookSpeed = tune.Movement.LookSpeed;
  move->m_JumpSpeed = tune.Movement.JumpSpeed;
  move->m_GravityScale = tune.Movement.GravityScale;
  move->m_AudioSource = source;
  move->m_GroundStepClips = GameSounds::GroundSteps();
  move->m_Camera = camera;
  move->m_OtherStepClips = GameSounds::OtherSteps();
  move->m_Hud = &ui;

  tools->m_Role = role;
  tools->m_Camera = camera;
  tools->m_AimMask = layers::AimMask;
  tools->m_OreMask = layers::OreMask;
  tools->m_ShootPressMarker = marker;
  tools->m_ToolHolder = &holder->GetTransform();
  tools->m_HandDynamite = hand;
  // These are addresses inside assets, not copies, so a template replaced there later is the one
  // the player will use.
  tools->m_DynamiteTemplate = &assets.DynamiteTemplate;
  tools->m_LampTemplate = &assets.LampTemplate;
  tools->m_Hud = &ui;

  magma->m_Role = role;
  return parts;
}

void BuildStations(engine::Scene& scene, const GroundHeight& ground) {
  struct Station {
    const char* Name;
    // Only x and z count; the height comes from the ground function.
    glm::vec3 Where;
    float Yaw;
    StationKind Kind;
  };
  const Station stations[] = {
      {names::SellDesk, layout::SellDesk, layout::SellDeskYaw, StationKind::SellDesk},
      {names::Workbench, layout::Workbench, layout::WorkbenchYaw, StationKind::Workbench},
      {names::SaveStation, layout::SaveStation, layout::SaveStationYaw, StationKind::SaveStation}};
  for (const Station& s : stations) {
    engine::GameObject* o = scene.CreateObject(s.Name);
    o->SetTag(GameConfig::TagInteract);
    o->SetLayer(layers::Station);
    // Sunk a little, so a slope under it leaves no gap.
    o->GetTransform().SetPosition({s.Where.x, ground(s.Where.x, s.Where.z) - 0.15f, s.Where.z});
    o->GetTransform().SetEulerAngles({0.0f, s.Yaw, 0.0f});
    // The box holds the whole model (an awning's ends reach past the counter), so the player, and
    // the eye inside the capsule, never stands in any part of it.
    const engine::MeshPtr model = StationModel(s.Kind);
    // The least size of the box, kept when there is no model or a smaller one.
    glm::vec3 size(1.6f, 2.2f, 1.2f);
    if (model) {
      const engine::Bounds& b = model->LocalBounds;
      // The box is centred on the origin in x and z, so each half must reach the farther side. A
      // model from -0.5 to 1.2 in x needs a width of 2.4. Height is measured from the origin up.
      size = glm::max(size, glm::vec3(2.0f * std::max(-b.Min.x, b.Max.x), b.Max.y, 2.0f * std::max(-b.Min.z, b.Max.z)));
    }
    auto* box = o->AddComponent<engine::BoxCollider>(size);
    // Lifted by half its height so that the box stands on the station's origin.
    box->Center = {0.0f, 0.5f * size.y, 0.0f};
    o->AddComponent<engine::MeshRenderer>(model, StationMaterials());
    // Every kind needs its own case in the switch, because the pointer is used straight after it.
    InteractObj* station = nullptr;
    switch (s.Kind) {
      case StationKind::SellDesk:
        station = o->AddComponent<SellDesk>();
        break;
      case StationKind::Workbench:
        station = o->AddComponent<Workbench>();
        break;
      case StationKind::SaveStation:
        station = o->AddComponent<SaveGameObj>();
        break;
    }
    station->m_Panels = &InterfaceLinks::Get();
  }
  // One object serves all the stations, and only the ground layer can hide a tag.
  scene.CreateObject("StationNameTags")->AddComponent<StationNameTags>()->Occluders = engine::LayerBit(layers::Ground);
}

// A station's front is its local -z. Flattening it to the horizontal keeps the point at the
// station's own height and the distance true: unrotated, a distance of 2 gives a point 2 units
// towards -z. The station must not face straight up or down, or nothing would be left to
// normalize.
glm::vec3 StationFront(const engine::Transform& station, float distance) {
  const glm::vec3 front = station.Rotation() * glm::vec3(0.0f, 0.0f, -1.0f);
  return station.Position() + glm::normalize(glm::vec3(front.x, 0.0f, front.z)) * distance;
}

engine::GameObject* BuildFlatGround(engine::Scene& scene, float halfWidth) {
  engine::GameObject* o = scene.CreateObject("Ground");
  o->SetTag(GameConfig::TagGround);
  o->SetLayer(layers::Ground);
  auto* box = o->AddComponent<engine::BoxCollider>(glm::vec3(2.0f * halfWidth, 2.0f, 2.0f * halfWidth));
  // The box is 2 thick and centred 1 below the origin, which puts its top face exactly at y = 0.
  box->Center = {0.0f, -1.0f, 0.0f};
  return o;
}

engine::GameObject* BuildMagmaVolume(engine::Scene& scene, glm::vec3 center, float radius) {
  engine::GameObject* o = scene.CreateObject("Magma");
  o->SetTag(GameConfig::TagMagma);
  o->SetLayer(layers::Magma);
  o->GetTransform().SetPosition(center);
  auto* sphere = o->AddComponent<engine::SphereCollider>(radius);
  // A trigger reports overlaps without blocking, so things can enter the magma.
  sphere->IsTrigger = true;
  // The cavern glows from its magma lining (the terrain draws the lining itself).
  auto* glow = o->AddComponent<engine::Light>();
  glow->Colour = {1.0f, 0.45f, 0.15f};
  glow->Intensity = 2.0f;
  // The glow's reach is fixed and does not grow with the radius of the volume.
  glow->Range = 8.0f;
  return o;
}

void BuildSkyAndTerrainView(engine::Scene& scene, const engine::terrain::VoxelTerrain& terrain,
                            std::shared_ptr<const engine::TerrainPalette> palette, const SightTuning& sight) {
  engine::Environment* env = scene.CreateObject("Environment")->AddComponent<engine::Environment>();
  // Underground a person sees the nearest few metres by the light they carry, as far as the
  // sighted bot sees without a lamp; a lamp does far more.
  env->Settings.CarriedLightIntensity = 1.1f;
  env->Settings.CarriedLightReach = sight.UnlitSight;
  engine::GameObject* sun = scene.CreateObject("Sun");
  // Turns the sun's local +z, forward in a left-handed system, along the sun direction. The
  // function expects a unit vector, hence the normalize.
  sun->GetTransform().SetRotation(glm::quatLookAtLH(glm::normalize(env->Settings.SunDirection), glm::vec3(0, 1, 0)));
  engine::Light* light = sun->AddComponent<engine::Light>();
  light->Type = engine::LightType::Directional;
  // Colour and intensity are copied once, so a later change to the environment settings does not
  // reach this light.
  light->Colour = env->Settings.SunColour;
  light->Intensity = env->Settings.SunIntensity;
  scene.CreateObject("TerrainView")->AddComponent<engine::VoxelTerrainView>(terrain, std::move(palette));
}

}  // namespace game
