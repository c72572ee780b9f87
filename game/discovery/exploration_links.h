#pragma once
// What the codex, inventory and quest services need of services outside their own areas.
// The game state and the save are reached directly (GameManager, SaveManager); the web service
// client, the universe's planet and the packaged scenes are reached through hooks that start-up
// fills and tests set. An unset hook means "nothing there": no service entry, planet 0, no
// upload, no cached content, no packaged scene.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace tv {

struct ExplorationLinks {
    std::function<eng::Variant(const std::string& code)> service_entry;  // NetworkManager.get_entry
    std::function<std::vector<std::string>()> service_codes;             // keys of NetworkManager.codex_cache
    std::function<void()> push_discoveries;                              // NetworkManager.push_discoveries
    std::function<eng::Variant()> content_cache;                         // ContentSync.read_cache
    std::function<bool(const std::string& path)> scene_exists;           // a packaged scene by path
    // The chunk_loaded(cx, cz) signal of a planet scene's chunk manager; null when it has none.
    std::function<eng::Signal<int, int>*(eng::Node& world)> chunk_loaded_of;
};

ExplorationLinks& links();

// GameManager.toast, when the service exists.
void toast(const std::string& text, const std::string& kind);
// SaveManager.request_save and SaveManager.loading.
void request_save();
bool save_loading();
// The "type" of every building entry of GameManager.
std::vector<std::string> building_types();
bool has_building(const std::string& type);
// UniverseManager.planet_id, as GameManager knows it (0 without a universe).
int64_t current_planet_id();
// A command-line user option, as GameManager read it.
bool has_option(const std::string& option);
// The service's codex entry of a code; an empty dictionary when there is none.
eng::Variant service_entry(const std::string& code);

}  // namespace tv
