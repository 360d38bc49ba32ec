/*
 * Checks the keyboard shortcuts of Game and the way a GameEvent reaches its listeners. Keys are
 * set on Input and acted on at the next world tick, where they lead to RuntimeUndo, to the erase
 * handler or to the escape handlers. Counting commands and string journals record what was called
 * and in which order. Events are raised directly, except for the start event, which a Game raises
 * by itself on its first tick.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/Game.h"
#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "core/RuntimeUndo.h"
#include "platform/input/Input.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIInput.h"
#include "support/ScriptedKeys.h"

namespace StandardConfigurator {
namespace {

using Journal = std::vector<std::string>;

struct Counts {
    int undos = 0, redos = 0, erases = 0;
};

// Holds the counts by reference, so a test can reset and read them after the command is recorded.
// The counts must outlive any undo or redo of the command.
class CountingCommand : public Command {
public:
    explicit CountingCommand(Counts& c) : _c(c) {}
    void Undo() override { ++_c.undos; }
    void Redo() override { ++_c.redos; }

private:
    Counts& _c;
};

class GameTest : public ::testing::Test {
protected:
    // Log echo is a global setting, so TearDown turns it back on for the tests that follow.
    void SetUp() override {
        Log::SetEcho(false);
        game = world.CreateGameObject("Game")->AddComponent<Game>();
        world.Tick();
    }
    void TearDown() override { Log::SetEcho(true); }

    void Press(std::initializer_list<KeyCode> keys) { ScriptedKeys(world).Press(keys); }
    GameEvent* NewEvent(const std::string& name) { return world.assets().Create<GameEvent>(name); }
    GameEventListener* Listen(GameEvent* e, Journal& journal, const std::string& tag) {
        // Each listener gets an object of its own, so a test can deactivate or destroy one without
        // touching the others.
        GameObject* go = world.CreateGameObject(tag);
        go->SetActive(false);  // as loaded content is: fields set before the listener is enabled
        auto* l = go->AddComponent<GameEventListener>();
        l->gameEvent = e;
        l->response.AddListener([&journal, tag] { journal.push_back(tag); });
        go->SetActive(true);
        return l;
    }

    World world;
    Game* game = nullptr;
};

// Each row starts with one command to undo and one to redo, so either shortcut would show in the
// counts. Extra modifiers matter: Shift turns undo into redo, but stops Ctrl+Delete from erasing.
TEST_F(GameTest, KeyboardShortcuts) {
    using K = KeyCode;
    struct Case {
        const char* name;
        std::vector<K> keys;
        Counts expected;
    };
    const Case cases[] = {
        {"Ctrl+Z undoes", {K::LeftControl, K::Z}, {1, 0, 0}},
        {"right Ctrl+Z undoes", {K::RightControl, K::Z}, {1, 0, 0}},
        {"Command+Z undoes", {K::LeftCommand, K::Z}, {1, 0, 0}},
        {"right Command+Z undoes", {K::RightCommand, K::Z}, {1, 0, 0}},
        {"Ctrl+Shift+Z redoes", {K::LeftControl, K::LeftShift, K::Z}, {0, 1, 0}},
        {"Command+right Shift+Z redoes", {K::LeftCommand, K::RightShift, K::Z}, {0, 1, 0}},
        {"Z alone does nothing", {K::Z}, {0, 0, 0}},
        {"Shift+Z does nothing", {K::LeftShift, K::Z}, {0, 0, 0}},
        {"Delete alone does nothing", {K::Delete}, {0, 0, 0}},
        {"Shift+Delete does nothing", {K::LeftShift, K::Delete}, {0, 0, 0}},
        {"Ctrl+Delete erases", {K::LeftControl, K::Delete}, {0, 0, 1}},
        {"Command+Delete erases", {K::RightCommand, K::Delete}, {0, 0, 1}},
        {"Ctrl+Shift+Delete does nothing", {K::LeftControl, K::LeftShift, K::Delete}, {0, 0, 0}},
        {"Ctrl+Z+Delete does both", {K::RightControl, K::Z, K::Delete}, {1, 0, 1}},
        {"Ctrl alone does nothing", {K::LeftControl}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counts counts;
        Game::SetEraseHandler([&counts] { ++counts.erases; });
        // Drops the commands of the previous row, which refer to that row's counts, before new
        // ones are recorded.
        RuntimeUndo::ClearHistory(true, true);
        RuntimeUndo::Record(std::make_shared<CountingCommand>(counts));  // something to undo...
        RuntimeUndo::Record(std::make_shared<CountingCommand>(counts));
        RuntimeUndo::Undo();  // ...and something to redo
        // The undo just above was itself counted, so the counts go back to zero before any key is
        // pressed.
        counts = Counts{};

        // The rows list modifiers before the key they modify, so they are already down when that
        // key goes down.
        for (K k : c.keys)
            Input::SetKey(k, true);
        world.Tick();
        world.Tick();  // still held: a key acts on the frame it goes down only
        for (K k : c.keys)
            Input::SetKey(k, false);
        world.Tick();
        EXPECT_EQ(counts.undos, c.expected.undos);
        EXPECT_EQ(counts.redos, c.expected.redos);
        EXPECT_EQ(counts.erases, c.expected.erases);
    }
}

// The same shortcut is pressed without a handler, with one, and after it is removed again. Only
// the middle press may count, which makes the total 1.
TEST_F(GameTest, EraseWithoutInspectorDoesNothing) {
    ASSERT_FALSE(Game::HasEraseHandler());
    Press({KeyCode::LeftControl, KeyCode::Delete});  // nothing to call, nothing breaks
    int erases = 0;
    Game::SetEraseHandler([&] { ++erases; });
    Press({KeyCode::LeftControl, KeyCode::Delete});
    Game::SetEraseHandler(nullptr);
    Press({KeyCode::LeftControl, KeyCode::Delete});
    EXPECT_EQ(erases, 1);
}

TEST_F(GameTest, DeleteBelongsToAFocusedTextField) {
    int erases = 0;
    Game::SetEraseHandler([&] { ++erases; });
    auto* field = world.CreateGameObject("Field")->AddComponent<UIInput>();
    world.Tick();
    field->Focus();
    Press({KeyCode::Delete});
    // Ctrl+Delete is the real check, since plain Delete erases nothing even without a focused
    // field. The same keys erase once the focus is gone.
    Press({KeyCode::LeftControl, KeyCode::Delete});
    EXPECT_EQ(erases, 0);
    field->RemoveFocus();
    Press({KeyCode::LeftControl, KeyCode::Delete});
    EXPECT_EQ(erases, 1);
}

// The modifier goes down a full frame before Z. It must count as held, even though only Z is newly
// pressed in the second frame.
TEST_F(GameTest, ModifierHeldFromEarlierFrameCounts) {
    Counts counts;
    RuntimeUndo::Record(std::make_shared<CountingCommand>(counts));
    Input::SetKey(KeyCode::LeftCommand, true);
    world.Tick();
    Input::SetKey(KeyCode::Z, true);
    world.Tick();
    Input::SetKey(KeyCode::Z, false);
    Input::SetKey(KeyCode::LeftCommand, false);
    world.Tick();
    EXPECT_EQ(counts.undos, 1);
}

// At a slow frame rate whole shortcuts begin and end between two frames; each
// counts with the modifiers it was typed with.
TEST_F(GameTest, ShortcutsTypedBetweenTwoFramesAllCount) {
    Counts counts;
    for (int i = 0; i < 4; ++i)
        RuntimeUndo::Record(std::make_shared<CountingCommand>(counts));
    // Presses and releases everything with no tick between, so at the next frame no key is held
    // any more and only the recorded key events can tell what was typed.
    auto tap = [](std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys)
            Input::SetKey(k, true);
        for (KeyCode k : keys)
            Input::SetKey(k, false);
    };
    tap({KeyCode::LeftControl, KeyCode::Z});
    tap({KeyCode::LeftControl, KeyCode::Z});
    tap({KeyCode::LeftControl, KeyCode::Z});
    tap({KeyCode::LeftControl, KeyCode::LeftShift, KeyCode::Z});
    tap({KeyCode::Z});  // no modifier: nothing
    world.Tick();
    // Of four commands, three undos leave one and the redo makes it two, so the undo typed below
    // still has a command to act on.
    EXPECT_EQ(counts.undos, 3);
    EXPECT_EQ(counts.redos, 1);
    // The window system's modifiers decide, not the keys held at the frame.
    Input::SetKey(KeyCode::Z, true, kModControl);
    // No control key was set here; the modifier passed along with the Z key is enough for a fourth
    // undo.
    Input::SetKey(KeyCode::Z, false, kModControl);
    world.Tick();
    EXPECT_EQ(counts.undos, 4);
}

// A handler that returns true uses up the key, and false passes it to the next older one. The
// window handler returns true once and false after that, so the second press reaches both
// handlers. With it removed, the selection handler is asked alone.
TEST_F(GameTest, EscapeAsksTheNewestHandlerFirst) {
    Journal journal;
    bool windowOpen = true;
    Game::AddEscapeHandler([&] {
        journal.push_back("selection");
        return true;
    });
    int window = Game::AddEscapeHandler([&] {
        journal.push_back("window");
        bool was = windowOpen;
        windowOpen = false;
        return was;
    });
    Press({KeyCode::Escape});
    EXPECT_EQ(journal, (Journal{"window"}));
    Press({KeyCode::Escape});
    EXPECT_EQ(journal, (Journal{"window", "window", "selection"}));
    Game::RemoveEscapeHandler(window);
    Press({KeyCode::Escape});
    EXPECT_EQ(journal, (Journal{"window", "window", "selection", "selection"}));
}

// Listeners of one event are called from the newest to the oldest, while forwarded events follow
// in list order, after the event's own listeners.
TEST_F(GameTest, LaterRegisteredListenerHearsFirstThenForwardedEvents) {
    Journal journal;
    GameEvent* start = NewEvent("start");
    GameEvent* first = NewEvent("first");
    GameEvent* second = NewEvent("second");
    start->forward = {first, second};
    Listen(start, journal, "early");
    Listen(start, journal, "late");
    Listen(first, journal, "first");
    Listen(second, journal, "second");
    world.Tick();  // listeners register when enabled

    start->Raise();
    EXPECT_EQ(journal, (Journal{"late", "early", "first", "second"}));
}

// The first raise calls c, which disables itself, skips the inactive b and goes on to a; the
// second finds only a. That gives c, a, a. With b active again and a destroyed, the last raise
// reaches b alone, as c is still disabled.
TEST_F(GameTest, ListenersMayUnregisterWhileCalledAndDisabledOnesAreSkipped) {
    Journal journal;
    GameEvent* e = NewEvent("e");
    GameEventListener* a = Listen(e, journal, "a");
    GameEventListener* b = Listen(e, journal, "b");
    GameEventListener* c = Listen(e, journal, "c");
    world.Tick();
    c->response.AddListener([c] { c->SetEnabled(false); });  // leaves while being called
    b->gameObject()->SetActive(false);
    e->Raise();
    e->Raise();
    EXPECT_EQ(journal, (Journal{"c", "a", "a"}));
    b->gameObject()->SetActive(true);
    world.Destroy(a->gameObject());
    world.Tick();
    journal.clear();
    e->Raise();
    EXPECT_EQ(journal, (Journal{"b"}));
}

// Each event forwards to the other, so raising must stop at an event that is already being raised,
// or it would never end.
TEST_F(GameTest, ForwardCycleIsRaisedOnce) {
    Journal journal;
    GameEvent* ping = NewEvent("ping");
    GameEvent* pong = NewEvent("pong");
    ping->forward = {pong};
    pong->forward = {ping};
    Listen(ping, journal, "ping");
    Listen(pong, journal, "pong");
    world.Tick();
    ping->Raise();
    EXPECT_EQ(journal, (Journal{"ping", "pong"}));
}

TEST_F(GameTest, SceneStartRaisesTheStartEvent) {
    Journal journal;
    GameEvent* start = NewEvent("start");
    Listen(start, journal, "started");
    auto* other = world.CreateGameObject("Game 2")->AddComponent<Game>();
    // Set before the new Game has had a tick. The event comes with the first tick, not when the
    // component is added, and the second tick must not repeat it.
    other->startEvent = start;
    EXPECT_TRUE(journal.empty());
    world.Tick();
    EXPECT_EQ(journal, (Journal{"started"}));
    world.Tick();
    EXPECT_EQ(journal.size(), 1u);
}

}  // namespace
}  // namespace StandardConfigurator
