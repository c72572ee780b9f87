/*
 * Builds its controls once, on the first entry into the tree, then follows the character service
 * for as long as it stays there. The service's changed signal rebuilds the list of buttons, and
 * its created signal brings the answer to a creation. Picking a character selects it in the
 * service and enters the world at once; creating one enters only when a successful, fresh answer
 * arrives. The service is looked up at each use and may be null, in which case the list is empty
 * and choices do nothing.
 */
#include "game/ui/character_select.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/ui/basic_controls.h"
#include "game/player/character_manager.h"

namespace tv {

namespace {

const eng::Color BACKDROP{0.02f, 0.03f, 0.05f, 0.94f};
constexpr float COLUMN_WIDTH = 420.0f;
constexpr float SIDE_ROOM = 32.0f;

}  // namespace

CharacterSelect::CharacterSelect() : Control("CharacterSelect") {}

CharacterSelect::~CharacterSelect() = default;

std::string CharacterSelect::button_text(const eng::Variant& character) {
    std::string text = eng::get_string(character, "name");
    const std::string planet = eng::get_string(eng::get_dict(character, "planet"), "name");
    // A character named Ana on planet Kaor, made on this device, reads "Ana  —  Kaor  (hors
    // ligne)". With an empty planet name the dash goes too.
    if (!planet.empty()) text += "  —  " + planet;
    if (eng::get_bool(character, "local")) text += "  (hors ligne)";
    return text;
}

void CharacterSelect::enter_tree() {
    Control::enter_tree();
    // Keeps a second entry from adding a second set of controls. The signal links below are made
    // anew at each entry, because exit_tree cuts them.
    if (!_built) {
        _built = true;
        _build();
    }
    if (auto* cm = CharacterManager::get()) {
        _changed_link = cm->changed.connect(this, [this] { _refresh(); });
        _created_link = cm->created.connect(
            this, [this](bool ok, const std::string& message, bool fresh) { _on_created(ok, message, fresh); });
    }
    _refresh();
}

void CharacterSelect::exit_tree() {
    if (auto* cm = CharacterManager::get()) {
        if (cm->changed.is_connected(_changed_link)) cm->changed.disconnect(_changed_link);
        if (cm->created.is_connected(_created_link)) cm->created.disconnect(_created_link);
    }
    _changed_link = _created_link = 0;
    Control::exit_tree();
}

void CharacterSelect::_build() {
    set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    auto* backdrop = add_new_child<eng::ColorRect>(BACKDROP, "Backdrop");
    backdrop->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    auto* centre = add_new_child<eng::CenterContainer>("Centre");
    centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    _column = centre->add_new_child<eng::VBoxContainer>("Column");
    _column->add_theme_constant_override("separation", 10);

    auto* title = _column->add_new_child<eng::Label>(TITLE, "Title");
    title->add_theme_font_size_override("font_size", 26);
    title->set_autowrap(true);
    _list = _column->add_new_child<eng::VBoxContainer>("List");
    _list->add_theme_constant_override("separation", 6);
    _name = _column->add_new_child<eng::LineEdit>("Name");
    _name->set_placeholder(NAME_PLACEHOLDER);
    _name->set_max_length(int(CharacterManager::NAME_LONGEST));
    _name->text_submitted.connect(this, [this](const std::string&) { _create(); });
    _new_btn = _column->add_new_child<eng::Button>(CREATE_TEXT, "Create");
    _new_btn->pressed.connect(this, [this] { _create(); });
    _msg = _column->add_new_child<eng::Label>("", "Message");
    _msg->set_autowrap(true);
    auto* back = _column->add_new_child<eng::Button>("Retour", "Back");
    back->pressed.connect(this, [this] {
        if (back_to_menu) back_to_menu();
        queue_free();
    });

    resized.connect(this, [this] { _layout(); });
    _layout();
}

void CharacterSelect::_layout() {
    // A width of 1280 gives a column of 420; a width of 400 gives 400 - 32 = 368. Needs _column,
    // so _build connects resized only once the column exists.
    _column->set_custom_minimum_size({std::min(COLUMN_WIDTH, size().x - SIDE_ROOM), 0});
}

void CharacterSelect::_refresh() {
    if (!_list) return;
    for (eng::Node* old : _list->children()) old->queue_free();
    auto* cm = CharacterManager::get();
    const eng::Variant none = eng::Variant::array();
    const eng::Variant& characters = cm ? eng::as_list(cm->characters) : none;
    for (const eng::Variant& c : characters) {
        auto* b = _list->add_new_child<eng::Button>(button_text(c));
        // The button keeps the id by value rather than the entry, since the service's list can
        // change before the press.
        b->pressed.connect(this, [this, id = eng::get_int(c, "id")] { _pick(id); });
    }
    const bool full = int(characters.size()) >= CharacterManager::MAX_CHARS;
    _new_btn->set_disabled(full);
    if (full) _msg->set_text(eng::format("Maximum %d personnages.", CharacterManager::MAX_CHARS));
}

void CharacterSelect::_pick(int64_t id) {
    auto* cm = CharacterManager::get();
    if (!cm) return;
    cm->select(id);
    _enter_world(false);
}

void CharacterSelect::_create() {
    auto* cm = CharacterManager::get();
    // Enter in the name field also leads here, so a disabled button has to be checked by hand to
    // hold back that path too.
    if (!cm || _new_btn->disabled()) return;
    // Written first: an offline creation answers (and may enter the world) before create returns.
    _msg->set_text(CREATING_TEXT);
    _new_btn->set_disabled(true);
    const std::string refusal = cm->create(_name->text());
    // Empty means the request was accepted and its outcome comes through _on_created. Otherwise
    // the string is the reason to show, and the button is given back for another try.
    if (refusal.empty()) return;
    _msg->set_text(refusal);
    _new_btn->set_disabled(false);
}

void CharacterSelect::_on_created(bool ok, const std::string& message, bool fresh) {
    if (!ok) {
        _msg->set_text(message);
        _new_btn->set_disabled(false);
        return;
    }
    // A success that is not fresh does not enter the world by itself; the player stays on this
    // screen.
    if (fresh) _enter_world(true);
}

void CharacterSelect::_enter_world(bool new_character) {
    auto* cm = CharacterManager::get();
    if (!cm) return;
    // The service runs the entry: it outlives this screen, which goes with the menu.
    static_cast<eng::Node*>(cm)->start(cm->enter_world_from_menu(new_character, enter_planet_scene));
}

}  // namespace tv
