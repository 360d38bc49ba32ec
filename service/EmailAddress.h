#pragma once

#include <string>

// Recipient address check. Follows the app's address grammar (dot-atom or
// quoted local part, dotted domain) but refuses every control character, so
// an accepted address can go into a mail header as it is.
class EmailAddress {
public:
    static bool IsValid(const std::string& address);
};
