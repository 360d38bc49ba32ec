#pragma once
#include <string>

#include "platform/scene/Asset.h"

class UIFontFace;

// A font for labels: the file of its regular face and of the face that
// "[b]" markup switches to. Relative paths are inside the content folder.
class UIFont : public Asset {
    SKARVO_TYPE(UIFont, Asset)

public:
    static constexpr const char* kDefaultRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    std::string regularPath = kDefaultRegular;
    std::string boldPath = kDefaultBold;

    void Reflect(Reflector& r) override;

    // The face of `font`, or of the default font when `font` is null.
    static UIFontFace* FaceOf(const UIFont* font, bool bold);

private:
    static std::string Resolve(const std::string& path);
};
