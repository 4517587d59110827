// The component lifecycle order the game relies on, including changes made from callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/headless_runner.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// Builds small scenes in a headless engine, steps it frame by frame and compares the order in
// which component callbacks ran. Probes append their name and the callback to one shared journal,
// which is cleared again within a test to isolate a phase. Create and enable entries appear as
// soon as a component is added to an active node, while start, update and late update need a step.
// Counters and handles cover what the journal does not show: freed objects, duplicates that remove
// themselves, event receivers and nodes kept across scene loads.
std::vector<std::string> journal;

class Probe : public Component {
 public:
  explicit Probe(std::string n, int order = 0) : name_(std::move(n)), order_(order) {}
  void OnCreate() override { journal.push_back(name_ + ".create"); }
  void OnEnable() override { journal.push_back(name_ + ".enable"); }
  void OnStart() override { journal.push_back(name_ + ".start"); }
  void OnUpdate() override {
    journal.push_back(name_ + ".update");
    // Called after the entry is written, so whatever the hook triggers is journalled behind this
    // update.
    if (onUpdate) onUpdate();
  }
  void OnLateUpdate() override { journal.push_back(name_ + ".late"); }
  void OnDisable() override { journal.push_back(name_ + ".disable"); }
  void OnDestroy() override { journal.push_back(name_ + ".destroy"); }
  int ExecutionOrder() const override { return order_; }
  std::function<void()> onUpdate;

 private:
  std::string name_;
  int order_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  // The journal is a namespace variable that outlives each fixture, so entries of an earlier test
  // would otherwise remain.
  void SetUp() override { journal.clear(); }
  Engine engine;
  HeadlessRunner run{engine, 0.1};
};

TEST_F(LifecycleTest, FirstFrameOrderFollowsExecutionOrderThenCreation) {
  Node* n = engine.ActiveScene().CreateNode("n");
  // The orders are 10, -100 and the default 0. Lower values run first, so a frame visits save,
  // plain, flow, although create and enable follow the order of adding.
  n->AddComponent<Probe>("flow", 10);
  n->AddComponent<Probe>("save", -100);
  n->AddComponent<Probe>("plain");
  EXPECT_EQ(journal, (std::vector<std::string>{"flow.create", "flow.enable", "save.create",
                                               "save.enable", "plain.create", "plain.enable"}));
  journal.clear();
  run.Step();
  // Each phase finishes for all components before the next begins, so every start has run before
  // the first update.
  EXPECT_EQ(journal, (std::vector<std::string>{"save.start", "plain.start", "flow.start",
                                               "save.update", "plain.update", "flow.update",
                                               "save.late", "plain.late", "flow.late"}));
}

TEST_F(LifecycleTest, ConstructionBatchCreatesAllBeforeAnyEnable) {
  // Both nodes are built as one batch, so b already exists when a is enabled. Components added one
  // by one to an active node get create and enable as a pair instead.
  Template t("t", [](Node& root) {
    root.AddComponent<Probe>("a");
    root.CreateChild("child")->AddComponent<Probe>("b");
  });
  t.Instantiate();
  EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "b.create", "a.enable", "b.enable"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame) {
  Node* n = engine.ActiveScene().CreateNode("n");
  Probe* spawner = n->AddComponent<Probe>("spawner");
  bool spawned = false;
  spawner->onUpdate = [&] {
    // Without this flag each later update would add another component and spoil the second frame's
    // journal.
    if (!spawned) {
      spawned = true;
      n->AddComponent<Probe>("late");
    }
  };
  run.Step();
  // The new component is created and enabled inside the spawner's update, but gets neither an
  // update nor a late update in this frame. Its start comes at the head of the next one, before
  // any update.
  EXPECT_EQ(journal, (std::vector<std::string>{"spawner.create", "spawner.enable", "spawner.start",
                                               "spawner.update", "late.create", "late.enable",
                                               "spawner.late"}));
  journal.clear();
  run.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"late.start", "spawner.update", "late.update",
                                               "spawner.late", "late.late"}));
}

TEST_F(LifecycleTest, ActivationFiresOnlyOnEffectiveTransitions) {
  Node* parent = engine.ActiveScene().CreateNode("parent");
  Node* child = parent->CreateChild("child");
  child->AddComponent<Probe>("c");
  journal.clear();
  child->SetActive(true);  // already active: nothing
  // Takes the child down too, which gives c.disable, while the child's own flag stays on.
  parent->SetActive(false);
  child->SetActive(false);  // already effectively inactive: nothing
  child->SetActive(true);   // parent still off: nothing
  // The child's own flag was switched back on just before, so it becomes effectively active here
  // and c.enable follows.
  parent->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.disable", "c.enable"}));

  // Created on an inactive node: enable waits for the first activation.
  parent->SetActive(false);
  journal.clear();
  child->AddComponent<Probe>("d");
  EXPECT_EQ(journal, (std::vector<std::string>{"d.create"}));
  parent->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"d.create", "c.enable", "d.enable"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredAndHandlesReadEmptyAfterwards) {
  Node* n = engine.ActiveScene().CreateNode("n");
  Probe* p = n->AddComponent<Probe>("p");
  // After the teardown the raw pointers dangle, so the checks below go through handles, which read
  // empty once their object is gone.
  Handle<Probe> handle(p);
  Handle<Node> nodeHandle(n);
  run.Step();
  journal.clear();
  p->onUpdate = [&] { n->Destroy(); };
  run.Step();
  // Marked for destruction in its update: no late update, then the teardown at the frame's end.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.update", "p.disable", "p.destroy"}));
  EXPECT_FALSE(handle);
  EXPECT_FALSE(nodeHandle);
  EXPECT_EQ(engine.ActiveScene().RootCount(), 0u);
}

