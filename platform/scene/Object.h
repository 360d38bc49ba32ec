#pragma once
#include <string>

#include "platform/scene/LifeToken.h"
#include "platform/scene/TypeInfo.h"

class Reflector;

// Base of everything the world owns or loads: game objects, components and assets.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const { return StaticType(); }

    // Lists the authored fields (declaration order, base class first) and the
    // methods authored events may call. Overrides call their base first.
    virtual void Reflect(Reflector& r) {}

    std::string name;

    int GetInstanceID() const { return _id; }
    // False once the world has destroyed the object (or never owned it).
    bool IsAlive() const { return _life->alive(); }
    LifeToken* lifeToken() const { return _life; }

    // Queues destruction at the end of the frame (game objects and components).
    static void Destroy(Object* obj);

protected:
    void MarkDestroyed() { _life->Kill(); }
    friend class World;
    friend class ContentLoader;

private:
    LifeToken* _life;
    int _id;
};

// True when the pointer is set and its object has not been destroyed.
inline bool IsAlive(const Object* obj) { return obj && obj->IsAlive(); }
