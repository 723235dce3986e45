/*
 * Draws one camera's view of the scene into the framebuffer the caller has bound. DrawScene turns
 * mesh renderers and merged static geometry into a list of draw items, redraws the sun's shadow
 * map when it is due, culls and sorts the list, then draws opaque pieces, sky, blended pieces and
 * particles. The passes share one RendererState behind R(): GPU copies by handle, shader programs
 * by variant bits, the frame's camera and sun, and scratch lists. Init must succeed first, and GL
 * work belongs on the context's thread; release callbacks from other threads just queue handles.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GlProgram.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PassTiming.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/StaticBatch.h"
#include "platform/render/SurfaceLook.h"
#include "platform/render/Texture.h"
#include "platform/core/Time.h"

namespace {

// ---- shaders ----

// The mesh shaders are built in variants (the defines in VariantHeader): a software
// rasteriser runs both sides of every branch, so each look pays only for what it uses.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
#if TEXTURED
out vec2 vUV;
#endif
#if SHADOWS
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec4 vShadow;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = uNormalMatrix * aNormal;
  n /= max(length(n), 1e-6);
  vWorld = world.xyz;
  vNormal = n;
  vColor = aColor;
#if TEXTURED
  vUV = aUV;
#endif
#if SHADOWS
  // Pushing the lookup point out along the normal keeps lit faces from shadowing themselves.
  vShadow = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
#endif
  gl_Position = uViewProj * world;
}
)";

// The defines choose the path. LIT works out sun, ambient and highlight; an unlit look with
// SHADOWS dims its own colour by uShadowDim; otherwise the base colour passes through. Emissive is
// added after the lighting and fog is mixed in last, so glowing surfaces fade into it too. The
// inputs have to stay under the same defines as the outputs of kMeshVertex, or a variant may fail
// to link.
const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uGrid;
uniform vec3 uEmissive;
uniform vec3 uMaterial;  // highlight power, highlight strength, metallic

#if TEXTURED
in vec2 vUV;
uniform sampler2D uBaseColor;
uniform float uDecode;  // 1: the texture holds colours, read back into the space the lighting uses
uniform float uAlphaCutoff;
#endif
#if SHADOWS && !LIT
uniform vec3 uShadowDim;  // what a baked surface keeps of its colour in the sun's shadow
#endif

#if SHADOWS
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uShadowCentre;
uniform float uShadowRadius;

float SunShadow() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SHADOW_TAPS > 1
  const vec2 kTaps[4] = vec2[](vec2(-0.75, -0.25), vec2(0.25, -0.75), vec2(0.75, 0.25), vec2(-0.25, 0.75));
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) lit += texture(uShadowMap, vec3(p.xy + kTaps[i] * uShadowTexel, p.z));
  lit *= 0.25;
#else
  float lit = texture(uShadowMap, p);  // the map's linear filter still softens the edge
#endif
  // Fade out towards the edge of the covered area instead of ending in a hard line.
  float edge = distance(vWorld, uShadowCentre) / uShadowRadius;
  return mix(lit, 1.0, smoothstep(0.8, 1.0, edge));
}
#endif

#if GRID
// Faint lines on the plane the surface mostly lies in; they fade where they would shimmer.
float GridLine(vec3 n) {
  vec3 an = abs(n);
  vec2 uv = (an.y >= an.x && an.y >= an.z) ? vWorld.xz : (an.x >= an.z ? vWorld.zy : vWorld.xy);
  uv /= uGrid;
  vec2 w = max(fwidth(uv), vec2(1e-4));
  vec2 d = abs(fract(uv - 0.5) - 0.5) / (w * 1.5);
  float line = 1.0 - min(min(d.x, d.y), 1.0);
  return line * (1.0 - smoothstep(0.12, 0.45, max(w.x, w.y)));
}
#endif

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = uColor.rgb * vColor;
  vec3 toCamera = uCameraPos - vWorld;
  float cameraDistance = length(toCamera);  // shared by the highlight and the fog
  float alpha = uColor.a;
#if TEXTURED
  // Colour textures are stored as sRGB and filtered as light; the scene's colours are kept in
  // display space, which the square root, bent a little, comes within 1 % of.
  vec4 texel = texture(uBaseColor, vUV);
#if CUTOUT
  if (texel.a < uAlphaCutoff) discard;
#endif
#if TEXTURE_ALPHA
  alpha *= texel.a;
#endif
  base *= mix(texel.rgb, sqrt(texel.rgb) * (1.12 - 0.12 * texel.rgb), uDecode);
#endif
#if GRID
  base *= 1.0 - 0.22 * GridLine(n);
#endif
  vec3 color = base;
#if LIT
  float sun = max(dot(n, -uSunDir), 0.0);
#if SHADOWS
  sun *= SunShadow();
#endif
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 view = toCamera / max(cameraDistance, 1e-4);
  vec3 h = normalize(view - uSunDir);
  float x = max(dot(n, h), 0.0);
#if MATERIAL
  float spec = pow(x, uMaterial.x) * uMaterial.y * sun;
  float metal = uMaterial.z;
  vec3 specColor = mix(vec3(1.0), base, metal);
  color = base * (1.0 - 0.7 * metal) * (ambient + uSunColor * sun) + uSunColor * specColor * spec;
  // Metal shows the sky above it and the ground below in its colour.
  vec3 r = reflect(-view, n);
  vec3 env = mix(uGroundAmbient, uSkyAmbient * 1.8, clamp(r.y * 0.5 + 0.5, 0.0, 1.0));
  color += base * env * (metal * 0.6);
#else
  // The default material's soft sheen, pow(x, 48) by squaring: x^16 * x^32.
  float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8;
  float spec = x16 * x16 * x16 * 0.2 * sun;
  color = base * (ambient + uSunColor * sun) + uSunColor * spec;
#endif
#elif SHADOWS
  color *= mix(uShadowDim, vec3(1.0), SunShadow());
#endif
  color += uEmissive;
#if FOG
  float f = (cameraDistance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3);
  color = mix(color, uFogColor, clamp(f, 0.0, 1.0));
#endif
  fragColor = vec4(color, alpha);
}
)";

// The attribute locations match those FillBuffers sets up, so one vertex array per mesh serves
// both the shadow and the camera pass. No colour is written; depth is the whole result.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
#if CUTOUT
out vec2 vUV;
#endif
void main() {
#if CUTOUT
  vUV = aUV;
#endif
  gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0);
}
)";

// A cut-out casts the shadow of its shape, holes included.
const char* kShadowFragment = R"(
#if CUTOUT
in vec2 vUV;
uniform sampler2D uBaseColor;
uniform float uAlphaCutoff;
void main() {
  if (texture(uBaseColor, vUV).a < uAlphaCutoff) discard;
}
#else
void main() {}
#endif
)";

// A coarse grid over the screen at the far plane, drawn after the opaque pass so that only
// pixels nothing else covered pay for it. The gradient and the sun's glow change slowly and
// are worked out per grid corner; only the sun's small disc is worked out per pixel.
constexpr int kSkyColumns = 32, kSkyRows = 20;

// Clouds: a layer of value noise seen on a flat ceiling high above; worked out per grid corner
// (soft, nearly free) or per pixel at the higher qualities.
const char* kCloudNoise = R"(
uniform vec4 uCloud;       // cover, size, drift x, drift z
uniform vec3 uCloudColor;
// A hash without sin(), which a software rasteriser works out slowly.
float Hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
// How much cloud covers the direction (0..1) and how thick it is there (0..1).
vec2 Cloud(vec3 dir) {
  if (dir.y <= 0.01 || uCloud.x <= 0.0) return vec2(0.0);
  vec2 p = (dir.xz / (dir.y + 0.12) * 1000.0 + uCloud.zw) / uCloud.y;
  float n = Noise(p) * 0.55 + Noise(p * 2.3 + 17.0) * 0.3 + Noise(p * 5.1 + 3.0) * 0.15;
  float edge = 1.0 - uCloud.x;
  float c = smoothstep(edge - 0.08, edge + 0.2, n) * smoothstep(0.0, 0.12, dir.y);
  return vec2(c, clamp((n - edge) * 2.5, 0.0, 1.0));
}
vec3 WithCloud(vec3 sky, vec3 dir, vec3 sunColor, vec3 sunDir) {
  vec2 c = Cloud(dir);
  float lit = 0.8 + 0.2 * max(dot(dir, -sunDir), 0.0);
  vec3 cloud = uCloudColor * mix(vec3(1.0), vec3(0.66, 0.68, 0.75), c.y) * lit + sunColor * 0.08;
  return mix(sky, cloud, c.x * 0.92);
}
)";

// The vertices come from gl_VertexID alone, six for each grid cell. Id 200 is cell 33, which is
// column 1, row 1 of 32 columns, and its corner 2 moves it to grid point (2, 2). With z equal to w
// the sky lies at depth 1, so a less-or-equal depth test passes where the cleared depth is still
// in place.
const char* kSkyVertex = R"(
out vec3 vDir;
out vec3 vColor;
out float vCover;
uniform ivec2 uGrid;
uniform vec3 uForward;
uniform vec3 uRight;  // scaled by the half-width at unit depth
uniform vec3 uUp;     // scaled by the half-height at unit depth
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunGlow;
const ivec2 kCorner[6] = ivec2[](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
void main() {
  int cell = gl_VertexID / 6;
  ivec2 at = ivec2(cell % uGrid.x, cell / uGrid.x) + kCorner[gl_VertexID % 6];
  vec2 p = vec2(at) / vec2(uGrid) * 2.0 - 1.0;
  vDir = uForward + p.x * uRight + p.y * uUp;  // linear across the screen, so it interpolates exactly
  vec3 dir = normalize(vDir);
  // Pale haze over the horizon that deepens to the zenith colour about 35 degrees up.
  float up = clamp(dir.y / 0.6, 0.0, 1.0);
  vec3 color = dir.y >= 0.0 ? mix(uHorizon, uTop, up * (2.0 - up))
                            : mix(uHorizon, uGround, clamp(-dir.y * 5.0, 0.0, 1.0));
  float s = max(dot(dir, -uSunDir), 0.0);
  float s8 = s * s; s8 *= s8; s8 *= s8;
  vColor = color + uSunColor * (s8 * s8 * s8 * 0.12 * uSunGlow);  // glow: s^24
#if !PIXEL_CLOUDS
  vColor = WithCloud(vColor, dir, uSunColor, uSunDir);
  vCover = Cloud(dir).x;
#else
  vCover = 0.0;
#endif
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// With PIXEL_CLOUDS the vertex stage leaves the clouds out, and this stage adds the disc first and
// lays the clouds over it, pixel by pixel. The sum is capped at white before it is written.
const char* kSkyFragment = R"(
in vec3 vDir;
in vec3 vColor;
in float vCover;
out vec4 fragColor;
#if PIXEL_CLOUDS
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec2 uSunDisc;  // where the disc's edge starts and ends, as cosines of the angle to the sun
void main() {
  vec3 dir = normalize(vDir);
  float disc = smoothstep(uSunDisc.x, uSunDisc.y, dot(dir, -uSunDir));
  fragColor = vec4(min(WithCloud(vColor + uSunColor * (disc * 1.5), dir, uSunColor, uSunDir), vec3(1.0)), 1.0);
}
#else
// Everything was worked out at the grid's corners; the sun's disc is a small quad of its own.
void main() { fragColor = vec4(vColor, 1.0); }
#endif
)";

// The sun's disc over the coarse sky: a small screen quad around the sun, added to the sky
// (the picture's own range keeps the sum at white). Only its few pixels pay for the disc.
const char* kSunVertex = R"(
out vec3 vDir;
out float vCover;
uniform vec4 uRect;   // centre and half size, in clip space
uniform vec3 uForward;
uniform vec3 uRight;  // scaled by the half-width at unit depth
uniform vec3 uUp;     // scaled by the half-height at unit depth
const vec2 kCorners[4] = vec2[](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1));
void main() {
  vec2 p = uRect.xy + kCorners[gl_VertexID] * uRect.zw;
  vDir = uForward + p.x * uRight + p.y * uUp;
  vCover = Cloud(normalize(vDir)).x;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Added to the picture with a one-to-one blend, so a pixel outside the disc contributes black and
// leaves the sky as it is. Under full cover a fifth of the disc's light is left: 1 - 1.0 * 0.8 =
// 0.2.
const char* kSunFragment = R"(
in vec3 vDir;
in float vCover;
out vec4 fragColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec2 uSunDisc;
void main() {
  float disc = smoothstep(uSunDisc.x, uSunDisc.y, dot(normalize(vDir), -uSunDir));
  // The disc shows through thin cloud only.
  fragColor = vec4(uSunColor * (disc * 1.5 * (1.0 - vCover * 0.8)), 1.0);
}
)";

// Particles: one camera-facing (or stretched, or flat) quad per particle, drawn instanced.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 aPositionSize;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec3 aAxis;  // velocity (stretched) or (cos, sin) of the turn (flat)
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform int uMode;  // 0 facing the camera, 1 stretched along the motion, 2 flat on the ground
out vec2 vCorner;
out vec4 vColor;
const vec2 kCorners[4] = vec2[](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1));
void main() {
  vec2 c = kCorners[gl_VertexID];
  vCorner = c;
  vColor = aColor;
  float r = aPositionSize.w * 0.5;
  vec3 p = aPositionSize.xyz;
  if (uMode == 1) {
    float speed = length(aAxis);
    vec3 along = speed > 1e-3 ? aAxis / speed : uCameraUp;
    vec3 side = cross(along, p - uCameraPos);
    side /= max(length(side), 1e-5);
    p += side * (c.x * r * 0.35) + along * (c.y * (r + speed * 0.03));
  } else if (uMode == 2) {
    vec3 x = vec3(aAxis.x, 0.0, -aAxis.y), z = vec3(aAxis.y, 0.0, aAxis.x);  // across, along
    p += x * (c.x * r * 0.6) + z * (c.y * r * 1.5);
  } else {
    p += (uCameraRight * c.x + uCameraUp * c.y) * r;
  }
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// A soft particle is round in the quad's own units: full up to 0.35 from the centre and gone at 1,
// so the corners, at 1.41, are clear. Otherwise the whole quad is filled evenly.
const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
uniform int uSoft;
void main() {
  float a = uSoft == 1 ? 1.0 - smoothstep(0.35, 1.0, length(vCorner)) : 1.0;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// ---- GL objects ----

// Which parts of the mesh shader a variant has.
enum VariantBit : unsigned {
  // Each bit turns on one define in VariantHeader, and their sum is the key in
  // RendererState::meshPrograms: lit, shadowed and fogged is 1 + 4 + 8 = 13, and four shadow taps
  // make it 29. A new bit needs a free power of two, its define in VariantHeader and its choice in
  // VariantOf.
  kLit = 1, kGrid = 2, kShadows = 4, kFog = 8, kFourTaps = 16, kTextured = 32, kMaterial = 64, kCutout = 128,
  kTextureAlpha = 256
};

// One linked variant and its uniform locations. A uniform that the variant's defines leave out has
// location -1, and GL ignores writes to it, so most values can be set without asking which variant
// is bound.
struct MeshProgram {
  GLuint id = 0;
  unsigned frame = 0;  // the frame whose shared uniforms it holds
  GLint model, normalMatrix, viewProj, lightViewProj, normalOffset, color, shadowMap, shadowTexel, shadowCentre,
      shadowRadius, sunDir, sunColor, skyAmbient, groundAmbient, cameraPos, fogColor, fogRange, grid, emissive,
      material, baseColor, decode, alphaCutoff, shadowDim;
};

struct ShadowProgram {
  GLuint id = 0;
  GLint model, lightViewProj, baseColor, alphaCutoff;
};

// Serves the coarse sky, the detailed sky and the sun's quad. Each of the three lacks some of
// these uniforms, and those locations are -1.
struct SkyProgram {
  GLuint id = 0;
  GLint grid, forward, right, up, top, horizon, ground, sunDir, sunColor, sunGlow, sunDisc, cloud, cloudColor, rect;
};

struct ParticleProgram {
  GLuint id = 0;
  GLint viewProj, cameraPos, cameraRight, cameraUp, mode, soft;
};

struct GpuParticles {  // one kind's instance buffer
  GLuint vao = 0, vbo = 0;
  // Counted in particles, so the buffer holds capacity times kParticleFloats floats.
  int capacity = 0;
};

// Four for position and size, four for colour, three for the axis. FillParticles writes in this
// order, ParticleBuffer sets the attribute offsets 0, 4 and 8 by it, and kParticleVertex reads it,
// so the three have to change together.
constexpr int kParticleFloats = 11;  // position, size, colour, axis

// The owner is the address of the texture this copy was made for. GpuCopy compares it, because a
// copied Texture may carry the same handle. The revision is the owner's at the last upload.
struct GpuTexture {
  GLuint id = 0;
  unsigned revision = 0;
  bool uploaded = false;
  Texture* owner = nullptr;
};

// The sphere is measured when the buffers are filled, and AddItem moves it into the world, so
// culling needs no vertex data. The count is the number of indices left after bad triangles were
// dropped; 0 means there is nothing to draw.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
  bool uploaded = false;
  unsigned revision = 0;
  glm::vec3 centre{0};  // bounding sphere in mesh space
  float radius = 0;
  bool hasUvs = false;
  Mesh* owner = nullptr;
};

// One thing to draw, gathered once per frame and read by both the shadow and the camera passes.
// The gpu pointer leads into RendererState::meshes, whose elements keep their address while others
// are added. DrawScene erases entries before it gathers the list, not while the list is in use.
struct DrawItem {
  SurfaceLook look;
  GpuMesh* gpu;
  GLuint texture;    // 0: untextured
  bool decode;       // the texture holds colours
  glm::mat4 model;
  glm::vec3 centre;  // bounding sphere in world space
  float radius;
  float distance;    // from the camera, for blending order
  bool background;   // drawn after the other opaque pieces
};

// The sun for one frame. viewProj, centre and radius belong together and describe the area the
// shadow map covers. They mean something only while shadows is true, since SunFor returns before
// working them out otherwise.
struct SunView {
  glm::vec3 direction{0, -1, 0};  // the way the light travels
  glm::vec3 color{1};
  bool shadows = false;
  glm::mat4 viewProj{1};
  glm::vec3 centre{0};
  float radius = 1;
};

struct RendererState {
  bool ready = false;
  // References to the values survive later insertions in an unordered_map, which lets MeshVariant
  // hand out pointers that DrawItems keeps while further variants are compiled.
  std::unordered_map<unsigned, MeshProgram> meshPrograms;  // by variant bits
  // BeginMeshFrame raises this before the first mesh is drawn, so a fresh program, whose own frame
  // is 0, does not match and receives its uniforms.
  unsigned frame = 0;
  const Camera* frameCamera = nullptr;
  SunView frameSun;
  ShadowProgram shadow, shadowCutout;
  SkyProgram sky, skyDetailed, sun;
  ParticleProgram particles;
  std::vector<GpuParticles> particleBuffers;  // by kind
  std::vector<float> particleScratch;         // one kind's instance data, reused
  // A core profile needs a vertex array bound for a draw, even for the sky and the sun's quad,
  // which read no attributes.
  GLuint emptyVao = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;
  std::unordered_map<unsigned, GpuMesh> meshes;
  // Starts at 1 because a gpuHandle of 0 means that the mesh has no GPU copy yet.
  unsigned nextHandle = 1;
  std::mutex releaseMutex;  // meshes and textures may be let go from any thread
  std::vector<unsigned> released, releasedTextures;
  std::unordered_map<unsigned, GpuTexture> textures;
  unsigned nextTextureHandle = 1;
  // Static level geometry merged per look, made again when the static set changes.
  bool batching = true;
  // The signature the present batches were built from. CollectItems builds them again when the
  // current one differs, and 0 marks that nothing has been built.
  std::uint64_t batchSignature = 0;
  std::vector<StaticBatch> batches;
  Renderer::Stats stats;
  GraphicsQuality quality;
  // The shadow map is kept between redraws (quality.shadowInterval) with the view it was drawn for.
  int framesSinceShadow = 1 << 20;
  // The sun as it was when the map was last drawn. Lookups have to use this matrix and sphere
  // rather than the current frame's, or shadows would slide off their casters between redraws.
  SunView shadowView;
  // Scratch lists reused every frame.
  std::vector<DrawItem> items;
  // These point into items, so they hold until that list is cleared and gathered again in the next
  // frame.
  std::vector<const DrawItem*> opaque, blended;
};

// Built on first use and kept until the program ends. RendererState has no destructor that deletes
// GL objects, so Shutdown has to do it while the context still exists.
RendererState& R() {
  static RendererState state;
  return state;
}

constexpr float kSunStrength = 0.82f;
// VariantOf compares with this exactly: a look at 0.8 without metal takes the shader's cheaper
// branch, with power 48 and strength 0.2 fixed in its code. MaterialUniform gives the same two
// numbers at 0.8, so a change here has to be made in both places too.
constexpr float kDefaultRoughness = 0.8f;  // MeshRenderer's default: the plain sheen  // keeps fully lit pale faces short of white
// Compared with a determinant, which measures how volume scales. An even scale of 0.0001 gives
// 1e-12, about the limit below which AddItem drops a piece.
constexpr float kBoundsEpsilon = 1e-12f;

// GLSL wants the version line first, so this goes in front of the shader text. A bit that is off
// is written as 0 rather than left out, because the shaders test the value of these names.
std::string VariantHeader(unsigned bits) {
  std::string h = "#version 330 core\n";
  h += std::string("#define LIT ") + (bits & kLit ? "1" : "0") + "\n";
  h += std::string("#define GRID ") + (bits & kGrid ? "1" : "0") + "\n";
  h += std::string("#define SHADOWS ") + (bits & kShadows ? "1" : "0") + "\n";
  h += std::string("#define FOG ") + (bits & kFog ? "1" : "0") + "\n";
  h += std::string("#define SHADOW_TAPS ") + (bits & kFourTaps ? "4" : "1") + "\n";
  h += std::string("#define TEXTURED ") + (bits & kTextured ? "1" : "0") + "\n";
  h += std::string("#define MATERIAL ") + (bits & kMaterial ? "1" : "0") + "\n";
  h += std::string("#define CUTOUT ") + (bits & kCutout ? "1" : "0") + "\n";
  h += std::string("#define TEXTURE_ALPHA ") + (bits & kTextureAlpha ? "1" : "0") + "\n";
  return h;
}

// The program for a variant, compiled on first use; null when it does not compile.
MeshProgram* MeshVariant(unsigned bits) {
  auto& r = R();
  // An entry with id 0 is a variant that failed before. Null comes back without a second compile
  // or another log line, so a broken shader does not cost time in each frame.
  if (auto it = r.meshPrograms.find(bits); it != r.meshPrograms.end()) return it->second.id ? &it->second : nullptr;
  MeshProgram& m = r.meshPrograms[bits];
  std::string error;
  std::string header = VariantHeader(bits);
  m.id = LinkProgram((header + kMeshVertex).c_str(), (header + kMeshFragment).c_str(), error);
  if (!m.id) {
    Log::Error("Renderer: mesh shader variant " + std::to_string(bits) + ": " + error);
    return nullptr;
  }
  auto u = [&](const char* name) { return glGetUniformLocation(m.id, name); };
  m.model = u("uModel");
  m.normalMatrix = u("uNormalMatrix");
  m.viewProj = u("uViewProj");
  m.lightViewProj = u("uLightViewProj");
  m.normalOffset = u("uNormalOffset");
  m.color = u("uColor");
  m.shadowMap = u("uShadowMap");
  m.shadowTexel = u("uShadowTexel");
  m.shadowCentre = u("uShadowCentre");
  m.shadowRadius = u("uShadowRadius");
  m.sunDir = u("uSunDir");
  m.sunColor = u("uSunColor");
  m.skyAmbient = u("uSkyAmbient");
  m.groundAmbient = u("uGroundAmbient");
  m.cameraPos = u("uCameraPos");
  m.fogColor = u("uFogColor");
  m.fogRange = u("uFogRange");
  m.grid = u("uGrid");
  m.emissive = u("uEmissive");
  m.material = u("uMaterial");
  m.baseColor = u("uBaseColor");
  m.decode = u("uDecode");
  m.alphaCutoff = u("uAlphaCutoff");
  m.shadowDim = u("uShadowDim");
  return &m;
}

// Builds one of three programs: the coarse sky, the sky with clouds worked out per pixel, or the
// sun's quad. Both stages get the noise functions, since clouds are evaluated in one or the other.
// The id is stored before the result is checked, so a failed link leaves it at 0.
bool BuildSky(SkyProgram& k, bool detailed, bool sunQuad, std::string& error) {
  std::string header = std::string("#version 330 core\n#define PIXEL_CLOUDS ") + (detailed ? "1" : "0") + "\n";
  std::string vertex = header + kCloudNoise + (sunQuad ? kSunVertex : kSkyVertex);
  std::string fragment = header + kCloudNoise + (sunQuad ? kSunFragment : kSkyFragment);
  if (!(k.id = LinkProgram(vertex.c_str(), fragment.c_str(), error))) return false;
  auto v = [&](const char* name) { return glGetUniformLocation(k.id, name); };
  k.grid = v("uGrid");
  k.forward = v("uForward");
  k.right = v("uRight");
  k.up = v("uUp");
  k.top = v("uTop");
  k.horizon = v("uHorizon");
  k.ground = v("uGround");
  k.sunDir = v("uSunDir");
  k.sunColor = v("uSunColor");
  k.sunGlow = v("uSunGlow");
  k.sunDisc = v("uSunDisc");
  k.cloud = v("uCloud");
  k.cloudColor = v("uCloudColor");
  k.rect = v("uRect");
  return true;
}

// Stops at the first failure and leaves the programs already linked in the state. Init then calls
// Shutdown, which deletes those with a non-zero id.
bool BuildPrograms(std::string& error) {
  auto& r = R();
  // The common look is compiled now, so that a broken driver shows at start; the others on
  // first use (each one kept costs megabytes on a software rasteriser).
  for (unsigned bits : {kLit | kShadows | kFog})
    if (!MeshVariant(bits)) {
      error = "mesh shaders do not compile";
      return false;
    }
  for (bool cutout : {false, true}) {
    ShadowProgram& s = cutout ? r.shadowCutout : r.shadow;
    std::string header = std::string("#version 330 core\n#define CUTOUT ") + (cutout ? "1" : "0") + "\n";
    if (!(s.id = LinkProgram((header + kShadowVertex).c_str(), (header + kShadowFragment).c_str(), error))) return false;
    s.model = glGetUniformLocation(s.id, "uModel");
    s.lightViewProj = glGetUniformLocation(s.id, "uLightViewProj");
    s.baseColor = glGetUniformLocation(s.id, "uBaseColor");
    s.alphaCutoff = glGetUniformLocation(s.id, "uAlphaCutoff");
  }

  for (bool detailed : {false, true})
    if (!BuildSky(detailed ? r.skyDetailed : r.sky, detailed, false, error)) return false;
  if (!BuildSky(r.sun, false, true, error)) return false;

  ParticleProgram& p = r.particles;
  if (!(p.id = LinkProgram(kParticleVertex, kParticleFragment, error))) return false;
  auto w = [&](const char* name) { return glGetUniformLocation(p.id, name); };
  p.viewProj = w("uViewProj");
  p.cameraPos = w("uCameraPos");
  p.cameraRight = w("uCameraRight");
  p.cameraUp = w("uCameraUp");
  p.mode = w("uMode");
  p.soft = w("uSoft");
  return true;
}

void DestroyShadowMap() {
  auto& r = R();
  if (r.shadowFbo) glDeleteFramebuffers(1, &r.shadowFbo);
  if (r.shadowTexture) glDeleteTextures(1, &r.shadowTexture);
  r.shadowFbo = r.shadowTexture = 0;
  r.shadowSize = 0;
}

// Keeps the shadow map at the size the settings ask for; false when shadows cannot be drawn.
bool EnsureShadowMap() {
  auto& r = R();
  // The setting is clamped and shadowSize stores the clamped value. A request of 100 becomes 256
  // and matches on the next call, where comparing with the raw setting would rebuild the map each
  // frame.
  int size = std::clamp(R().quality.shadowMapSize, 256, 8192);
  if (r.shadowFbo && r.shadowSize == size) return true;
  DestroyShadowMap();
  glGenTextures(1, &r.shadowTexture);
  glBindTexture(GL_TEXTURE_2D, r.shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // Outside the map the depth reads as 1, the farthest value, so with the less-or-equal comparison
  // a lookup there counts as lit.
  const float border[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  // Makes a lookup return the result of a depth comparison rather than the depth itself, as the
  // shader's sampler2DShadow requires.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &r.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, r.shadowTexture, 0);
  // There is no colour attachment, so colour drawing and reading are switched off for this
  // framebuffer; with them on, the completeness check below could fail.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!complete) {
    Log::Warning("Renderer: shadow map unavailable, drawing without sun shadows");
    DestroyShadowMap();
    return false;
  }
  r.shadowSize = size;
  return true;
}

// ---- meshes ----

void FreeGpuMesh(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ebo) glDeleteBuffers(1, &g.ebo);
  g.vao = g.vbo = g.ebo = 0;
}

// The GPU copy of a mesh or texture (`owner`): made on first use under a new handle (also when
// the handle it carries belongs to another owner, as after a copy), filled again when its
// revision moved on.
template <typename Gpu, typename Owner, typename Create, typename Fill>
Gpu& GpuCopy(Owner& owner, std::unordered_map<unsigned, Gpu>& map, unsigned& nextHandle, Create create, Fill fill) {
  auto it = map.find(owner.gpuHandle);
  // The owner check catches copies. If two meshes both hold handle 7 but entry 7 names the first,
  // the second gets a new handle with buffers of its own, and the first keeps its copy untouched.
  if (owner.gpuHandle == 0 || it == map.end() || it->second.owner != &owner) {
    unsigned handle = nextHandle++;
    it = map.emplace(handle, Gpu{}).first;
    it->second.owner = &owner;
    create(it->second);
    owner.gpuHandle = handle;
  }
  Gpu& g = it->second;
  // Changed content is noticed by the revision alone. Code that edits a mesh or texture has to
  // move its revision on, or the GPU goes on showing the old content.
  if (!g.uploaded || g.revision != owner.revision) {
    fill(g, owner);
    g.uploaded = true;
    g.revision = owner.revision;
  }
  return g;
}

// Frees the GPU copies whose owners went away since the last frame (queued from any thread).
template <typename Map, typename Free>
void FreeReleased(std::vector<unsigned>& queue, Map& map, Free free) {
  auto& r = R();
  std::vector<unsigned> released;
  {
    // The lock covers the swap and nothing else. The GL calls below run without it, so a thread
    // that lets go of a mesh meanwhile is not held up by them.
    std::lock_guard lock(r.releaseMutex);
    released.swap(queue);
  }
  for (unsigned handle : released) {
    auto it = map.find(handle);
    // A handle without an entry is passed over, so one that was queued twice is freed once.
    if (it == map.end()) continue;
    free(it->second);
    map.erase(it);
  }
}

void FreeGpuTexture(GpuTexture& g) {
  if (g.id) glDeleteTextures(1, &g.id);
  g.id = 0;
}

void FreeReleasedMeshes() { FreeReleased(R().released, R().meshes, FreeGpuMesh); }
void FreeReleasedTextures() { FreeReleased(R().releasedTextures, R().textures, FreeGpuTexture); }

// ---- textures ----

void FillTexture(GpuTexture& g, const Texture& t) {
  // Uploads go through unit 1, where the mesh shaders read the base colour, so whatever is bound
  // to unit 0, the shadow map's unit, is left alone.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows go up top first, so v = 0 is the image's top edge (as model files expect).
  glTexImage2D(GL_TEXTURE_2D, 0, t.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               t.rgba.data());
  GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (t.mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    // One mip level per lookup: a software rasteriser pays for every extra tap.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  } else {
    // With level 0 alone, the default minifying filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

// The texture's GPU copy, made or refreshed as needed; 0 for an empty or malformed image.
GLuint UploadTexture(Texture& texture) {
  if (!texture.valid()) return 0;
  auto& r = R();
  return GpuCopy(texture, r.textures, r.nextTextureHandle, [](GpuTexture& g) { glGenTextures(1, &g.id); },
                 FillTexture)
      .id;
}

// Interleaves eleven floats per vertex in the layout kMeshVertex reads: position, normal, colour
// and texture coordinates, 44 bytes together. A list whose length differs from the vertex count is
// treated as missing and replaced by an upward normal, white or (0, 0), so a short list is not
// read past its end.
void FillBuffers(GpuMesh& g, const Mesh& mesh) {
  const std::size_t count = mesh.vertices.size();
  const bool hasNormals = mesh.normals.size() == count;
  const bool hasColors = mesh.colors.size() == count;
  const bool hasUvs = mesh.uvs.size() == count;
  std::vector<float> data;
  data.reserve(count * 11);
  for (std::size_t i = 0; i < count; ++i) {
    glm::vec3 n = hasNormals ? mesh.normals[i] : glm::vec3(0, 1, 0);
    glm::vec3 c = hasColors ? mesh.colors[i] : glm::vec3(1);
    glm::vec2 uv = hasUvs ? mesh.uvs[i] : glm::vec2(0);
    data.insert(data.end(),
                {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z, n.x, n.y, n.z, c.r, c.g, c.b, uv.x, uv.y});
  }
  g.hasUvs = hasUvs && count > 0;
  // An index past the vertices would read outside the buffer: such triangles are left out.
  std::vector<unsigned> indices;
  indices.reserve(mesh.indices.size());
  // Walks whole triples: with 8 indices t takes the values 0 and 3, and the two left over are
  // dropped.
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    if (mesh.indices[t] < count && mesh.indices[t + 1] < count && mesh.indices[t + 2] < count)
      indices.insert(indices.end(), {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});

  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 11 * sizeof(float);
  for (GLuint attribute = 0; attribute < 4; ++attribute) {
    glEnableVertexAttribArray(attribute);
    // The attributes start three floats apart, at bytes 0, 12, 24 and 36. The last, the texture
    // coordinates, has two components instead of three.
    glVertexAttribPointer(attribute, attribute == 3 ? 2 : 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute * 3 * sizeof(float))));
  }
  // The index buffer binding is part of the vertex array, so the array is unbound here before
  // later code can bind another index buffer into it.
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(indices.size());

  // Half the box's diagonal is the radius, so the sphere encloses the box: a box of 2 x 2 x 1 has
  // a diagonal of 3 and a radius of 1.5. The sphere may be larger than the shape needs, which
  // costs some culling but hides nothing.
  glm::vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
  g.centre = (lo + hi) * 0.5f;
  g.radius = glm::length(hi - lo) * 0.5f;
}

// The mesh's GPU copy, made or refreshed as needed.
GpuMesh* Upload(Mesh& mesh) {
  auto& r = R();
  auto create = [](GpuMesh& g) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
  };
  return &GpuCopy(mesh, r.meshes, r.nextHandle, create, FillBuffers);
}

// ---- visibility ----

using Planes = std::array<glm::vec4, 6>;

// The six clip planes of a view-projection matrix, pointing inwards.
Planes FrustumPlanes(const glm::mat4& m) {
  // glm stores columns, so m[column][row] is read across to get the rows. A point is inside when
  // -w <= x <= w, and likewise for y and z, which is the same as row3 plus or minus another row
  // giving at least 0.
  glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Planes p{row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  // With unit normals the plane equation gives a distance in world units, which SphereVisible can
  // compare with a radius. The lower limit avoids a division by zero.
  for (auto& plane : p) plane /= std::max(glm::length(glm::vec3(plane)), 1e-12f);
  return p;
}

bool SphereVisible(const Planes& planes, glm::vec3 centre, float radius) {
  // A sphere is dropped when it lies wholly behind one plane. One near a corner of the view may
  // pass although it is out of sight; that costs a draw but loses no visible piece.
  for (const auto& plane : planes)
    if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
  return true;
}

constexpr float kBatchCell = 64;  // metres a side of the ground squares static geometry is merged in

// Uploads what the mesh needs and appends one item, or none when no usable triangle is left or the
// matrix flattens the piece. Flattened pieces have to stay out because DrawItems inverts the
// matrix for the normals. The upload comes first, as the index count, the sphere and hasUvs are
// read from the GPU copy.
void AddItem(const SurfaceLook& look, Mesh& mesh, const glm::mat4& model, glm::vec3 cameraPos, bool background,
             std::vector<DrawItem>& items) {
  GpuMesh* gpu = Upload(mesh);
  if (gpu->count == 0) return;
  if (std::abs(glm::determinant(glm::mat3(model))) < kBoundsEpsilon) return;  // squashed flat to nothing
  // A texture on a mesh without texture coordinates is ignored, as is an invalid image. The
  // resulting 0 makes VariantOf choose a shader without texture lookups.
  GLuint texture = look.texture && gpu->hasUvs ? UploadTexture(*look.texture) : 0;
  glm::vec3 centre = glm::vec3(model * glm::vec4(gpu->centre, 1));
  // Taking the largest axis scale keeps the sphere big enough under uneven scaling: with scales 1,
  // 3 and 2 and a mesh radius of 2, the world radius is 6.
  float scale = std::max(
      {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
  items.push_back({look, gpu, texture, texture && look.texture->srgb, model, centre, gpu->radius * scale,
                   glm::distance(centre, cameraPos), background});
}

void CollectItems(glm::vec3 cameraPos, std::vector<DrawItem>& items) {
  auto& r = R();
  items.clear();
  const auto& all = MeshRenderer::all();
  if (r.batching) {
    // The signature is worked out each frame, but the costly merge runs only when it changes.
    // Until then the same batches and their GPU copies are drawn again.
    std::uint64_t signature = StaticBatching::Signature(all);
    if (signature != r.batchSignature) {
      StaticBatching::Build(all, kBatchCell, r.batches);
      r.batchSignature = signature;
    }
    for (StaticBatch& batch : r.batches) {
      // The identity matrix is used here, so the merged vertices have to be in world space
      // already.
      AddItem(batch.look, *batch.mesh, glm::mat4(1), cameraPos, false, items);
      // Uploaded, the merged copy is drawn from the GPU alone; a change builds it again.
      batch.mesh->ReleaseGeometry();
    }
    r.stats.batches = static_cast<int>(r.batches.size());
  }
  for (MeshRenderer* renderer : all) {
    if (!renderer->mesh || renderer->IsDestroyRequested() || renderer->gameObject()->IsDestroyRequested()) continue;
    if (renderer->mesh->indices.empty()) continue;
    // These pieces are drawn as part of a batch and would otherwise appear twice.
    if (r.batching && StaticBatching::Batchable(*renderer)) continue;
    AddItem(SurfaceLook::Of(*renderer), *renderer->mesh, renderer->transform().localToWorldMatrix(), cameraPos,
            renderer->background, items);
  }
}

// ---- sun ----

SunView SunFor(const Camera& camera) {
  // Without a scene light, the default direction and colour from RenderSettings stand in, and
  // shadows count as wanted.
  SunView sun;
  Light* light = Light::sun();
  sun.direction = light ? light->direction() : RenderSettings::defaultSunDirection;
  // A direction of almost no length cannot be normalized, so the light then falls straight down.
  if (glm::length(sun.direction) < 1e-6f) sun.direction = glm::vec3(0, -1, 0);
  sun.direction = glm::normalize(sun.direction);
  sun.color = (light ? light->color * light->intensity : RenderSettings::defaultSunColor) * kSunStrength;
  // EnsureShadowMap stands last so that the map is made only once the light and the settings ask
  // for shadows. Its result counts as well: without a map the sun still lights the scene, just
  // without shadows.
  sun.shadows = (light ? light->shadows : true) && RenderSettings::shadowDistance > 0 &&
                R().quality.shadowDistance > 0 && R().quality.shadowMapSize > 0 && EnsureShadowMap();
  if (!sun.shadows) return sun;

  // The smallest sphere around the part of the view that gets shadows.
  float nearPlane = camera.nearClipPlane;
  float reach = std::min(RenderSettings::shadowDistance, R().quality.shadowDistance);
  // At least one unit past the near plane, so the covered slice keeps some depth even with a tiny
  // shadow distance.
  float farPlane = std::max(std::min(reach, camera.farClipPlane), nearPlane + 1);
  float tanV = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  // k2 is the squared ratio of a view corner's distance from the axis to its depth. The centre
  // lies equally far from near and far corners, but is held at the far plane for wide views. With
  // 60 degrees, 16:9 and planes at 0.1 and 100, k2 is 1.387, along would be 119 and becomes 100,
  // and the radius is 117.8.
  float k2 = tanV * tanV * (1 + camera.aspect() * camera.aspect());
  float along = std::min((1 + k2) * (farPlane + nearPlane) * 0.5f, farPlane);
  float radius = std::sqrt((farPlane - along) * (farPlane - along) + farPlane * farPlane * k2);
  // A whole number hides tiny rounding differences between frames, which would otherwise change
  // the texel size and defeat the snapping below. The 117.8 above becomes 118.
  radius = std::ceil(radius);
  glm::vec3 centre = camera.transform().position() + camera.transform().forward() * along;

  // Moving the covered square by whole texels only keeps shadow edges from crawling.
  glm::vec3 up = std::abs(sun.direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The rotation is taken about the world's origin, not the camera, so the texel grid stays put in
  // the world while the camera moves. A sun almost straight overhead would be parallel to the y
  // axis, which is why up switches to z for it.
  glm::mat4 rotation = glm::lookAtLH(glm::vec3(0), sun.direction, up);
  glm::vec3 local = glm::vec3(rotation * glm::vec4(centre, 1));
  // One map texel in world units: a radius of 118 on a 2048 map gives 236 / 2048 = 0.1152. A
  // centre at x = 10 then snaps down to 86 texels, which is 9.91.
  float texel = 2 * radius / static_cast<float>(R().shadowSize);
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  constexpr float kCasterReach = 200;  // casters this far towards the sun still throw shadows
  // Puts the centre at depth radius + 200 in a box twice that deep. With a radius of 118 the
  // centre lies at 318 in a range of 0 to 636. The projection uses the -1 to 1 depth range that GL
  // clips to and that the shader maps to 0 to 1.
  glm::mat4 view = glm::translate(glm::mat4(1), glm::vec3(-local.x, -local.y, -local.z + radius + kCasterReach)) * rotation;
  glm::mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, 2 * (radius + kCasterReach));
  sun.viewProj = projection * view;
  // Turned back from the snapped position, so the shader's fade is measured around the area the
  // map really covers.
  sun.centre = glm::vec3(glm::inverse(rotation) * glm::vec4(local, 1));
  sun.radius = radius;
  return sun;
}

// Solid casters first, then the cut-outs with the program that leaves out their holes.
void ShadowPass(const std::vector<DrawItem>& items, const SunView& sun) {
  auto& r = R();
  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glViewport(0, 0, r.shadowSize, r.shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);  // open meshes cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths away from the sun, more so on steep faces, which together with the
  // normal offset from SetFrameUniforms keeps lit surfaces from shadowing themselves.
  glPolygonOffset(1.5f, 3.0f);
  Planes planes = FrustumPlanes(sun.viewProj);
  GLuint boundVao = 0, boundTexture = 0;
  for (bool cutouts : {false, true}) {
    const ShadowProgram& program = cutouts ? r.shadowCutout : r.shadow;
    bool bound = false;
    for (const DrawItem& item : items) {
      const SurfaceLook& look = item.look;
      // A depth map records a surface or nothing, with no partial shadow in between, so blended
      // pieces and those under half opacity cast none.
      if (!look.castShadows || look.color.a < 0.5f || look.alphaMode == AlphaMode::Blend) continue;
      // A cut-out without a texture has no holes to test and goes with the solid casters in the
      // first round.
      if ((look.alphaMode == AlphaMode::Cutout && item.texture) != cutouts) continue;
      if (!SphereVisible(planes, item.centre, item.radius)) continue;
      if (!bound) {
        bound = true;
        glUseProgram(program.id);
        glUniformMatrix4fv(program.lightViewProj, 1, GL_FALSE, glm::value_ptr(sun.viewProj));
        glUniform1i(program.baseColor, 1);
        glActiveTexture(GL_TEXTURE1);
      }
      if (cutouts) {
        if (item.texture != boundTexture) glBindTexture(GL_TEXTURE_2D, boundTexture = item.texture);
        glUniform1f(program.alphaCutoff, look.alphaCutoff);
      }
      // The remembered vertex array carries over from the solid round to the cut-out round, since
      // switching programs does not change that binding.
      if (item.gpu->vao != boundVao) glBindVertexArray(boundVao = item.gpu->vao);
      glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(item.model));
      glDrawElements(GL_TRIANGLES, item.gpu->count, GL_UNSIGNED_INT, nullptr);
      // DrawScene clears the stats each frame, so the shadow counts stay at 0 on frames that keep
      // the old map.
      ++r.stats.shadowCasters;
      r.stats.shadowTriangles += item.gpu->count / 3;
    }
  }
  if (boundTexture) glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
}

// ---- camera pass ----

// The sky's shared uniforms; a location the program lacks (-1) is ignored by GL.
void SetSkyUniforms(const SkyProgram& k, const Camera& camera, const SunView& sun) {
  const Transform& t = camera.transform();
  float tanV = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  // Scaled so that forward + x * right + y * up, with x and y from -1 to 1, points through the
  // matching spot on the screen. At a 90 degree field of view tanV is 1, and the middle of the top
  // edge looks 45 degrees up from the view axis.
  glm::vec3 forward = t.forward(), right = t.right() * tanV * camera.aspect(), up = t.up() * tanV;
  // With fog on, the sky below the horizon takes a slightly darker fog colour, so that it stays
  // close to the fogged ground in front of it.
  glm::vec3 ground = RenderSettings::fog ? RenderSettings::fogColor * 0.92f : RenderSettings::skyHorizon * 0.8f;
  // The disc's edge, as cosines of the angle from the sun's centre (about half a degree at 1).
  float discSize = std::clamp(RenderSettings::sunSize, 0.1f, 10.0f);
  // At size 1 the disc fades in between 0.095 and 0.055 radians from its centre, about 5.4 and 3.2
  // degrees. The wider angle comes first because its cosine is smaller, and smoothstep needs its
  // edges in rising order.
  glm::vec2 disc(std::cos(0.095f * discSize), std::cos(0.055f * discSize));
  // Clouds drift with game time, wrapped so that the noise keeps its precision.
  auto drift = static_cast<float>(std::fmod(Time::time() * RenderSettings::cloudSpeed, 1.0e5));
  // The size is kept at 1 or more because the cloud shader divides by it.
  glm::vec4 cloud(std::clamp(RenderSettings::cloudCover, 0.0f, 1.0f), std::max(RenderSettings::cloudSize, 1.0f),
                  drift, drift * 0.3f);
  glUseProgram(k.id);
  glUniform2i(k.grid, kSkyColumns, kSkyRows);
  glUniform3fv(k.forward, 1, glm::value_ptr(forward));
  glUniform3fv(k.right, 1, glm::value_ptr(right));
  glUniform3fv(k.up, 1, glm::value_ptr(up));
  glUniform3fv(k.top, 1, glm::value_ptr(RenderSettings::skyTop));
  glUniform3fv(k.horizon, 1, glm::value_ptr(RenderSettings::skyHorizon));
  glUniform3fv(k.ground, 1, glm::value_ptr(ground));
  glUniform3fv(k.sunDir, 1, glm::value_ptr(sun.direction));
  glUniform3fv(k.sunColor, 1, glm::value_ptr(sun.color));
  glUniform1f(k.sunGlow, std::max(RenderSettings::sunGlow, 0.0f));
  glUniform2fv(k.sunDisc, 1, glm::value_ptr(disc));
  glUniform4fv(k.cloud, 1, glm::value_ptr(cloud));
  glUniform3fv(k.cloudColor, 1, glm::value_ptr(RenderSettings::cloudColor));
}

// Where the sun's disc lies on the screen, as a clip-space square's centre and half size;
// false when it is behind the camera or off the screen.
bool SunRect(const Camera& camera, const SunView& sun, glm::vec4& rect) {
  const Transform& t = camera.transform();
  glm::vec3 toSun = -sun.direction;
  float ahead = glm::dot(toSun, t.forward());
  // Here the sun is beside or behind the camera, and dividing by ahead would give huge or mirrored
  // positions.
  if (ahead <= 0.05f) return false;
  float tanV = std::tan(glm::radians(camera.fieldOfView) * 0.5f), tanH = tanV * camera.aspect();
  // Projects the direction onto the plane at unit depth and scales the result to clip space. In a
  // square 90 degree view with the sun 45 degrees to the right, ahead and the part along right are
  // both 0.707, so x is 1, the screen's edge.
  glm::vec2 centre(glm::dot(toSun, t.right()) / ahead / tanH, glm::dot(toSun, t.up()) / ahead / tanV);
  // The disc's outer edge, widened for the stretch of the view towards the screen's edges.
  float reach = std::tan(0.095f * std::clamp(RenderSettings::sunSize, 0.1f, 10.0f)) / ahead * 1.5f;
  glm::vec2 half(reach / tanH, reach / tanV);
  // The square goes only when it lies wholly outside: a centre at x = 1.1 with a half size of 0.2
  // still reaches in to 0.9.
  if (std::abs(centre.x) - half.x > 1 || std::abs(centre.y) - half.y > 1) return false;
  rect = glm::vec4(centre, half);
  return true;
}

// Behind the opaque pass the sky is tested against depth and fills only what is left;
// drawn first it covers everything, tested against nothing.
void DrawSky(const Camera& camera, const SunView& sun, bool behindOpaque) {
  auto& r = R();
  const SkyProgram& k = r.quality.detailedClouds ? r.skyDetailed : r.sky;
  SetSkyUniforms(k, camera, sun);
  if (behindOpaque) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDisable(GL_CULL_FACE);
  // The sky writes no depth, so when it is drawn first the cleared depth stays as it was for the
  // meshes that follow.
  glDepthMask(GL_FALSE);
  glBindVertexArray(r.emptyVao);
  // 32 * 20 cells with 6 vertices each make 3840, and the shader derives their places from their
  // numbers. The count and the uGrid uniform come from the same two constants and have to agree.
  glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
  glm::vec4 rect;
  // The detailed sky already draws the disc per pixel, so the extra quad belongs to the coarse
  // one. The depth setting from above still holds, so opaque pieces hide the sun when the sky
  // comes after them.
  if (!r.quality.detailedClouds && SunRect(camera, sun, rect)) {
    SetSkyUniforms(r.sun, camera, sun);
    glUniform4fv(r.sun.rect, 1, glm::value_ptr(rect));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// The frame's camera and sun; each variant picks them up when it is first used in the frame.
void BeginMeshFrame(const Camera& camera, const SunView& sun) {
  // Has to run before DrawItems in a frame: the new frame number marks the uniforms held by the
  // programs as out of date, and VariantOf reads the sun that is stored here.
  auto& r = R();
  ++r.frame;
  r.frameCamera = &camera;
  r.frameSun = sun;
  glActiveTexture(GL_TEXTURE0);
  // The opaque and the blended draws both look up the shadow map on unit 0, so this binding has to
  // last through both. DrawItems keeps to it by putting textures on unit 1 and returning to unit
  // 0.
  glBindTexture(GL_TEXTURE_2D, sun.shadows ? r.shadowTexture : 0);
}

// Sends the values that the frame's items have in common. The glUniform calls write to the program
// in use, so DrawItems binds the program before calling this.
void SetFrameUniforms(MeshProgram& m) {
  auto& r = R();
  m.frame = r.frame;
  const Camera& camera = *r.frameCamera;
  const SunView& sun = r.frameSun;
  glm::mat4 viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
  glm::vec3 cameraPos = camera.transform().position();
  glm::vec3 skyAmbient = RenderSettings::ambient;
  glm::vec3 groundAmbient = RenderSettings::ambient * 0.6f;
  // The fog closes in before the draw distance, so that nothing pops out of clear air.
  float fogEnd = std::min(RenderSettings::fogEnd, r.quality.drawDistance);
  // With fogStart 200, fogEnd 500 and a draw distance of 300, the range becomes 180 to 300. The
  // start is held to 0.6 of the end, so the fog still thickens gradually when the draw distance is
  // short.
  glm::vec2 fogRange(std::min(RenderSettings::fogStart, fogEnd * 0.6f), fogEnd);
  float texel = sun.shadows ? 1.0f / static_cast<float>(r.shadowSize) : 0.0f;
  glUniformMatrix4fv(m.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(m.lightViewProj, 1, GL_FALSE, glm::value_ptr(sun.viewProj));
  // 2 * radius * texel is the width of one map texel in world units, so the lookup point moves out
  // by one and a half texels: 0.17 for a radius of 118 on a 2048 map.
  glUniform1f(m.normalOffset, sun.shadows ? 2 * sun.radius * texel * 1.5f : 0.0f);
  glUniform1i(m.shadowMap, 0);
  glUniform1f(m.shadowTexel, texel);
  glUniform3fv(m.shadowCentre, 1, glm::value_ptr(sun.centre));
  glUniform1f(m.shadowRadius, sun.radius);
  glUniform3fv(m.sunDir, 1, glm::value_ptr(sun.direction));
  glUniform3fv(m.sunColor, 1, glm::value_ptr(sun.color));
  glUniform3fv(m.skyAmbient, 1, glm::value_ptr(skyAmbient));
  glUniform3fv(m.groundAmbient, 1, glm::value_ptr(groundAmbient));
  glUniform3fv(m.cameraPos, 1, glm::value_ptr(cameraPos));
  glUniform3fv(m.fogColor, 1, glm::value_ptr(RenderSettings::fogColor));
  glUniform2fv(m.fogRange, 1, glm::value_ptr(fogRange));
  glUniform1i(m.baseColor, 1);
  // Ground baked under the open sky keeps its ambient share in shadow: ambient / (ambient + sun).
  glm::vec3 sunOnGround = sun.color * std::max(-sun.direction.y, 0.0f);
  glm::vec3 shadowDim = skyAmbient / glm::max(skyAmbient + sunOnGround, glm::vec3(1e-3f));
  glUniform3fv(m.shadowDim, 1, glm::value_ptr(shadowDim));
}

unsigned VariantOf(const DrawItem& item) {
  auto& r = R();
  const SurfaceLook& look = item.look;
  unsigned bits = 0;
  if (!look.unlit) bits |= kLit;
  if (look.gridSpacing > 0) bits |= kGrid;
  // An unlit surface takes part in shadows only if light was baked into its colour; other unlit
  // ones keep their colour as it is.
  if ((!look.unlit || look.bakedLight) && look.receiveShadows && r.frameSun.shadows) bits |= kShadows;
  if (RenderSettings::fog) bits |= kFog;
  // Without shadows the tap count makes no difference, so the bit stays off and does not produce a
  // second program that draws the same.
  if ((bits & kShadows) && r.quality.shadowTaps > 1) bits |= kFourTaps;
  if (item.texture) bits |= kTextured;
  // Cut-outs and blended pieces need the texture's alpha in the shader, so without a texture both
  // bits stay off and the alpha comes from the look's colour alone.
  if (item.texture && look.alphaMode == AlphaMode::Cutout) bits |= kCutout;
  if (item.texture && look.alphaMode == AlphaMode::Blend) bits |= kTextureAlpha;
  // Only surfaces that ask for their own highlight or metal pay for working it out.
  if (!look.unlit && (look.metallic > 0 || look.roughness != kDefaultRoughness)) bits |= kMaterial;
  return bits;
}

// The sun's highlight from the material: rough surfaces spread it wide and dim, smooth ones
// make it small and bright, metal tints it with its own colour. The default material
// (roughness 0.8, no metal) gives the game's usual soft sheen.
glm::vec3 MaterialUniform(const SurfaceLook& look) {
  // Roughness 0.8 gives power 48 and strength 0.2. Roughness 0.3 gives 48 * 2^2 = 192 and 0.2 +
  // 0.5 * 0.35 = 0.375. Full metal adds 0.5 to the strength.
  float roughness = std::clamp(look.roughness, 0.0f, 1.0f), metallic = std::clamp(look.metallic, 0.0f, 1.0f);
  float power = 48.0f * std::exp2((0.8f - roughness) * 4.0f);
  float strength = std::max(0.2f + (0.8f - roughness) * 0.35f, 0.05f) + 0.5f * metallic;
  return {power, strength, metallic};
}

// Draws in the order given and remembers the bound program, vertex array and texture to skip
// repeated binds. Blending and depth writes stay as the caller set them. Culling is set per item
// and keeps the last item's setting on return.
void DrawItems(const std::vector<const DrawItem*>& items) {
  auto& r = R();
  GLuint boundVao = 0;
  MeshProgram* bound = nullptr;
  // No variant has all bits set, so the first item does not match and selects its program.
  unsigned boundBits = ~0u;
  GLuint boundTexture = 0;
  for (const DrawItem* item : items) {
    const SurfaceLook& look = item->look;
    unsigned bits = VariantOf(*item);
    if (bits != boundBits) {
      boundBits = bits;
      bound = MeshVariant(bits);
      if (bound) {
        glUseProgram(bound->id);
        // Uniforms stay with their program, so a variant needs the frame's values once, even if
        // the sort order comes back to it several times.
        if (bound->frame != r.frame) SetFrameUniforms(*bound);
      }
    }
    // Items whose variant did not compile are passed over, and the others are still drawn.
    if (!bound) continue;
    const MeshProgram& m = *bound;
    glm::mat3 linear(item->model);
    // Normals need the inverse transpose to stay perpendicular to the surface under uneven
    // scaling. AddItem has already kept out matrices too flat to invert.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirrored transform turns the winding round.
    glFrontFace(glm::determinant(linear) < 0 ? GL_CCW : GL_CW);
    if (look.doubleSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    if (item->gpu->vao != boundVao) glBindVertexArray(boundVao = item->gpu->vao);
    glUniformMatrix4fv(m.model, 1, GL_FALSE, glm::value_ptr(item->model));
    glUniformMatrix3fv(m.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(m.color, 1, glm::value_ptr(look.color));
    glUniform1f(m.grid, std::max(look.gridSpacing, 0.0f));
    glUniform3fv(m.emissive, 1, glm::value_ptr(look.emissive));
    glm::vec3 material = MaterialUniform(look);
    glUniform3fv(m.material, 1, glm::value_ptr(material));
    if (item->texture) {
      if (item->texture != boundTexture) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, boundTexture = item->texture);
        glActiveTexture(GL_TEXTURE0);
      }
      glUniform1f(m.decode, item->decode ? 1.0f : 0.0f);
      if (bits & kCutout) glUniform1f(m.alphaCutoff, look.alphaCutoff);
    }
    glDrawElements(GL_TRIANGLES, item->gpu->count, GL_UNSIGNED_INT, nullptr);
    ++r.stats.drawn;
    r.stats.triangles += item->gpu->count / 3;
  }
  glBindVertexArray(0);
  glFrontFace(GL_CW);
  if (boundTexture) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }
}

// Splits what the camera sees into opaque pieces, nearest first (hidden pixels are then
// rejected by the depth test before they are shaded), and blended ones, farthest first.
void SortVisible(const Camera& camera, const std::vector<DrawItem>& items) {
  auto& r = R();
  Planes planes = FrustumPlanes(camera.ProjectionMatrix() * camera.ViewMatrix());
  r.opaque.clear();
  r.blended.clear();
  float reach = std::max(r.quality.drawDistance, 1.0f);
  for (const DrawItem& item : items) {
    // The distance is taken to the nearest point of the sphere: with a reach of 300, a piece 350
    // away with a radius of 80 counts as 270 and is kept.
    if (item.distance - item.radius > reach || !SphereVisible(planes, item.centre, item.radius)) {
      ++r.stats.culled;
      continue;
    }
    (item.look.blended() ? r.blended : r.opaque).push_back(&item);
  }
  // Large pieces around the camera count by their nearest point. Cut-outs come after the solid
  // pieces (their holes keep the depth test from rejecting hidden pixels early), the background last.
  auto near = [](const DrawItem* d) { return std::max(d->distance - d->radius, 0.0f); };
  auto rank = [](const DrawItem* d) { return d->background ? 2 : d->look.alphaMode == AlphaMode::Cutout ? 1 : 0; };
  std::sort(r.opaque.begin(), r.opaque.end(), [&](const DrawItem* a, const DrawItem* b) {
    // The rank decides before the distance does. Within one rank, ground centred 100 away with a
    // radius of 150 counts as 0 and comes before a crate 5 away with a radius of 2, which counts
    // as 3.
    int ra = rank(a), rb = rank(b);
    return ra != rb ? ra < rb : near(a) < near(b);
  });
  // Blending mixes with what is already in the picture, so the piece behind has to be there first.
  // The distance of the centres decides, so large pieces that reach past each other are ordered
  // only roughly.
  std::sort(r.blended.begin(), r.blended.end(),
            [](const DrawItem* a, const DrawItem* b) { return a->distance > b->distance; });
}

void TransparentPass() {
  auto& r = R();
  glEnable(GL_BLEND);
  // Alpha has factors of its own. With the colour's factors, a half-clear piece over an opaque
  // picture would leave 0.5 * 0.5 + 1 * 0.5 = 0.75 in the target's alpha; with GL_ONE it stays at
  // 0.5 + 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Blended pieces are still tested against the opaque ones, but they write no depth, so they do
  // not cut parts out of each other or of the particles that follow.
  glDepthMask(GL_FALSE);
  DrawItems(r.blended);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---- effects ----

GpuParticles& ParticleBuffer(ParticleSystem::KindId id, int capacity) {
  auto& r = R();
  // Indexes straight into the list, so EffectsPass has to resize it to the number of kinds first.
  // The reference holds until that list is resized again.
  GpuParticles& g = r.particleBuffers[static_cast<std::size_t>(id)];
  if (g.vao && g.capacity >= capacity) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
  }
  g.capacity = capacity;
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // Reserves storage without filling it; EffectsPass then writes the live particles to the front
  // of it each frame.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * kParticleFloats * sizeof(float), nullptr,
               GL_STREAM_DRAW);
  const GLsizei stride = kParticleFloats * sizeof(float);
  const int sizes[3] = {4, 4, 3}, offsets[3] = {0, 4, 8};
  for (GLuint a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offsets[a] * sizeof(float))));
    // Moves on once per instance instead of once per vertex, so the four corners of a quad read
    // the same particle.
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return g;
}

// One kind's live particles as instance data, into the reused scratch list.
void FillParticles(ParticleSystem::KindId id, int count, std::vector<float>& out) {
  const ParticleKind& kind = ParticleSystem::kind(id);
  const Particle* list = ParticleSystem::particles(id);
  // Writes straight into the list without growing it, so it must already hold count *
  // kParticleFloats floats. EffectsPass sizes it by the kind's capacity, which the count therefore
  // must not exceed.
  float* f = out.data();
  for (int i = 0; i < count; ++i, f += kParticleFloats) {
    const Particle& q = list[i];
    // The share of its life a particle has used up: an age of 1.5 in a life of 2 gives 0.75, three
    // quarters of the way from the start colour and size to the end ones.
    float t = std::clamp(q.age / q.life, 0.0f, 1.0f);
    glm::vec4 color = glm::mix(kind.startColor, kind.endColor, t) * q.tint;
    float size = glm::mix(kind.startSize, kind.endSize, t) * q.size;
    glm::vec3 axis = kind.flat ? glm::vec3(std::cos(q.angle), std::sin(q.angle), 0) : q.velocity;
    f[0] = q.position.x, f[1] = q.position.y, f[2] = q.position.z, f[3] = size;
    f[4] = color.r, f[5] = color.g, f[6] = color.b, f[7] = color.a;
    f[8] = axis.x, f[9] = axis.y, f[10] = axis.z;
  }
}

// Every particle kind with one instanced draw, after the blended meshes; they test depth but
// do not write it, so smoke behind a ramp stays hidden and does not hide what is behind it.
void EffectsPass(const Camera& camera) {
  auto& r = R();
  const int kinds = ParticleSystem::kindCount();
  if (r.particleBuffers.size() < static_cast<std::size_t>(kinds)) r.particleBuffers.resize(static_cast<std::size_t>(kinds));
  bool started = false;
  for (int id = 0; id < kinds; ++id) {
    int count = ParticleSystem::count(id);
    if (count <= 0) continue;
    const ParticleKind& kind = ParticleSystem::kind(id);
    // The shared state and the camera's uniforms are set at the first kind with live particles. In
    // a frame without particles nothing is changed, and the same flag skips the clean-up at the
    // end.
    if (!started) {
      started = true;
      const Transform& t = camera.transform();
      glm::mat4 viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
      glm::vec3 pos = t.position(), right = t.right(), up = t.up();
      glUseProgram(r.particles.id);
      glUniformMatrix4fv(r.particles.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
      glUniform3fv(r.particles.cameraPos, 1, glm::value_ptr(pos));
      glUniform3fv(r.particles.cameraRight, 1, glm::value_ptr(right));
      glUniform3fv(r.particles.cameraUp, 1, glm::value_ptr(up));
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
    }
    GpuParticles& g = ParticleBuffer(id, kind.capacity);
    auto floats = static_cast<std::size_t>(kind.capacity) * kParticleFloats;
    if (r.particleScratch.size() < floats) r.particleScratch.resize(floats);  // once per new largest kind
    FillParticles(id, count, r.particleScratch);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * kParticleFloats * sizeof(float),
                    r.particleScratch.data());
    // Additive particles add their colour in proportion to their alpha and leave the target's
    // alpha alone, while the others cover what is behind them. The factors are set for each kind
    // because neighbouring kinds may differ.
    if (kind.additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1i(r.particles.mode, kind.stretch ? 1 : kind.flat ? 2 : 0);
    glUniform1i(r.particles.soft, kind.soft ? 1 : 0);
    glBindVertexArray(g.vao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    ++r.stats.effectDraws;
    r.stats.particles += count;
  }
  if (!started) return;
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Puts depth writes, blending and culling back to what ResetState sets.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

void FreeParticleBuffers() {
  auto& r = R();
  for (GpuParticles& g : r.particleBuffers) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
  }
  r.particleBuffers.clear();
}

// DrawScene calls this at its start and again after the shadow pass, which changes the viewport
// and culling. The camera passes thus begin from the same settings, whatever was drawn before
// them.
void ResetState(int width, int height) {
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the engine's axes are left-handed
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

bool Renderer::Init(std::string& error) {
  auto& r = R();
  if (r.ready) return true;
  // Either step can fail halfway. Shutdown then deletes what was made, and ready stays false, so
  // DrawScene does nothing and Init can be tried again.
  if (!BuildPrograms(error) || !PostEffects::Init(error)) {
    Shutdown();
    return false;
  }
  glGenVertexArrays(1, &r.emptyVao);
  // This may run on a thread without a GL context, so it queues the handle under the lock and
  // leaves the deleting to FreeReleased in a later DrawScene or Shutdown.
  Mesh::onReleaseGpu = [](unsigned handle) {
    auto& state = R();
    std::lock_guard lock(state.releaseMutex);
    state.released.push_back(handle);
  };
  Texture::onReleaseGpu = [](unsigned handle) {
    auto& state = R();
    std::lock_guard lock(state.releaseMutex);
    state.releasedTextures.push_back(handle);
  };
  r.ready = true;
  return true;
}

void Renderer::Shutdown() {
  auto& r = R();
  FreeReleasedMeshes();
  FreeReleasedTextures();
  Mesh::onReleaseGpu = nullptr;
  Texture::onReleaseGpu = nullptr;
  r.batches.clear();  // their meshes' GPU copies go with the rest below
  r.batchSignature = 0;
  for (auto& [handle, gpu] : r.meshes) {
    FreeGpuMesh(gpu);
    if (gpu.owner) gpu.owner->gpuHandle = 0;
  }
  r.meshes.clear();
  for (auto& [handle, gpu] : r.textures) {
    FreeGpuTexture(gpu);
    if (gpu.owner) gpu.owner->gpuHandle = 0;
  }
  r.textures.clear();
  FreeParticleBuffers();
  DestroyShadowMap();
  for (auto& [bits, program] : r.meshPrograms)
    if (program.id) glDeleteProgram(program.id);
  r.meshPrograms.clear();
  // The ids are set back to zero, so programs that a failed Init did not reach are skipped and
  // none is deleted twice.
  for (GLuint* program : {&r.shadow.id, &r.shadowCutout.id, &r.sky.id, &r.skyDetailed.id, &r.sun.id, &r.particles.id}) {
    if (*program) glDeleteProgram(*program);
    *program = 0;
  }
  if (r.emptyVao) glDeleteVertexArrays(1, &r.emptyVao);
  r.emptyVao = 0;
  PostEffects::Shutdown();
  r.ready = false;
}

bool Renderer::ready() { return R().ready; }

Renderer::Stats Renderer::lastStats() { return R().stats; }

void Renderer::DrawScene(Camera* camera, int width, int height) {
  auto& r = R();
  if (!r.ready || width <= 0 || height <= 0) return;
  GLint target = 0;
  // Remembered because the shadow pass binds a framebuffer of its own, and the caller may be
  // drawing into an off-screen picture rather than the window.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  // Released copies go before the items are gathered, since the items hold pointers to entries in
  // the mesh map.
  FreeReleasedMeshes();
  FreeReleasedTextures();
  r.stats = Stats{};
  ResetState(width, height);
  // Without a camera the target is cleared to opaque black and no pass runs. The stats then show
  // zero draws but still report what is kept on the GPU.
  if (!camera) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.stats.meshesOnGpu = static_cast<int>(r.meshes.size());
    r.stats.texturesOnGpu = static_cast<int>(r.textures.size());
    return;
  }
  CollectItems(camera->transform().position(), r.items);
  SunView sun = SunFor(*camera);
  // With an interval of 3 the map is drawn in one frame and kept for the next two. The counter
  // starts high, so the first frame with shadows draws it.
  if (sun.shadows) {
    // Between redraws the map and the view it was drawn from stay as they were.
    if (++r.framesSinceShadow >= std::max(r.quality.shadowInterval, 1)) {
      PassTiming::Scope timing(RenderPass::Shadow);
      ShadowPass(r.items, sun);
      r.shadowView = sun;
      r.framesSinceShadow = 0;
      // ShadowPass leaves its own framebuffer bound and its viewport, culling and depth settings
      // changed, so both the target and the state are set again before the camera passes.
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
      ResetState(width, height);
    } else {
      // The direction and colour stay this frame's, so lighting follows a moving sun at once while
      // its shadows wait for the next redraw.
      sun.viewProj = r.shadowView.viewProj;
      sun.centre = r.shadowView.centre;
      sun.radius = r.shadowView.radius;
    }
  }
  bool sky = camera->clearSky;
  bool skyFirst = sky && r.quality.skyFirst;
  {
    PassTiming::Scope timing(RenderPass::Clear);
    glm::vec4 background = camera->backgroundColor;
    glClearColor(background.r, background.g, background.b, background.a);
    // A sky drawn first covers every pixel: only depth needs clearing then.
    glClear(skyFirst ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  SortVisible(*camera, r.items);
  if (skyFirst) {
    PassTiming::Scope timing(RenderPass::Sky);
    DrawSky(*camera, sun, false);
  }
  {
    PassTiming::Scope timing(RenderPass::Opaque);
    BeginMeshFrame(*camera, sun);
    DrawItems(r.opaque);
  }
  if (sky && !skyFirst) {
    PassTiming::Scope timing(RenderPass::Sky);
    DrawSky(*camera, sun, true);
  }
  {
    PassTiming::Scope timing(RenderPass::Transparent);
    TransparentPass();
  }
  {
    PassTiming::Scope timing(RenderPass::Effects);
    EffectsPass(*camera);
  }
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  r.stats.meshesOnGpu = static_cast<int>(r.meshes.size());
  r.stats.texturesOnGpu = static_cast<int>(r.textures.size());
}

void Renderer::SetStaticBatching(bool on) {
  auto& r = R();
  r.batching = on;
  // The merged meshes are dropped either way. Switched off they are not needed, and switched on
  // the zero signature leads the next CollectItems to build them afresh.
  r.batches.clear();
  r.batchSignature = 0;
}

bool Renderer::staticBatching() { return R().batching; }

void Renderer::SetQuality(const GraphicsQuality& quality) {
  auto& r = R();
  // A changed shadow map size takes effect in the next frame with shadows, when EnsureShadowMap
  // finds that the size differs and makes the map again.
  r.quality = quality;
  r.framesSinceShadow = 1 << 20;  // redraw the shadow map at once
  // Levels built from now on place this share of their scenery, shadowed or not.
  RenderSettings::sceneryDensity = quality.sceneryDensity;
  RenderSettings::sceneryShadows = quality.sceneryShadows;
}

const GraphicsQuality& Renderer::quality() { return R().quality; }
