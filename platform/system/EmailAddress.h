#pragma once

#include <string>

// Recipient address check, shared by the app and the service: dot-atom or
// quoted local part, dotted domain, every control character refused (an
// accepted address goes into a mail header as it is). One pass over the
// text, so its time grows with the length alone.
class EmailAddress {
public:
    static bool IsValid(const std::string& address);
};
