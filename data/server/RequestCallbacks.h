#pragma once
#include <functional>
#include <memory>
#include <string>

class WebTexture;

namespace Ombrix::ServerUtilities {

// Callbacks of the asynchronous operations; every one is optional.
using FailCallback = std::function<void(const std::string& error)>;
using SuccessCallback = std::function<void()>;
using TextCallback = std::function<void(const std::string& body)>;
using ProgressCallback = std::function<void(float progress)>;
using TextureCallback = std::function<void(std::shared_ptr<WebTexture> texture)>;

}  // namespace Ombrix::ServerUtilities
