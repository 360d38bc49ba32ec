#pragma once
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UILabel;
class UIPanel;
class UITexture;

// The room's running total in the price list's currency and its item count,
// on a plate at the top of the room, right of the left menu. Recounted when
// the room, the LED counts, the prices or the texts change.
class RoomTotal : public Component {
    SKARVO_TYPE(RoomTotal, Component)

public:
    // Window pixels: the room's left edge while the left menu shows, and the plate's top.
    float roomLeft = 280;
    float top = 8;
    // Right of the undo and redo buttons.
    float left = 112;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    int32_t count() const { return _count; }
    int32_t total() const { return _total; }
    std::string text() const;
    bool shown() const;

    static RoomTotal* instance();

private:
    using Signature = std::tuple<uint64_t, size_t, int32_t, int32_t, const void*, size_t, uint64_t>;
    static Signature Current(uint64_t texts);
    void Recount();
    void Place();

    Ref<UIPanel> _panel;
    Ref<UILabel> _label;
    Ref<UITexture> _plate;
    Signature _seen{};
    bool _counted = false;
    uint64_t _texts = 0;
    int _textListener = 0;
    int32_t _count = 0;
    int32_t _total = 0;
};
