/*
 * Renders the room off screen and hands the picture out raw or encoded. Snap and SnapFurniture
 * choose a pose and pass it to the local Render, which draws with a camera of its own and reads
 * the pixels back; the JPG and PNG methods wrap these two. A failure travels on as a null picture
 * and then as an empty byte vector, so callers must test for emptiness.
 */
#include "ui/ScreenShotter.h"

#include "core/ZarnCamera.h"

#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {

// Expects a camera and positive sizes, which both callers check first. Of the source camera only
// the field of view is copied; everything else stays as a new Camera has it.
std::unique_ptr<Texture2D> Render(Camera* camera, const Vector3& position, const Quaternion& rotation, int width,
                                  int height) {
    World* world = camera->gameObject()->world();
    GameObject* go = world->CreateGameObject("_tempCam");
    go->transform()->SetPositionAndRotation(position, rotation);
    auto* temp = go->AddComponent<Camera>();
    temp->fieldOfView = camera->fieldOfView;

    auto target = std::make_unique<RenderTarget>(width, height, 24);
    temp->targetTexture = target.get();
    temp->Render();
    auto picture = std::make_unique<Texture2D>(width, height, TextureFormat::RGB24);
    picture->mipmaps = false;
    // The active target is shared state: ReadPixels needs ours set, and whatever was active before
    // goes back even when the read fails.
    RenderTarget* was = RenderTarget::active();
    RenderTarget::SetActive(target.get());
    const bool ok = picture->ReadPixels(Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
    RenderTarget::SetActive(was);
    // Detached before the target is freed, so the camera never points at a dead one.
    temp->targetTexture = nullptr;
    target.reset();
    // Gone at once: the camera must not draw into the next frame.
    go->SetActive(false);
    Object::Destroy(go);
    // Tested only after the clean-up, so a failed read leaves no camera object behind.
    if (!ok) {
        Log::Warning("ScreenShotter: the render could not be read back");
        return nullptr;
    }
    picture->Apply();
    return picture;
}

}  // namespace

std::unique_ptr<Texture2D> ScreenShotter::Snap(int width, int height, Camera* camera) {
    if (!camera) camera = Camera::main();
    // The main camera can be missing too, hence the second test. A size of zero or less ends here
    // with the same warning.
    if (!camera || width <= 0 || height <= 0) {
        Log::Warning("ScreenShotter: no camera to render");
        return nullptr;
    }
    return Render(camera, camera->transform()->position(), camera->transform()->rotation(), width, height);
}

std::unique_ptr<Texture2D> ScreenShotter::SnapFurniture(int width, int height) {
    Camera* camera = Camera::main();
    auto* orbit = StandardConfigurator::ZarnCamera::instance;
    Vector3 eye;
    Quaternion rotation;
    // A picture has no panels over it: the furniture fills it but for a rim.
    constexpr float kRim = 0.04f;
    // With a rim of 0.04 the furniture gets the rectangle from 0.04 to 0.96 both ways, 0.92 of
    // each side. The sizes are tested before the division, and the pose is used only if FramedPose
    // succeeds. Any failure falls back to Snap, which repeats the checks and logs the warning.
    if (!camera || !orbit || width <= 0 || height <= 0 ||
        !orbit->FramedPose(static_cast<float>(width) / static_cast<float>(height),
                           Rect(kRim, kRim, 1 - 2 * kRim, 1 - 2 * kRim), eye, rotation))
        return Snap(width, height);
    return Render(camera, eye, rotation, width, height);
}

std::vector<uint8_t> ScreenShotter::SnapFurnitureJpg(int width, int height, int quality) {
    std::unique_ptr<Texture2D> picture = SnapFurniture(width, height);
    return picture ? picture->EncodeToJPG(quality) : std::vector<uint8_t>{};
}

std::vector<uint8_t> ScreenShotter::SnapJpg(int width, int height, int quality, Camera* camera) {
    std::unique_ptr<Texture2D> picture = Snap(width, height, camera);
    return picture ? picture->EncodeToJPG(quality) : std::vector<uint8_t>{};
}

std::vector<uint8_t> ScreenShotter::SnapJpg(int width, int height, const std::string& path, int quality,
                                            Camera* camera) {
    std::vector<uint8_t> bytes = SnapJpg(width, height, quality, camera);
    // Empty bytes are not written, so a failed render leaves a file already at the path untouched.
    // A failed write is only logged; the caller still gets the picture.
    if (!bytes.empty() && !ImageCodec::WriteFile(path, bytes)) Log::Warning("ScreenShotter: cannot write " + path);
    return bytes;
}

std::vector<uint8_t> ScreenShotter::SnapPng(int width, int height, Camera* camera) {
    std::unique_ptr<Texture2D> picture = Snap(width, height, camera);
    return picture ? picture->EncodeToPNG() : std::vector<uint8_t>{};
}

std::vector<uint8_t> ScreenShotter::SnapPng(int width, int height, const std::string& path, Camera* camera) {
    std::vector<uint8_t> bytes = SnapPng(width, height, camera);
    if (!bytes.empty() && !ImageCodec::WriteFile(path, bytes)) Log::Warning("ScreenShotter: cannot write " + path);
    return bytes;
}
