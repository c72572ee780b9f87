// The chats' own work on the planet scene's HUD at 1280 × 720: the chat panel taking a poll reply
// of 120 new messages and drawing its log, and the overlay chat, open, redrawing its 20 rows when a
// line arrives. Each pass includes the layout and the recording of what the controls draw.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"
#include "game/diagnostics/access_key.h"
#include "game/services.h"
#include "game/ui/chat_panel.h"
#include "game/ui/hud/hud.h"
#include "game/ui/mc_chat.h"
#include "game/world/world.h"

namespace {

// A TV_RES_DIR already in the environment wins; otherwise a program at /b/bench/x gets /b/res.
// TV_USER_DIR is replaced either way, so the run uses a folder under the temporary directory.
void point_at_packaged_root() {
    if (!std::getenv("TV_RES_DIR")) {
        auto exe = std::filesystem::read_symlink("/proc/self/exe");
        setenv("TV_RES_DIR", (exe.parent_path().parent_path() / "res").c_str(), 1);
    }
    std::string user = (std::filesystem::temp_directory_path() / "tessaroven-bench-chat").string();
    std::filesystem::create_directories(user);
    setenv("TV_USER_DIR", user.c_str(), 1);
}

struct ChatHud {
    ChatHud() {
        // Comes before the services start, so that both folders are already in the environment
        // when they do.
        point_at_packaged_root();
        tv::start_services(tree, {"--tv-fresh", "--tv-no-net"});
        world = static_cast<tv::World*>(tree.set_current_scene(std::make_unique<tv::World>()));
        hud = static_cast<tv::Hud*>(world->hud.get());
        eng::Gui::for_tree(tree).set_size({1280, 720});
        for (int i = 0; i < 3; ++i) tree.advance(1.0 / 60.0);
    }
    // Drops the scene while the tree is still whole, since members are destroyed only after this
    // body; world and hud dangle from here on.
    ~ChatHud() { tree.set_current_scene(nullptr); }
    // Lays out the whole interface but records only the visible canvas items under root, so the
    // rest of the HUD adds layout time and no recording time.
    void draw(eng::Node* root) {
        eng::Gui::for_tree(tree).layout();
        root->walk([](eng::Node* n) {
            if (auto* c = dynamic_cast<eng::CanvasItem*>(n); c && c->is_visible_in_tree()) c->update_draw_list();
        });
    }
    eng::SceneTree tree;
    // Borrowed from the scene the tree owns; neither is freed here.
    tv::World* world = nullptr;
    tv::Hud* hud = nullptr;
};

void BM_ChatPollReply120(benchmark::State& state) {
    ChatHud s;
    tv::ChatPanel* panel = s.hud->chat.get();
    panel->show();
    panel->set_open(true);
    // Lives outside the loop so that no two replies share an id: the first carries 1 to 120, the
    // second 121 to 240. Building the list is inside the timed part.
    int64_t next_id = 1;
    for (auto _ : state) {
        eng::Variant list = eng::Variant::array();
        for (int i = 0; i < 120; ++i)
            list.push_back({{"id", next_id++}, {"username", "sylvane"}, {"title", "Cartographe"},
                            {"body", "Quelqu'un a vu la raie des saumures près des côtes de Talmis ?"}});
        // Hands the reply straight to the panel's response handler as a 200 for the "general"
        // channel, so no request is involved.
        tv::AccessKey::_on_response(*panel, tv::ChatPanel::GET_TAG + "general", 200, eng::Variant{{"data", std::move(list)}});
        s.draw(panel);
    }
    state.counters["lines"] = double(panel->lines("general").size());
}

void BM_OverlayRedraw20(benchmark::State& state) {
    ChatHud s;
    tv::McChat* chat = s.hud->mc_chat.get();
    chat->toggle();
    // Filled before timing, so that the first iteration does not start from an empty overlay.
    for (int i = 0; i < 20; ++i) chat->add_line("Ligne de chat numéro " + std::to_string(i));
    for (auto _ : state) {
        chat->add_line("<sylvane> Quelqu'un a vu la raie des saumures ?");
        s.draw(chat);
    }
    state.counters["rows"] = double(chat->rows()->child_count());
}

BENCHMARK(BM_ChatPollReply120)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayRedraw20)->Unit(benchmark::kMicrosecond);

}  // namespace
