/*
 * Turns a scan progress and a codex entry into the texts, colour and bar value of the read-out.
 * scan_readout fills the fields in stages and returns early at the thresholds, so later stages add
 * to what earlier ones wrote.
 */
#include "game/ui/hud/scanner_readout.h"

#include "engine/core/format.h"
#include "engine/ui/rich_text_label.h"
#include "game/discovery/scannable_data.h"
#include "game/scanner/scanner.h"
#include "game/ui/ui_theme.h"

namespace tv {

namespace {

const char* const HINT_COLOR = "#7f95a8";
const char* const HARVEST_COLOR = "#34d3a6";

// Strings are taken as they are because to_json would put quotes round them; null becomes an empty
// text.
std::string text_of(const eng::Variant& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return eng::to_json(v);
}

// The small addend offsets binary rounding before the cut to int: 0.29 * 100.0 gives
// 28.999999999999996, which would show as 28 instead of 29.
int percent(double p) { return int(p * 100.0 + 1e-9); }

}  // namespace


ScanReadout scan_readout_idle() {
    ScanReadout r;
    r.name = "Aucune cible";
    r.meta = eng::format("Visez un objet à moins de %d m", int(Scanner::RANGE));
    r.meta_color = UITheme::MUTED;
    r.bar = 0.0;
    r.text = eng::format("[color=%s]Une impulsion révèle les signaux alentour.[/color]", HINT_COLOR);
    return r;
}

ScanReadout scan_readout(double p, const eng::Variant& entry, const std::string& yield_name) {
    ScanReadout r;
    r.bar = p;
    const bool complete = p >= 1.0;
    r.name = complete ? eng::get_string(entry, "name") : eng::format("Signature inconnue  %d%%", percent(p));
    r.meta = "Analyse en cours…";
    r.meta_color = UITheme::MUTED;
    std::string category = eng::get_string(entry, "category");
    std::string rarity = eng::get_string(entry, "rarity");
    if (p >= 0.25) r.meta = category_name(category);
    if (p >= 0.5) {
        r.meta += " · " + rarity_name(rarity);
        std::string hex = rarity_color(rarity);
        // A rarity without a colour falls back to the normal text colour.
        r.meta_color = hex.empty() ? UITheme::TEXT : eng::Color::hex(hex);
    }
    // At 0.6 the meta line has category and rarity, but the text stays empty.
    if (p < 0.75) return r;
    if (entry.contains("properties") && entry["properties"].is_object())
        for (auto it = entry["properties"].begin(); it != entry["properties"].end(); ++it)
            r.text += eng::format("[color=%s]%s :[/color] %s\n", HINT_COLOR, eng::escape_bbcode(it.key()),
                                  eng::escape_bbcode(text_of(it.value())));
    if (!complete) return r;
    r.text += "\n" + eng::escape_bbcode(eng::get_string(entry, "summary"));
    if (!yield_name.empty())
        r.text += eng::format("\n[color=%s]Récoltable : %s[/color]", HARVEST_COLOR, eng::escape_bbcode(yield_name));
    return r;
}

}  // namespace tv
