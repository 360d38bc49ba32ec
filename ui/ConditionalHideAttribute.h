#pragma once
#include <string>

// Marks a field that the authoring tool hides depending on another field.
// It has no effect at run time.
struct ConditionalHideAttribute {
    std::string conditionalSourceField;
    std::string conditionalSourceField2;
    bool hideInInspector = false;
    bool inverse = false;

    explicit ConditionalHideAttribute(std::string source) : conditionalSourceField(std::move(source)) {}
    ConditionalHideAttribute(std::string source, bool hide)
        : conditionalSourceField(std::move(source)), hideInInspector(hide) {}
    ConditionalHideAttribute(std::string source, bool hide, bool inv)
        : conditionalSourceField(std::move(source)), hideInInspector(hide), inverse(inv) {}
    explicit ConditionalHideAttribute(bool hide) : hideInInspector(hide) {}
};
