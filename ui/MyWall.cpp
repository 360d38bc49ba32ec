/*
 * Lets the user set up one plain wall by size and colour. Start finds the wall and hides it; Setup
 * reads both fields through ParseSize, and either explains a refusal or shows, scales and colours
 * the wall and closes the window. Centimetres are divided by 100 to give scene units.
 */
#include "ui/MyWall.h"

#include <cctype>
#include <string>

#include "catalogue/CatalogueServices.h"
#include "core/Surface.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "ui/NumberInput.h"

SKARVO_DEFINE_TYPE(MyWall)

void MyWall::Reflect(Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("width", width);
    r.Field("height", height);
    r.Field("tint", tint);
    r.Field("wall", wall);
    r.Field("wallSurface", wallSurface);
    r.Field("message", message);
    r.Field("wallName", wallName);
    r.Method("Setup", &MyWall::SetupFromWindow);
    r.Method("Clear", &MyWall::Clear);
    r.Method("SetColorHex", &MyWall::SetColorHex);
}

void MyWall::Start() {
    WindowBase::Start();
    // Must come before Clear, which can hide the wall just once `wall` is set.
    FindWall();
    Clear();
}

// Takes the first renderer whose object has the right name. References already set are kept, and
// an empty name ends the search without a warning.
void MyWall::FindWall() {
    if (wall.get() || wallName.empty()) return;
    // The wall stands hidden until it is set up, so inactive objects count.
    for (MeshRenderer* r : gameObject()->world()->FindObjectsOfType<MeshRenderer>(true)) {
        if (r->gameObject()->name != wallName) continue;
        wall = r;
        if (!wallSurface.get()) wallSurface = r->gameObject()->GetComponent<StandardConfigurator::Surface>();
        return;
    }
    Log::Warning("No wall named " + wallName + " in the room", this);
}

void MyWall::Clear() {
    if (MeshRenderer* w = wall.get()) w->gameObject()->SetActive(false);
    Close();
}

// Stores the colour; the wall takes it on at the next successful Setup.
void MyWall::SetColor(const Color& col) {
    tint = col;
}

void MyWall::SetColorHex(const std::string& hex) {
    Color c;
    // Text that is not a colour leaves the tint unchanged.
    if (Color::TryParseHtml(hex.c_str(), c)) SetColor(c);
}

// Accepts digits with optional white space around them: " 250 " gives 250, while "2.5", "-5" and
// "250cm" are refused. `out` is written on success alone.
bool MyWall::ParseSize(const std::string& text, int32_t& out) {
    size_t a = 0, b = text.size();
    // The cast matters: isspace and isdigit are undefined for negative char values, which
    // non-ASCII text can contain.
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    // Nine digits reach at most 999999999, which fits int32_t, so the sum below cannot overflow.
    if (a == b || b - a > 9) return false;
    int32_t v = 0;
    for (size_t i = a; i < b; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        v = v * 10 + (text[i] - '0');
    }
    if (v < kMinSize || v > kMaxSize) return false;
    out = v;
    return true;
}

void MyWall::Explain(const std::string& text) {
    Log::Warning(text, this);
    if (UILabel* m = message.get()) {
        m->SetText(text);
        m->gameObject()->SetActive(true);
    }
}

bool MyWall::Setup() {
    int32_t w = 0, h = 0;
    auto text = [](const Ref<NumberInput>& field) {
        NumberInput* n = field.get();
        UIInput* in = n ? n->inputField.get() : nullptr;
        return in ? in->value() : std::string();
    };
    // Both sizes are checked before anything is touched, so a bad height cannot leave a
    // half-changed wall.
    if (!ParseSize(text(width), w) || !ParseSize(text(height), h)) {
        Explain(CatalogueServices::GetText("MYWALL_BAD_SIZE",
                                           "Enter the width and height in whole centimetres, from 1 to 2000."));
        return false;
    }
    // Removes the explanation of an earlier refusal.
    if (UILabel* m = message.get()) m->gameObject()->SetActive(false);
    MeshRenderer* r = wall.get();
    if (r) {
        r->gameObject()->SetActive(true);
        Transform* t = r->transform();
        // The centre sits at half the height, so the bottom edge rests at 0: 250 cm gives y 1.25
        // and a vertical scale of 2.5.
        t->SetPosition({0, h / 200.0f, -2.9725f});
        t->SetLocalScale({w / 100.0f, h / 100.0f, 1});
        if (Material* m = r->material()) {
            m->SetColor("_Color", tint);
            // The texture repeats once per 100 cm, so its pattern keeps its size instead of
            // stretching: 300 by 250 gives 3 by 2.5 repeats.
            m->mainTextureScale = {w / 100.0f, h / 100.0f};
        }
    }
    // The quad is scaled, the surface is sized: cabinets hang within the wall's real extent.
    if (StandardConfigurator::Surface* s = wallSurface.get()) s->size = {w / 100.0f, h / 100.0f};
    Close();
    return true;
}
