#pragma once
#include "platform/ui/UITable.h"

// The kit's table that can drop the padding before the first row and
// column, so the cells start flush with the table's origin.
class UITablePlus : public UITable {
    SKARVO_TYPE(UITablePlus, UITable)

public:
    bool removeFirstSpace = true;

    void Reflect(Reflector& r) override;

protected:
    void RepositionVariableSize(const std::vector<Transform*>& children) override;
};
