#pragma once
#include <functional>
#include <string>

class Object;

// The log: three levels, an optional context object, and a message
// notification for listeners (debug console, tests). Safe to call from any
// thread; listeners run on the calling thread.
class Log {
public:
    enum class Level { Info, Warning, Error };
    using Listener = std::function<void(Level, const std::string& message, const Object* context)>;
    // The name printed after a message for its context object; empty prints none.
    using ContextName = std::string (*)(const Object* context);

    static void Info(const std::string& message, const Object* context = nullptr);
    static void Warning(const std::string& message, const Object* context = nullptr);
    static void Error(const std::string& message, const Object* context = nullptr);
    static void Write(Level level, const std::string& message, const Object* context = nullptr);
    // For a message that may come every frame (a failing decoder): the first
    // of a run of identical messages is written, the rest only counted, and
    // the count is written once when the run ends (another message through
    // here, or EndRepeats()).
    static void Repeating(Level level, const std::string& message, const Object* context = nullptr);
    static void EndRepeats();
    // Control characters as escapes ("\n", "\x00"), so a value from outside
    // cannot break or forge a line on stderr; tabs stay.
    static std::string EscapeControls(const std::string& message);

    static int AddListener(Listener fn);
    static void RemoveListener(int id);
    // Whether messages also go to stderr (on by default; SKARVO_LOG=quiet turns it off).
    static void SetEcho(bool echo);
    // Info lines left off stderr (fuzzing, load runs); warnings and errors stay.
    static void SetQuiet(bool quiet);
    // Lines on stderr start with the UTC time ("2024-05-03T09:15:02Z info: ...")
    // instead of the bracketed level; for long-running processes.
    static void SetTimestamps(bool on);
    static void SetContextName(ContextName fn);
};
