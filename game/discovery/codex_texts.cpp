// The French texts of codex pages, the set of obtainable items and the content audit.
#include <cctype>
#include <cmath>

#include "engine/core/text.h"

#include "game/discovery/codex_content.h"
#include "game/discovery/discovery_manager.h"
#include "game/discovery/spawn_tables.h"
#include "game/inventory/inventory_manager.h"
#include "game/quests/quest_manager.h"
#include "game/core/upward_hooks.h"

namespace tv {

namespace {

// Falls back to the code itself, without a manager or without a name in the entry.
std::string entry_name(const std::string& code) {
    auto* dm = DiscoveryManager::get();
    return dm ? eng::get_string(dm->get_entry(code), "name", code) : code;
}

std::string name_of(const std::string& id) {
    auto* inv = InventoryManager::get();
    return inv ? inv->item_name(id) : id;
}

std::string guillemets(const std::string& s) { return "« " + s + " »"; }

}  // namespace

// An index outside BIOME_CODES, such as -1, reads as "all biomes". The range is tested before the
// cast, which would turn a negative index into a huge one.
std::string CodexContent::biome_name(int index) {
    if (index < 0 || index >= int(spawn::BIOME_CODES.size())) return "tous les biomes";
    return entry_name(std::string(spawn::BIOME_CODES[size_t(index)]));
}

// A code gets one line per table row that names it, so a resource listed for two biomes has two
// lines. The order matters to origins, which quotes only the first. An empty result makes sections
// leave out its "where" section.
std::vector<std::string> CodexContent::where(const std::string& code) {
    std::vector<std::string> lines;
    for (const auto& r : spawn::RESOURCES)
        if (r.code == code) lines.push_back("Biome : " + biome_name(r.biome));
    for (const auto& r : spawn::CREATURES)
        if (r.code == code) lines.push_back("Biome : " + biome_name(r.biome));
    for (const auto& r : spawn::LOOT)
        if (r.code == code) lines.push_back("Signal isolé, dans tous les biomes");
    if (code == "STR-0001" || code == "ANO-0001") lines.push_back("Point d'intérêt rare, dans tous les biomes");
    return lines;
}

// Lists the sources in a fixed order: harvest, recipes, construction, quest rewards. Each
// catalogue is searched from the product's side; usages does the same from the ingredient's side.
std::vector<std::string> CodexContent::origins(const std::string& id) {
    std::vector<std::string> lines;
    auto* dm = DiscoveryManager::get();
    for (const ScannableData* src : harvest_sources(id)) {
        eng::Variant e = dm->get_entry(src->code);
        std::vector<std::string> w = where(src->code);
        lines.push_back("Récolte : " + eng::get_string(e, "name") + " (" +
                        eng::text::to_lower(category_name(eng::get_string(e, "category"))) + ", " +
                        eng::text::to_lower(rarity_name(eng::get_string(e, "rarity"))) + ") — " +
                        std::to_string(src->yield_amount) + " par prélèvement" +
                        (w.empty() ? "" : ", " + eng::text::to_lower(w.front())));
    }
    if (auto* inv = InventoryManager::get())
        for (const auto& r : inv->recipes)
            if (r->output_item == id)
                lines.push_back("Fabrication : " + r->display_name + " (" +
                                eng::text::to_lower(InventoryManager::station_text(*r)) + ")");
    if (building_of(id)) lines.push_back("Construction : à placer dans le monde (menu Construction)");
    if (auto* qm = QuestManager::get())
        for (const auto& [qid, q] : qm->by_id)
            for (const auto& [rid, amount] : q.rewards)
                if (rid == id) lines.push_back("Récompense de quête : " + q.title + " (" + std::to_string(amount) + ")");
    return lines;
}

// An item that a building both costs and requires gets two lines for it, one for the cost and one
// for the unlocking.
std::vector<std::string> CodexContent::usages(const std::string& id) {
    std::vector<std::string> lines;
    auto* inv = InventoryManager::get();
    if (!inv) return lines;
    for (const auto& r : inv->recipes)
        for (const auto& [in, q] : r->inputs)
            if (in == id) lines.push_back("Fabrication : " + r->display_name + " (" + std::to_string(q) + ")");
    for (const auto& b : inv->buildings) {
        for (const auto& [in, q] : b->cost)
            if (in == id) lines.push_back("Construction : " + b->display_name + " (" + std::to_string(q) + ")");
        if (b->requires_item == id) lines.push_back("Débloque la construction : " + b->display_name);
    }
    // An id can be missing from the item catalogue, in which case it simply has no effect line.
    if (const ItemData* d = inv->item_data.find(id)) {
        std::string effect = effect_text(d->effect);
        if (!effect.empty()) lines.push_back("Effet tant qu'il est dans l'inventaire : " + effect);
    }
    // The laboratory is recognised by this literal id, which obtainable also uses: change both
    // together.
    if (id == "laboratoire") lines.push_back("Débloque les recettes « Laboratoire requis »");
    return lines;
}

// A quantity of 3 of an item named Bois reads "3 × Bois". An empty cost gives an empty list.
std::vector<std::string> CodexContent::cost_lines(const Cost& cost) {
    std::vector<std::string> lines;
    for (const auto& [id, q] : cost) lines.push_back(std::to_string(q) + " × " + name_of(id));
    return lines;
}

std::vector<CodexContent::Section> CodexContent::recipe_sections(const RecipeData& recipe) {
    return {{"Ingrédients", cost_lines(recipe.inputs)},
            {"Station", {InventoryManager::station_text(recipe)}},
            {"Résultat", {result_text(recipe)}}};
}

// The cost section appears for buildings only. The other two are always present, with a filler
// sentence when nothing is found, so the page never shows a bare title.
std::vector<CodexContent::Section> CodexContent::item_sections(const std::string& id) {
    std::vector<Section> out;
    if (const BuildingData* b = building_of(id)) {
        std::vector<std::string> lines = cost_lines(b->cost);
        if (!b->requires_item.empty()) lines.push_back("Nécessite de posséder : " + name_of(b->requires_item));
        out.push_back({"Coût de construction", lines});
    }
    std::vector<std::string> from = origins(id);
    if (from.empty()) from.push_back("Aucune source connue pour l'instant.");
    out.push_back({"Obtention", from});
    std::vector<std::string> use = usages(id);
    if (use.empty()) use.push_back("Aucun usage connu pour l'instant.");
    out.push_back({"Usages", use});
    return out;
}

std::vector<CodexContent::Section> CodexContent::sections(const std::string& code, const eng::Variant& entry) {
    std::vector<Section> out;
    // A generated entry carries the id of its item or recipe, the item being tried first. A recipe
    // id that no longer resolves gives a page without sections.
    if (eng::get_bool(entry, "generated")) {
        if (entry.contains("item")) return item_sections(eng::get_string(entry, "item"));
        if (const RecipeData* r = recipe_of(eng::get_string(entry, "recipe"))) return recipe_sections(*r);
        return out;
    }
    auto* dm = DiscoveryManager::get();
    const ScannableData* rec = dm ? dm->local(code) : nullptr;
    if (rec && rec->can_be_harvested()) {
        // Rounded to the nearest minute, halves upwards: 100 s is 1.67 and shows 2, 90 s is 1.5
        // and also shows 2.
        double minutes = spawn::respawn_seconds(rec->rarity) / 60.0;
        out.push_back({"Récolte",
                       {std::to_string(rec->yield_amount) + " × " + name_of(rec->yield_item) + " par prélèvement, " +
                            std::to_string(HARVEST_CHARGES) + " prélèvements avant repousse",
                        "Repousse en " + std::to_string(std::llround(minutes)) + " min environ"}});
    }
    std::vector<std::string> w = where(code);
    if (!w.empty()) out.push_back({"Où le trouver", w});
    // A real page may be linked to an item, to a recipe or to both. Their sections are added after
    // the page's own, the item's before the recipe's.
    std::string item = item_for_real(code);
    if (!item.empty())
        for (auto& s : item_sections(item)) out.push_back(std::move(s));
    if (const RecipeData* r = recipe_for_real(code))
        for (auto& s : recipe_sections(*r)) out.push_back(std::move(s));
    return out;
}

// The recipe is tested first, so an entry with both keys gets the recipe's sentence. An entry with
// neither gets an empty hint.
std::string CodexContent::hint(const eng::Variant& entry) {
    if (entry.contains("recipe")) return "Fabriquez cette recette une première fois pour débloquer sa fiche.";
    if (entry.contains("item"))
        return "Obtenez cet objet (récolte, fabrication, construction ou récompense) pour débloquer sa fiche.";
    return "";
}

// Computes what a player can reach by growing a set until it stops changing. It starts from
// harvests that exist in the world, then adds each recipe product and building whose needs are
// already in the set. Quest rewards are not counted as a source, although origins lists them.
std::set<std::string> CodexContent::obtainable() {
    std::set<std::string> ok;
    auto* dm = DiscoveryManager::get();
    auto* inv = InventoryManager::get();
    if (dm)
        for (const std::string& code : dm->local_order) {
            const ScannableData* r = dm->local(code);
            if (r && r->can_be_harvested() && spawns(code)) ok.insert(r->yield_item);
        }
    if (!inv) return ok;
    // Looks at ids only: quantities play no part, and an empty cost is always covered.
    auto covered = [&ok](const Cost& cost) {
        for (const auto& [id, q] : cost)
            if (!ok.count(id)) return false;
        return true;
    };
    const BuildingData* lab = building_of("laboratoire");
    // If recipe B uses the product of A but is listed before it, pass 1 adds A, pass 2 adds B, and
    // pass 3 adds nothing and ends the loop. It must end, since the set only grows and the
    // catalogues are finite.
    for (bool grew = true; grew;) {
        grew = false;
        // Worked out again at each pass, as earlier additions may have covered the cost. If it
        // becomes covered in mid-pass, the recipes behind it wait for the next pass, which is
        // certain because that addition set grew.
        bool lab_buildable = lab && covered(lab->cost);
        for (const auto& r : inv->recipes)
            if (!ok.count(r->output_item) && covered(r->inputs) && (!r->requires_laboratory || lab_buildable))
                grew |= ok.insert(r->output_item).second;
        // Buildings enter the set under their own id, so one building can satisfy another's
        // requires_item.
        for (const auto& b : inv->buildings)
            if (!ok.count(b->id) && covered(b->cost) && (b->requires_item.empty() || ok.count(b->requires_item)))
                grew |= ok.insert(b->id).second;
    }
    return ok;
}

namespace {

// Every run of decimal digits in a text, in order.
std::vector<std::string> digit_runs(const std::string& text) {
    // "12 fois 3" gives "12" and "3". A separator splits a number: "1 000" gives "1" and "000".
    std::vector<std::string> runs;
    std::string cur;
    for (char c : text) {
        // isdigit is undefined for negative values, which accented letters in UTF-8 would give
        // where char is signed.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            cur += c;
        } else if (!cur.empty()) {
            runs.push_back(cur);
            cur.clear();
        }
    }
    // A text ending in a digit has no following character to close its last run.
    if (!cur.empty()) runs.push_back(cur);
    return runs;
}

// Compares as text, so a run of any length cannot overflow. "007" is trimmed to "7" and equals 7,
// and "000" becomes "0". A negative amount never matches, since a run has no sign.
bool digits_equal(const std::string& digits, int64_t amount) {
    size_t i = digits.find_first_not_of('0');
    std::string trimmed = i == std::string::npos ? "0" : digits.substr(i);
    return trimmed == std::to_string(amount);
}

// One audit pass: the constructor gathers the managers, the obtainable set and the codex codes,
// then run goes through the catalogues and each check adds its findings to lines. The managers are
// borrowed, not owned.
class Audit {
public:
    Audit() : dm(DiscoveryManager::get()), inv(InventoryManager::get()), ok(CodexContent::obtainable()) {
        if (dm)
            for (const std::string& c : dm->all_codes()) codes.insert(c);
    }

