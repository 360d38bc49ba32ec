/*
 * Shows the AR camera picture on a textured quad. Awake builds the quad, texture and material,
 * Upload fills the texture from a frame, and Fit sizes both the quad and the camera's field of
 * view from the lens intrinsics. Upload does nothing until Awake has made the texture. Fit does
 * not touch the texture, so the two can be called in either order.
 */
#include "platform/ar/VideoBackground.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(VideoBackground)

void VideoBackground::Awake() {
    GameObject* go = gameObject();
    auto* filter = go->GetComponent<MeshFilter>();
    if (!filter) filter = go->AddComponent<MeshFilter>();
    filter->sharedMesh = MeshFactory::Quad({1, 1, 0});
    auto* renderer = go->GetComponent<MeshRenderer>();
    if (!renderer) renderer = go->AddComponent<MeshRenderer>();
    _texture = new Texture2D(2, 2, TextureFormat::RGB24);
    _texture->mipmaps = false;
    _texture->repeat = false;
    _material = new Material();
    _material->shader = "Unlit";
    _material->SetColor("_Color", Color(1, 1, 1, 1));
    _material->SetTexture("_MainTex", _texture);
    renderer->SetSharedMaterial(_material);
}

void VideoBackground::OnDestroy() {
    // The renderer lets go of the material before it is deleted, so it never holds a dangling
    // pointer.
    if (auto* renderer = gameObject()->GetComponent<MeshRenderer>()) renderer->SetSharedMaterial(nullptr);
    delete _material;
    delete _texture;
    _material = nullptr;
    _texture = nullptr;
}

void VideoBackground::Upload(const ArFrame& frame) {
    if (!_texture || frame.Empty()) return;
    const int w = frame.width, h = frame.height;
    std::vector<std::uint8_t> rgb(size_t(w) * size_t(h) * 3);
    // Colour is used only when its buffer holds exactly w * h * 3 bytes; otherwise each grey byte
    // is repeated into the three channels.
    bool colour = frame.rgb.size() == rgb.size();
    // Texture rows run bottom-up, camera rows top-down.
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = rgb.data() + size_t(h - 1 - y) * size_t(w) * 3;
        if (colour) {
            std::memcpy(dst, frame.rgb.data() + size_t(y) * size_t(w) * 3, size_t(w) * 3);
        } else {
            const std::uint8_t* src = frame.grey.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
        }
    }
    _texture->SetPixelData(w, h, TextureFormat::RGB24, std::move(rgb));
}

void VideoBackground::Fit(Camera& camera, const CameraIntrinsics& k) {
    if (!k.Valid() || k.cx <= 0 || k.cy <= 0 || k.cx >= k.width || k.cy >= k.height) return;
    // The view is centred on the principal point and stays inside the
    // picture: what lies on the lens's axis is drawn at the view's centre, and
    // a picture of another aspect is cropped with its field of view.
    const double halfX = std::min(k.cx, k.width - k.cx) / k.fx, halfY = std::min(k.cy, k.height - k.cy) / k.fy;
    // Half the view's height at distance 1, limited by whichever side runs out of picture first.
    // With halfY 0.5, halfX 0.8 and aspect 2, the width allows only 0.4, giving a field of view of
    // about 43.6 degrees.
    const double half = std::min(halfY, halfX / double(camera.aspect()));
    camera.fieldOfView = float(2 * std::atan(half) * 180 / M_PI);
    // Kept short of the far plane so that the quad is not clipped.
    const double d = camera.farClipPlane * 0.95;
    Transform* t = gameObject()->transform();
    // Shifts the quad so the principal point lands on the camera's axis. For width 640, cx 300 and
    // fx 500, x is 0.04 * d. The y term has the opposite sign because cy counts down from the top
    // row.
    t->SetLocalPositionAndRotation(
        {float((k.width * 0.5 - k.cx) / k.fx * d), float((k.cy - k.height * 0.5) / k.fy * d), float(d)},
        Quaternion::identity());
    t->SetLocalScale({float(k.width / k.fx * d), float(k.height / k.fy * d), 1});
}
