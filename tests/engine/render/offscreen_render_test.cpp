// Real frames through Mesa's software OpenGL without a display: the sample scene is drawn, and
// each part (terrain, props, lanterns, HUD) changes the picture where it should.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sample_scene.h"
#include "engine/render/terrain_mesh.h"
#include "engine/render/terrain_palette.h"
#include "offscreen_rig.h"

namespace {

constexpr int Width = 480;
constexpr int Height = 270;

int ChangedPixels(const engine::Image& a, const engine::Image& b, int x0 = 0, int y0 = 0, int x1 = Width,
                  int y1 = Height) {
  int changed = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const glm::ivec4 pa(a.At(x, y)), pb(b.At(x, y));
      if (std::abs(pa.r - pb.r) + std::abs(pa.g - pb.g) + std::abs(pa.b - pb.b) > 24) ++changed;
    }
  return changed;
}

double MeanBrightness(const engine::Image& image) {
  double sum = 0;
  for (std::size_t i = 0; i < image.Rgba.size(); i += 4) sum += image.Rgba[i] + image.Rgba[i + 1] + image.Rgba[i + 2];
  return sum / (3.0 * Width * Height);
}

// With BURRAK_RENDER_TEST_OUT set, the pictures are kept there to look at.
void Keep(const engine::Image& image, const char* name) {
  if (const char* dir = std::getenv("BURRAK_RENDER_TEST_OUT"))
    engine::WritePng(std::string(dir) + "/" + name + ".png", image);
}

template <class T>
void SetAll(engine::Scene& scene, bool enabled) {
  for (const auto& o : scene.Objects())
    for (const auto& c : o->Components())
      if (auto* t = dynamic_cast<T*>(c.get())) t->SetEnabled(enabled);
}

class OffscreenRenderTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!m_Rig.Start(Width, Height)) GTEST_SKIP() << "no offscreen OpenGL context: " << m_Rig.Error();
  }
  OffscreenRig m_Rig;
};

TEST_F(OffscreenRenderTest, SurfaceSiteShowsSkyTerrainPropsAndTheHud) {
  engine::SampleScene site;
  m_Rig.Load([&site](engine::Scene& s) { site = engine::BuildSampleScene(s); });
  engine::Scene& scene = *m_Rig.Engine().ActiveScene();
  const engine::Image full = m_Rig.Render();
  Keep(full, "surface");
  ASSERT_EQ(full.Width, Width);
  ASSERT_EQ(full.Height, Height);

  // The sky at the top of the view is blue.
  const glm::u8vec4 sky = full.At(Width / 2, 4);
  EXPECT_GT(sky.b, sky.r + 20) << "sky " << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);

  // Without the terrain most of the lower half turns into sky.
  SetAll<engine::TerrainView>(scene, false);
  const engine::Image noTerrain = m_Rig.Render();
  SetAll<engine::TerrainView>(scene, true);
  EXPECT_GT(ChangedPixels(full, noTerrain, 0, Height / 2, Width, Height), Width * Height / 5);

  // Every prop lying in view shows where the camera projects it.
  const engine::Camera& cam = *site.Camera->GetComponent<engine::Camera>();
  for (int kind = 0; kind < 8; ++kind) {
    engine::GameObject* prop = site.Props[static_cast<std::size_t>(kind)];
    const glm::vec3 v = cam.WorldToViewportPoint(prop->GetTransform().Position());
    ASSERT_GT(v.z, 0.0f);
    const int px = static_cast<int>(v.x * Width), py = static_cast<int>((1.0f - v.y) * Height);
    prop->SetActive(false);
    const engine::Image without = m_Rig.Render();
    prop->SetActive(true);
    EXPECT_GT(ChangedPixels(full, without, std::max(0, px - 12), std::max(0, py - 12), std::min(Width, px + 12),
                            std::min(Height, py + 12)),
              4)
        << "prop of kind " << kind;
  }

  // The HUD's bars sit at the top left.
  m_Rig.Load([](engine::Scene& s) {
    engine::SampleSceneOptions o;
    o.Hud = false;
    engine::BuildSampleScene(s, o);
  });
  const engine::Image noHud = m_Rig.Render();
  EXPECT_GT(ChangedPixels(full, noHud, 0, 0, Width / 3, Height / 8), 400);
}

