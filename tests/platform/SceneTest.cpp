/*
 * Exercises the scene layer through a World: object lifecycle, references that empty themselves,
 * the per-type instance slot, transforms, cloning, events, teardown and frame services. Recorder
 * components append their hooks to one static journal, so tests can compare exact sequences, while
 * Holder carries the references and events that a clone must carry over. Destroy only queues its
 * target and the next Tick carries it out, so many tests make a change, tick and then check. The
 * journal outlives each world, so it must be cleared before a test relies on its contents.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestComponents.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace {

class SceneTest : public ::testing::Test {
protected:
    // The journal is static and shared by the whole process, so entries left by an earlier test
    // would otherwise turn up in this one's comparisons.
    void SetUp() override { Recorder::journal().clear(); }
    std::vector<std::string>& journal() { return Recorder::journal(); }
    World world;
};

// On an active object AddComponent runs Awake and OnEnable before it returns, so those two lines
// carry an empty tag. On an inactive one the tag is in place before the first hook, which gives
// "c:awake".
Recorder* AddRecorder(GameObject* go, const std::string& tag) {
    auto* r = go->AddComponent<Recorder>();
    r->tag = tag;
    return r;
}

TEST_F(SceneTest, LifecycleRunsInFrameOrder) {
    GameObject* go = world.CreateGameObject("A");
    go->AddComponent<Recorder>();  // wakes at once, before its tag is set
    journal().clear();
    AddRecorder(go, "b");
    EXPECT_EQ(journal(), (std::vector<std::string>{":awake", ":enable"}));  // tag is set after waking
    journal().clear();
    // The first tick runs Start once per component, then Update for both, then LateUpdate for
    // both; the second tick has no Start. That makes 2 + 4 + 4 = 10 entries, in the order the
    // components were added.
    world.Tick();
    world.Tick();
    std::vector<std::string> expected = {":start", "b:start", ":update",  "b:update", ":late",
                                         "b:late", ":update", "b:update", ":late",    "b:late"};
    EXPECT_EQ(journal(), expected);
    journal().clear();
    world.Destroy(go);
    EXPECT_TRUE(go->IsAlive());  // destruction waits for the end of the frame
    world.Tick();
    // The queued object still gets its Update and LateUpdate in the last frame. Teardown then goes
    // by phase: both components are disabled before either is destroyed.
    expected = {":update", "b:update", ":late", "b:late", ":disable", "b:disable", ":destroy", "b:destroy"};
    EXPECT_EQ(journal(), expected);
}

TEST_F(SceneTest, InactiveObjectsWakeOnFirstActivation) {
    GameObject* parent = world.CreateGameObject("parent");
    // The parent is switched off before the child exists, so the recorder lands on an object whose
    // own flag is on but which is inactive through its parent. No hook may run yet.
    parent->SetActive(false);
    GameObject* child = world.CreateGameObject("child", parent->transform());
    AddRecorder(child, "c");
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    world.Tick();
    EXPECT_TRUE(journal().empty());
    parent->SetActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:awake", "c:enable"}));
    // Switching off and on again repeats only disable and enable. Awake does not run a second
    // time, and Start, still owed because no tick has passed while the object was active, comes
    // once in the next tick.
    parent->SetActive(false);
    parent->SetActive(true);
    world.Tick();
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:awake", "c:enable", "c:disable", "c:enable", "c:start",
                                                   "c:update", "c:late"}));
}

TEST_F(SceneTest, RefReadsEmptyOnceTargetIsDestroyed) {
    GameObject* go = world.CreateGameObject("A");
    auto* h = go->AddComponent<Holder>();
    Ref<Holder> ref(h);
    // A reference converted to the base type has to follow the same target, so it must empty
    // together with the one it was made from.
    Ref<Component> base = ref;
    Ref<GameObject> obj(go);
    world.Destroy(go);
    EXPECT_EQ(ref.get(), h);
    world.Tick();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(base);
    EXPECT_FALSE(obj);
    EXPECT_EQ(ref, nullptr);
}

TEST(SceneLifetime, ClassInstanceIsTheLiveOneOfItsWorld) {
    using Instance = ClassInstance<Holder>;
    {
        World world;
        auto* a = world.CreateGameObject("A")->AddComponent<Holder>();
        auto* b = world.CreateGameObject("B")->AddComponent<Holder>();
        Instance::Set(a);
        Instance::Forget(b);  // not the instance: nothing changes
        EXPECT_EQ(Instance::get(), a);
        Instance::Forget(a);
        EXPECT_EQ(Instance::get(), nullptr);
        Instance::Set(b);
        world.Destroy(b->gameObject());
        world.Tick();
        EXPECT_EQ(Instance::get(), nullptr);
        // The slot still holds a when its world ends. The check in the next world shows that
        // ending a world empties the slot, as a stale pointer would otherwise be handed out there.
        Instance::Set(a);
    }
    World next;
    EXPECT_EQ(Instance::get(), nullptr);
}

TEST_F(SceneTest, DestroyingParentDestroysChildren) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent->transform());
    Ref<GameObject> childRef(child);
    world.Destroy(parent);
    world.Tick();
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(world.RootObjects().empty());
}

TEST_F(SceneTest, FindObjectsOfTypeListsLiveActiveComponentsInCreationOrder) {
    GameObject* a = world.CreateGameObject("a");
    GameObject* b = world.CreateGameObject("b");
    // The first component goes on the second object, so the expected h1, h2, h3 is the order in
    // which components were made. Sorting by object would give h2, h3, h1. The query for Holder
    // also has to return the derived h2.
    auto* h1 = b->AddComponent<Holder>();
    auto* h2 = a->AddComponent<SpecialHolder>();
    auto* h3 = a->AddComponent<Holder>();
    EXPECT_EQ(world.FindObjectsOfType<Holder>(), (std::vector<Holder*>{h1, h2, h3}));
    EXPECT_EQ(world.FindObjectsOfType<SpecialHolder>(), (std::vector<SpecialHolder*>{h2}));
    a->SetActive(false);
    EXPECT_EQ(world.FindObjectsOfType<Holder>(), (std::vector<Holder*>{h1}));
    EXPECT_EQ(world.FindObjectsOfType<Holder>(true).size(), 3u);
    world.Destroy(h1);
    world.Tick();
    // h1 is destroyed, and h2 and h3 sit on the inactive a, so the default query has nothing left
    // to return.
    EXPECT_TRUE(world.FindObjectsOfType<Holder>().empty());
}

TEST_F(SceneTest, TransformHierarchyComposesPoses) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent->transform());
    parent->transform()->SetLocalPosition({1, 0, 0});
    // A 90 degree turn about y carries local +z onto world +x, so the child's (0, 0, 1) ends at x
    // = 1 + 1 = 2 and z = 0.
    parent->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    child->transform()->SetLocalPosition({0, 0, 1});
    Vector3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // Setting a world position solves for the local one. The origin lies at (-1, 0, 0) from the
    // parent, and undoing the turn makes that local z = -1.
    child->transform()->SetPosition({0, 0, 0});
    EXPECT_NEAR(child->transform()->localPosition().z, -1, 1e-5);
    child->transform()->SetParent(nullptr);
    EXPECT_NEAR(child->transform()->position().x, 0, 1e-5);
    Vector3 f = Quaternion::Euler(30, 0, 0) * Vector3::forward();
    EXPECT_NEAR(f.y, -0.5f, 1e-5);  // positive pitch looks down
}

TEST_F(SceneTest, InstantiateRemapsReferencesInsideTheTree) {
    GameObject* outside = world.CreateGameObject("outside");
    auto* far = outside->AddComponent<Holder>();
    GameObject* root = world.CreateGameObject("root");
    GameObject* child = world.CreateGameObject("child", root->transform());
    auto* a = root->AddComponent<Holder>();
    auto* b = child->AddComponent<SpecialHolder>();
    a->count = 7;
    a->other = b;
    // One reference points into the tree and one out of it. The copy must aim the first at its own
    // child and leave the second on the original far.
    a->others = {Ref<Holder>(b), Ref<Holder>(far)};
    a->links = {Link{Ref<Component>(b), 2}};
    // This target sits inside a saved call of an event, so remapping has to reach nested values as
    // well as plain Ref fields.
    a->onPing.persistentCalls.push_back({Ref<Object>(b), "Ping", {}, false, {}});
    b->extra = 5;
    b->other = far;

    GameObject* copy = world.Instantiate(root);
    auto* ca = copy->GetComponent<Holder>();
    auto* cb = copy->transform()->GetChild(0)->gameObject()->GetComponent<SpecialHolder>();
    ASSERT_TRUE(ca && cb);
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->count, 7);
    EXPECT_EQ(ca->other.get(), cb);
    EXPECT_EQ(ca->others[0].get(), cb);
    EXPECT_EQ(ca->others[1].get(), far);
    EXPECT_EQ(ca->links[0].target.get(), cb);
    EXPECT_EQ(ca->links[0].weight, 2);
    EXPECT_EQ(ca->onPing.persistentCalls[0].target.get(), cb);
    EXPECT_EQ(cb->extra, 5);
    EXPECT_EQ(cb->other.get(), far);
    EXPECT_EQ(copy->name, "root");
}

TEST_F(SceneTest, EventsCallPersistentCallsThenListeners) {
    GameObject* go = world.CreateGameObject("go");
    auto* h = go->AddComponent<Holder>();
    // FindMethod takes the pointer by reference and may redirect it, as t2 below shows by ending
    // up at h, so it needs a variable of type Object*.
    Object* target = h;
    const MethodInfo* ping = EventBase::FindMethod(target, "Holder.Ping");
    ASSERT_NE(ping, nullptr);
    h->onPing.persistentCalls.push_back({Ref<Object>(h), "Ping", {}, false, *ping});
    std::vector<int> order;
    // The listener notes the ping count at the moment it runs: 1 means the persistent call came
    // first, 0 would mean the listener did.
    h->onPing.AddListener([&] {
        order.push_back(h->pings);
    });
    h->onPing.Invoke();
    EXPECT_EQ(order, std::vector<int>{1});
    Object* t2 = go;  // a game object finds the method on its components
    EXPECT_NE(EventBase::FindMethod(t2, "SetValue"), nullptr);
    EXPECT_EQ(t2, h);
}

}  // namespace

namespace {

TEST(SceneTeardown, ComponentDestroyedBeforeItStartsNeverStarts) {
    World world;
    Recorder::journal().clear();
    GameObject* go = world.CreateGameObject("go");
    go->AddComponent<Recorder>()->tag = "r";
    // Disable and destroy are journaled without waiting for a tick. The tick that follows must add
    // no "r:start", although a Start was still owed.
    world.DestroyImmediate(go->GetComponent<Recorder>());
    world.Tick();
    EXPECT_EQ(Recorder::journal(), (std::vector<std::string>{":awake", ":enable", "r:disable", "r:destroy"}));
}

}  // namespace

namespace {

TEST(SceneLifetime, CurrentWithoutAWorldIsAClearError) {
    // Holds only if no world is alive at this point, so each earlier test in the process must have
    // ended its own.
    EXPECT_EQ(World::CurrentOrNull(), nullptr);
    EXPECT_THROW(World::Current(), std::logic_error);
    World world;
    EXPECT_EQ(&World::Current(), &world);
}

TEST(SceneLifetime, DestroyImmediateOfAQueuedObjectLeavesNothingForTheEndOfTheFrame) {
    World world;
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent->transform());
    auto* h = world.CreateGameObject("other")->AddComponent<Holder>();
    Ref<GameObject> childRef(child);
    world.Destroy(child);
    world.Destroy(h);
    // The queued child and component are now removed early through their owners, so the end of the
    // next tick must not act on them a second time.
    world.DestroyImmediate(parent);
    world.DestroyImmediate(h->gameObject());
    EXPECT_FALSE(childRef);
    world.Tick();
    EXPECT_TRUE(world.RootObjects().empty());
}

// Services that remove themselves, or another, during the pass.
TEST(SceneLifetime, FrameServicesRemovedWhileRunning) {
    World world;
    std::vector<std::string> ran;
    // The ids are captured by reference because they are known only once AddFrameService has
    // returned, after the lambdas are built.
    int self = 0, later = 0;
    self = world.AddFrameService([&, tag = std::string("self")] {
        world.RemoveService(self);
        ran.push_back(tag);  // the capture outlives the removal
    });
    // Removes "later" before its turn in the same pass, so that one never runs. On the second tick
    // only this service is left, and removing the same id again must do no harm.
    world.AddFrameService([&] {
        ran.push_back("next");
        world.RemoveService(later);
    });
    later = world.AddFrameService([&] {
        ran.push_back("later");
    });
    world.Tick();
    world.Tick();
    EXPECT_EQ(ran, (std::vector<std::string>{"self", "next", "next"}));
}

}  // namespace