    std::vector<std::string> run() {
        // An empty list returned here means that nothing was checked, not that the content passed.
        // The checks below rely on this test and use dm and inv without one of their own.
        if (!dm || !inv) return lines;
        for (const std::string& id : inv->item_data.ids()) check_item(id, *inv->item_data.find(id));
        for (const auto& r : inv->recipes) check_recipe(*r);
        for (const auto& b : inv->buildings) check_building(*b);
        for (const std::string& code : dm->local_order) check_record(*dm->local(code));
        check_world();
        for (const std::string& code : codes) {
            std::string cat = eng::get_string(dm->get_entry(code), "category");
            if (!is_category(cat)) add("fiche " + code + " : catégorie " + cat + " sans onglet");
        }
        if (auto* qm = QuestManager::get())
            for (const auto& [id, q] : qm->by_id) check_quest(q);
        return lines;
    }

private:
    void add(std::string line) { lines.push_back(std::move(line)); }
    // Known means present in the item catalogue. It is independent of obtainable, whose set also
    // holds building ids, so callers test the two separately.
    bool known(const std::string& id) const { return inv->item_data.has(id); }
    bool obtainable(const std::string& id) const { return ok.count(id) != 0; }

    void check_item(const std::string& key, const ItemData& d) {
        if (d.id != key) add("objet " + key + " : id interne " + d.id);
        if (!codes.count(CodexContent::item_key(key))) add("objet " + key + " : aucune fiche Codex");
        if (!d.codex_code.empty()) {
            if (!CodexContent::is_real(d.codex_code)) {
                add("objet " + key + " : fiche liée " + d.codex_code + " introuvable");
            } else if (CodexContent::real_category(d.codex_code) != "recipes") {
                std::string linked = eng::get_string(dm->get_entry(d.codex_code), "name");
                std::string name = inv->item_name(key);
                if (linked != name)
                    add("objet " + key + " : nom " + guillemets(name) + " différent de sa fiche " + d.codex_code + " " +
                        guillemets(linked));
            }
        }
        // An effect of the form "requires:x" names an item after the prefix; that part must be a
        // known id. The rfind from position 0 is a starts-with test.
        const std::string prefix = "requires:";
        if (d.effect.rfind(prefix, 0) == 0 && !known(d.effect.substr(prefix.size())))
            add("objet " + key + " : déblocage par un objet inconnu " + d.effect);
    }

