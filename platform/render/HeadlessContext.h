#pragma once
#include <memory>
#include <string>

// An OpenGL 3.3 core context without any window or display (EGL surfaceless,
// Mesa's software renderer when there is no GPU). Renders go into framebuffer
// objects: for screenshots, tests and servers.
class HeadlessContext {
public:
    // Null with the reason when no context can be made.
    static std::unique_ptr<HeadlessContext> Create(std::string& error);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    bool MakeCurrent();
    // No context current on the calling thread (another thread may then make this one current).
    void Release();

private:
    HeadlessContext() = default;
    // Unused in builds without EGL (the page).
    [[maybe_unused]] void* _display = nullptr;
    [[maybe_unused]] void* _context = nullptr;
};
