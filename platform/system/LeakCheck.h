#pragma once

// The sanitizer build's leak check, run early by a program, while every library
// it uses is still loaded. At exit, and when a window closes, libraries unload
// their plugins (the GL vendor library drops the driver) before the
// sanitizer's own check, so what a driver still holds would be reported as
// leaked by code no stack can name; a check made before that judges our code
// alone. Does nothing in other builds; a second call does nothing either.
namespace LeakCheck {
void RunNow();
}
