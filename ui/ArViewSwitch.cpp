#include "ui/ArViewSwitch.h"

ArViewSwitch::Hooks& ArViewSwitch::hooks() {
    static Hooks h;
    return h;
}

void ArViewSwitch::InitialiseTracker() {
    if (hooks().initialiseTracker) hooks().initialiseTracker();
}

void ArViewSwitch::ShowArView(bool ar) {
    if (hooks().showArView) hooks().showArView(ar);
}

void ArViewSwitch::SetActiveMarkers(int seriesId) {
    if (hooks().setActiveMarkers) hooks().setActiveMarkers(seriesId);
}
