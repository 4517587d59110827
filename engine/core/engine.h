// The engine: owns scenes, components and every per-frame system, and runs the frame.
//
// Engine::Step(dt) runs, in this order (tests rely on it):
//   1. time advances by dt (scaled by the time scale); input for this frame is already set
//      (by the backend or a test script) before Step is called; the interface toolkit routes
//      this frame's presses to buttons and pointer-down handlers;
//   2. OnStart of components that have not had it (execution order, then creation order);
//      components created during this pass start on the next frame;
//   3. OnUpdate of active components (same order);
//   4. sequence routines whose waits are over are resumed;
//   5. tweens advanced; animation state machines advanced and their clip events fired; audio
//      voices advanced by real time;
//   6. trigger contacts that began this frame are reported to both sides;
//   7. OnLateUpdate; deferred destruction; a requested scene load replaces the scene.
// Rendering and frame pacing are the backend's, after Step.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/services.h"

namespace engine {

class InputState;
class TweenSystem;
class SequenceSystem;
class AnimationSystem;
class TriggerSystem;
class AudioSystem;
class RenderWorld;
class UiSystem;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The one live engine. Creating an engine makes it current; there is one at a time.
  static Engine& Current();
  static Engine* CurrentOrNull() { return current_; }

  // --- scenes ---
  void RegisterScene(int buildIndex, std::string sceneName, SceneBuilder builder);
  // Replaces the active scene at the end of the current frame. Unknown scenes are logged.
  void LoadScene(int buildIndex);
  void LoadScene(const std::string& sceneName);
  // Replaces the active scene now (start-up and tests; never from inside a frame).
  bool LoadSceneNow(int buildIndex);
  bool LoadSceneNow(const std::string& sceneName);
  Scene& ActiveScene() { return *active_; }
  Scene& PersistentScene() { return *persistent_; }

  // --- frame ---
  void Step(double dt);
  // Heap allocations the last Step made on this thread; always 0 in release builds. With
  // RAILSLIDE_REPORT_ALLOCATIONS set, debug builds log every step that allocates.
  int64_t LastStepAllocations() const { return lastStepAllocations_; }
  // The game asks to end (the menu's QUIT); the backend closes after this frame.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // Forwards pause and resume to every active component.
  void SetApplicationPaused(bool paused);
  // Destroys every scene and object, with their callbacks.
  void Shutdown();

  // --- systems ---
  Scheduler& Routines() { return routines_; }
  InputState& Input() { return *input_; }
  TweenSystem& Tweens() { return *tweens_; }
  SequenceSystem& Sequences() { return *sequences_; }
  AnimationSystem& Animation() { return *animation_; }
  TriggerSystem& Triggers() { return *triggers_; }
  AudioSystem& Audio() { return *audio_; }
  RenderWorld& Render() { return *render_; }
  UiSystem& Ui() { return *ui_; }

  // --- construction batches (scene builders and template copies) ---
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();

  // Number of components currently registered (for tests and benchmarks).
  size_t ComponentCount() const { return updateList_.size() + pendingStart_.size(); }

 private:
  friend class Node;
  friend class Component;
  friend class Template;

  struct SceneEntry {
    int index;
    std::string name;
    SceneBuilder builder;
  };

  void RegisterComponent(Component* c);
  void NotifyActivity(Component* c);
  void QueueDestroy(Component* c);
  void QueueDestroy(Node* n);
  void ProcessDestroyQueue();
  void DestroyNodeNow(Node* n);
  void DestroyAll(Scene& scene);
  void TearDown(Node& n);
  void Unregister();
  void MergePending();
  void StepSystems(double dt);
  bool LoadEntry(const SceneEntry& entry);
  const SceneEntry* FindScene(int index) const;
  const SceneEntry* FindScene(const std::string& name) const;

  static inline Engine* current_ = nullptr;

  int64_t lastStepAllocations_ = 0;
  bool quitRequested_ = false;
  bool reportAllocations_ = false;

  // First, so every system below is made after the services it uses and gone before them.
  Services services_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<SceneEntry> scenes_;
  const SceneEntry* pendingLoad_ = nullptr;

  std::vector<Component*> updateList_;    // sorted by (order, sequence)
  std::vector<Component*> pendingStart_;  // created since the last start pass
  std::vector<Component*> pendingCreate_;
  // Weak, because an object queued here may be freed first with its scene or an ancestor.
  std::vector<Handle<Component>> destroyComponents_;
  std::vector<Handle<Node>> destroyNodes_;
  bool needsCompaction_ = false;
  uint64_t nextSequence_ = 1;
  int constructionDepth_ = 0;
  bool paused_ = false;
  bool inShutdown_ = false;

  Scheduler routines_;
  std::unique_ptr<InputState> input_;
  std::unique_ptr<TweenSystem> tweens_;
  std::unique_ptr<SequenceSystem> sequences_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<TriggerSystem> triggers_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<RenderWorld> render_;
  std::unique_ptr<UiSystem> ui_;
};

}  // namespace engine
