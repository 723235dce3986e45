/*
 * Measures how long each render pass takes and averages it over frames. A Scope around a pass adds
 * its time to the current frame, EndFrame moves that into the totals, and Mean and Report read
 * them. EndFrame must therefore come after the frame's last Scope has closed.
 */
#include "platform/render/PassTiming.h"

#include <chrono>
#include <cstdio>

#include <epoxy/gl.h>

namespace {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void PassTiming::SetEnabled(bool on) {
  enabled_ = on;
  total_.fill(0);
  frame_.fill(0);
  sceneDrawn_ = false;
  frames_ = 0;
}

const char* PassTiming::Name(RenderPass pass) {
  switch (pass) {
    case RenderPass::Shadow: return "shadow";
    case RenderPass::Clear: return "clear";
    case RenderPass::Opaque: return "opaque";
    case RenderPass::Sky: return "sky";
    case RenderPass::Transparent: return "transparent";
    case RenderPass::Effects: return "effects";
    case RenderPass::Post: return "post";
    case RenderPass::Interface: return "interface";
    case RenderPass::Present: return "present";
    case RenderPass::Count: break;
  }
  return "?";
}

PassTiming::Scope::Scope(RenderPass pass) : pass_(pass) {
  if (!enabled_) return;
  // GL queues its commands: waiting here keeps earlier work out of this pass, and the wait in the
  // destructor charges the pass with its own.
  glFinish();
  start_ = NowMs();
}

PassTiming::Scope::~Scope() {
  if (!enabled_) return;
  glFinish();
  frame_[static_cast<int>(pass_)] += NowMs() - start_;
  if (pass_ == RenderPass::Opaque) sceneDrawn_ = true;
}

void PassTiming::EndFrame() {
  if (!enabled_) return;
  // A frame without an opaque pass is discarded whole, so it does not pull the means down.
  if (sceneDrawn_) {
    for (std::size_t i = 0; i < total_.size(); ++i) total_[i] += frame_[i];
    ++frames_;
  }
  frame_.fill(0);
  sceneDrawn_ = false;
}

double PassTiming::Mean(RenderPass pass) {
  // A pass that did not run in a counted frame counts as 0 there: 30 ms over 20 frames gives 1.5.
  return frames_ > 0 ? total_[static_cast<int>(pass)] / static_cast<double>(frames_) : 0;
}

std::string PassTiming::Report() {
  std::string out;
  double sum = 0;
  char buf[64];
  for (int i = 0; i < static_cast<int>(RenderPass::Count); ++i) {
    auto pass = static_cast<RenderPass>(i);
    std::snprintf(buf, sizeof buf, "%s%s %.2f ms", out.empty() ? "" : ", ", Name(pass), Mean(pass));
    out += buf;
    sum += Mean(pass);
  }
  std::snprintf(buf, sizeof buf, "; drawing %.2f ms of each of %lld frames", sum, frames_);
  return out + buf;
}
