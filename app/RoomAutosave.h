#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Component.h"

// Keeps the room's snapshot beside the settings (in the page: its local
// storage) a moment after every change, and offers it back once the next
// run shows its room ("Continue where you left off?"). Nothing is written
// before that question is answered, so the empty room a run starts with
// never replaces the kept one; an emptied room (Start over) removes it. A
// run that opens a stored room by id or file does not ask: that room is
// what was asked for, and it is kept from its first change on.
class RoomAutosave : public Component {
    SKARVO_TYPE(RoomAutosave, Component)

public:
    static constexpr const char* kName = "autosave.json";

    // Seconds from the last change to the write: a burst of changes is written once.
    float delay = 0.5f;

    enum class Phase { Waiting, Offering, Keeping };
    Phase phase() const { return _phase; }
    // Changes that are in no kept snapshot: waiting for their write, or the write failed.
    bool unsaved() const { return _pending || _failed; }
    // Writes a waiting change now (the app closes, the page is left); false when it could not be kept.
    bool Flush();

    void Update() override;
    void Reflect(Reflector& r) override;

private:
    struct Signature {
        uint64_t changes = 0;
        int32_t drivers = 0, faders = 0;
        bool operator==(const Signature&) const = default;
    };
    static Signature Now();
    static bool RoomShown();
    static bool StoredRoomOpening();
    static bool StoredRoomAsked();
    void Wait();
    void Offer();
    void Restore();
    void StartKeeping();
    void Keep();
    void Write();

    Phase _phase = Phase::Waiting;
    std::string _offered;  // the kept snapshot's text, while it is offered
    size_t _offeredProducts = 0;
    std::string _title;  // the question's title, to tell it from a popup that replaced it
    bool _asked = false;
    Signature _seen;
    bool _pending = false;
    bool _failed = false;
    float _dueAt = 0;
    std::string _written;
};
