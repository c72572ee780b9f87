#pragma once
// One quest: what advances it, its goal and its item rewards.
#include <cstdint>
#include <string>

#include "engine/core/variant.h"
#include "game/inventory/item_data.h"

namespace tv {

class QuestData {
public:
    std::string id;
    std::string title;
    std::string description;
    std::string kind = "collect";
    std::string target;
    int64_t amount = 1;
    Cost rewards;
    int64_t order = 0;
    bool daily = false;

    static QuestData from_variant(const eng::Variant& v);
};

}  // namespace tv
