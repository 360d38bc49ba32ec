#pragma once
#include "DataTestSupport.h"
#include "MenuDriver.h"

// The menus in the room view of the first series, reached through the
// start-up flow against an in-process service whose dealer sells the demo series.
class MenusFixture : public MenuDriver {
protected:
    MenusFixture();

    // False when a renderer was asked for and none can be made.
    bool Build(bool withRenderer = false);

    LogCapture log;
    FakeService service;
};
