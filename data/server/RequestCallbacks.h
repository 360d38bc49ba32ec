#pragma once
#include <functional>
#include <memory>
#include <string>

class UIImage;

namespace Ombrix::ServerUtilities {

// Callbacks of the asynchronous operations; every one is optional.
using FailCallback = std::function<void(const std::string& error)>;
using SuccessCallback = std::function<void()>;
using TextCallback = std::function<void(const std::string& body)>;
using ProgressCallback = std::function<void(float progress)>;
// Pictures arrive as the widget kit's images, ready for a texture widget.
using TextureCallback = std::function<void(std::shared_ptr<UIImage> texture)>;

}  // namespace Ombrix::ServerUtilities
