#pragma once
#include <vector>

#include "platform/input/Touch.h"
#include "platform/math/Vector2.h"

// Touches on the page's canvas, as on a tablet: every finger is a Touch with
// its phase, and the first finger down also acts as the primary pointer (press,
// move, release of mouse button 0), so products are dragged with one finger.
// The browser reports touches between frames; FeedFrame hands each frame its
// set. The event handling itself is plain C++ so desktop tests drive it.
class BrowserTouchInput {
public:
    // Listens to the canvas' touch events instead of the window's own touch-as-mouse handling.
    static void Install(const char* canvasSelector);

    // Browser events, positions in canvas pixels from the bottom-left corner.
    static void Began(int fingerId, Vector2 position);
    static void Moved(int fingerId, Vector2 position);
    static void Ended(int fingerId, bool canceled);

    // The touches of the next frame to Input; call once per frame before the world ticks.
    static void FeedFrame();
    static void Reset();

private:
    struct Finger {
        int id;
        Vector2 start, position, fed;
        bool began, ended, canceled;
    };
    static Finger* Find(int fingerId);
    static inline std::vector<Finger> _fingers;
    static inline int _primary = -1;  // finger id acting as the pointer; -1 none
};
