#pragma once
#include <string>

#include "platform/math/Bounds.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class GameObject;
class UILabel;
class UISprite;

// Width and height dimension lines with centimetre labels around everything
// in the room. The lines are laid out in millimetre units below the
// measurer's object, which stands on the floor in front of the furniture.
class Measurer : public Component {
    SKARVO_TYPE(Measurer, Component)

public:
    // One dimension line: two sprites either side of its label.
    struct Line {
        Ref<UISprite> a;
        Ref<UISprite> b;
        Ref<UILabel> label;
        Ref<GameObject> container;
        void Reflect(Reflector& r);
        // Stretches both halves so the line spans `totalLength` around the label.
        void SetLength(float totalLength);
    };

    static Measurer* instance();

    Line left;
    Line right;
    Line top;
    Line bottom;

    bool on() const { return _on; }

    void Toggle();
    void Show();
    void Hide();
    void UpdatePositions();

    // The box the lines were last laid around (world metres), with whether there was one.
    bool hasBox() const { return _hasBox; }
    const Bounds& box() const { return _box; }
    // A length in metres as the labels print it ("240.00 cm").
    static std::string Centimetres(float metres);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    bool RoomBox(Bounds& out) const;
    void ShowContainers(bool show);

    bool _on = false;
    bool _hasBox = false;
    Bounds _box;
};
