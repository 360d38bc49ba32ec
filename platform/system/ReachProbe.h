#pragma once
#include <cstddef>
#include <string>

// Counts how often each reader of outside input is entered, so a replay of
// a fuzz target's seeds can show that they reach the reader rather than a
// guard in front of it. Counted in test and fuzz builds only
// (SKARVO_REACH_PROBES); SKARVO_REACHED costs nothing elsewhere.
class ReachProbe {
public:
    static void Hit(const char* reader);
    static size_t Count(const std::string& reader);
};

#ifdef SKARVO_REACH_PROBES
#define SKARVO_REACHED(reader) ReachProbe::Hit(reader)
#else
#define SKARVO_REACHED(reader) ((void)0)
#endif
