#pragma once

// Shared liveness flag of one object. Handles keep the token alive after the
// object is gone, so they can tell that it is gone. The engine is
// single-threaded, so the count is a plain integer.
class LifeToken {
public:
    static LifeToken* Create() { return new LifeToken(); }
    void Retain() { ++_refs; }
    // Out of line: inlined into handle copies, gcc 12 reports the delete as a use after free.
    void Release();
    bool alive() const { return _alive; }
    void Kill() { _alive = false; }

private:
    LifeToken() = default;
    int _refs = 1;
    bool _alive = true;
};
