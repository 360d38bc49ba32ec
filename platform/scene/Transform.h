/*
 * Stores each pose as local position, rotation and scale, and keeps the world values as a cache
 * beside them. The cache fields are mutable, so const readers can bring them up to date, and
 * _dirty tells whether they are stale. World directions, point conversions and Euler angles are
 * worked out from rotation() or localToWorldMatrix() and hold no state of their own. Code that
 * writes the local fields directly has to call MarkDirty afterwards.
 */
#pragma once
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

// Position, rotation and scale of a game object relative to its parent, and
// the hierarchy itself. World values are cached and refreshed on demand.
class Transform final : public Component {
    SKARVO_TYPE(Transform, Component)

public:
    Transform* parent() const { return _parent; }
    // Keeps the world pose when worldPositionStays, else the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    // This is the live list: reparenting or destroying a child while looping over it changes the
    // vector, so copy it first in such loops.
    const std::vector<Transform*>& children() const { return _children; }
    int childCount() const { return static_cast<int>(_children.size()); }
    // The index is not checked; it must lie in 0 to childCount() - 1.
    Transform* GetChild(int i) const { return _children[i]; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* root();
    bool IsChildOf(const Transform* other) const;  // true for itself too
    Transform* Find(const std::string& childName) const;

    const Vector3& localPosition() const { return _localPosition; }
    const Quaternion& localRotation() const { return _localRotation; }
    const Vector3& localScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& r);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    // Only the quaternion is kept, so the angles read back can be another triple for the same
    // rotation.
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& r);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    const Matrix4x4& localToWorldMatrix() const;
    // Inverts the matrix on each call; keep the result when converting many points.
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const;
    // Uses the rotation alone, so scale has no effect, unlike TransformVector, which goes through
    // the matrix.
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

    // Bumped on every change of this transform or an ancestor.
    unsigned version() const { Refresh(); return _version; }
    // Bumped on every change of any transform: caches of world positions compare it.
    static unsigned changeCount() { return _changeCount; }

private:
    friend class GameObject;
    friend class World;
    friend class ContentLoader;
    void MarkDirty();
    void Refresh() const;
    void DetachFromParent();

    // Neither link owns anything: the world owns the game objects, which own their transforms.
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale{1, 1, 1};

    // True from the start, as nothing has been computed yet.
    mutable bool _dirty = true;
    mutable Vector3 _worldPosition;
    mutable Quaternion _worldRotation;
    mutable Matrix4x4 _localToWorld;
    mutable unsigned _version = 0;
    static inline unsigned _changeCount = 0;
};
