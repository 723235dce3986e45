// The renderer's textures, materials, merged static geometry and particles, drawn in a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/app/DesktopHost.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "render/DemoScene.h"
#include "support/DisplayTests.h"
#include "support/EngineTest.h"

namespace {

// Opens a real window, draws small scenes through DesktopHost::CaptureCamera and judges the pixels
// that come back. Most tests look straight down at the origin and read the centre pixel, changing
// one material setting between captures. Renderer::lastStats describes the latest drawn frame, so
// a test captures first and reads the counts after. Without the display setting the tests are
// skipped. Renderer, RenderSettings and Screen hold static state, so changed values are put back.
class RenderMaterialTest : public EngineTest {
 protected:
  void SetUp() override {
    if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
    // SDL reads this variable when it picks a video driver, so it is cleared before the window
    // opens to let SDL choose a real one.
    unsetenv("SDL_VIDEODRIVER");
    EngineTest::SetUp();
    std::string error;
    ASSERT_TRUE(DesktopHost::Open(320, 200, "Airtime material test", error)) << error;
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp skipped, and then there is no window or engine to
    // take down.
    if (!DisplayTestsWanted()) return;
    // The reverse of SetUp: the engine goes first, while the window is still open.
    EngineTest::TearDown();
    DesktopHost::Close();
    Renderer::SetStaticBatching(true);
    Screen::SetSize(1920, 1080);
  }

  // A camera looking straight down at the origin from 5 m.
  static Camera* TopCamera() {
    GameObject* go = GameObject::Create("Top camera");
    go->transform().SetPosition({0, 5, 0});
    // Aims a millimetre off the vertical. A view exactly along the up axis would leave the
    // camera's roll undefined.
    go->transform().LookAt({0, 0, 0.001f});
    auto* cam = go->AddComponent<Camera>();
    // No sky and a black background, so what the centre pixel shows comes from the surface under
    // test.
    cam->clearSky = false;
    cam->backgroundColor = {0, 0, 0, 1};
    return cam;
  }