TEST_F(OffscreenRenderTest, UndergroundIsDarkExceptWhereLanternsShine) {
  m_Rig.Load([](engine::Scene& s) {
    engine::SampleSceneOptions o;
    o.View = engine::SampleView::Deep;
    o.Hud = false;
    engine::BuildSampleScene(s, o);
  });
  engine::Scene& scene = *m_Rig.Engine().ActiveScene();
  const engine::Image lit = m_Rig.Render();
  Keep(lit, "deep");
  SetAll<engine::Light>(scene, false);
  const engine::Image dark = m_Rig.Render();
  EXPECT_LT(MeanBrightness(dark), 25.0);
  EXPECT_GT(MeanBrightness(lit), MeanBrightness(dark) + 15.0);
  // The drawn lights: the head lamp, the pool's glow and the lanterns ahead (at least 30 of 40).
  SetAll<engine::Light>(scene, true);
  m_Rig.Render(1);
  EXPECT_GE(m_Rig.Renderer().Stats().LightsDrawn, 30);
}

// The phone's path: an OpenGL ES 3.0 context compiles the ES form of every shader and draws the
// same site.
TEST(OffscreenEsRenderTest, TheSiteDrawsUnderOpenGlEs) {
  OffscreenRig rig;
  if (!rig.Start(Width, Height, 2, true)) GTEST_SKIP() << "no offscreen OpenGL ES context: " << rig.Error();
  ASSERT_NE(rig.Renderer().Description().find("OpenGL ES"), std::string::npos) << rig.Renderer().Description();
  rig.Load([](engine::Scene& s) { engine::BuildSampleScene(s); });
  const engine::Image picture = rig.Render();
  Keep(picture, "surface_es");
  const glm::u8vec4 sky = picture.At(Width / 2, 4);
  EXPECT_GT(sky.b, sky.r + 20);
  rig.Load([](engine::Scene& s) {
    engine::SampleSceneOptions o;
    o.Hud = false;
    engine::BuildSampleScene(s, o);
  });
  const engine::Image noHud = rig.Render();
  EXPECT_GT(ChangedPixels(picture, noHud, 0, 0, Width / 3, Height / 8), 400);
  EXPECT_TRUE(rig.Renderer().Stats().Shadows);  // quality 2 at the surface
}

// A phone's frame: the picture drawn smaller than the screen and stretched to it (quality 0's
// render scale), the touch controls over it as the game lays its look pad (the right half, under
// the thumb). The sky ahead changes smoothly, so no column or row may step from its neighbour at
// the centre of the screen, where a seam of the stretch or an edge of the look pad would lie.
TEST(OffscreenSeamTest, AStretchedPictureUnderTheTouchControlsHasNoSeamAtTheCentre) {
  for (const bool es : {false, true}) {
    SCOPED_TRACE(es ? "OpenGL ES" : "OpenGL");
    OffscreenRig rig;
    if (!rig.Start(Width, Height, 0, es, true)) GTEST_SKIP() << "no offscreen context: " << rig.Error();
    engine::InputKit& input = rig.Input();
    input.SetReferenceSize({1920, 1080});
    engine::TouchControl pad;
    pad.Name = "TouchPad";
    pad.Type = engine::TouchControl::Kind::LookPad;
    pad.Area = {{1440, 540}, {960, 1080}};
    pad.Stretch = true;
    input.AddControl(pad);
    rig.Load([](engine::Scene& s) {
      engine::GameObject* eye = s.CreateObject("Camera");
      eye->AddComponent<engine::Camera>();
      eye->GetTransform().SetEulerAngles({-25.0f, 0.0f, 0.0f});  // up at the sky
    });
    const engine::Image picture = rig.Render();
    Keep(picture, es ? "seam_es" : "seam");
    const engine::RenderSize drawn = rig.Renderer().Stats().Resolution;
    ASSERT_LT(drawn.Width, Width);
    ASSERT_EQ(picture.Width, Width);

    std::vector<double> columns(Width, 0.0), rows(Height, 0.0);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const glm::u8vec4 p = picture.At(x, y);
        const double v = (p.r + p.g + p.b) / 3.0;
        columns[static_cast<std::size_t>(x)] += v / Height;
        rows[static_cast<std::size_t>(y)] += v / Width;
      }
    for (const int x : {Width / 2 - 1, Width / 2, Width / 2 + 1})
      EXPECT_LT(std::abs(columns[static_cast<std::size_t>(x)] - columns[static_cast<std::size_t>(x - 1)]), 0.75)
          << "a step between columns " << x - 1 << " and " << x;
    for (const int y : {Height / 2 - 1, Height / 2, Height / 2 + 1})
      EXPECT_LT(std::abs(rows[static_cast<std::size_t>(y)] - rows[static_cast<std::size_t>(y - 1)]), 0.75)
          << "a step between rows " << y - 1 << " and " << y;
  }
}

