/*
 * Gets camera intrinsics from a field of view or from JSON, and rescales them to another image
 * size. FromSetting sends inline JSON to Parse and anything else to LoadFile, which reads the file
 * and ends in Parse too. Parse fills a local value and copies it out only after every check, so a
 * failure leaves the caller's intrinsics as they were.
 */
#include "platform/ar/CameraIntrinsics.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

CameraIntrinsics CameraIntrinsics::FromFieldOfView(int width, int height, double verticalFovDegrees) {
    CameraIntrinsics k;
    k.width = width;
    k.height = height;
    // Dividing by 360 rather than 180 gives half the angle in radians. A height of 480 at 90
    // degrees has a half angle of 45 degrees, so both focal lengths are 240 pixels.
    double half = verticalFovDegrees * M_PI / 360.0;
    k.fy = k.fx = (height * 0.5) / std::tan(half);
    k.cx = width * 0.5;
    k.cy = height * 0.5;
    return k;
}

// Each axis scales by its own ratio: from 640x480 to 1280x720, fx and cx double while fy and cy
// grow by 1.5. Distortion is carried over unscaled. Invalid intrinsics come back unchanged, before
// any division by their size.
CameraIntrinsics CameraIntrinsics::ScaledTo(int newWidth, int newHeight) const {
    if (!Valid() || (newWidth == width && newHeight == height)) return *this;
    CameraIntrinsics k = *this;
    double sx = double(newWidth) / width, sy = double(newHeight) / height;
    k.width = newWidth;
    k.height = newHeight;
    k.fx *= sx;
    k.cx *= sx;
    k.fy *= sy;
    k.cy *= sy;
    return k;
}

namespace {
// Collects the parser's own words for a failure ("number overflow parsing
// '1e999'") without exceptions, which the web build does not catch.
struct ErrorOnly : nlohmann::json_sax<nlohmann::json> {
    std::string what;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Returning false ends the parse at the first error. The cut drops the library's bracketed
    // exception tag, up to and including "] ", and keeps the readable part.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        what = e.what();
        size_t bracket = what.find("] ");
        if (bracket != std::string::npos) what = what.substr(bracket + 2);
        return false;
    }
};

// A second pass over text that has already failed, made only to get the reason. The strict flag
// also reports extra text after the JSON value.
std::string ParseError(const std::string& text) {
    ErrorOnly sax;
    nlohmann::json::sax_parse(text, &sax, nlohmann::json::input_format_t::json, true);
    return sax.what.empty() ? "unreadable" : sax.what;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
}  // namespace

// Returns an empty string when the values are plausible, else the reason. Both focal lengths are
// measured against the width, fy included.
std::string CameraIntrinsics::Implausible(const CameraIntrinsics& k) {
    // Values past these draw nothing sensible (a black view) rather than a poor picture.
    const double lowest = kMinFocalPerWidth * k.width, highest = kMaxFocalPerWidth * k.width;
    const std::pair<const char*, double> focal[] = {{"fx", k.fx}, {"fy", k.fy}};
    // The test is written as "not inside" so that NaN, which fails every comparison, is refused;
    // the distortion check below does the same.
    for (const auto& [name, v] : focal)
        if (!(v >= lowest && v <= highest))
            return std::string(name) + " " + Number(v) + " is not within " + Number(kMinFocalPerWidth) + " to " +
                   Number(kMaxFocalPerWidth) + " times the image width";
    static const char* const names[5] = {"k1", "k2", "p1", "p2", "k3"};
    for (size_t i = 0; i < 5; ++i)
        if (!(std::fabs(k.distortion[i]) <= kMaxDistortion))
            return std::string("distortion ") + names[i] + " " + Number(k.distortion[i]) + " is not within ±" +
                   Number(kMaxDistortion);
    return {};
}

bool CameraIntrinsics::Parse(const std::string& text, CameraIntrinsics& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // The false turns exceptions off: bad text gives a discarded value, tested next.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON: " + ParseError(text));
    if (!j.is_object()) return fail("not a JSON object");
    CameraIntrinsics k;
    // False for a key that is missing, not a number or not finite, so one message covers all six
    // required values.
    auto num = [&](const char* key, double& v) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number()) return false;
        v = it->get<double>();
        return std::isfinite(v);
    };
    double w = 0, h = 0;
    if (!num("width", w) || !num("height", h) || !num("fx", k.fx) || !num("fy", k.fy) || !num("cx", k.cx) ||
        !num("cy", k.cy))
        return fail("needs numbers width, height, fx, fy, cx, cy");
    // Checked while still double, because converting an out-of-range double to int is undefined.
    // Fractions are then cut: 640.9 becomes 640.
    if (w < 1 || h < 1 || w > 1e5 || h > 1e5) return fail("width and height must be between 1 and 100000 pixels");
    k.width = int(w);
    k.height = int(h);
    // Optional, in the order k1, k2, p1, p2, k3. A shorter list such as [0.1, -0.2] sets k1 and k2
    // and leaves the rest at their defaults; the size check keeps the index inside the array.
    if (auto it = j.find("distortion"); it != j.end()) {
        if (!it->is_array() || it->size() > 5) return fail("distortion must be up to five numbers");
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_number()) return fail("distortion must be up to five numbers");
            k.distortion[i] = (*it)[i].get<double>();
        }
    }
    if (!k.Valid()) return fail("size and focal lengths must be positive");
    if (std::string why = Implausible(k); !why.empty()) return fail(why);
    out = k;
    return true;
}

bool CameraIntrinsics::LoadFile(const std::string& path, CameraIntrinsics& out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), out, error);
}

// Leading whitespace is skipped only to look for the brace; a path is passed on untrimmed. An
// empty or blank value is treated as a path.
bool CameraIntrinsics::FromSetting(const std::string& value, CameraIntrinsics& out, std::string* error) {
    size_t first = value.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && value[first] == '{') return Parse(value, out, error);
    return LoadFile(value, out, error);
}