    void check_recipe(const RecipeData& r) {
        std::string key = CodexContent::recipe_key(r);
        if (!codes.count(key)) add("recette " + r.id + " : aucune fiche Codex");
        // The names are compared only when the product exists, so an unknown product gives one
        // finding instead of two.
        if (!known(r.output_item))
            add("recette " + r.id + " : produit inconnu " + r.output_item);
        else if (r.display_name != inv->item_name(r.output_item))
            add("recette " + r.id + " : nom " + guillemets(r.display_name) + " différent de l'objet produit " +
                guillemets(inv->item_name(r.output_item)));
        if (r.output_amount < 1) add("recette " + r.id + " : quantité produite " + std::to_string(r.output_amount));
        // Only a real page is compared by name; the generated ones are left out.
        if (CodexContent::is_real(key) && eng::get_string(dm->get_entry(key), "name") != r.display_name)
            add("recette " + r.id + " : nom différent de sa fiche " + key);
        for (const auto& [in, q] : r.inputs) {
            if (!known(in))
                add("recette " + r.id + " : ingrédient inconnu " + in);
            else if (!obtainable(in))
                add("recette " + r.id + " : ingrédient impossible à obtenir " + in);
            if (q < 1) add("recette " + r.id + " : quantité " + std::to_string(q) + " de " + in);
        }
        // Tests the product, not this recipe: if another source makes it obtainable, nothing is
        // added here, and an unobtainable ingredient is already reported in the loop above.
        if (known(r.output_item) && !obtainable(r.output_item)) add("recette " + r.id + " : impossible à fabriquer");
    }

