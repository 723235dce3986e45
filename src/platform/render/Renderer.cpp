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
#include "platform/render/MeshRenderer.h"

namespace {

// ---- shaders ----

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
out vec4 vShadow;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = uNormalMatrix * aNormal;
  n /= max(length(n), 1e-6);
  vWorld = world.xyz;
  vNormal = n;
  vColor = aColor;
  // Pushing the lookup point out along the normal keeps lit faces from shadowing themselves.
  vShadow = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
in vec4 vShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform bool uUnlit;
uniform bool uReceiveShadows;
uniform bool uShadowsOn;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uShadowCentre;
uniform float uShadowRadius;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform bool uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uGrid;

const vec2 kTaps[4] = vec2[](vec2(-0.75, -0.25), vec2(0.25, -0.75), vec2(0.75, 0.25), vec2(-0.25, 0.75));

float SunShadow() {
  if (!uShadowsOn || !uReceiveShadows) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) lit += texture(uShadowMap, vec3(p.xy + kTaps[i] * uShadowTexel, p.z));
  lit *= 0.25;
  // Fade out towards the edge of the covered area instead of ending in a hard line.
  float edge = distance(vWorld, uShadowCentre) / uShadowRadius;
  return mix(lit, 1.0, smoothstep(0.8, 1.0, edge));
}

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

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = uColor.rgb * vColor;
  if (uGrid > 0.0) base *= 1.0 - 0.22 * GridLine(n);
  vec3 color = base;
  if (!uUnlit) {
    float sun = max(dot(n, -uSunDir), 0.0) * SunShadow();
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 h = normalize(normalize(uCameraPos - vWorld) - uSunDir);
    float spec = pow(max(dot(n, h), 0.0), 48.0) * 0.2 * sun;
    color = base * (ambient + uSunColor * sun) + uSunColor * spec;
  }
  if (uFogOn) {
    float f = (distance(vWorld, uCameraPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3);
    color = mix(color, uFogColor, clamp(f, 0.0, 1.0));
  }
  fragColor = vec4(color, uColor.a);
}
)";

const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle covering the screen; the sky is worked out per pixel from the view direction.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform vec3 uForward;
uniform vec3 uRight;  // scaled by the half-width at unit depth
uniform vec3 uUp;     // scaled by the half-height at unit depth
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
  vec3 dir = normalize(uForward + vNdc.x * uRight + vNdc.y * uUp);
  // Pale haze over the horizon that deepens to the zenith colour about 35 degrees up.
  float up = clamp(dir.y / 0.6, 0.0, 1.0);
  vec3 color = dir.y >= 0.0 ? mix(uHorizon, uTop, up * (2.0 - up))
                            : mix(uHorizon, uGround, clamp(-dir.y * 5.0, 0.0, 1.0));
  float s = max(dot(dir, -uSunDir), 0.0);
  color += uSunColor * (pow(s, 900.0) * 1.5 + pow(s, 24.0) * 0.12);
  fragColor = vec4(min(color, vec3(1.0)), 1.0);
}
)";

// ---- GL objects ----

struct MeshProgram {
  GLuint id = 0;
  GLint model, normalMatrix, viewProj, lightViewProj, normalOffset, color, unlit, receiveShadows, shadowsOn,
      shadowMap, shadowTexel, shadowCentre, shadowRadius, sunDir, sunColor, skyAmbient, groundAmbient, cameraPos,
      fogOn, fogColor, fogRange, grid;
};

struct ShadowProgram {
  GLuint id = 0;
  GLint model, lightViewProj;
};

struct SkyProgram {
  GLuint id = 0;
  GLint forward, right, up, top, horizon, ground, sunDir, sunColor;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
  bool uploaded = false;
  unsigned revision = 0;
  glm::vec3 centre{0};  // bounding sphere in mesh space
  float radius = 0;
  Mesh* mesh = nullptr;
};

struct DrawItem {
  MeshRenderer* renderer;
  GpuMesh* gpu;
  glm::mat4 model;
  glm::vec3 centre;  // bounding sphere in world space
  float radius;
  float distance;    // from the camera, for blending order
};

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
  MeshProgram mesh;
  ShadowProgram shadow;
  SkyProgram sky;
  GLuint emptyVao = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;
  std::unordered_map<unsigned, GpuMesh> meshes;
  unsigned nextHandle = 1;
  std::mutex releaseMutex;  // meshes may be let go from any thread
  std::vector<unsigned> released;
  Renderer::Stats stats;
};

