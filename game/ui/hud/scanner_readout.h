#pragma once
// The scanner read-out's texts for a target: what the name line, the meta line, the bar and the
// rich text show, disclosing more of the codex entry as the scan progress grows (category from a
// quarter, rarity from half, properties from three quarters, name, summary and harvest at the end).
// Texts that come from records or the web service are escaped before they go into the markup.
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "engine/ui/ui_types.h"

namespace tv {

struct ScanReadout {
    std::string name;
    std::string meta;
    eng::Color meta_color;
    double bar = 0.0;
    std::string text;  // BBCode
};

// Aiming at nothing.
ScanReadout scan_readout_idle();
// A target with its progress p (1 once discovered), its codex entry and the display name of what
// harvesting it gives ("" when it gives nothing).
ScanReadout scan_readout(double p, const eng::Variant& entry, const std::string& yield_name);

}  // namespace tv
