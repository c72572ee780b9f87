#pragma once
// CharacterManager: the global service that keeps the player's characters (at most three) and
// their land claims. Each character owns one claim: a square of terrain chunks on one planet, its
// base, where only its owner may build and beside whose tower the character is placed when it
// enters the world or goes home. Characters are listed and created through the signed-in web
// service, created on this device when the service cannot be reached (and offered to it later);
// every planet's claims are kept for the markers. State lives in "characters.json".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/math/math.h"

namespace tv {

class WorldHost;

class CharacterManager : public eng::Node {
public:
    static constexpr int MAX_CHARS = 3;
    static constexpr size_t NAME_SHORTEST = 3;
    static constexpr size_t NAME_LONGEST = 24;
    static constexpr int CLAIM_SIZE = 3;
    // Claims wider than this many chunks are read as this wide (a bound on what a reply may ask
    // the markers to draw).
    static constexpr int CLAIM_SIZE_LIMIT = 32;
    static constexpr float CHUNK = 64.0f;
    static inline const eng::Vec3 HOME_OFFSET{3.5f, 0.3f, 0.0f};
    static inline const std::string FILE_NAME = "characters.json";
    static inline const std::string TEST_FILE_NAME = "test_characters.json";
    static inline const std::string DAMAGED_TOAST =
        "Personnages endommagés : aucun personnage n'a pu être repris (copie gardée : %s).";
    static constexpr double MANIFEST_POLL = 0.2;
    static constexpr int MANIFEST_POLLS = 30;

    // A claim's ground rectangle in planet metres: x and z of its corner, and its side.
    struct Rect {
        float x = 0.0f, z = 0.0f, side = 0.0f;
        // Near edges inside, far edges outside.
        bool has_point(float px, float pz) const { return px >= x && px < x + side && pz >= z && pz < z + side; }
    };

    CharacterManager() : eng::Node("CharacterManager") {}
    ~CharacterManager() override;
    static CharacterManager* get();

    // Picks the file from the command line, reads it, and links to the web service client once
    // start-up is over (asking for the list then when already signed in).
    void start(const std::vector<std::string>& user_args);

    eng::Variant characters = eng::Variant::array();
    int64_t active_id = 0;
    eng::Variant planet_claims = eng::Variant::object();
    bool chosen = false;
    bool spawn_at_tower = false;
    std::string path = FILE_NAME;

    // --- queries ---
    eng::Variant active() const;
    // The active character's claim: the stored object itself, so a change to it is saved with the
    // character; an empty object when there is none.
    eng::Variant& claim();
    bool has_active();
    bool needs_screen() const;
    static Rect rect_of(const eng::Variant& claim);
    static bool claim_contains(const eng::Variant& claim, float x, float z) { return rect_of(claim).has_point(x, z); }
    static eng::Vec2 center_of(const eng::Variant& claim);
    static eng::Vec3 tower_position(const eng::Variant& claim, const WorldHost& world);
    // "" when building at the position is allowed; planet < 0: the planet on display.
    std::string build_block_reason(const eng::Vec3& position, int planet = -1);
    // The claims fetched for the planet on display, with the own claim when it lies there.
    eng::Variant claims_here();

    // --- changes ---
    void select(int64_t id);
    // A refusal text, "" when the creation is under way; its outcome comes through `created`.
    std::string create(const std::string& name);
    // Places the local player record at the base when a planet scene is built.
    void apply_spawn(const WorldHost& world);
    // Moves the player home, switching planet when needed; a refusal text or "".
    eng::Task<std::string> go_home();
    // From the character choice screen: with a new character, the world opens at its base.
    // `enter_planet_scene` changes to the planet scene.
    eng::Task<void> enter_world_from_menu(bool new_character, std::function<void()> enter_planet_scene);
    void fetch();
    void fetch_planet_claims(int planet_id);
    void reload_cache();

    eng::Signal<> changed;
    eng::Signal<> claims_changed;
    // ok, message, fresh (made by the player just now, rather than a background sync).
    eng::Signal<bool, std::string, bool> created;

    void process(double dt) override;

private:
    friend struct AccessKey;

    // --- internals the self-check and tests reach ---
    void _on_response(const std::string& tag, int status, const eng::Variant& reply);
    bool _save();
    void _load();
    void _connect_client();
    std::string _pending_name;

    void _create_local(const std::string& name);
    void _queue_sync(const eng::Variant& character);
    void _on_created(const std::string& tag, const eng::Variant& record);
    void _on_create_failed(const std::string& tag, int status, const eng::Variant& reply);
    int _displayed_planet() const;
    eng::Variant _no_claim = eng::Variant::object();
    bool _client_connected = false;
};

}  // namespace tv
