/*
 * Disables the current camera controller on press and enables it on release, whatever its state
 * was before.
 */
#include "core/IgnoreCameraControls.h"

#include "core/ZarnCamera.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(IgnoreCameraControls)

void IgnoreCameraControls::OnPress(bool pressed) {
    if (ZarnCamera* cam = ZarnCamera::instance) cam->SetEnabled(!pressed);
}

}  // namespace StandardConfigurator
