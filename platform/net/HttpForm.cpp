/*
 * Collects form fields and writes them as a URL-encoded or a multipart body. CurlTransport asks
 * multipart() which form applies and builds its parts from fields(), so the two body writers stay
 * independent of libcurl.
 */
#include "platform/net/HttpForm.h"

#include "platform/system/UrlEscape.h"

void HttpForm::AddField(const std::string& name, const std::string& value) {
    HttpFormField f;
    f.name = name;
    f.text = value;
    _fields.push_back(std::move(f));
}

void HttpForm::AddBinaryData(const std::string& name, const std::vector<uint8_t>& bytes, const std::string& fileName,
                             const std::string& mimeType) {
    HttpFormField f;
    f.name = name;
    f.bytes = bytes;
    f.isFile = true;
    f.fileName = fileName.empty() ? "file.dat" : fileName;
    f.mimeType = mimeType.empty() ? "application/octet-stream" : mimeType;
    _fields.push_back(std::move(f));
}

const HttpFormField* HttpForm::Find(const std::string& name) const {
    for (auto& f : _fields)
        if (f.name == name) return &f;
    return nullptr;
}

bool HttpForm::multipart() const {
    if (_forceMultipart) return true;
    for (auto& f : _fields)
        if (f.isFile) return true;
    return false;
}

std::string HttpForm::UrlEncodedBody() const {
    std::string out;
    for (auto& f : _fields) {
        // Testing out is enough, as even an empty field adds "=". Fields a and b with values 1 and
        // 2 give "a=1&b=2".
        if (!out.empty()) out += '&';
        out += UrlEscape::Escape(f.name);
        out += '=';
        out += UrlEscape::Escape(f.isFile ? std::string(f.bytes.begin(), f.bytes.end()) : f.text);
    }
    return out;
}

std::string HttpForm::MultipartBody(const std::string& boundary) const {
    std::string out;
    for (auto& f : _fields) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + f.name + "\"";
        if (f.isFile) {
            out += "; filename=\"" + f.fileName + "\"\r\n";
            out += "Content-Type: " + f.mimeType + "\r\n\r\n";
            out.append(f.bytes.begin(), f.bytes.end());
        } else {
            out += "\r\n\r\n" + f.text;
        }
        out += "\r\n";
    }
    // The extra "--" closes the body. A form without fields consists of this line alone.
    out += "--" + boundary + "--\r\n";
    return out;
}