  static std::vector<unsigned char> Capture(Camera* camera, int w = 64, int h = 64) {
    std::vector<unsigned char> rgba;
    std::string error;
    // EXPECT, since ASSERT can't be used in a function that returns a value. After a failure the
    // caller still gets the buffer as it is.
    EXPECT_TRUE(DesktopHost::CaptureCamera(camera, w, h, rgba, error)) << error;
    return rgba;
  }
  static glm::ivec3 Centre(const std::vector<unsigned char>& rgba, int w = 64, int h = 64) {
    // Four bytes per pixel, rows packed: for 64 x 64 the centre is (32 x 64 + 32) x 4 = byte 8320.
    // The buffer must not be empty, and alpha is left out.
    const unsigned char* p = &rgba[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
    return {p[0], p[1], p[2]};
  }

  // A 4 m square facing up, with texture coordinates over it.
  static MeshRenderer* TexturedSquare(std::shared_ptr<Texture> texture) {
    auto mesh = Mesh::Plane(glm::vec2(4));
    mesh->uvs.clear();
    // Maps -2..2 across the square to 0..1. The old uvs are cleared first so that there is one for
    // each vertex.
    for (const glm::vec3& v : mesh->vertices) mesh->uvs.push_back({v.x / 4 + 0.5f, v.z / 4 + 0.5f});
    auto* r = DemoScene::Piece("square", mesh, {0, 0, 0}, {1, 1, 1});
    // Unlit, so the texture's colour reaches the picture without shading and can be compared
    // exactly.
    r->unlit = true;
    r->baseColorTexture = std::move(texture);
    return r;
  }
  static std::shared_ptr<Texture> Solid(unsigned char r, unsigned char g, unsigned char b, bool srgb = false,
                                        unsigned char a = 255) {
    std::vector<unsigned char> rgba;
    // One colour throughout, so neither filtering nor the exact spot sampled affects the result.
    for (int i = 0; i < 4 * 4; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    auto t = Texture::FromRgba(4, 4, rgba);
    t->srgb = srgb;
    return t;
  }
};

TEST_F(RenderMaterialTest, TexturesUploadOnFirstUseFollowTheirRevisionAndLeaveWithTheirOwner) {
  Camera* cam = TopCamera();
  auto texture = Solid(255, 0, 0);
  MeshRenderer* square = TexturedSquare(texture);
  // Counts are checked relative to this, since other textures may already be on the GPU.
  int before = Renderer::lastStats().texturesOnGpu;
  EXPECT_EQ(texture->gpuHandle, 0u);
  EXPECT_EQ(Centre(Capture(cam)), glm::ivec3(255, 0, 0));
  EXPECT_NE(texture->gpuHandle, 0u);
  EXPECT_EQ(Renderer::lastStats().texturesOnGpu, before + 1);

  // New pixels show once the revision says they changed.
  for (std::size_t i = 0; i < texture->rgba.size(); i += 4) texture->rgba[i] = 0, texture->rgba[i + 1] = 255;
  EXPECT_EQ(Centre(Capture(cam)), glm::ivec3(255, 0, 0)) << "not marked changed yet";
  texture->MarkChanged();
  EXPECT_EQ(Centre(Capture(cam)), glm::ivec3(0, 255, 0));

  // Colour textures are read back into display space: a mid grey stays about mid grey.
  square->baseColorTexture = Solid(128, 128, 128, true);
  glm::ivec3 grey = Centre(Capture(cam));
  EXPECT_NEAR(grey.r, 128, 6);
  EXPECT_EQ(Renderer::lastStats().texturesOnGpu, before + 2);

  // A texture let go frees its GPU copy; a malformed one is drawn untextured.
  texture.reset();
  square->baseColorTexture->rgba.resize(3);
  EXPECT_EQ(Centre(Capture(cam)), glm::ivec3(255, 255, 255));
  EXPECT_EQ(Renderer::lastStats().texturesOnGpu, before + 1);
  square->baseColorTexture.reset();
  // The stats are those of the last frame, so another one has to be drawn for the count to fall.
  Capture(cam);
  EXPECT_EQ(Renderer::lastStats().texturesOnGpu, before);
}

TEST_F(RenderMaterialTest, TextureAlphaIsIgnoredCutOrBlendedAsTheMaterialAsks) {
  // Each case sets mode and alpha, then expects a red value. Blending 128 over black gives 255 x
  // 128 / 255 = 128, with some room for rounding.
  struct Case {
    AlphaMode mode;
    unsigned char alpha;
    int red, tolerance;  // the centre's red over black
  } cases[] = {
      {AlphaMode::Opaque, 0, 255, 0},   // alpha means nothing to a plain surface
      {AlphaMode::Cutout, 0, 0, 0},     // a hole
      {AlphaMode::Cutout, 200, 255, 0}, // above the cutoff: solid
      {AlphaMode::Blend, 128, 128, 3},  // half over black
  };
  Camera* cam = TopCamera();
  MeshRenderer* square = TexturedSquare(nullptr);
  for (const Case& c : cases) {
    square->baseColorTexture = Solid(255, 0, 0, false, c.alpha);
    square->alphaMode = c.mode;
    glm::ivec3 centre = Centre(Capture(cam));
    EXPECT_NEAR(centre.r, c.red, c.tolerance) << "mode " << static_cast<int>(c.mode) << ", alpha " << int(c.alpha);
    EXPECT_EQ(centre.g, 0);
  }
  // The cutoff is the material's own.
  square->alphaMode = AlphaMode::Cutout;
  square->baseColorTexture = Solid(255, 0, 0, false, 200);
  // An alpha of 200 is 200 / 255 = 0.78. It passed the default cutoff above but falls below 0.9,
  // so the same texture becomes a hole.
  square->alphaCutoff = 0.9f;
  EXPECT_EQ(Centre(Capture(cam)).r, 0);
}

TEST_F(RenderMaterialTest, ACutOutCastsTheShadowOfItsShapeAndBakedGroundReceivesIt) {
  Camera* cam = TopCamera();
  auto* ground = DemoScene::Piece("ground", Mesh::Plane(glm::vec2(40)), {0, 0, 0}, {0.8f, 0.8f, 0.8f});
  // The ground casts nothing, so any darkening must come from the card.
  ground->castShadows = false;
  glm::ivec3 open = Centre(Capture(cam));
  // A small card 2 m up towards the (default) sun shades the ground the camera looks at,
  // without being in the camera's way.
  glm::vec3 sun = glm::normalize(RenderSettings::defaultSunDirection);
  auto mesh = Mesh::Plane(glm::vec2(1.2f));
  for (const glm::vec3& v : mesh->vertices) mesh->uvs.push_back({v.x / 1.2f + 0.5f, v.z / 1.2f + 0.5f});
  // The sun direction points down, so -sun leads back towards the sun, and the factor makes the
  // height exactly 2. With a direction of (0.6, -0.8, 0), for example, the factor is 2.5 and the
  // card sits at (-1.5, 2, 0), so its shadow falls on the origin.
  auto* card = DemoScene::Piece("card", mesh, -sun * (2 / -sun.y), {1, 1, 1});
  card->doubleSided = true;
  card->alphaMode = AlphaMode::Cutout;
  card->baseColorTexture = Solid(255, 255, 255, false, 255);
  glm::ivec3 shaded = Centre(Capture(cam));
  EXPECT_LT(shaded.r, open.r - 40) << "a solid cut-out casts";
  // Same card, same place, but fully transparent: the shadow pass has to apply the cutoff as well,
  // or the ground would stay dark.
  card->baseColorTexture = Solid(255, 255, 255, false, 0);
  EXPECT_NEAR(Centre(Capture(cam)).r, open.r, 2) << "its holes let the sun through";

  // Ground drawn unlit with its light baked in darkens under a caster when it receives
  // shadows; a plain unlit surface never does.
  card->baseColorTexture = Solid(255, 255, 255, false, 255);
  ground->unlit = true;
  // Baked light and receiving shadows must both be set for the ground to darken; either one alone
  // leaves it unchanged.
  struct Case {
    bool baked, receives, darker;
  } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    ground->bakedLight = c.baked;
    ground->receiveShadows = c.receives;
    // Both pictures use the same ground settings and differ just in the card, so the unshaded
    // cases can demand exact equality.
    card->gameObject()->SetActive(false);
    glm::ivec3 lit = Centre(Capture(cam));
    card->gameObject()->SetActive(true);
    glm::ivec3 under = Centre(Capture(cam));
    if (c.darker)
      EXPECT_LT(under.r, lit.r - 40) << "baked ground in the shadow";
    else
      EXPECT_EQ(under, lit) << "baked " << c.baked << ", receives " << c.receives;
  }
}

TEST_F(RenderMaterialTest, TheSunsDiscIsTheSameDrawnOnItsOwnOrWithTheDetailedSky) {
  GameObject* go = GameObject::Create("Sun camera");
  // The setting is the way the light travels, so it is negated to look at the sun and put the disc
  // in the centre pixel.
  glm::vec3 toSun = -glm::normalize(RenderSettings::defaultSunDirection);
  go->transform().SetPosition({0, 2, 0});
  go->transform().LookAt(glm::vec3(0, 2, 0) + toSun);
  auto* cam = go->AddComponent<Camera>();
  cam->clearSky = true;
  GraphicsQuality low = Renderer::quality(), detailed = low;
  detailed.detailedClouds = true;
  float cover = RenderSettings::cloudCover;
  // Clouds would differ between the two ways of drawing, so they are removed. The old cover is
  // static state and is put back below.
  RenderSettings::cloudCover = 0;
  std::vector<unsigned char> quad = Capture(cam), pixel;
  Renderer::SetQuality(detailed);
  pixel = Capture(cam);
  Renderer::SetQuality(low);
  RenderSettings::cloudCover = cover;
  // The first pixel, in a corner of the picture, stands for plain sky away from the disc.
  glm::ivec3 disc = Centre(quad), sky{quad[0], quad[1], quad[2]};
  EXPECT_GT(disc.r + disc.g + disc.b, sky.r + sky.g + sky.b + 150) << "the disc outshines the sky";
  int worst = 0;
  // Compares each byte of both pictures and keeps the largest difference. Going through int avoids
  // wrap-around in the subtraction.
  for (std::size_t i = 0; i < quad.size(); ++i) worst = std::max(worst, std::abs(int(quad[i]) - int(pixel[i])));
  EXPECT_LE(worst, 3);
}

TEST_F(RenderMaterialTest, EmissiveGlowsInTheDarkAndMetalChangesTheHighlight) {
  Camera* cam = TopCamera();
  auto* square = DemoScene::Piece("square", Mesh::Plane(glm::vec2(4)), {0, 0, 0}, {0, 0, 0});
  square->castShadows = false;
  glm::ivec3 black = Centre(Capture(cam));
  EXPECT_LE(black.r, 8) << "black stays nearly black in the sun (a faint highlight)";
  square->emissive = {0.5f, 0.25f, 0};
  // Subtracting the black surface's picture removes its faint highlight and leaves the glow: 0.5 x
  // 255 is about 128, 0.25 x 255 about 64.
  glm::ivec3 glow = Centre(Capture(cam)) - black;
  EXPECT_NEAR(glow.r, 128, 3);
  EXPECT_NEAR(glow.g, 64, 3);
  EXPECT_EQ(glow.b, 0);

  square->emissive = glm::vec3(0);
  square->color = {0.2f, 0.4f, 0.9f, 1};
  glm::ivec3 plain = Centre(Capture(cam));
  square->metallic = 1;
  square->roughness = 0.3f;
  glm::ivec3 metal = Centre(Capture(cam));
  EXPECT_NE(plain, metal);
  // 0 and 0.8 have to match the defaults the plain picture was drawn with, as the comparison is
  // exact.
  square->metallic = 0;
  square->roughness = 0.8f;
  EXPECT_EQ(Centre(Capture(cam)), plain) << "the default material is the plain look";
}

TEST_F(RenderMaterialTest, MergedStaticGeometryDrawsTheSamePictureInFewerDraws) {
  DemoScene scene = DemoScene::Build();
  // Marks everything except the car's own parts as static, so the car stays out of the merging.
  for (MeshRenderer* r : MeshRenderer::all())
    if (!r->transform().IsChildOf(&scene.car->transform())) r->isStatic = true;
  const int w = 320, h = 180;
  // The unmerged picture comes first as the reference. The scene and camera stay the same, so
  // merging is the one setting that changes.
  Renderer::SetStaticBatching(false);
  std::vector<unsigned char> single = Capture(scene.camera, w, h);
  Renderer::Stats apart = Renderer::lastStats();
  Renderer::SetStaticBatching(true);
  std::vector<unsigned char> merged = Capture(scene.camera, w, h);
  Renderer::Stats together = Renderer::lastStats();
  EXPECT_EQ(apart.batches, 0);
  EXPECT_GT(together.batches, 0);
  // The road's stripes and the crates share their looks: at least 15 draws fewer.
  EXPECT_LE(together.drawn, apart.drawn - 15) << together.drawn << " draws merged, " << apart.drawn << " apart";
  // After its first frame a merged mesh is drawn from its GPU copy alone: the next frames too.
  std::vector<unsigned char> later = Capture(scene.camera, w, h);
  EXPECT_GT(Renderer::lastStats().batches, 0);
  for (const std::vector<unsigned char>* picture : {&merged, &later}) {
    // The loop below indexes both pictures by the same position, so their sizes must agree first.
    ASSERT_EQ(single.size(), picture->size());
    // The same picture: the order of the pieces may nudge a few edge pixels, nothing more.
    int differing = 0, worst = 0;
    for (std::size_t i = 0; i < single.size(); ++i) {
      int d = std::abs(int(single[i]) - int((*picture)[i]));
      worst = std::max(worst, d);
      // Differences up to 4 are ignored as rounding. Of 320 x 180 x 4 = 230400 channel values,
      // fewer than 1152 (0.5 %) may differ by more.
      if (d > 4) ++differing;
    }
    EXPECT_LT(differing, w * h * 4 / 200) << "worst channel difference " << worst;
  }
}

TEST_F(RenderMaterialTest, ParticlesDrawOneCallPerKindAndBrightenThePicture) {
  // Left-over particles would add to the exact counts checked below.
  ParticleSystem::Clear();
  Camera* cam = TopCamera();
  glm::ivec3 dark = Centre(Capture(cam));
  ParticleKind glow;
  glow.name = "test glow";
  glow.capacity = 32;
  glow.additive = true;
  glow.startColor = glow.endColor = {0.1f, 0.05f, 0.02f, 1};
  glow.startSize = glow.endSize = 2;
  auto a = ParticleSystem::Register(glow);
  // Copies the glow's settings. The name has to change, or Register would return the first kind
  // again and the two would share one draw.
  ParticleKind spark = glow;
  spark.name = "test streak";
  spark.stretch = true;
  auto b = ParticleSystem::Register(spark);
  ParticleSystem::Spawn s;
  for (int i = 0; i < 5; ++i) ParticleSystem::Emit(a, s);
  s.velocity = {0, 0, 10};
  for (int i = 0; i < 3; ++i) ParticleSystem::Emit(b, s);
  // No Update runs between emitting and drawing, so none has aged out: 5 + 3 = 8 particles in two
  // kinds, one draw each.
  glm::ivec3 lit = Centre(Capture(cam));
  Renderer::Stats stats = Renderer::lastStats();
  EXPECT_EQ(stats.effectDraws, 2);
  EXPECT_EQ(stats.particles, 8);
  EXPECT_GT(lit.r, dark.r + 60);
  // The start colour has five times as much red as blue (0.1 to 0.02), so a white or untinted glow
  // would fail here.
  EXPECT_GT(lit.r, lit.b + 40) << "the glow's own colour, added";
  ParticleSystem::Clear();
}

}  // namespace
