/*
 * Builds one BBCode string line by line from the entry that DiscoveryManager holds for the code
 * and, for the relations, from the other discovered entries, the local record's yield and the
 * inventory's recipes. Both managers may be absent; the report then falls back to placeholder
 * sentences or raw codes. properties_of returns raw text and leaves the escaping to report, while
 * joined escapes the names itself.
 */
#include "game/interior/analysis_report.h"

#include <algorithm>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/variant.h"
#include "engine/ui/rich_text_label.h"
#include "game/crafting/recipe_data.h"
#include "game/discovery/discovery_manager.h"
#include "game/discovery/scannable_data.h"
#include "game/inventory/inventory_manager.h"

namespace tv {

namespace {

// Takes raw names: escaping them before the call would escape them twice. An empty list gives an
// empty string, and two names "A" and "B" give "A, B".
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + eng::escape_bbcode(n);
    return out;
}

// Label and value pairs in the entry's order (a dictionary, or a list of pairs or records).
std::vector<std::pair<std::string, std::string>> properties_of(const eng::Variant& entry) {
    std::vector<std::pair<std::string, std::string>> out;
    // Strings are taken as they are, since dump() would add quotes around them; other values are
    // dumped, so the number 12 becomes "12".
    auto text = [](const eng::Variant& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
    const eng::Variant& props = eng::as_dict(entry).contains("properties") ? entry["properties"] : eng::Variant();
    if (props.is_object()) {
        for (auto it = props.begin(); it != props.end(); ++it) out.emplace_back(it.key(), text(it.value()));
    } else if (props.is_array()) {
        for (const auto& p : props) {
            // A list element counts when it is an array of exactly two or a record with "label"
            // and "value"; other shapes, such as an array of three, are skipped.
            if (p.is_array() && p.size() == 2) out.emplace_back(text(p[0]), text(p[1]));
            else if (p.is_object()) out.emplace_back(eng::get_string(p, "label"), text(p.value("value", eng::Variant(""))));
        }
    }
    return out;
}

}  // namespace

std::string AnalysisReport::report(const std::string& code) {
    auto* dm = DiscoveryManager::get();
    const eng::Variant e = dm ? dm->get_entry(code) : eng::Variant::object();
    const std::string category = eng::get_string(e, "category");
    std::string out;
    auto line = [&out](const std::string& s) { out += s + "\n"; };

    line(eng::format("[font_size=22][color=#2dd4e0]Rapport d'analyse · %s[/color][/font_size]",
                     eng::escape_bbcode(eng::get_string(e, "name", code))));
    line(eng::format("[color=#7f95a8]%s · %s[/color]", eng::escape_bbcode(code), eng::escape_bbcode(category_name(category))));
    line("");
    line(eng::escape_bbcode(eng::get_string(e, "summary")));

    line("");
    line("[color=#34d3a6]Propriétés connues[/color]");
    const auto props = properties_of(e);
    if (props.empty()) line("  Aucune propriété mesurée pour l'instant.");
    for (const auto& [label, value] : props) line(eng::format("  %s : %s", eng::escape_bbcode(label), eng::escape_bbcode(value)));

    line("");
    line("[color=#34d3a6]Relations[/color]");
    bool related = false;
    if (dm) {
        std::vector<std::string> codes = dm->all_codes();
        // Sorting by code keeps the order of the related names stable, whatever order the manager
        // returns.
        std::sort(codes.begin(), codes.end());
        std::vector<std::string> kin;
        for (const auto& other : codes) {
            // Leaves out the entry itself and everything not yet discovered, so the report does
            // not reveal unknown names.
            if (other == code || !dm->is_discovered(other)) continue;
            const eng::Variant oe = dm->get_entry(other);
            if (eng::get_string(oe, "category") == category) kin.push_back(eng::get_string(oe, "name", other));
        }
        if (!kin.empty()) {
            line("  Même catégorie : " + joined(kin));
            related = true;
        }
        auto found = dm->local_data.find(code);
        auto* inv = InventoryManager::get();
        // The yield is read from the local record, not from the entry above, so a code without a
        // local record gets no resource line.
        if (found != dm->local_data.end() && found->second && !found->second->yield_item.empty()) {
            const std::string item = found->second->yield_item;
            line("  Ressource produite : " + eng::escape_bbcode(inv ? inv->item_name(item) : item));
            related = true;
            std::vector<std::string> uses;
            // A recipe is listed when its inputs contain the item, not when it produces it.
            // Without an inventory the list stays empty and the raw item code stands in for the
            // name.
            if (inv)
                for (const auto& r : inv->recipes)
                    if (cost_amount(r->inputs, item) > 0) uses.push_back(r->display_name);
            if (!uses.empty()) line("  Utilisée dans : " + joined(uses));
        }
    }
    if (!related) line("  Aucune relation établie avec d'autres découvertes.");
    return out;
}

}  // namespace tv
