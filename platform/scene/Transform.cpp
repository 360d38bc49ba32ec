/*
 * Keeps a tree of local poses and works out world poses only when they are read. A setter stores
 * the local value and marks the subtree dirty; a read refreshes dirty ancestors from the top down
 * and caches matrix, rotation and position. World setters convert to parent space and go through
 * the local ones. A dirty node's descendants are dirty too, so a clean node can return its cache
 * without looking at its parents. Changing the parent also updates the active state.
 */
#include "platform/scene/Transform.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

SKARVO_DEFINE_TYPE(Transform)

void Transform::MarkDirty() {
    // Counts marks even on a node that is already dirty, whereas _version rises only when the pose
    // is recomputed.
    ++_changeCount;
    if (_dirty) return;  // a dirty node's subtree is dirty already
    _dirty = true;
    for (Transform* c : _children) c->MarkDirty();
}

void Transform::Refresh() const {
    if (!_dirty) return;
    if (_parent) {
        // The parent must be current before its matrix and rotation are combined below.
        _parent->Refresh();
        _localToWorld = _parent->_localToWorld * Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
        _worldRotation = (_parent->_worldRotation * _localRotation).normalized();
    } else {
        _localToWorld = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
        _worldRotation = _localRotation;
    }
    _worldPosition = {_localToWorld.at(0, 3), _localToWorld.at(1, 3), _localToWorld.at(2, 3)};
    _dirty = false;
    ++_version;
}

void Transform::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    _dirty = false;  // force the subtree walk even if already dirty
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& r) {
    _localRotation = r.normalized();
    _dirty = false;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    _localScale = s;
    _dirty = false;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r) {
    _localPosition = p;
    _localRotation = r.normalized();
    _dirty = false;
    MarkDirty();
}

Vector3 Transform::position() const {
    Refresh();
    return _worldPosition;
}

Quaternion Transform::rotation() const {
    Refresh();
    return _worldRotation;
}

// Multiplies scales axis by axis up the chain and ignores rotation: 3 under a parent of 2 gives 6.
Vector3 Transform::lossyScale() const {
    Vector3 s = _localScale;
    for (Transform* p = _parent; p; p = p->_parent) s = Vector3::Scale(s, p->_localScale);
    return s;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    Refresh();
    return _localToWorld;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return localToWorldMatrix().inverse().MultiplyPoint3x4(p);
}

void Transform::SetPosition(const Vector3& p) {
    if (_parent)
        SetLocalPosition(_parent->InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}

void Transform::SetRotation(const Quaternion& r) {
    // Undoes the parent's world rotation, so that parent * local gives r again in Refresh.
    if (_parent)
        SetLocalRotation(Quaternion::Inverse(_parent->rotation()) * r);
    else
        SetLocalRotation(r);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    if (_parent) {
        SetLocalPositionAndRotation(_parent->InverseTransformPoint(p), Quaternion::Inverse(_parent->rotation()) * r);
    } else {
        SetLocalPositionAndRotation(p, r);
    }
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == _parent || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return;  // no cycles
    // World values must be read while the old parent is still linked.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    DetachFromParent();
    _parent = newParent;
    if (newParent) newParent->_children.push_back(this);
    if (worldPositionStays) {
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // Divides out the new parent's scale: a world x of 6 under a parent x of 2 becomes 3. A
        // zero parent axis keeps the world value, avoiding division by zero.
        _localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
        _dirty = false;
        MarkDirty();
        SetPositionAndRotation(wp, wr);
    } else {
        _dirty = false;
        MarkDirty();
    }
    // Runs last, so that the hooks it triggers see the finished hierarchy and pose.
    gameObject()->RefreshActive(newParent ? newParent->gameObject()->activeInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The size is taken after removal, so with three children an index of 5 clamps to 2, the last
    // place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

// The walk starts at this transform, so it counts as a child of itself; SetParent relies on the
// walk to refuse a descendant as parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

// Looks at direct children only; the first match in sibling order wins.
Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : _children)
        if (c->gameObject()->name == childName) return c;
    return nullptr;
}
