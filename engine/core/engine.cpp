// The frame loop, component registry, deferred destruction and scene loading.
#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/allocation_count.h"
#include "engine/core/file_writer.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/framework/animator.h"
#include "engine/framework/collider.h"
#include "engine/framework/sequence.h"
#include "engine/framework/sound_player.h"
#include "engine/framework/tween.h"
#include "engine/input/input.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"

namespace engine {

Engine::Engine()
    : active_(std::make_unique<Scene>("", -1)),
      persistent_(std::make_unique<Scene>("(kept across loads)", -1)),
      input_(std::make_unique<InputState>()),
      tweens_(std::make_unique<TweenSystem>()),
      sequences_(std::make_unique<SequenceSystem>()),
      animation_(std::make_unique<AnimationSystem>()),
      triggers_(std::make_unique<TriggerSystem>()),
      audio_(std::make_unique<AudioSystem>()),
      render_(std::make_unique<RenderWorld>()),
      ui_(std::make_unique<UiSystem>()) {
  // Checked before current_ is overwritten, so in debug builds a second engine stops here.
  assert(current_ == nullptr && "one engine at a time");
  current_ = this;
  reportAllocations_ = kCountsAllocations && std::getenv("RAILSLIDE_REPORT_ALLOCATIONS") != nullptr;
}

// current_ is cleared last because the callbacks run by Shutdown may still call Engine::Current().
Engine::~Engine() {
  Shutdown();
  current_ = nullptr;
}

Engine& Engine::Current() {
  assert(current_ && "no engine");
  return *current_;
}

// The flag turns a call made from inside a teardown callback into a no-op. It is reset at the end,
// so an explicit Shutdown followed by the destructor simply runs over empty scenes.
void Engine::Shutdown() {
  if (inShutdown_) return;
  inShutdown_ = true;
  pendingLoad_ = nullptr;
  DestroyAll(*active_);
  DestroyAll(*persistent_);
  // Callbacks above may have queued more objects; handles to those already freed read empty and
  // are skipped.
  ProcessDestroyQueue();
  routines_.Clear();
  tweens_->Clear();
  sequences_->Clear();
  // Whatever the scenes saved as they closed is on disk before the engine is gone.
  FileWriter::Flush();
  inShutdown_ = false;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int buildIndex, std::string sceneName, SceneBuilder builder) {
  // A match on either the index or the name replaces that entry, so registering again updates a
  // scene instead of adding a duplicate.
  for (auto& s : scenes_) {
    if (s.index == buildIndex || s.name == sceneName) {
      s = {buildIndex, std::move(sceneName), std::move(builder)};
      return;
    }
  }
  scenes_.push_back({buildIndex, std::move(sceneName), std::move(builder)});
}

const Engine::SceneEntry* Engine::FindScene(int index) const {
  for (const auto& s : scenes_) {
    if (s.index == index) return &s;
  }
  return nullptr;
}

const Engine::SceneEntry* Engine::FindScene(const std::string& name) const {
  for (const auto& s : scenes_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

void Engine::LoadScene(int buildIndex) {
  // The last request in a frame wins, and an unknown scene also cancels an earlier request,
  // because the lookup result is stored either way.
  pendingLoad_ = FindScene(buildIndex);
  if (!pendingLoad_) Log::Error("No scene registered at index " + std::to_string(buildIndex));
}

void Engine::LoadScene(const std::string& sceneName) {
  pendingLoad_ = FindScene(sceneName);
  if (!pendingLoad_) Log::Error("No scene registered as '" + sceneName + "'");
}

bool Engine::LoadSceneNow(int buildIndex) {
  const SceneEntry* e = FindScene(buildIndex);
  if (!e) Log::Error("No scene registered at index " + std::to_string(buildIndex));
  return e && LoadEntry(*e);
}

bool Engine::LoadSceneNow(const std::string& sceneName) {
  const SceneEntry* e = FindScene(sceneName);
  if (!e) Log::Error("No scene registered as '" + sceneName + "'");
  return e && LoadEntry(*e);
}

bool Engine::LoadEntry(const SceneEntry& entry) {
  const SceneEntry copy = entry;  // the builder may register scenes and move the table
  // Only the active scene goes; the persistent one stays. The queue is drained before the new
  // scene exists, so leftovers of the old scene are settled first.
  DestroyAll(*active_);
  ProcessDestroyQueue();
  active_ = std::make_unique<Scene>(copy.name, copy.index);
  // The batch holds back OnCreate until the builder has returned, so components can find each
  // other whatever order they were built in.
  BeginConstruction();
  copy.builder(*active_);
  EndConstruction();
  return true;
}

// ---------------------------------------------------------------- components

void Engine::RegisterComponent(Component* c) {
  // The sequence number grows with each registration and breaks ties between equal execution
  // orders. Both sort keys are fixed here, since updateList_ relies on them not changing.
  c->sequence_ = nextSequence_++;
  c->order_ = c->ExecutionOrder();
  c->registered_ = true;
  pendingStart_.push_back(c);
  if (constructionDepth_ > 0) {
    pendingCreate_.push_back(c);
    return;
  }
  c->created_ = true;
  c->OnCreate();
  NotifyActivity(c);
}

void Engine::EndConstruction() {
  // Batches nest: with a depth of 2 the inner call only lowers it to 1, and the outer call runs
  // the callbacks.
  if (--constructionDepth_ > 0) return;
  std::vector<Component*> batch;
  // Taking the list away first lets an OnCreate open a batch of its own without disturbing this
  // loop.
  batch.swap(pendingCreate_);
  for (Component* c : batch) {
    if (c->destroying_) continue;
    c->created_ = true;
    c->OnCreate();
  }
  // Enabling waits for a second pass, so the OnEnable calls made here find the whole batch
  // created. Components destroyed meanwhile read as inactive and are passed over.
  for (Component* c : batch) NotifyActivity(c);
}

// Compares the effective state with the one last reported, so OnEnable and OnDisable alternate
// however often this is called. The new state is stored before the callback: if OnEnable disables
// its own component, the nested call sees a change and runs OnDisable.
void Engine::NotifyActivity(Component* c) {
  const bool active = c->IsActiveAndEnabled();
  if (active == c->enableNotified_) return;
  c->enableNotified_ = active;
  if (active) {
    c->OnEnable();
  } else {
    c->OnDisable();
    routines_.StopAllFor(c);
  }
}

void Engine::MergePending() {
  if (pendingStart_.empty()) return;
  for (Component* c : pendingStart_) {
    if (c->destroying_) continue;  // still in the destroy queue; Unregister never saw it here
    // Inserting at the upper bound keeps the list sorted by order, then sequence. With (0,1),
    // (0,4), (10,2) in the list, a new (0,5) lands before (10,2).
    auto pos = std::upper_bound(
        updateList_.begin(), updateList_.end(), c, [](const Component* a, const Component* b) {
          return a->order_ != b->order_ ? a->order_ < b->order_ : a->sequence_ < b->sequence_;
        });
    updateList_.insert(pos, c);
  }
  pendingStart_.clear();
}

// The flag makes a second request harmless and silences the component at once, since
// IsActiveAndEnabled now returns false. OnDisable and OnDestroy wait for ProcessDestroyQueue.
void Engine::QueueDestroy(Component* c) {
  if (c->destroying_) return;
  c->destroying_ = true;
  destroyComponents_.emplace_back(c);
}

void Engine::QueueDestroy(Node* n) {
  destroyNodes_.emplace_back(n);
}

// For a parent with one child the order is parent OnDisable, child OnDisable, child OnDestroy,
// parent OnDestroy. The loops use indices and reread the size because a callback may add
// components or children, which can move the vectors' storage.
void Engine::TearDown(Node& n) {
  // Deactivation first (parents before children), then destruction callbacks.
  for (size_t i = 0; i < n.components_.size(); ++i) {
    Component* c = n.components_[i].get();
    c->destroying_ = true;
    if (c->enableNotified_) {
      // Cleared before the callback, so a NotifyActivity triggered from inside OnDisable finds
      // nothing changed and does not call it twice.
      c->enableNotified_ = false;
      c->OnDisable();
    }
    routines_.StopAllFor(c);
  }
  for (size_t i = 0; i < n.children_.size(); ++i) TearDown(*n.children_[i]);
  for (size_t i = 0; i < n.components_.size(); ++i) {
    Component* c = n.components_[i].get();
    if (c->created_) c->OnDestroy();
    // Together with destroying_ this marks the component as finished, which is what Unregister
    // looks for, and keeps OnDestroy from running again.
    c->created_ = false;
  }
  needsCompaction_ = true;
}

// The order matters: callbacks run while the subtree is intact, then the raw pointers leave the
// engine's lists, and only then is the memory freed.
void Engine::DestroyNodeNow(Node* n) {
  n->destroying_ = true;
  TearDown(*n);
  Unregister();
  if (Node* p = n->parent_) {
    auto& siblings = p->children_;
    std::erase_if(siblings, [n](const std::unique_ptr<Node>& c) { return c.get() == n; });
  } else {
    auto owned = n->scene_->Detach(n);
  }
}

void Engine::DestroyAll(Scene& scene) {
  // Every callback runs before anything is freed, so a component's OnDestroy may still look at
  // another root's objects.
  for (size_t i = 0; i < scene.RootCount(); ++i) {
    scene.Root(i)->destroying_ = true;
    TearDown(*scene.Root(i));
  }
  Unregister();
  scene.roots_.clear();
}

void Engine::Unregister() {
  if (!needsCompaction_) return;
  needsCompaction_ = false;
  // A component that is merely queued still has created_ set and stays listed until its OnDestroy
  // has run. One destroyed before its OnCreate matches too.
  auto doomed = [](const Component* c) { return c->destroying_ && !c->created_; };
  std::erase_if(updateList_, doomed);
  std::erase_if(pendingStart_, doomed);
  std::erase_if(pendingCreate_, doomed);
}

void Engine::ProcessDestroyQueue() {
  // Destruction callbacks may destroy more; loop until the queues are empty.
  while (!destroyComponents_.empty() || !destroyNodes_.empty()) {
    std::vector<Handle<Component>> comps;
    // Swapping gives callbacks an empty queue to add to while this batch is walked; the outer loop
    // picks up what they add.
    comps.swap(destroyComponents_);
    for (const Handle<Component>& h : comps) {
      Component* c = h.Get();
      if (!c) continue;
      if (c->enableNotified_) {
        c->enableNotified_ = false;
        c->OnDisable();
      }
      routines_.StopAllFor(c);
      if (c->created_) c->OnDestroy();
      c->created_ = false;
      needsCompaction_ = true;
    }
    // The lists hold raw pointers, so they are cleaned before the loop below frees the components.
    // Freeing in a separate loop also lets each OnDestroy still reach the other components of the
    // batch.
    Unregister();
    for (const Handle<Component>& h : comps) {
      Component* c = h.Get();
      if (!c) continue;
      Node* n = c->node_;
      std::erase_if(n->components_,
                    [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    std::vector<Handle<Node>> nodes;
    nodes.swap(destroyNodes_);
    // A node already freed with an ancestor destroyed earlier in this batch reads empty.
    for (const Handle<Node>& h : nodes) {
      if (Node* n = h.Get()) DestroyNodeNow(n);
    }
  }
}

// ---------------------------------------------------------------- frame

void Engine::Step(double dt) {
  const int64_t allocationsBefore = ThreadAllocations();
  StepSystems(dt);
  FileWriter::EndOfFrame();
  // Taken before the report is built, so the strings of the log message do not count towards this
  // step.
  lastStepAllocations_ = ThreadAllocations() - allocationsBefore;
  if (reportAllocations_ && lastStepAllocations_ > 0) {
    Log::Info("frame " + std::to_string(Time::frameCount()) + " allocated " +
              std::to_string(lastStepAllocations_) + " times");
  }
}

void Engine::StepSystems(double dt) {
  Time::Advance(dt);
  ui_->ProcessInput(*input_);

  // Merged once, ahead of the passes: a component created during them waits in pendingStart_ and
  // starts on the next frame.
  MergePending();
  for (size_t i = 0; i < updateList_.size(); ++i) {
    Component* c = updateList_[i];
    // An inactive component keeps started_ false and is tried again each frame until it is active.
    if (!c->started_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      c->OnStart();
    }
  }

  for (size_t i = 0; i < updateList_.size(); ++i) {
    Component* c = updateList_[i];
    // A component activated after the start pass went by has not had OnStart yet, so started_
    // holds its updates back until the next frame.
    if (c->started_ && c->IsActiveAndEnabled()) c->OnUpdate();
  }

  routines_.ResumeDue();

  tweens_->Advance();
  sequences_->Advance();
  animation_->Advance();
  // Unscaled time keeps sound running at normal speed when the time scale changes.
  audio_->Advance(SecondsToTicks(Time::unscaledDeltaTime()));

  triggers_->Detect();

  for (size_t i = 0; i < updateList_.size(); ++i) {
    Component* c = updateList_[i];
    if (c->started_ && c->IsActiveAndEnabled()) c->OnLateUpdate();
  }

  // Objects are freed only here, after the last pass over updateList_, so the loops above never
  // meet a freed component through a deferred destroy.
  ProcessDestroyQueue();
  if (pendingLoad_) {
    const SceneEntry* entry = pendingLoad_;
    // Cleared before loading, so a LoadScene made by a teardown callback or by the builder is kept
    // for the next frame.
    pendingLoad_ = nullptr;
    LoadEntry(*entry);
  }
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // Components created since the last step are merged first so that they hear of the change too.
  // started_ is not checked, so OnApplicationPause can arrive before OnStart.
  MergePending();
  for (size_t i = 0; i < updateList_.size(); ++i) {
    Component* c = updateList_[i];
    if (c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

}  // namespace engine