RendererState& R() {
  static RendererState state;
  return state;
}

constexpr float kSunStrength = 0.82f;  // keeps fully lit pale faces short of white
constexpr float kBoundsEpsilon = 1e-12f;

GLuint CompileShader(GLenum type, const char* source, std::string& error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint LinkProgram(const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

bool BuildPrograms(std::string& error) {
  auto& r = R();
  MeshProgram& m = r.mesh;
  if (!(m.id = LinkProgram(kMeshVertex, kMeshFragment, error))) return false;
  auto u = [&](const char* name) { return glGetUniformLocation(m.id, name); };
  m.model = u("uModel");
  m.normalMatrix = u("uNormalMatrix");
  m.viewProj = u("uViewProj");
  m.lightViewProj = u("uLightViewProj");
  m.normalOffset = u("uNormalOffset");
  m.color = u("uColor");
  m.unlit = u("uUnlit");
  m.receiveShadows = u("uReceiveShadows");
  m.shadowsOn = u("uShadowsOn");
  m.shadowMap = u("uShadowMap");
  m.shadowTexel = u("uShadowTexel");
  m.shadowCentre = u("uShadowCentre");
  m.shadowRadius = u("uShadowRadius");
  m.sunDir = u("uSunDir");
  m.sunColor = u("uSunColor");
  m.skyAmbient = u("uSkyAmbient");
  m.groundAmbient = u("uGroundAmbient");
  m.cameraPos = u("uCameraPos");
  m.fogOn = u("uFogOn");
  m.fogColor = u("uFogColor");
  m.fogRange = u("uFogRange");
  m.grid = u("uGrid");

  ShadowProgram& s = r.shadow;
  if (!(s.id = LinkProgram(kShadowVertex, kShadowFragment, error))) return false;
  s.model = glGetUniformLocation(s.id, "uModel");
  s.lightViewProj = glGetUniformLocation(s.id, "uLightViewProj");

  SkyProgram& k = r.sky;
  if (!(k.id = LinkProgram(kSkyVertex, kSkyFragment, error))) return false;
  auto v = [&](const char* name) { return glGetUniformLocation(k.id, name); };
  k.forward = v("uForward");
  k.right = v("uRight");
  k.up = v("uUp");
  k.top = v("uTop");
  k.horizon = v("uHorizon");
  k.ground = v("uGround");
  k.sunDir = v("uSunDir");
  k.sunColor = v("uSunColor");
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
  int size = std::clamp(RenderSettings::shadowMapSize, 256, 8192);
  if (r.shadowFbo && r.shadowSize == size) return true;
  DestroyShadowMap();
  glGenTextures(1, &r.shadowTexture);
  glBindTexture(GL_TEXTURE_2D, r.shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float border[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &r.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, r.shadowTexture, 0);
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

void FreeReleasedMeshes() {
  auto& r = R();
  std::vector<unsigned> released;
  {
    std::lock_guard lock(r.releaseMutex);
    released.swap(r.released);
  }
  for (unsigned handle : released) {
    auto it = r.meshes.find(handle);
    if (it == r.meshes.end()) continue;
    FreeGpuMesh(it->second);
    r.meshes.erase(it);
  }
}

void FillBuffers(GpuMesh& g, const Mesh& mesh) {
  const std::size_t count = mesh.vertices.size();
  const bool hasNormals = mesh.normals.size() == count;
  const bool hasColors = mesh.colors.size() == count;
  std::vector<float> data;
  data.reserve(count * 9);
  for (std::size_t i = 0; i < count; ++i) {
    glm::vec3 n = hasNormals ? mesh.normals[i] : glm::vec3(0, 1, 0);
    glm::vec3 c = hasColors ? mesh.colors[i] : glm::vec3(1);
    data.insert(data.end(), {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z, n.x, n.y, n.z, c.r, c.g, c.b});
  }
  // An index past the vertices would read outside the buffer: such triangles are left out.
  std::vector<unsigned> indices;
  indices.reserve(mesh.indices.size());
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    if (mesh.indices[t] < count && mesh.indices[t + 1] < count && mesh.indices[t + 2] < count)
      indices.insert(indices.end(), {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});

  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 9 * sizeof(float);
  for (GLuint attribute = 0; attribute < 3; ++attribute) {
    glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute * 3 * sizeof(float))));
  }
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(indices.size());

  glm::vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
  g.centre = (lo + hi) * 0.5f;
  g.radius = glm::length(hi - lo) * 0.5f;
}

// The mesh's GPU copy, made or refreshed as needed.
GpuMesh* Upload(Mesh& mesh) {
  auto& r = R();
  auto it = r.meshes.find(mesh.gpuHandle);
  if (mesh.gpuHandle == 0 || it == r.meshes.end() || it->second.mesh != &mesh) {
    unsigned handle = r.nextHandle++;
    it = r.meshes.emplace(handle, GpuMesh{}).first;
    GpuMesh& g = it->second;
    g.mesh = &mesh;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    mesh.gpuHandle = handle;
  }
  GpuMesh& g = it->second;
  if (!g.uploaded || g.revision != mesh.revision) {
    FillBuffers(g, mesh);
    g.uploaded = true;
    g.revision = mesh.revision;
  }
  return &g;
}

// ---- visibility ----

using Planes = std::array<glm::vec4, 6>;

// The six clip planes of a view-projection matrix, pointing inwards.
Planes FrustumPlanes(const glm::mat4& m) {
  glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Planes p{row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  for (auto& plane : p) plane /= std::max(glm::length(glm::vec3(plane)), 1e-12f);
  return p;
}

bool SphereVisible(const Planes& planes, glm::vec3 centre, float radius) {
  for (const auto& plane : planes)
    if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
  return true;
}

std::vector<DrawItem> CollectItems(glm::vec3 cameraPos) {
  std::vector<DrawItem> items;
  items.reserve(MeshRenderer::all().size());
  for (MeshRenderer* renderer : MeshRenderer::all()) {
    if (!renderer->mesh || renderer->IsDestroyRequested() || renderer->gameObject()->IsDestroyRequested()) continue;
    if (renderer->mesh->indices.empty()) continue;
    GpuMesh* gpu = Upload(*renderer->mesh);
    if (gpu->count == 0) continue;
    glm::mat4 model = renderer->transform().localToWorldMatrix();
    if (std::abs(glm::determinant(glm::mat3(model))) < kBoundsEpsilon) continue;  // squashed flat to nothing
    glm::vec3 centre = glm::vec3(model * glm::vec4(gpu->centre, 1));
    float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                            glm::length(glm::vec3(model[2]))});
    items.push_back({renderer, gpu, model, centre, gpu->radius * scale, glm::distance(centre, cameraPos)});
  }
  return items;
}

