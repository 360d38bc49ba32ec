#pragma once

#include "service/FormFields.h"

#include <cstddef>
#include <string>
#include <string_view>

// Decodes a form body as it arrives, url-encoded or multipart, so fields can
// be looked at (the token first of all) before the rest is in. Any other
// content type yields no fields.
class FormDecoder {
public:
    static constexpr size_t maxFields = 256;
    static constexpr size_t maxPartHeaderBytes = 8192;

    explicit FormDecoder(std::string_view contentType);

    // Room for a body of known length, so growing never holds two copies.
    void Reserve(size_t bytes);
    // False once the body is malformed; nothing more is taken then.
    bool Feed(std::string_view chunk);
    // The body is complete: the last field is taken. False when malformed.
    bool Finish();

    const FormFields& Fields() const { return _fields; }
    FormFields TakeFields() { return std::move(_fields); }
    // Bytes held back until their field is complete.
    size_t PendingBytes() const { return _pending.size() - _start; }

private:
    enum class Kind { UrlEncoded, Multipart, Ignored };
    enum class Part { Preamble, Headers, Content, Done };

    bool ScanUrlEncoded(bool final);
    bool ScanMultipart(bool final);
    bool AddField(std::string name, std::string value);
    bool TakeUrlPair(std::string_view pair);
    void Compact();

    Kind _kind = Kind::Ignored;
    Part _part = Part::Preamble;
    std::string _delimiter;  // "\r\n--" + boundary
    std::string _pending;
    size_t _start = 0;    // first byte not yet taken
    size_t _scanned = 0;  // bytes after _start known to hold no terminator
    std::string _partName;
    bool _partNamed = false;
    bool _failed = false;
    FormFields _fields;
};
