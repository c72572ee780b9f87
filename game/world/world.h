#pragma once
// The planet scene: one planet with its terrain, streamed chunks, scannable objects, buildings,
// the player with the camera rig and the environment. Its root builds everything in a fixed order
// when it enters the tree, registers itself as GameManager.world, and then offers ground height,
// spawning of scannable objects and buildings, and records for codex codes without a local one.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/scene/physics_world_3d.h"
#include "game/core/world_host.h"
#include "game/core/packaged_scenes.h"

namespace eng {
class CPUParticles3D;
}

namespace tv {

class BiomeData;
class BuildingData;
class BuildingPlacer;
class CameraRig;
class ChunkManager;
class ClaimMarkers;
class CreatureManager;
class DayNight;
class PlayerController;
class ScannableData;
class ScannableObject;
class Terrain;

class World : public eng::PhysicsWorld3D, public WorldHost {
public:
    // Run modes, last child of the scene; the first option present wins.
    static inline const std::vector<std::string> RUN_MODE_OPTIONS = {"--tv-test", "--tv-ded-probe",
                                                                     "--tv-mp-probe", "--tv-shot"};
    static constexpr float SPAWN_LIFT = 0.3f;
    static constexpr float DEFAULT_SHIP_X = 10.0f;
    static constexpr float DEFAULT_SHIP_Z = -12.0f;
    static constexpr float SHIP_YAW = 0.6f;
    static inline const std::string SHIP_SCENE = "scenes/ship/ship";
    // Where the player stands to board, in the parked ship's frame: the foot of its ramp.
    static inline const eng::Vec3 BOARDING_POINT{0.0f, 0.0f, -6.4f};
    // The packaged HUD scene and the canvas layer it is shown on.
    static inline const std::string HUD_SCENE = "scenes/ui/hud";
    static inline const std::string MARKERS_SCENE = "scenes/ui/waypoint_markers";
    static constexpr int INTERFACE_LAYER = 1;

    // Run-mode nodes by option; the diagnostics register theirs.
    static std::map<std::string, SceneFactory>& run_modes();

    World();
    ~World() override;
    // GameManager.world as a planet scene; null when none exists.
    static World* current();

    std::unique_ptr<Terrain> terrain;
    ChunkManager* chunks = nullptr;
    eng::Ref<CreatureManager> creatures;
    eng::Ref<DayNight> day_night;
    eng::Ref<PlayerController> player;
    eng::Ref<CameraRig> camera_rig;
    eng::Ref<BuildingPlacer> placer;
    // The HUD and the parked ship belong to ui/ and ship/, which sit above the planet scene: it
    // holds them by their engine classes, and their own folders give the typed view (Hud::of,
    // Ship::parked).
    eng::Ref<eng::Node> hud;
    eng::Ref<eng::Node3D> ship;
    eng::Ref<ClaimMarkers> claim_markers;
    eng::Ref<eng::CPUParticles3D> spores;
    bool from_manifest = false;
    // Set by the HUD: a panel or the pause menu is open.
    std::function<bool()> hud_panel_open;

    float height_at(float x, float z) const override;
    std::shared_ptr<const BiomeData> biome_at(float x, float z) const override;
    // The ground point under (x, z).
    eng::Vec3 ground(float x, float z) const;
    int spawn_manifest_points(const eng::Variant& manifest);
    std::shared_ptr<const ScannableData> data_for(const std::string& code, const std::string& kind,
                                                  const std::string& display,
                                                  const std::string& rarity = "") override;
    ScannableObject* spawn(std::shared_ptr<const ScannableData> data, const eng::Vec3& position,
                           const std::string& id = "", eng::Node* parent = nullptr) override;
    eng::Node* spawn_building(const eng::Variant& entry) override;
    bool player_position(eng::Vec3& out) const override;
    bool player_facing(eng::Vec3& out) const override;
    std::optional<eng::Vec3> mouse_ground_point() const override;
    eng::Node3D* player_node() const override;
    void restore_outdoor_camera() override;
    void set_fps(eng::Node* body) override;
    bool interface_holds_mouse() const override;
    bool has_creatures() const override;
    bool is_night() const override;
    void place_player_by_ship(float offset_x, float offset_z, float lift) override;
    void try_attach(ScannableObject& object) override;
    bool is_placing() const override;
    bool interface_panel_open() const override;

    void enter_tree() override;

private:
    friend struct AccessKey;

    std::map<std::string, std::shared_ptr<const ScannableData>> _data_cache;
    int _spawn_index = 0;

    // --- build steps, in order ---
    void _hook_into_universe();
    void _show_mouse();
    void _load_save();
    void _add_environment();
    void _add_terrain();
    void _show_planet();
    void _tag_buildings_with_planet();
    void _add_creatures();
    void _add_ambience();
    void _add_chunks();
    void _apply_character_spawn();
    void _load_spawn_chunks();
    void _spawn_player();
    void _attach_session();
    void _spawn_ship();
    void _board_on_arrival();
    void _add_claim_markers();
    void _add_building_placer();
    void _add_spores();
    void _add_interface();
    void _add_run_mode();

    eng::Task<void> _board_next_frame();

    bool _built = false;
};

// The record a local scannable of a category yields when harvested: item and amount ("" and 0: none).
std::pair<std::string, int64_t> harvest_yield(const std::string& category, const std::string& rarity);
// The category that a codex code's prefix gives ("FAU" fauna, ...); "" for any other.
std::string category_of_code(const std::string& code);

}  // namespace tv
