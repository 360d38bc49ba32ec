#pragma once
#include <cstdint>
#include <string>

#include "platform/math/Color.h"
#include "platform/scene/Ref.h"
#include "ui/WindowBase.h"

class MeshRenderer;
class NumberInput;
class UILabel;

namespace StandardConfigurator {
class Surface;
}

// The window that sets up a plain wall of a chosen size (whole centimetres)
// and colour in the room. The wall carries a surface, so cabinets hang on it.
class MyWall : public WindowBase {
    SKARVO_TYPE(MyWall, WindowBase)

public:
    // Sizes outside this range are refused (centimetres).
    static constexpr int32_t kMinSize = 1;
    static constexpr int32_t kMaxSize = 2000;

    Ref<NumberInput> width;
    Ref<NumberInput> height;
    Color tint = Color(1, 1, 1, 1);
    Ref<MeshRenderer> wall;
    Ref<StandardConfigurator::Surface> wallSurface;
    // The room object carrying the wall quad and its surface, looked up when
    // the window starts and `wall` is not set (the room is a file of its own).
    std::string wallName;
    // Where a refused size is explained; optional.
    Ref<UILabel> message;

    void Start() override;
    void Reflect(Reflector& r) override;

    // False, with the reason in `message` and the log, when a size is unusable; nothing changes then.
    bool Setup();
    void SetupFromWindow() { Setup(); }
    void Clear();
    void SetColor(const Color& col);
    // For colour buttons in authored content: "#rrggbb".
    void SetColorHex(const std::string& hex);

    // Whole centimetres from a field's text, or false.
    static bool ParseSize(const std::string& text, int32_t& out);

private:
    void FindWall();
    void Explain(const std::string& text);
};
