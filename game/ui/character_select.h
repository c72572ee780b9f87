#pragma once
// CharacterSelect: the full-screen overlay on which the player picks one of their characters, or
// creates a new one, before entering the world. The character service owns the characters, their
// limit and their creation (online, or on this device when the service cannot be reached); the
// screen lists them, forwards the choice and shows the answers. The main menu adds it over itself
// when "Jouer" finds that no character was chosen yet; "Retour" frees it. It takes the menu's theme.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/variant.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"

namespace tv {

class CharacterSelect : public eng::Control {
public:
    static inline const std::string TITLE = "Choisissez votre personnage";
    static inline const std::string NAME_PLACEHOLDER = "Nom du nouveau personnage";
    static inline const std::string CREATE_TEXT = "Créer ce personnage";
    static inline const std::string CREATING_TEXT = "Création en cours…";

    CharacterSelect();
    ~CharacterSelect() override;

    // Changes to the planet scene once the character service has prepared the entry; set by the
    // opener (the main menu). Unset: the screen stays.
    std::function<void()> enter_planet_scene;
    // Runs when "Retour" gives up the trip to the world, before the screen goes; set by the opener.
    std::function<void()> back_to_menu;

    // The text of a character's button: its name, the planet's name, "(hors ligne)" when made
    // on this device.
    static std::string button_text(const eng::Variant& character);

    void enter_tree() override;
    void exit_tree() override;

private:
    friend struct AccessKey;
    eng::VBoxContainer* _column = nullptr;
    eng::VBoxContainer* _list = nullptr;
    eng::LineEdit* _name = nullptr;
    eng::Button* _new_btn = nullptr;
    eng::Label* _msg = nullptr;
    uint64_t _changed_link = 0;
    uint64_t _created_link = 0;
    bool _built = false;

    void _build();
    void _layout();
    void _refresh();
    void _pick(int64_t id);
    void _create();
    void _on_created(bool ok, const std::string& message, bool fresh);
    void _enter_world(bool new_character);
};

}  // namespace tv
