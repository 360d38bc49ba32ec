#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/RoutineHandle.h"

// Keeps configurations without the service: once the room is shown (the
// start-up flow has chosen a series, or there is no start-up flow) it opens
// a stored scene (by id from the service, or from a snapshot file),
// and it writes the room's snapshot to a file on Ctrl+S and when the app ends.
// A scene that cannot be opened leaves the room as it was; the reason is
// logged and shown in the popup once there is one.
class SceneSnapshotKeeper : public Component {
    SKARVO_TYPE(SceneSnapshotKeeper, Component)

public:
    static constexpr const char* kDefaultSaveFile = "skarvo-scene.json";

    std::string sceneID;
    std::string sceneFile;
    // Where Ctrl+S and the end of the run write; empty: Ctrl+S writes kDefaultSaveFile.
    std::string saveFile;

    void Reflect(Reflector& r) override;
    void Update() override;

    // A stored scene is still on its way, or about to be opened in the room now shown.
    bool opening() const { return _request.IsRunning() || (Pending() && RoomShown()); }
    // The failure of the last open, or "".
    const std::string& lastFailure() const { return _failure; }
    bool Save(const std::string& path);

private:
    bool Pending() const { return !_opened && (!sceneID.empty() || !sceneFile.empty()); }
    static bool RoomShown();
    void Open();
    void OpenFile(const std::string& path);
    void Fail(const std::string& reason);

    bool _opened = false;
    RoutineHandle _request;
    std::string _failure;
};
