#pragma once
// InventoryPanel: the inventory and crafting panel of the interface. Its class-wide
// classification of items and recipes (item_rarity, item_kind, recipe_category, CRAFT_CATS,
// CAT_NAMES) is ItemClassification's, which the codex shares.
#include "game/inventory/item_classification.h"

namespace tv {

class InventoryPanel : public ItemClassification {};

}  // namespace tv
