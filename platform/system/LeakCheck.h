#pragma once

// The sanitizer build's leak check, run while every library is still loaded.
// At exit, libraries unload their plugins (the GL vendor library drops the
// driver) before the sanitizer's own check, so what a driver still holds would
// be reported as leaked; a check at the end of main judges our code alone.
// Does nothing in other builds.
namespace LeakCheck {
void RunNow();
}
