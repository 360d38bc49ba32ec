#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One field of an HTTP form: text, or binary data sent as a file part.
struct HttpFormField {
    std::string name;
    std::string text;
    std::vector<uint8_t> bytes;
    bool isFile = false;
    std::string fileName;
    std::string mimeType;
};

// The body of an HTTP POST: fields in insertion order. It is sent as
// multipart/form-data when it holds a binary field (or when asked to),
// otherwise as application/x-www-form-urlencoded.
class HttpForm {
public:
    void AddField(const std::string& name, const std::string& value);
    void AddBinaryData(const std::string& name, const std::vector<uint8_t>& bytes,
                       const std::string& fileName = "file.dat",
                       const std::string& mimeType = "application/octet-stream");

    const std::vector<HttpFormField>& fields() const { return _fields; }
    // The first field of that name, or nullptr.
    const HttpFormField* Find(const std::string& name) const;

    bool multipart() const;
    void SetMultipart(bool value) { _forceMultipart = value; }

    // name=value pairs joined by "&", both percent-encoded.
    std::string UrlEncodedBody() const;
    // The multipart/form-data body with that boundary (which no field may
    // contain), for transports that build the body themselves.
    std::string MultipartBody(const std::string& boundary) const;

private:
    std::vector<HttpFormField> _fields;
    bool _forceMultipart = false;
};
