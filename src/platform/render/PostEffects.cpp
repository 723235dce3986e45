/*
 * Compiles one full-screen shader program and uses it to draw a smoothed copy of a texture into
 * whichever framebuffer is bound. The program, its vertex array and its uniform locations sit in
 * one function-local static that Init fills, Fxaa reads and Shutdown empties, so Init has to
 * succeed before Fxaa draws. The shader compares brightness at a pixel and its four diagonal
 * neighbours, and where they differ enough it averages samples taken along the edge.
 */
#include "platform/render/PostEffects.h"

#include <epoxy/gl.h>

#include "platform/render/GlProgram.h"

namespace {

// No vertex buffer is needed: ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), so clip positions
// run from -1 to 3. That one triangle covers the screen, and its visible part has vUv from 0 to 1.
const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Flat areas leave after five lookups; only edges read four more along the edge's direction.
const char* kFxaa = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uPicture;
uniform vec2 uTexel;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
void main() {
  vec3 m = texture(uPicture, vUv).rgb;
  float lm = dot(m, kLuma);
  float nw = dot(texture(uPicture, vUv + vec2(-1.0, -1.0) * uTexel).rgb, kLuma);
  float ne = dot(texture(uPicture, vUv + vec2(1.0, -1.0) * uTexel).rgb, kLuma);
  float sw = dot(texture(uPicture, vUv + vec2(-1.0, 1.0) * uTexel).rgb, kLuma);
  float se = dot(texture(uPicture, vUv + vec2(1.0, 1.0) * uTexel).rgb, kLuma);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.0312, hi * 0.125)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uPicture, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(uPicture, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uPicture, vUv - dir * 0.5).rgb + texture(uPicture, vUv + dir * 0.5).rgb);
  float lb = dot(b, kLuma);
  fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";

struct PostState {
  GLuint program = 0, vao = 0;
  GLint picture = -1, texel = -1;
};

PostState& P() {
  static PostState state;
  return state;
}

}  // namespace

bool PostEffects::Init(std::string& error) {
  auto& p = P();
  if (p.program) return true;
  p.program = LinkProgram(kVertex, kFxaa, error);
  if (!p.program) return false;
  p.picture = glGetUniformLocation(p.program, "uPicture");
  p.texel = glGetUniformLocation(p.program, "uTexel");
  glGenVertexArrays(1, &p.vao);
  return true;
}

void PostEffects::Shutdown() {
  auto& p = P();
  if (p.program) glDeleteProgram(p.program);
  if (p.vao) glDeleteVertexArrays(1, &p.vao);
  // Zero ids mean a second Shutdown deletes nothing and a later Init links again.
  p = PostState{};
}

void PostEffects::Fxaa(unsigned texture, int sourceWidth, int sourceHeight, int width, int height) {
  auto& p = P();
  // The source size is a divisor below, so zero is turned away here along with a missing program.
  if (!p.program || sourceWidth <= 0 || sourceHeight <= 0) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glUseProgram(p.program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(p.picture, 0);
  // The neighbour spacing follows the source picture, not the target: 1/1920 for a source 1920
  // wide, whatever width it is drawn at.
  glUniform2f(p.texel, 1.0f / static_cast<float>(sourceWidth), 1.0f / static_cast<float>(sourceHeight));
  glBindVertexArray(p.vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  // Depth writes and testing come back on; blending, culling and the scissor test stay off for the
  // caller.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}
