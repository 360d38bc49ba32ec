#pragma once
#include <string>

#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class GameObject;
class UILabel;
class UISprite;

// Width and height dimension lines with centimetre labels around everything
// in the room. The lines are laid out in the room, in millimetres from a
// frame that stands on the floor at the back of the furniture and faces the
// front, and their widgets follow them on the screen every frame.
class Measurer : public Component {
    SKARVO_TYPE(Measurer, Component)

public:
    // One dimension line: two sprites either side of its label.
    struct Line {
        Ref<UISprite> a;
        Ref<UISprite> b;
        Ref<UILabel> label;
        Ref<GameObject> container;
        // Both ends in the room (world metres), run-time.
        Vector3 from;
        Vector3 to;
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
    // Where the lines' frame stands: on the floor, 1 cm in front of the box's back.
    const Vector3& origin() const { return _origin; }
    // A length in metres as the room's dimensions print it: whole centimetres ("240 cm").
    static std::string Centimetres(float metres);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    bool RoomBox(Bounds& out) const;
    void ShowContainers(bool show);
    // Puts each line's widgets where its ends show through the main camera.
    void Follow();

    bool _on = false;
    bool _hasBox = false;
    Bounds _box;
    Vector3 _origin;
};
