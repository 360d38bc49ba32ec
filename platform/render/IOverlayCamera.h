#pragma once

// Implemented by a camera object's component that makes the camera the
// widgets' one: Graphics leaves such cameras out of the 3D pass, because what
// they serve is drawn as the overlay, in screen pixels.
class IOverlayCamera {
public:
    virtual ~IOverlayCamera() = default;
};