// One chunk: a flat square of ground at a height (from x0 to x1 across), of one material, always
// id 0 at revision 1.
class FlatGround final : public engine::TerrainMeshSource {
public:
  explicit FlatGround(float height, std::uint8_t material = 3, float x0 = -50, float x1 = 50) {
    m_Positions = {{x0, height, -50}, {x0, height, 50}, {x1, height, 50}, {x1, height, -50}};
    m_Normals.assign(4, glm::vec3(0, 1, 0));
    m_Materials.assign(4, material);
    m_Indices = {0, 1, 2, 0, 2, 3};
  }
  void ListChunks(std::vector<engine::TerrainChunkInfo>& out) const override {
    out.push_back(
        {0, 1, {{m_Positions[0].x, m_Positions[0].y - 1, -50}, {m_Positions[2].x, m_Positions[0].y + 1, 50}}});
  }
  bool GetChunkMesh(std::uint64_t, engine::TerrainMeshView& out) const override {
    out = engine::TerrainMeshView{};
    out.Positions = m_Positions;
    out.Normals = m_Normals;
    out.Materials = m_Materials;
    out.Indices = m_Indices;
    return true;
  }

private:
  std::vector<glm::vec3> m_Positions, m_Normals;
  std::vector<std::uint8_t> m_Materials;
  std::vector<std::uint32_t> m_Indices;
};

TEST_F(OffscreenRenderTest, ANewTerrainAtAnOldOnesAddressIsDrawnAsItself) {
  alignas(FlatGround) unsigned char storage[sizeof(FlatGround)];
  engine::TerrainView* view = nullptr;
  m_Rig.Load([&view](engine::Scene& s) {
    engine::GameObject* eye = s.CreateObject("Camera");
    eye->AddComponent<engine::Camera>();
    eye->GetTransform().SetEulerAngles({20.0f, 0.0f, 0.0f});
    view = s.CreateObject("Ground")->AddComponent<engine::TerrainView>();
  });
  auto* near = new (storage) FlatGround(-1.0f);
  view->Source = near;
  const engine::Image first = m_Rig.Render();
  near->~FlatGround();
  auto* far = new (storage) FlatGround(-40.0f);  // same address, same chunk id and revision
  view->Source = far;
  const engine::Image second = m_Rig.Render();
  view->Source = nullptr;
  far->~FlatGround();
  EXPECT_GT(ChangedPixels(first, second, 0, Height / 2, Width, Height), Width * Height / 8);
}