    void check_building(const BuildingData& b) {
        if (!codes.count(CodexContent::item_key(b.id))) add("construction " + b.id + " : aucune fiche Codex");
        // A building need not be an item as well; the names must agree only when an item shares
        // its id.
        if (known(b.id) && inv->item_name(b.id) != b.display_name)
            add("construction " + b.id + " : nom " + guillemets(b.display_name) + " différent de l'objet " +
                guillemets(inv->item_name(b.id)));
        for (const auto& [in, q] : b.cost) {
            if (!known(in))
                add("construction " + b.id + " : coût inconnu " + in);
            else if (!obtainable(in))
                add("construction " + b.id + " : coût impossible à obtenir " + in);
        }
        if (!b.requires_item.empty() && !obtainable(b.requires_item))
            add("construction " + b.id + " : objet requis impossible à obtenir " + b.requires_item);
        const UpwardHooks& hooks = UpwardHooks::get();
        // The scene test goes through a hook. While the hook is unset, the scene counts as absent
        // and each building is reported.
        bool scene = hooks.scene_exists && hooks.scene_exists(b.scene_path);
        if (!scene) add("construction " + b.id + " : scène absente " + b.scene_path);
    }

    void check_record(const ScannableData& r) {
        if (!r.yield_item.empty() && !known(r.yield_item))
            add("fiche " + r.code + " : ressource récoltée inconnue " + r.yield_item);
        // The amount matters only for a record that yields something.
        if (!r.yield_item.empty() && r.yield_amount < 1)
            add("fiche " + r.code + " : quantité récoltée " + std::to_string(r.yield_amount));
        // These three categories must appear in the world; records of other categories may exist
        // without spawning.
        if ((r.category == "fauna" || r.category == "flora" || r.category == "minerals") &&
            !CodexContent::spawns(r.code))
            add("fiche " + r.code + " : n'apparaît nulle part dans le monde");
        if (!is_category(r.category)) add("fiche " + r.code + " : catégorie inconnue " + r.category);
    }

