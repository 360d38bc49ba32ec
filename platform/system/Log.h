#pragma once
#include <functional>
#include <string>

class Object;

// The engine log: three levels, an optional context object, and a message
// notification for listeners (debug console, tests).
class Log {
public:
    enum class Level { Info, Warning, Error };
    using Listener = std::function<void(Level, const std::string& message, const Object* context)>;

    static void Info(const std::string& message, const Object* context = nullptr);
    static void Warning(const std::string& message, const Object* context = nullptr);
    static void Error(const std::string& message, const Object* context = nullptr);
    static void Write(Level level, const std::string& message, const Object* context = nullptr);

    static int AddListener(Listener fn);
    static void RemoveListener(int id);
    // Whether messages also go to stderr (on by default; SKARVO_LOG=quiet turns it off).
    static void SetEcho(bool echo);
};
