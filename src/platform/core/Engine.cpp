/*
 * Drives the subsystems in a fixed order and raises events between them, so code outside the core
 * can join the frame or the reset.
 */
#include "platform/core/Engine.h"

#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"

Event<> Engine::onInput;
Event<float> Engine::onFixedStep;
Event<> Engine::onDraw;
Event<> Engine::onEndFrame;
Event<> Engine::onReset;

void Engine::Tick(float realDelta) {
  Time::BeginFrame(realDelta);
  onInput();
  World::StartPass();
  Time::RunFixedSteps([] {
    World::FixedUpdatePass();
    onFixedStep(Time::fixedDeltaTime());
  });
  World::UpdatePass();
  Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime());
  Scheduler::Run(Scheduler::Phase::Frame);
  World::LateUpdatePass();
  onDraw();
  Scheduler::Run(Scheduler::Phase::EndOfFrame);
  onEndFrame();
  World::ProcessDestroyQueue();
  SceneManager::ProcessOperations();
}

void Engine::Reset() {
  // Raised before the first object goes, so teardown callbacks can read it, and lowered only after
  // the onReset listeners have run.
  tearingDown_ = true;
  World::DestroyAll();
  Scheduler::Reset();
  Tweens::Reset();
  SceneManager::Reset();
  Time::Reset();
  onReset();
  // Cleared after the listeners, so a quit requested during the reset is dropped as well.
  quitRequested_ = false;
  exitCode_ = 0;
  tearingDown_ = false;
}

void Engine::ApplicationPause(bool paused) { World::ApplicationPause(paused); }
void Engine::ApplicationFocus(bool focused) { World::ApplicationFocus(focused); }

void Engine::Quit() {
  World::ApplicationQuit();
  // Tick does not test this flag, so a quit in mid-frame still lets that frame finish.
  quitRequested_ = true;
}