// ---- sun ----

SunView SunFor(const Camera& camera) {
  SunView sun;
  Light* light = Light::sun();
  sun.direction = light ? light->direction() : RenderSettings::defaultSunDirection;
  if (glm::length(sun.direction) < 1e-6f) sun.direction = glm::vec3(0, -1, 0);
  sun.direction = glm::normalize(sun.direction);
  sun.color = (light ? light->color * light->intensity : RenderSettings::defaultSunColor) * kSunStrength;
  sun.shadows = (light ? light->shadows : true) && RenderSettings::shadowDistance > 0 && EnsureShadowMap();
  if (!sun.shadows) return sun;

  // The smallest sphere around the part of the view that gets shadows.
  float nearPlane = camera.nearClipPlane;
  float farPlane = std::max(std::min(RenderSettings::shadowDistance, camera.farClipPlane), nearPlane + 1);
  float tanV = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  float k2 = tanV * tanV * (1 + camera.aspect() * camera.aspect());
  float along = std::min((1 + k2) * (farPlane + nearPlane) * 0.5f, farPlane);
  float radius = std::sqrt((farPlane - along) * (farPlane - along) + farPlane * farPlane * k2);
  radius = std::ceil(radius);
  glm::vec3 centre = camera.transform().position() + camera.transform().forward() * along;

  // Moving the covered square by whole texels only keeps shadow edges from crawling.
  glm::vec3 up = std::abs(sun.direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 rotation = glm::lookAtLH(glm::vec3(0), sun.direction, up);
  glm::vec3 local = glm::vec3(rotation * glm::vec4(centre, 1));
  float texel = 2 * radius / static_cast<float>(R().shadowSize);
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  constexpr float kCasterReach = 200;  // casters this far towards the sun still throw shadows
  glm::mat4 view = glm::translate(glm::mat4(1), glm::vec3(-local.x, -local.y, -local.z + radius + kCasterReach)) * rotation;
  glm::mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, 2 * (radius + kCasterReach));
  sun.viewProj = projection * view;
  sun.centre = glm::vec3(glm::inverse(rotation) * glm::vec4(local, 1));
  sun.radius = radius;
  return sun;
}

