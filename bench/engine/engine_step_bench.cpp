// Engine::Step with a few hundred nodes, components, routines, tweens, clips and volumes:
// time per frame and heap allocations per frame (global operator new is counted).
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/framework/animator.h"
#include "engine/framework/collider.h"
#include "engine/framework/tween.h"

#include "bench/support/allocation_counter.h"

namespace {

using namespace engine;

// Times Engine::Step on a scene where spinning, pulsing parents each carry a bobbing child and a
// long tween. BuildWorld attaches and starts everything first; BM_EngineStep then warms the engine
// up and reads the allocation counter on both sides of the timed loop, so building the scene is
// not counted.
class Spinner : public Component {
 public:
  void OnUpdate() override {
    angle += Time::deltaTime() * 30.0f;
    node().SetLocalEulerAngles({0, angle, 0});
  }
  // Never finishes, so its routine stays live for every measured frame; each cycle goes through
  // both a timed wait and a next-frame wait.
  Routine Pulse() {
    for (;;) {
      node().SetLocalScale({1.1f, 1.1f, 1.1f});
      co_await WaitSeconds(0.2);
      node().SetLocalScale({1, 1, 1});
      co_await NextFrame();
    }
  }
  float angle = 0;
};

void BuildWorld(Engine& engine, int count) {
  auto clip = std::make_shared<AnimationClip>();
  clip->loop = true;
  clip->Pos(0, {0, 0, 0}).Pos(0.5f, {0, 0.2f, 0}).Pos(1.0f, {0, 0, 0});
  Scene& scene = engine.ActiveScene();
  for (int i = 0; i < count; ++i) {
    Node* n = scene.CreateNode("n");
    // Lays nodes out in rows of 20: i = 45 lands at x = 5, z = 2.
    n->SetPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
    auto* s = n->AddComponent<Spinner>();
    s->StartRoutine(s->Pulse());
    Node* child = n->CreateChild("child");
    auto* anim = child->AddComponent<Animator>();
    anim->AddState("Bob", clip);
    anim->SetTrigger(Animator::StringToHash("Bob"));
    if (i % 10 == 0) child->AddComponent<Collider>()->radius = 0.2f;
    // A tween long enough to run through the whole benchmark.
    engine.Tweens().Move(*n, n->Position() + Vec3(0, 0, 1000), 100000.0f);
  }
}

void BM_EngineStep(benchmark::State& state) {
  Engine engine;
  BuildWorld(engine, static_cast<int>(state.range(0)));
  // Two simulated seconds, run before the counter is read so that first-time allocations stay out
  // of the per-frame figure.
  for (int i = 0; i < 60; ++i) engine.Step(1.0 / 30.0);  // reach steady state
  const long long before = bench::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    engine.Step(1.0 / 30.0);
    ++frames;
  }
  const long long allocated = bench::Allocations() - before;
  state.counters["allocs/frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["components"] = static_cast<double>(engine.ComponentCount());
  state.counters["routines"] = static_cast<double>(engine.Routines().RunningCount());
  state.counters["tweens"] = static_cast<double>(engine.Tweens().ActiveCount());
}
// The argument counts parents: 300 makes 600 nodes, 300 tweens and 30 colliders.
BENCHMARK(BM_EngineStep)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
