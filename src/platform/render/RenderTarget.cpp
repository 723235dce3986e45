/*
 * Owns up to two framebuffers: a single-sample one whose colour is a texture, and a multisampled
 * one made when more than one sample is in use. Drawing goes to the multisampled buffers if they
 * exist, and Resolve or BlitTo then averages the samples into a plain picture. Reading pixels,
 * sampling the texture and drawing on top through BindResolved use the single-sample copy, so
 * Resolve has to come first when multisampling is on. Sizes and ids are zero while nothing is
 * allocated.
 */
#include "platform/render/RenderTarget.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "platform/render/ImageConversion.h"

namespace {

GLuint Renderbuffer(GLenum format, int width, int height, int samples) {
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  return rb;
}

// The resolved colour is a texture so that a post pass can sample it.
GLuint ColorTexture(int width, int height) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would be
  // incomplete when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return tex;
}

// Leaves the new framebuffer bound, which Create relies on for its completeness check.
GLuint Framebuffer(GLuint color, bool colorIsTexture, GLuint depth) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (colorIsTexture)
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  else
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  return fbo;
}

void DeleteRenderbuffer(unsigned& rb) {
  if (rb) glDeleteRenderbuffers(1, &rb);
  rb = 0;
}

void DeleteFramebuffer(unsigned& fbo) {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  fbo = 0;
}

}  // namespace

RenderTarget::~RenderTarget() { Destroy(); }

// The old buffers go first, so after a failure the target is empty and valid() is false. Success
// leaves framebuffer 0 bound, so BindForDrawing has to follow before drawing.
bool RenderTarget::Create(int width, int height, int samples, std::string& error) {
  Destroy();
  GLint maxSize = 0, maxSamples = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    error = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " not supported";
    return false;
  }
  width_ = width;
  height_ = height;
  // The request is kept beside the clamped count. With 16 asked and a limit of 8, samples_ is 8,
  // yet EnsureSize with 16 still matches instead of rebuilding on each call.
  requestedSamples_ = samples;
  samples_ = std::clamp(samples, 1, std::max(maxSamples, 1));
  resolvedColor_ = ColorTexture(width, height);
  resolvedDepth_ = Renderbuffer(GL_DEPTH_COMPONENT24, width, height, 1);
  resolvedFbo_ = Framebuffer(resolvedColor_, true, resolvedDepth_);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete && samples_ > 1) {
    msColor_ = Renderbuffer(GL_RGBA8, width, height, samples_);
    msDepth_ = Renderbuffer(GL_DEPTH_COMPONENT24, width, height, samples_);
    msFbo_ = Framebuffer(msColor_, false, msDepth_);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (!complete) {
    Destroy();
    error = "off-screen buffers incomplete";
    return false;
  }
  return true;
}

bool RenderTarget::EnsureSize(int width, int height, int samples, std::string& error) {
  if (valid() && width == width_ && height == height_ && samples == requestedSamples_) return true;
  return Create(width, height, samples, error);
}

void RenderTarget::Destroy() {
  DeleteFramebuffer(msFbo_);
  DeleteFramebuffer(resolvedFbo_);
  DeleteRenderbuffer(msColor_);
  DeleteRenderbuffer(msDepth_);
  if (resolvedColor_) glDeleteTextures(1, &resolvedColor_);
  resolvedColor_ = 0;
  DeleteRenderbuffer(resolvedDepth_);
  width_ = height_ = samples_ = 0;
  requestedSamples_ = -1;
}

void RenderTarget::BindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : resolvedFbo_);
  glViewport(0, 0, width_, height_);
}

// Without multisampling the drawing already went to the resolved buffers, and the binding is left
// alone. Otherwise framebuffer 0 is bound on return.
void RenderTarget::Resolve() const {
  if (!msFbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFbo_);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::BindResolved() const {
  glBindFramebuffer(GL_FRAMEBUFFER, resolvedFbo_);
  glViewport(0, 0, width_, height_);
}

void RenderTarget::BlitToScreen(int screenWidth, int screenHeight) const { BlitTo(0, screenWidth, screenHeight); }

void RenderTarget::BlitTo(unsigned framebuffer, int width, int height) const {
  // A multisampled picture resolves straight into a target of its own size.
  bool direct = msFbo_ && width == width_ && height == height_;
  // GL does not scale while it resolves samples, so another size takes two steps. The direct path
  // bypasses the resolved copy, which then keeps its older content.
  if (msFbo_ && !direct) Resolve();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, direct ? msFbo_ : resolvedFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  bool same = width == width_ && height == height_;
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// Needs Resolve beforehand when multisampled. GL returns the bottom row first, hence the flip at
// the end.
void RenderTarget::ReadPixels(std::vector<unsigned char>& rgba) const {
  rgba.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ImageConversion::FlipRows(rgba, width_, height_);
}
