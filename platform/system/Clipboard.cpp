/*
 * Function-local statics hold the kept text and both optional hooks; each is built on first use,
 * so other static initialisers can already call in.
 */
#include "platform/system/Clipboard.h"

namespace {
std::string& Stored() {
    static std::string text;
    return text;
}
Clipboard::Writer& CurrentWriter() {
    static Clipboard::Writer writer;
    return writer;
}
Clipboard::Reader& CurrentReader() {
    static Clipboard::Reader reader;
    return reader;
}
}  // namespace

void Clipboard::SetText(const std::string& text) {
    Stored() = text;
    if (CurrentWriter()) CurrentWriter()(text);
}

const std::string& Clipboard::text() {
    return Stored();
}

void Clipboard::SetWriter(Writer writer) {
    CurrentWriter() = std::move(writer);
}

std::string Clipboard::Read() {
    // An installed reader decides alone: its empty result is returned as it is.
    return CurrentReader() ? CurrentReader()() : Stored();
}

void Clipboard::SetReader(Reader reader) {
    CurrentReader() = std::move(reader);
}
