#pragma once
// CustomizeScreen: the full-screen choice of the explorer's look (one option per slot), the ship
// model only the player sees and a companion creature, over a turning 3D preview. The appearance
// service owns the choices, their unlock rules and their storage; the screen shows them, forwards
// each press and writes the answer in its information line. Opened by the main menu and the
// pause menu, which add it as a child; it frees itself on close() and keeps running while paused.
#include <map>
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"
#include "engine/ui/range_controls.h"
#include "game/core/player_state.h"

namespace eng {
class SubViewport;
}

namespace tv {

class PlayerVisual;

class CustomizeScreen : public eng::Control {
public:
    static inline const std::vector<std::string> COLOR_SLOTS = {"suit", "visor", "light"};
    static inline const std::string NO_COMPANION_HINT =
        "Aucune fiche fauna découverte : scannez une créature pour débloquer un compagnon.";
    static constexpr float TURN_SPEED = 0.7f;  // radians a second

    CustomizeScreen();
    ~CustomizeScreen() override;

    eng::Signal<> closed;
    void close();

    // The buttons by key: "<slot>:<option>", "ship:<n>", "companion:<code>" ("companion:" for none).
    std::map<std::string, eng::Button*> buttons;
    PlayerVisual* preview = nullptr;
    eng::Label* info = nullptr;

    static bool is_color_slot(const std::string& slot);

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    eng::Label* _hint = nullptr;
    std::shared_ptr<PlayerState> _state = std::make_shared<PlayerState>();
    eng::BoxContainer* _box = nullptr;
    eng::TextureRect* _vp_cont = nullptr;
    eng::SubViewport* _view = nullptr;
    eng::MarginContainer* _margin = nullptr;
    void _pick(const std::string& slot, const std::string& id);
    void _pick_companion(const std::string& code, const std::string& hint);
    void _pick_ship(int n);
    void _refresh();
    void _layout();

    struct CompanionButton {
        bool unlocked = true;
        std::string label;
    };
    std::map<std::string, CompanionButton> _companions;  // by button key
    std::map<std::string, std::string> _labels;          // button key -> label shown when unlocked
    bool _built = false;
    void _build();
    void _build_preview();
    void _say(const std::string& text, eng::Color color);
    eng::HFlowContainer* _section(eng::VBoxContainer* list, const std::string& title);
};

}  // namespace tv
