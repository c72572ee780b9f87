// Rebuilding the open panel's body, as the HUD does after every inventory or codex change: the
// codex list with every packaged code plus a service codex, and the craft tab with a recipe
// selected. Each iteration builds the body and lays it out in the panel window's body area.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/discovery/discovery_manager.h"
#include "game/core/upward_hooks.h"
#include "game/inventory/inventory_manager.h"
#include "game/quests/quest_manager.h"
#include "game/ui/panels/codex_panel.h"
#include "game/ui/panels/inventory_panel.h"
#include "game/ui/ui_kit.h"

namespace {

// The body area of the panel window at 1280 x 720 (1120 x 640 less its frame and title row).
const eng::Vec2 BODY{1084, 548};

struct Host : tv::PanelHost {
    void render_panel() override {}
    void do_place(const tv::BuildingData&) override {}
};

// The exploration services with the packaged catalogues, and a web service codex of `extra`
// entries in the shape the stand-in serves (name, summary, description, relations, attributes).
struct Services {
    explicit Services(int extra) {
        if (!std::getenv("TV_RES_DIR")) {
            auto exe = std::filesystem::read_symlink("/proc/self/exe");
            setenv("TV_RES_DIR", (exe.parent_path().parent_path() / "res").c_str(), 1);
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        tree.root()->add_new_child<tv::GameManager>();
        tree.root()->add_new_child<tv::SaveManager>();
        dm = tree.root()->add_new_child<tv::DiscoveryManager>();
        inv = tree.root()->add_new_child<tv::InventoryManager>();
        tree.root()->add_new_child<tv::QuestManager>();
        static const char* const CATS[] = {"flora", "fauna", "minerals", "anomalies", "structures", "biomes"};
        static const char* const PREFIX[] = {"FLO", "FAU", "MIN", "ANO", "STR", "BIO"};
        for (int i = 0; i < extra; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "%s-%04d", PREFIX[i % 6], 100 + i);
            service_codes.push_back(code);
            service[code] = {{"code", code},
                             {"name", std::string("Entrée du service ") + std::to_string(i)},
                             {"category", CATS[i % 6]},
                             {"rarity", tv::UIKit::RARITY_NAME[size_t(i % 5)].first},
                             {"summary", "Une fiche servie par le service, avec un résumé d'une ligne."},
                             {"description", "Observée par les premiers explorateurs de la région."},
                             {"relations", eng::Variant::array({{{"code", "BIO-0001"}, {"type", "habitat"}}})},
                             {"attributes", eng::Variant::array({{{"label", "Masse"}, {"value", i % 90}, {"unit", "kg"}}})},
                             {"observers", i % 500},
                             {"version", 1}};
        }
        tv::UpwardHooks::get().service_codes = [this] { return service_codes; };
        tv::UpwardHooks::get().service_entry = [this](const std::string& code) {
            auto it = service.find(code);
            return it == service.end() ? eng::Variant::object() : it->second;
        };
        dm->mark_generated_stale();
        // A third of the codex discovered, so both kinds of card are built.
        int i = 0;
        for (const std::string& code : dm->all_codes())
            if (i++ % 3 == 0) dm->register_code(code, "scan");
        for (const char* id : {"quartz", "fibre", "fougere"}) inv->add(id, 20);
        eng::Gui::for_tree(tree).set_size({1280, 720});
    }
    ~Services() { tv::UpwardHooks::get() = tv::UpwardHooks{}; }

    // Builds the body, lays it out until it settles (at most three passes) and frees it.
    template <class Build>
    void rebuild(Build build) {
        auto* holder = tree.root()->add_new_child<eng::Control>("Body");
        holder->set_theme(theme);
        holder->add_child(build());
        auto* body = static_cast<eng::Control*>(holder->child(0));
        for (int pass = 0; pass < 3; ++pass) {
            const uint64_t before = eng::Control::s_layout_serial;
            body->set_size(BODY);
            body->layout(BODY);
            if (eng::Control::s_layout_serial == before) break;
        }
        tree.root()->remove_child(holder);
    }

    eng::SceneTree tree;
    tv::DiscoveryManager* dm = nullptr;
    tv::InventoryManager* inv = nullptr;
    std::vector<std::string> service_codes;
    std::map<std::string, eng::Variant> service;
    Host h;
    std::shared_ptr<eng::Theme> theme = tv::UIKit::build();
};

void BM_CodexBody(benchmark::State& state) {
    Services s(int(state.range(0)));
    for (auto _ : state) s.rebuild([&] { return tv::CodexPanel::build(s.h); });
    state.counters["codes"] = double(s.dm->all_codes().size());
}
// 20: as many entries as the stand-in's codex; 300: a large service codex.
BENCHMARK(BM_CodexBody)->Arg(20)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_CraftTab(benchmark::State& state) {
    Services s(0);
    s.h.inv_tab = "craft";
    s.h.inv_sel["craft"] = tv::InventoryPanel::entries("craft", false).front();
    for (auto _ : state) s.rebuild([&] { return tv::InventoryPanel::build(s.h); });
    state.counters["recipes"] = double(s.inv->recipes.size());
}
BENCHMARK(BM_CraftTab)->Unit(benchmark::kMillisecond);

}  // namespace