// Two views side by side, each in a palette of its own: the left one's material 0 shows the
// green layer its Top names (the ground faces up), the right one's material 2, past its palette's
// single layer, shows that blue layer. Then the right palette glows, and only the right half brightens.
TEST_F(OffscreenRenderTest, EachTerrainViewDrawsItsOwnPalettesTopsAndGlow) {
  auto plain = [](glm::vec3 colour) { return [colour](float, float) { return colour; }; };
  auto left = std::make_shared<engine::TerrainPalette>();
  left->Layers = {{plain({0.8f, 0.1f, 0.1f}), 0.0f, 1}, {plain({0.1f, 0.8f, 0.1f})}};
  auto right = std::make_shared<engine::TerrainPalette>();
  right->Layers = {{plain({0.1f, 0.1f, 0.8f})}};
  FlatGround leftGround(-1.0f, 0, -50.0f, 0.0f), rightGround(-1.0f, 2, 0.0f, 50.0f);
  engine::TerrainView* rightView = nullptr;
  m_Rig.Load([&](engine::Scene& s) {
    engine::GameObject* eye = s.CreateObject("Camera");
    eye->AddComponent<engine::Camera>();
    eye->GetTransform().SetEulerAngles({30.0f, 0.0f, 0.0f});
    s.CreateObject("Left")->AddComponent<engine::TerrainView>(&leftGround)->Palette = left;
    rightView = s.CreateObject("Right")->AddComponent<engine::TerrainView>(&rightGround);
    rightView->Palette = right;
  });
  const engine::Image picture = m_Rig.Render();
  Keep(picture, "palettes");
  const glm::ivec4 l(picture.At(Width / 4, Height * 3 / 4)), r(picture.At(Width * 3 / 4, Height * 3 / 4));
  EXPECT_GT(l.g, l.r + 20) << l.r << "," << l.g << "," << l.b;
  EXPECT_GT(r.b, r.g + 20) << r.r << "," << r.g << "," << r.b;

  auto glowing = std::make_shared<engine::TerrainPalette>(*right);
  glowing->Layers[0].Glow = 1.0f;
  rightView->Palette = glowing;
  const engine::Image lit = m_Rig.Render();
  const glm::ivec4 r2(lit.At(Width * 3 / 4, Height * 3 / 4));
  EXPECT_GT(r2.b, r.b + 20) << "the glowing palette's ground is no brighter";
  EXPECT_EQ(ChangedPixels(picture, lit, 0, Height / 2, Width / 2 - 8, Height), 0);
  // The grounds die before the scene does.
  for (const auto& o : m_Rig.Engine().ActiveScene()->Objects())
    if (auto* v = o->GetComponent<engine::TerrainView>()) v->Source = nullptr;
}

double MeanBrightness(const engine::Image& image, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const glm::u8vec4 p = image.At(x, y);
      sum += p.r + p.g + p.b;
    }
  return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

