#include "platform/physics/PhysicsScene.h"

#include <algorithm>

PhysicsScene::PhysicsScene() = default;
PhysicsScene::~PhysicsScene() = default;

void PhysicsScene::Add(Collider* c) { _colliders.push_back(c); }

void PhysicsScene::Remove(Collider* c) { _colliders.erase(std::remove(_colliders.begin(), _colliders.end(), c), _colliders.end()); }

void PhysicsScene::Step() {}