void ShadowPass(const std::vector<DrawItem>& items, const SunView& sun) {
  auto& r = R();
  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glViewport(0, 0, r.shadowSize, r.shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);  // open meshes cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(r.shadow.id);
  glUniformMatrix4fv(r.shadow.lightViewProj, 1, GL_FALSE, glm::value_ptr(sun.viewProj));
  Planes planes = FrustumPlanes(sun.viewProj);
  GLuint boundVao = 0;
  for (const DrawItem& item : items) {
    if (!item.renderer->castShadows || item.renderer->color.a < 0.5f) continue;
    if (!SphereVisible(planes, item.centre, item.radius)) continue;
    if (item.gpu->vao != boundVao) glBindVertexArray(boundVao = item.gpu->vao);
    glUniformMatrix4fv(r.shadow.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glDrawElements(GL_TRIANGLES, item.gpu->count, GL_UNSIGNED_INT, nullptr);
    ++r.stats.shadowCasters;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
}

// ---- camera pass ----

void DrawSky(const Camera& camera, const SunView& sun) {
  auto& r = R();
  const Transform& t = camera.transform();
  float tanV = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  glm::vec3 forward = t.forward(), right = t.right() * tanV * camera.aspect(), up = t.up() * tanV;
  glm::vec3 ground = RenderSettings::fog ? RenderSettings::fogColor * 0.92f : RenderSettings::skyHorizon * 0.8f;
  glUseProgram(r.sky.id);
  glUniform3fv(r.sky.forward, 1, glm::value_ptr(forward));
  glUniform3fv(r.sky.right, 1, glm::value_ptr(right));
  glUniform3fv(r.sky.up, 1, glm::value_ptr(up));
  glUniform3fv(r.sky.top, 1, glm::value_ptr(RenderSettings::skyTop));
  glUniform3fv(r.sky.horizon, 1, glm::value_ptr(RenderSettings::skyHorizon));
  glUniform3fv(r.sky.ground, 1, glm::value_ptr(ground));
  glUniform3fv(r.sky.sunDir, 1, glm::value_ptr(sun.direction));
  glUniform3fv(r.sky.sunColor, 1, glm::value_ptr(sun.color));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glBindVertexArray(r.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

void SetFrameUniforms(const Camera& camera, const SunView& sun) {
  auto& r = R();
  const MeshProgram& m = r.mesh;
  glm::mat4 viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
  glm::vec3 cameraPos = camera.transform().position();
  glm::vec3 skyAmbient = RenderSettings::ambient;
  glm::vec3 groundAmbient = RenderSettings::ambient * 0.6f;
  glm::vec2 fogRange(RenderSettings::fogStart, RenderSettings::fogEnd);
  float texel = sun.shadows ? 1.0f / static_cast<float>(r.shadowSize) : 0.0f;
  glUseProgram(m.id);
  glUniformMatrix4fv(m.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(m.lightViewProj, 1, GL_FALSE, glm::value_ptr(sun.viewProj));
  glUniform1f(m.normalOffset, sun.shadows ? 2 * sun.radius * texel * 1.5f : 0.0f);
  glUniform1i(m.shadowsOn, sun.shadows ? 1 : 0);
  glUniform1i(m.shadowMap, 0);
  glUniform1f(m.shadowTexel, texel);
  glUniform3fv(m.shadowCentre, 1, glm::value_ptr(sun.centre));
  glUniform1f(m.shadowRadius, sun.radius);
  glUniform3fv(m.sunDir, 1, glm::value_ptr(sun.direction));
  glUniform3fv(m.sunColor, 1, glm::value_ptr(sun.color));
  glUniform3fv(m.skyAmbient, 1, glm::value_ptr(skyAmbient));
  glUniform3fv(m.groundAmbient, 1, glm::value_ptr(groundAmbient));
  glUniform3fv(m.cameraPos, 1, glm::value_ptr(cameraPos));
  glUniform1i(m.fogOn, RenderSettings::fog ? 1 : 0);
  glUniform3fv(m.fogColor, 1, glm::value_ptr(RenderSettings::fogColor));
  glUniform2fv(m.fogRange, 1, glm::value_ptr(fogRange));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sun.shadows ? r.shadowTexture : 0);
}

void DrawItems(const std::vector<const DrawItem*>& items) {
  auto& r = R();
  const MeshProgram& m = r.mesh;
  GLuint boundVao = 0;
  for (const DrawItem* item : items) {
    const MeshRenderer& renderer = *item->renderer;
    glm::mat3 linear(item->model);
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirrored transform turns the winding round.
    glFrontFace(glm::determinant(linear) < 0 ? GL_CCW : GL_CW);
    if (renderer.doubleSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    if (item->gpu->vao != boundVao) glBindVertexArray(boundVao = item->gpu->vao);
    glUniformMatrix4fv(m.model, 1, GL_FALSE, glm::value_ptr(item->model));
    glUniformMatrix3fv(m.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(m.color, 1, glm::value_ptr(renderer.color));
    glUniform1i(m.unlit, renderer.unlit ? 1 : 0);
    glUniform1i(m.receiveShadows, renderer.receiveShadows ? 1 : 0);
    glUniform1f(m.grid, std::max(renderer.gridSpacing, 0.0f));
    glDrawElements(GL_TRIANGLES, item->gpu->count, GL_UNSIGNED_INT, nullptr);
    ++r.stats.drawn;
  }
  glBindVertexArray(0);
  glFrontFace(GL_CW);
}

void CameraPass(const Camera& camera, const std::vector<DrawItem>& items, const SunView& sun) {
  auto& r = R();
  Planes planes = FrustumPlanes(camera.ProjectionMatrix() * camera.ViewMatrix());
  std::vector<const DrawItem*> opaque, blended;
  for (const DrawItem& item : items) {
    if (!SphereVisible(planes, item.centre, item.radius)) {
      ++r.stats.culled;
      continue;
    }
    (item.renderer->color.a < 1 ? blended : opaque).push_back(&item);
  }
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem* a, const DrawItem* b) { return a->gpu->vao < b->gpu->vao; });
  std::sort(blended.begin(), blended.end(),
            [](const DrawItem* a, const DrawItem* b) { return a->distance > b->distance; });
  SetFrameUniforms(camera, sun);
  DrawItems(opaque);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawItems(blended);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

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
  if (!BuildPrograms(error)) {
    Shutdown();
    return false;
  }
  glGenVertexArrays(1, &r.emptyVao);
  Mesh::onReleaseGpu = [](unsigned handle) {
    auto& state = R();
    std::lock_guard lock(state.releaseMutex);
    state.released.push_back(handle);
  };
  r.ready = true;
  return true;
}

void Renderer::Shutdown() {
  auto& r = R();
  FreeReleasedMeshes();
  Mesh::onReleaseGpu = nullptr;
  for (auto& [handle, gpu] : r.meshes) {
    FreeGpuMesh(gpu);
    if (gpu.mesh) gpu.mesh->gpuHandle = 0;
  }
  r.meshes.clear();
  DestroyShadowMap();
  for (GLuint* program : {&r.mesh.id, &r.shadow.id, &r.sky.id}) {
    if (*program) glDeleteProgram(*program);
    *program = 0;
  }
  if (r.emptyVao) glDeleteVertexArrays(1, &r.emptyVao);
  r.emptyVao = 0;
  r.ready = false;
}

bool Renderer::ready() { return R().ready; }

Renderer::Stats Renderer::lastStats() { return R().stats; }

void Renderer::DrawScene(Camera* camera, int width, int height) {
  auto& r = R();
  if (!r.ready || width <= 0 || height <= 0) return;
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  FreeReleasedMeshes();
  r.stats = Stats{};
  ResetState(width, height);
  if (!camera) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.stats.meshesOnGpu = static_cast<int>(r.meshes.size());
    return;
  }
  std::vector<DrawItem> items = CollectItems(camera->transform().position());
  SunView sun = SunFor(*camera);
  if (sun.shadows) {
    ShadowPass(items, sun);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    ResetState(width, height);
  }
  glm::vec4 background = camera->backgroundColor;
  glClearColor(background.r, background.g, background.b, background.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (camera->clearSky) DrawSky(*camera, sun);
  CameraPass(*camera, items, sun);
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  r.stats.meshesOnGpu = static_cast<int>(r.meshes.size());
}