// Deep down with no point light at all: the carried light reads rock three units from the eye,
// leaves rock twelve away (past 1.8 times its reach) dark, and is nothing at the surface. A
// ball of ore on the near rock shows a brighter edge when it glints than when it is plainly lit.
TEST_F(OffscreenRenderTest, TheCarriedLightReadsTheNearRockUndergroundOnlyAndOreGlintsInIt) {
  FlatGround near(-33.0f), far(-42.0f), surface(2.0f);
  engine::TerrainView* view = nullptr;
  engine::Environment* env = nullptr;
  engine::GameObject* eye = nullptr;
  engine::MeshRenderer* ore = nullptr;
  m_Rig.Load([&](engine::Scene& s) {
    eye = s.CreateObject("Camera");
    eye->AddComponent<engine::Camera>();
    eye->GetTransform().SetPosition({0.0f, -30.0f, 0.0f});
    eye->GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});  // straight down
    env = s.CreateObject("Environment")->AddComponent<engine::Environment>();
    env->Settings.CarriedLightIntensity = 1.1f;
    env->Settings.CarriedLightReach = 5.0f;
    view = s.CreateObject("Ground")->AddComponent<engine::TerrainView>(&near);
    engine::MeshBuilder b;
    b.Sphere(glm::mat4(1.0f), 0.35f, 2, glm::vec4(0.9f, 0.75f, 0.2f, 1.0f));
    engine::GameObject* ball = s.CreateObject("Ore");
    ball->GetTransform().SetPosition({0.0f, -32.6f, 0.0f});
    ore = ball->AddComponent<engine::MeshRenderer>(b.Build("Ore"),
                                                   std::vector<engine::Material>{engine::Material::Lit()});
    ore->SetEnabled(false);
  });
  const int x0 = Width / 4, x1 = Width * 3 / 4, y0 = Height / 4, y1 = Height * 3 / 4;
  const engine::Image lit = m_Rig.Render();
  Keep(lit, "carried_near");
  EXPECT_GT(MeanBrightness(lit, x0, y0, x1, y1), 45.0);
  env->Settings.CarriedLightIntensity = 0.0f;
  EXPECT_LT(MeanBrightness(m_Rig.Render(), x0, y0, x1, y1), 8.0);
  env->Settings.CarriedLightIntensity = 1.1f;
  view->Source = &far;
  EXPECT_LT(MeanBrightness(m_Rig.Render(), x0, y0, x1, y1), 8.0);

  // The ball, plainly lit and glinting: the glint brightens its edge (a rim) and nothing else.
  view->Source = &near;
  ore->SetEnabled(true);
  const engine::Image plain = m_Rig.Render();
  ore->Materials = {engine::Material::Glinting(1.0f)};
  const engine::Image glinting = m_Rig.Render();
  Keep(glinting, "carried_glint");
  const int ballPixels = ChangedPixels(lit, plain, x0, y0, x1, y1);
  const int edgePixels = ChangedPixels(plain, glinting, x0, y0, x1, y1);
  EXPECT_GT(ballPixels, 400);
  EXPECT_GT(edgePixels, ballPixels / 10);
  EXPECT_LT(edgePixels, ballPixels);
  EXPECT_GT(MeanBrightness(glinting, x0, y0, x1, y1), MeanBrightness(plain, x0, y0, x1, y1));

  // At the surface the eye has daylight, and the carried light is off.
  ore->SetEnabled(false);
  view->Source = &surface;
  eye->GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
  const engine::Image day = m_Rig.Render();
  env->Settings.CarriedLightIntensity = 0.0f;
  EXPECT_EQ(ChangedPixels(day, m_Rig.Render()), 0);
  view->Source = nullptr;
}

TEST_F(OffscreenRenderTest, TheShadowMapIsKeptWhileNothingMovesAndRedrawnWhenTheViewMoves) {
  engine::SampleScene site;
  m_Rig.Load([&site](engine::Scene& s) { site = engine::BuildSampleScene(s); });
  m_Rig.Render(1);
  int redrawn = 0;
  for (int i = 0; i < 12; ++i) {
    m_Rig.Render(1);
    ASSERT_TRUE(m_Rig.Renderer().Stats().Shadows);
    if (m_Rig.Renderer().Stats().ShadowDrawCalls > 0) ++redrawn;
  }
  EXPECT_GE(redrawn, 2);  // moving things still get fresh shadows now and then
  EXPECT_LE(redrawn, 4);
  // A walk of ten units moves the box: the very next frame draws the map again.
  int before = 0;
  for (int i = 0; i < 6 && before == 0; ++i) {
    m_Rig.Render(1);
    before = m_Rig.Renderer().Stats().ShadowDrawCalls;
  }
  m_Rig.Render(1);  // a kept frame
  site.Camera->GetTransform().SetPosition(site.Camera->GetTransform().Position() + glm::vec3(10, 0, 0));
  m_Rig.Render(1);
  EXPECT_GT(m_Rig.Renderer().Stats().ShadowDrawCalls, 0);
}

