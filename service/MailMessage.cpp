/*
 * Assembles a mail as one string: headers, then a multipart/mixed body with the HTML page and the
 * image, both in base64. Build first puts the scene id into the HTML wherever the mark stands,
 * then appends the lines in the order they are sent. Values bound for the header lines From, To,
 * Subject, Message-ID and scene id pass through StripLineBreaks, because a line break inside one
 * would begin a new header.
 */
#include "service/MailMessage.h"

#include "platform/system/Base64Encoding.h"
#include "platform/system/TimeText.h"
#include "service/SceneId.h"

namespace {

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::string StripLineBreaks(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// RFC 2047 encoded word for non-ASCII header text.
std::string HeaderText(const std::string& text) {
    std::string clean = StripLineBreaks(text);
    if (IsAscii(clean)) return clean;
    return "=?UTF-8?B?" + Base64Encoding::Encode(clean) + "?=";
}

std::string WithSceneId(std::string html, const std::string& sceneId) {
    const std::string mark = MailMessage::kSceneIdMark;
    // The search resumes behind the inserted id, so an id that itself contained the mark could not
    // keep the loop running.
    for (size_t at = html.find(mark); at != std::string::npos; at = html.find(mark, at + sceneId.size()))
        html.replace(at, mark.size(), sceneId);
    return html;
}

std::string DomainOf(const std::string& address) {
    // The last @ counts, and an address without one yields localhost, so Message-ID has a
    // right-hand side even then.
    size_t at = address.rfind('@');
    return at == std::string::npos ? std::string("localhost") : address.substr(at + 1);
}

}  // namespace

std::string MailMessage::AddressOf(const std::string& from) {
    size_t open = from.rfind('<');
    size_t close = from.rfind('>');
    // Without a < followed later by a >, the whole text is taken as the address.
    if (open != std::string::npos && close != std::string::npos && close > open)
        return from.substr(open + 1, close - open - 1);
    return from;
}

std::string MailMessage::Build(const Parts& parts) {
    // The underscore is not in the base64 alphabet of MIME, so the boundary cannot turn up inside
    // an encoded part.
    const std::string boundary = "=_skarvo_" + SceneId::Generate();
    const std::string extension = parts.imageMime == "image/png" ? "png" : "jpg";
    const std::string document = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"></head><body>" +
                                 WithSceneId(parts.html, parts.sceneId) + "</body></html>\r\n";
    std::string m;
    // Base64 makes 4 characters of 3 bytes: an image of 3,000,000 bytes reserves 4,000,000. This
    // only saves reallocations; the string still grows if needed.
    m.reserve(parts.image.size() * 4 / 3 + parts.html.size() * 4 / 3 + 2048);
    m += "From: " + StripLineBreaks(parts.from) + "\r\n";
    m += "To: <" + StripLineBreaks(parts.to) + ">\r\n";
    m += "Subject: " + HeaderText(parts.subject) + "\r\n";
    m += "Date: " + TimeText::MailDateNow() + "\r\n";
    // One scene, one message: a copy delivered twice is recognisable as the same mail.
    m += "Message-ID: <" + StripLineBreaks(parts.sceneId) + "@" + StripLineBreaks(DomainOf(AddressOf(parts.from))) +
         ">\r\n";
    m += "X-Skarvo-Scene-ID: " + StripLineBreaks(parts.sceneId) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    m += "\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/html; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "\r\n";
    m += Base64Encoding::EncodeMime(document);
    m += "--" + boundary + "\r\n";
    m += "Content-Type: " + parts.imageMime + "; name=\"screenshot." + extension + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; filename=\"screenshot." + extension + "\"\r\n";
    m += "\r\n";
    m += Base64Encoding::EncodeMime(parts.image);
    m += "--" + boundary + "--\r\n";
    return m;
}
