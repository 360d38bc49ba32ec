#pragma once

#include <string>

// Builds the RFC 5322 message of a sent configuration: the HTML body and
// the screenshot as a MIME attachment. Header values must already be single
// lines (the recipient is validated, the rest come from settings).
class MailMessage {
public:
    struct Parts {
        std::string from;        // "Name <address>" or a bare address
        std::string to;          // validated address
        std::string subject;     // any text; encoded when not ASCII
        std::string sceneId;
        std::string html;        // body fragment as the app built it; kSceneIdMark stands for sceneId
        std::string image;       // attachment bytes
        std::string imageMime;   // image/jpeg or image/png
    };

    // The app writes the room link before the scene has an id.
    static constexpr const char* kSceneIdMark = "{{sceneID}}";

    static std::string Build(const Parts& parts);
    // The bare address inside a From value ("Name <a@b>" gives a@b).
    static std::string AddressOf(const std::string& from);
};
