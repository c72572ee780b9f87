#pragma once
// UniverseManager: where the player is in the universe. The current planet and the planet
// manifests, the star systems the web service publishes, the journey between planets, the
// region the player walks in with the presence reports, the anomalies of star systems and the
// galaxy around the player. Everything comes through NetworkManager's universe call and is kept
// in "universe_cache.json" (and the galaxy cache) so that the game starts offline where it was.
// Sources: universe_manager.cpp (planets, manifests, the cache, story mode, landing),
// universe_travel.cpp (journeys, regions and presence, anomalies, galaxy sectors).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/math/math.h"
#include "engine/scene/node3d.h"
#include "game/universe/galaxy_cache.h"

namespace tv {

class UniverseManager : public eng::Node {
public:
    static constexpr double PRESENCE_INTERVAL = 30.0;
    static constexpr int DEFAULT_SEED = 1337;
    static inline const std::map<std::string, int> TERRAIN_STYLE = {{"forest", 0}, {"glass", 1}, {"brine", 2}};
    static inline const std::string CACHE_FILE = "universe_cache.json";
    static inline const std::string TEST_CACHE_FILE = "test_universe_cache.json";
    static inline const std::string DEFAULT_REFUSAL = "Refusé par l'Vevazudevaru.";

    UniverseManager();
    ~UniverseManager() override;
    // The one instance (null when none exists).
    static UniverseManager* get();

    // Start-up: test file names, the caches, the web service client's signals, the first
    // refresh. Call once the service is in the tree.
    void start(const std::vector<std::string>& user_args);

    // The clock in Unix seconds; unset: the system clock.
    std::function<double()> unix_now;

    // --- planets and manifests (no side effect) ---
    bool has_manifest() const;
    int world_seed() const;
    eng::Variant all_planets() const;
    eng::Variant planet_info(int id) const;
    int system_of(int id) const;
    std::string planet_name(int id) const;
    std::string planet_name() const { return planet_name(planet_id); }
    // Light-years; a vector of infinities when unknown.
    eng::Vec3 galaxy_pos_of(int id) const;
    eng::Vec3 current_galaxy_pos() const { return galaxy_pos_of(planet_id); }
    std::string current_galaxy_key() const;
    static bool is_none(const eng::Vec3& pos);
    static eng::Vec3 none_pos();

    // --- journeys, regions, anomalies (no side effect) ---
    bool in_transit() const;
    double remaining_seconds() const;
    double progress() const;
    eng::Vec3 galaxy_here() const;
    eng::Variant region_at(double x, double z) const;
    eng::Variant anomalies_for(int system_id) const;
    // The refusal text of a refused journey reply.
    static std::string refusal_message(const eng::Variant& reply);
    // The duration the service gave a journey it started from planet `from` to planet `to` (to the
    // galaxy planet `key` when given) earlier in this run; -1 when it decided none.
    double decided_seconds(int from, int to, const std::string& key = "") const;

    // --- requests (only when signed in, never in story mode) ---
    void refresh();
    void fetch_manifest(int id);
    void start_journey(int to_id);
    void start_journey_key(const std::string& key);
    void redirect_journey(int to_id, const std::string& key = "");
    void check_journey();
    void send_presence();
    void fetch_anomalies(int system_id);
    void fetch_galaxy_around(const eng::Vec3& pos);

    // --- changes ---
    void set_planet(int id);
    void land();
    void set_story_mode(bool on);

    // --- state ---
    std::string cache_path = CACHE_FILE;
    int planet_id = 0;
    eng::Variant manifest = eng::Variant::object();
    eng::Variant universe = eng::Variant::object();
    eng::Variant journey = eng::Variant::object();
    int displayed_planet = -1;
    std::string region_key;
    eng::Variant anomalies = eng::Variant::object();
    bool story_mode = false;
    GalaxyCache galaxy;

    eng::Signal<> universe_changed;
    eng::Signal<int> manifest_ready;
    eng::Signal<eng::Variant> journey_updated;
    eng::Signal<std::string> journey_refused;
    eng::Signal<int> anomalies_ready;
    eng::Signal<> galaxy_changed;
    eng::Signal<std::string, std::string> region_changed;

    void process(double dt) override;

private:
    friend struct AccessKey;

    eng::Variant _manifests = eng::Variant::object();
    std::string _galaxy_path = GalaxyCache::DEFAULT_PATH;
    double _presence_t = 0.0;
    // Journey durations the service decided, by trip ("from>to" or "from>key"), and the trip of
    // the start request still waiting for its answer.
    std::map<std::string, double> _decided;
    std::string _asked_trip;
    // universe_response of the web service client: the whole reply body.
    void _on_universe_response(const std::string& tag, int code, const eng::Variant& reply);
    // Takes a journey record from a reply; an empty one changes nothing.
    void _take_journey(const eng::Variant& record);
    void _load_cache();
    void _write_cache() const;
    double _now() const;

    bool _signed_in() const;
    void _call(const std::string& method, const std::string& path, const eng::Variant& body, const std::string& tag,
               bool front = false);
    void _on_universe(const eng::Variant& data);
    void _on_manifest(int id, const eng::Variant& data);
    void _on_travel_reply(const std::string& tag, int code, const eng::Variant& reply);
    void _track_region(double dt);
    void _forget_everything();
    void _link_game_manager();
};

}  // namespace tv