class Single : public Component {
 public:
  // The first instance claims the static handle; a later one finds it taken and destroys itself
  // before its start.
  void OnCreate() override {
    if (instance) {
      Destroy();
      return;
    }
    instance = this;
  }
  void OnStart() override { ++starts; }
  void OnDestroy() override {
    // Only the holder gives up the claim, so the end of a duplicate leaves the first instance
    // registered.
    if (instance.Get() == this) instance.Reset();
  }
  static inline Handle<Single> instance;
  static inline int starts = 0;
};

TEST_F(LifecycleTest, DuplicateThatRemovesItselfAtCreationGetsNoFurtherCallbacks) {
  // The counter is static and keeps its value between tests in one process.
  Single::starts = 0;
  Node* n = engine.ActiveScene().CreateNode("n");
  Single* first = n->AddComponent<Single>();
  n->AddComponent<Single>();
  run.Step();
  EXPECT_EQ(Single::starts, 1);
  EXPECT_EQ(Single::instance.Get(), first);
  EXPECT_EQ(n->ComponentCount(), 1u);
  engine.Shutdown();
  EXPECT_FALSE(Single::instance);
}

class Listener : public Component {
 public:
  void Handle() {
    ++calls;
    // Changes the event's registrations while its raise is still going through them.
    if (withdraw) event->Remove(this, &Listener::Handle);
    if (destroyOther) destroyOther->node().Destroy();
  }
  // Never registered, so that the test has a pair to withdraw that the event does not hold.
  void Other() {}
  Event<>* event = nullptr;
  bool withdraw = false;
  Listener* destroyOther = nullptr;
  int calls = 0;
};

TEST_F(LifecycleTest, EventRaiseSnapshotsSelfWithdrawalAndDestroyedReceivers) {
  Event<> ev;
  Node* a = engine.ActiveScene().CreateNode("a");
  Node* b = engine.ActiveScene().CreateNode("b");
  Node* c = engine.ActiveScene().CreateNode("c");
  Listener* la = a->AddComponent<Listener>();
  Listener* lb = b->AddComponent<Listener>();
  Listener* lc = c->AddComponent<Listener>();
  for (Listener* l : {la, lb, lc}) {
    l->event = &ev;
    ev.Add(l, &Listener::Handle);
  }
  la->withdraw = true;              // withdraws itself while the raise runs
  lb->destroyOther = lc;            // destruction is deferred: c still runs in this raise
  ev.Remove(la, &Listener::Other);  // withdrawing an absent pair does nothing
  ev.Raise();
  EXPECT_EQ(la->calls, 1);
  EXPECT_EQ(lb->calls, 1);
  EXPECT_EQ(lc->calls, 1);
  run.Step();  // c is freed at the end of this frame
  // The step freed this listener, so another call through the old pointer would touch a dead
  // object.
  lb->destroyOther = nullptr;
  ev.Raise();
  EXPECT_EQ(la->calls, 1);  // withdrawn
  EXPECT_EQ(lb->calls, 2);
  EXPECT_EQ(ev.Count(), 1u);  // c's registration is skipped and dropped, never called
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class Keeper : public Component {
 public:
  void OnCreate() override {
    if (instance) {
      Destroy();
      return;
    }
    instance = this;
    // Reached only by the instance that holds the claim; a duplicate returns earlier, so its node
    // stays in its own scene and goes with it.
    node().KeepAcrossLoads();
  }
  void OnDestroy() override {
    if (instance.Get() == this) instance.Reset();
  }
  static inline Handle<Keeper> instance;
};

TEST_F(LifecycleTest, SceneLoadReplacesSceneAtEndOfFrameAndKeptNodesSurvive) {
  int menuBuilds = 0;
  engine.RegisterScene(0, "Menu", [&](Scene& s) {
    ++menuBuilds;
    s.CreateNode("music")->AddComponent<Keeper>();
    s.CreateNode("menu")->AddComponent<Probe>("menu");
  });
  engine.RegisterScene(1, "Main", [](Scene& s) {
    s.CreateNode("music")->AddComponent<Keeper>();  // a second one removes itself
    s.CreateNode("game")->AddComponent<Probe>("game");
  });
  ASSERT_TRUE(engine.LoadSceneNow(0));
  // Copied before the next load, to compare with the static handle afterwards and prove that the
  // same object survived.
  Handle<Keeper> keeper = Keeper::instance;
  run.Step();
  journal.clear();

  auto* menu = engine.ActiveScene().Find("menu")->GetComponent<Probe>();
  // Requested in the middle of an update, yet the old scene still gets its late update. It is torn
  // down at the frame's end and only then is the new one built, whose components start in the next
  // frame.
  menu->onUpdate = [&] { engine.LoadScene("Main"); };
  run.Step();
  EXPECT_EQ(engine.ActiveScene().Name(), "Main");
  EXPECT_EQ(journal, (std::vector<std::string>{"menu.update", "menu.late", "menu.disable",
                                               "menu.destroy", "game.create", "game.enable"}));
  EXPECT_EQ(Keeper::instance, keeper);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(engine.PersistentScene().RootCount(), 1u);
  // The duplicate's removal is deferred, so a further step is needed before its node reads as
  // empty.
  run.Step();
  EXPECT_EQ(engine.ActiveScene().Find("music")->ComponentCount(), 0u);  // duplicate removed itself

  // Back to the menu by index: built afresh.
  engine.LoadScene(0);
  run.Step();
  EXPECT_EQ(menuBuilds, 2);
  EXPECT_EQ(engine.ActiveScene().BuildIndex(), 0);
  LogCapture log;
  engine.LoadScene("Nowhere");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No scene registered as 'Nowhere'"));
  engine.Shutdown();
  EXPECT_FALSE(Keeper::instance);
}

}  // namespace
}  // namespace engine