    void check_table_code(std::string_view code) {
        if (!dm->local(std::string(code))) add("monde : fiche " + std::string(code) + " générée mais inexistante");
    }

    // Checks the opposite direction to check_record: each code that the spawn tables name must
    // have a local record.
    void check_world() {
        for (const auto& r : spawn::RESOURCES) check_table_code(r.code);
        for (const auto& r : spawn::LOOT) check_table_code(r.code);
        for (const auto& r : spawn::CREATURES) check_table_code(r.code);
        for (const auto& r : spawn::STARTERS) check_table_code(r.code);
        for (std::string_view code : spawn::BIOME_CODES)
            if (!dm->local(std::string(code))) add("monde : biome " + std::string(code) + " inexistant");
    }

    // An empty category accepts any record that spawns.
    bool world_has_category(const std::string& category) const {
        for (const std::string& code : dm->local_order) {
            const ScannableData* r = dm->local(code);
            if (CodexContent::spawns(code) && (category.empty() || r->category == category)) return true;
        }
        return false;
    }

    // One recipe without laboratory whose inputs are all obtainable is enough. A recipe without
    // inputs counts as doable.
    bool basic_recipe_doable() const {
        for (const auto& r : inv->recipes) {
            if (r->requires_laboratory) continue;
            bool all = true;
            for (const auto& [in, q] : r->inputs) all = all && obtainable(in);
            if (all) return true;
        }
        return false;
    }

    // The meaning of target depends on kind: a building id for "build", a category for
    // "scan_category", an item id for "collect". For the last two an empty target means anything
    // will do. "craft" does not look at the target.
    void check_quest(const QuestData& q) {
        for (const auto& [id, n] : q.rewards)
            if (!known(id)) add("quête " + q.id + " : récompense inconnue " + id);
        if (q.kind == "build") {
            if (!CodexContent::building_of(q.target) || !obtainable(q.target))
                add("quête " + q.id + " : construction impossible " + q.target);
        } else if (q.kind == "scan_category") {
            if (!world_has_category(q.target)) add("quête " + q.id + " : aucune fiche " + q.target + " dans le monde");
        } else if (q.kind == "collect") {
            if (!q.target.empty() && !obtainable(q.target))
                add("quête " + q.id + " : objet impossible à obtenir " + q.target);
        } else if (q.kind == "craft") {
            if (!basic_recipe_doable()) add("quête " + q.id + " : aucune recette de base réalisable");
        } else if (q.kind != "discover" && q.kind != "enter_lab" && q.kind != "far_chunk") {
            // The kinds named in the condition above pass without a check of their target. A new
            // kind must be added to this chain, or each quest using it is reported here.
            add("quête " + q.id + " : type inconnu " + q.kind);
        }
        // Each number in the description must equal the goal. With an amount of 5, "Récoltez 5
        // cristaux" passes, while a text that also says "en 2 jours" is reported for the 2. A text
        // without digits passes.
        for (const std::string& digits : digit_runs(q.description))
            if (!digits_equal(digits, q.amount))
                add("quête " + q.id + " : le texte annonce " + digits + ", l'objectif est " + std::to_string(q.amount));
    }

    DiscoveryManager* dm;
    InventoryManager* inv;
    // Ids that obtainable returned when the audit was built; the checks do not update it.
    std::set<std::string> ok;
    // The codes from all_codes, kept as a set for the repeated lookups of item and recipe keys.
    std::set<std::string> codes;
    std::vector<std::string> lines;
};

}  // namespace

// Builds a new Audit at each call, so the obtainable set is computed again and the findings
// reflect the catalogues as they stand now.
std::vector<std::string> CodexContent::audit() { return Audit().run(); }

}  // namespace tv
