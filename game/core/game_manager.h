#pragma once
// GameManager: the game state that no more specific service owns. The user options, dedicated
// and touch modes, the input actions, the local player's motion record, the building list, the
// depletion map, the story-mode switch, the planet scene now shown, and the one road for
// on-screen notifications.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/math/math.h"
#include "game/core/player_state.h"
#include "game/story/story_director.h"

namespace tv {

class GameManager : public eng::Node {
public:
    static inline const std::string TOUCH_CFG = "touch_settings.cfg";

    GameManager();
    ~GameManager() override;
    // The one instance (null when none exists).
    static GameManager* get();

    // Start-up, once, before the first screen: the user options, dedicated and touch modes and
    // the input actions. Call it once the service is in the tree.
    void start(std::vector<std::string> args);
    bool has_user_arg(const std::string& arg) const;
    // Whether `arg` is among `args`: the one test of a user option, for the services that are
    // handed the options at start-up.
    static bool args_have(const std::vector<std::string>& args, const std::string& arg);
    // Whether the running game was started with `arg` (false while no game manager exists).
    static bool started_with(const std::string& arg);

    void toast(const std::string& text, const std::string& kind = "info");
    // A toast that may come before any screen shows toasts (a file read at start-up): shown at
    // once while something listens to notify, else held until release_held_toasts (the HUD, when
    // it starts listening).
    void toast_held(const std::string& text, const std::string& kind = "info");
    void release_held_toasts();
    bool is_typing() const;

    bool has_building(const std::string& type) const;
    // The "type" of every building entry, in order.
    std::vector<std::string> building_types() const;
    // Builds an entry, appends it to buildings and emits buildings_changed; neither spawns nor saves.
    eng::Variant add_building(const std::string& type, const eng::Vec3& pos, float rot);
    // "<type>_<microseconds since start>", never the same twice in a run nor equal to a kept entry's id.
    std::string make_building_id(const std::string& type) const;

    eng::Variant to_dict() const;
    void from_dict(const eng::Variant& section);

    void enter_shared_world();
    void leave_shared_world();
    void set_force_touch(bool on);
    void set_story_mode(bool on, bool new_game = false);
    void reset();

    // The touch option stored in TOUCH_CFG; false when the file is missing or does not load.
    static bool stored_force_touch();

    eng::Ref<eng::Node> world;
    bool board_on_arrival = false;
    std::shared_ptr<PlayerState> local_player_state = std::make_shared<PlayerState>();
    eng::Variant buildings = eng::Variant::array();
    eng::Variant depleted = eng::Variant::object();
    bool is_touch = false;
    bool force_touch = false;
    std::vector<std::string> user_args;
    bool dedicated = false;
    bool shared_world = false;
    std::string open_panel_on_start;
    // The main menu opened its sign-in sheet by itself in this run: it does so once, so that a
    // player who went on without an account is not asked again at each return to the menu.
    bool sign_in_offered = false;
    bool story_mode = false;
    std::unique_ptr<StoryDirector> story;

    eng::Signal<std::string, std::string> notify;
    eng::Signal<> buildings_changed;
    eng::Signal<> lab_entered;

private:
    friend struct AccessKey;

    int _displayed_planet() const;
    int _planet_id() const;
    bool _has_manifest() const;

    eng::Variant _solo_buildings = eng::Variant::array();
    std::vector<std::pair<std::string, std::string>> _held_toasts;  // text, kind
};

}  // namespace tv