TEST_F(OffscreenRenderTest, F3OverlayShowsTheFrameFiguresClearOfTheHudsBars) {
  m_Rig.Load([](engine::Scene& s) { s.CreateObject("Camera")->AddComponent<engine::Camera>(); });
  const engine::Image before = m_Rig.Render();
  m_Rig.App().SetOverlayShown(true);
  const engine::Image after = m_Rig.Render();
  // Bottom-left corner; the top-left, where the HUD has its bars, stays as it was.
  EXPECT_GT(ChangedPixels(before, after, 0, Height - 100, 200, Height), 1000);
  EXPECT_EQ(ChangedPixels(before, after, 0, 0, Width / 3, Height / 4), 0);
  EXPECT_GT(m_Rig.Renderer().Stats().DrawCalls, 1);
}

TEST_F(OffscreenRenderTest, TextDrawsInLatinAndChinese) {
  m_Rig.Load([](engine::Scene& s) { s.CreateObject("Camera")->AddComponent<engine::Camera>(); });
  const engine::Image before = m_Rig.Render();
  engine::TextStyle style;
  style.Size = 40.0f;
  style.VerticalAlign = engine::TextVerticalAlign::Top;
  m_Rig.Renderer().Ui().Text({10, 10, 0, 0}, "Dig 123", style);
  m_Rig.Renderer().Ui().Text({10, 100, 0, 0}, "挖矿", style);
  const engine::Image after = m_Rig.Render(1);
  EXPECT_GT(ChangedPixels(before, after, 0, 0, 200, 60), 150);
  EXPECT_GT(ChangedPixels(before, after, 0, 90, 200, 150), 150);
  EXPECT_TRUE(m_Rig.Renderer().Fonts().HasGlyph(U'挖'));
}

// Particles: one instanced draw; a glowing additive spark brightens the picture where it floats,
// a dark chip covers what lies behind it; a render-only turn of the camera moves the picture and
// nothing else.
TEST_F(OffscreenRenderTest, ParticlesDrawInOneCallAndTheCameraTurnMovesOnlyThePicture) {
  engine::ParticleField* field = nullptr;
  engine::Camera* camera = nullptr;
  m_Rig.Load([&](engine::Scene& s) {
    engine::GameObject* eye = s.CreateObject("Camera");
    camera = eye->AddComponent<engine::Camera>();
    field = s.CreateObject("Particles")->AddComponent<engine::ParticleField>(64);
  });
  const engine::Image empty = m_Rig.Render();
  engine::Particle spark;
  spark.Position = {0.0f, 0.0f, 4.0f};
  spark.Life = 10.0f;
  spark.StartSize = spark.EndSize = 1.0f;
  spark.StartColour = spark.EndColour = {1.0f, 0.8f, 0.4f, 1.0f};
  spark.Glow = 1.0f;
  spark.Additive = true;
  ASSERT_TRUE(field->Emit(spark));
  engine::Particle chip = spark;
  chip.Position = {-1.5f, 0.0f, 4.0f};
  chip.Glow = 0.0f;
  chip.Additive = false;
  chip.StartColour = chip.EndColour = {0.9f, 0.2f, 0.2f, 1.0f};
  ASSERT_TRUE(field->Emit(chip));
  const engine::Image drawn = m_Rig.Render(1);
  Keep(drawn, "particles");
  EXPECT_EQ(m_Rig.Renderer().Stats().Particles, 2);
  const glm::ivec4 centre(drawn.At(Width / 2, Height / 2));
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(ChangedPixels(empty, drawn), 2000);

  const glm::vec3 position = camera->GetTransform().Position();
  const engine::Ray aim = camera->ScreenPointToRay({Width / 2.0f, Height / 2.0f, 0.0f});
  camera->RenderTurn = glm::angleAxis(glm::radians(10.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  const engine::Image turned = m_Rig.Render(1);
  EXPECT_GT(ChangedPixels(drawn, turned), 2000);  // the spark and the chip moved across
  EXPECT_EQ(camera->GetTransform().Position(), position);
  EXPECT_EQ(camera->ScreenPointToRay({Width / 2.0f, Height / 2.0f, 0.0f}).Direction, aim.Direction);
}

}  // namespace
