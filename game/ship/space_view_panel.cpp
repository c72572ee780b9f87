// The travel screen's side panel: built once, then rebuilt by every refresh from the phase, the
// universe, the galaxy cache and the connection: the destinations, the galaxy selection and the
// nearby systems, the title, the information and status lines with their hints, the buttons and
// the galaxy map's markers.
#include <cmath>
#include <map>

#include "engine/core/format.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "game/discovery/codex_content.h"
#include "game/networking/network_manager.h"
#include "game/ship/space_view.h"
#include "game/ui/galaxy_map.h"
#include "game/ui/ui_kit.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

eng::Color alpha(eng::Color c, float a) {
    c.a = a;
    return c;
}

bool signed_in_online() {
    const NetworkManager* nm = NetworkManager::get();
    return nm && nm->is_logged_in() && nm->is_online();
}

// A planet's kind as the codex names its terrain ("Plaines de verre" for "glass"); any other text as given.
std::string kind_name(const std::string& type) {
    // Goes from the type to its terrain style, then to the codex's name for that style. Either
    // step can fail, and the raw type is shown in its place.
    auto style = UniverseManager::TERRAIN_STYLE.find(type);
    if (style == UniverseManager::TERRAIN_STYLE.end()) return type;
    const std::string name = CodexContent::biome_name(style->second);
    return name.rfind("BIO-", 0) == 0 ? type : name;  // a codex without its records names the code
}

std::string size_name(const std::string& size) {
    static const std::map<std::string, std::string> NAMES = {
        {"small", "petite planète"}, {"medium", "planète moyenne"}, {"large", "grande planète"}};
    auto it = NAMES.find(size);
    // A size outside the table is shown as it came instead of being hidden.
    return it == NAMES.end() ? size : it->second;
}

// Has to give the same limit as the helper in space_view.cpp, or the warning shown here would
// disagree with the hop chosen there.
double jump_range(const UniverseManager& um) { return eng::get_number(um.galaxy.rules, "jump_max_range", 300.0); }

eng::Label* add_label(eng::Container& parent, const std::string& text, int size, const eng::Color& colour,
                      bool wrap = false) {
    return static_cast<eng::Label*>(parent.add_child(UIKit::label(text, size, colour, wrap)));
}

// The buttons take no keyboard focus, so a key press cannot set one off in place of the screen's
// own key handling.
eng::Button* add_button(eng::Container& parent, const std::string& text, std::function<void()> action) {
    auto* b = parent.add_new_child<eng::Button>(text);
    b->set_focus_mode(eng::FocusMode::None);
    b->pressed.connect(b, std::move(action));
    return b;
}

// "Monde local" without a current planet.
std::string here_name(const UniverseManager* um) { return um ? um->planet_name() : "Monde local"; }

}  // namespace

void SpaceView::_build_panel() {
    auto* panel = add_new_child<eng::PanelContainer>("Panel");
    // Anchored to the right edge with fixed offsets: on a screen 1920 wide the panel runs from
    // 1540 to 1896, inside the 420 pixels the maps leave free. The column shows its children in
    // the order they are added below.
    panel->set_anchor(eng::SIDE_LEFT, 1.0f);
    panel->set_anchor(eng::SIDE_RIGHT, 1.0f);
    panel->set_anchor(eng::SIDE_BOTTOM, 1.0f);
    panel->set_offset(eng::SIDE_LEFT, -380.0f);
    panel->set_offset(eng::SIDE_RIGHT, -24.0f);
    panel->set_offset(eng::SIDE_TOP, 24.0f);
    panel->set_offset(eng::SIDE_BOTTOM, -24.0f);
    panel->add_theme_stylebox_override("panel", UITheme::box(alpha(UITheme::PANEL, 0.92f), UITheme::PANEL_2, 12, 18));
    auto* column = panel->add_new_child<eng::VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 10);
    _title = add_label(*column, "Orbite", 26, UITheme::TEXT);
    _mode_btn = add_button(*column, "Carte : galaxie", [this] { set_galaxy_mode(!galaxy_mode); });
    _info = add_label(*column, "", 15, UITheme::MUTED, true);
    _list_scroll = column->add_new_child<eng::ScrollContainer>("List");
    // Only the list stretches, so it takes the height left over and scrolls, while the status line
    // and the buttons keep their place beneath it.
    _list_scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    _list = _list_scroll->add_new_child<eng::VBoxContainer>("Entries");
    _list->add_theme_constant_override("separation", 6);
    _status = add_label(*column, "", 15, _hint_color, true);
    _travel_btn = add_button(*column, "Lancer le voyage", [this] { _travel(); });
    // This button and the next two share one action and differ in the phase in which
    // _update_buttons shows them. None of them cancels a journey: closing leaves it running.
    _wait_btn = add_button(*column, "Attendre en surface", [this] { _close(); });
    _land_btn = add_button(*column, "Atterrir", [this] { _close(); });
    _close_btn = add_button(*column, "Fermer la carte", [this] { _close(); });
}

// A button's own text is one line: a two-line entry carries its text in a label inside.
eng::Button* SpaceView::_list_toggle(const std::string& text, bool pressed, std::function<void()> action) {
    const bool two_lines = text.find('\n') != std::string::npos;
    eng::Button* b = add_button(*_list, two_lines ? "" : text, std::move(action));
    b->set_toggle_mode(true);
    // Shows the chosen state without running the action. A press leads to a refresh, which builds
    // the whole list again with the new state.
    b->set_pressed_no_signal(pressed);
    b->set_text_alignment(eng::HAlign::Left);
    if (two_lines) {
        auto* inside = static_cast<eng::Label*>(b->add_child(UIKit::label(text, 15, pressed ? UITheme::TURQ : UITheme::TEXT)));
        inside->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect, 10);
        // The label covers the whole button, so it must let the mouse through or the clicks would
        // stop at the text.
        inside->set_mouse_filter(eng::MouseFilter::Ignore);
        // The button does not grow with a label placed inside it, so its height is set here: the
        // text plus the 10-pixel margin above and below.
        b->set_custom_minimum_size({0.0f, inside->get_combined_minimum_size().y + 20.0f});
    }
    return b;
}

void SpaceView::_list_label(const std::string& text, int size, const eng::Color& colour) {
    add_label(*_list, text, size, colour, true);
}

// The text is also kept in _hint because _refresh writes the status line from there; setting the
// label alone would be undone by the next refresh. Before the panel exists, only the stored values
// change.
void SpaceView::_set_status(const std::string& text, const eng::Color& colour) {
    _hint = text;
    _hint_color = colour;
    if (!_status) return;
    _status->set_text(text);
    _status->add_theme_color_override("font_color", colour);
}

void SpaceView::_refresh() {
    // Signals and setters can lead here before the panel is built or after the screen has left the
    // tree, and there is then nothing to update.
    if (!is_inside_tree() || !_list) return;
    // The list's controls may be the ones whose press led here: they go at the next frame.
    for (eng::Node* child : _list->children()) _discarded.push_back(_list->remove_child(child));
    const UniverseManager* um = UniverseManager::get();
    const eng::Variant planets = um ? um->all_planets() : eng::Variant::array();
    const std::string here = here_name(um);
    // Under way, the list is kept for the navigation use alone, since a journey screen offers no
    // change of course.
    if (phase == Phase::ORBIT || phase == Phase::TAKEOFF || (phase == Phase::TRAVEL && nav_mode))
        _planet_buttons(planets);
    if ((phase == Phase::ORBIT || _can_redirect_phase()) && galaxy_mode) _galaxy_block();
    if (phase == Phase::ORBIT) _nearby_block();

    const std::string orbit_word = nav_mode ? "Navigation ·" : "Orbite de";
    switch (phase) {
    case Phase::TAKEOFF: _title->set_text("Décollage…"); break;
    case Phase::ORBIT: _title->set_text(orbit_word + " " + here); break;
    case Phase::TRAVEL:
        _title->set_text(eng::format("En route vers %s", um ? um->planet_name(int(eng::get_int(um->journey, "to_planet_id")))
                                                            : std::string()));
        break;
    case Phase::ARRIVING: _title->set_text("Arrivée en approche"); break;
    case Phase::LANDING: _title->set_text(eng::format("Atterrissage sur %s", here)); break;
    // The title keeps its last text while the screen closes.
    case Phase::CLOSING: break;
    }
    // The hint is worked out before the status label is filled from it just below.
    if (phase == Phase::ORBIT) _orbit_hint(planets, here);
    if (phase == Phase::TRAVEL) _travel_info(here);
    _status->set_text(_hint);
    _status->add_theme_color_override("font_color", _hint_color);
    // Comes after the status line is written because a read-only screen replaces that text, and
    // after the list because it can start a second refresh.
    _update_buttons(here);
    _update_markers();
}

void SpaceView::_planet_buttons(const eng::Variant& planets) {
    const UniverseManager* um = UniverseManager::get();
    for (const eng::Variant& p : planets) {
        const int id = int(eng::get_int(p, "id"));
        // Being here wins over being the origin: a home planet the player is on shows "(ici)".
        const char* tag = um && id == um->planet_id                              ? "  (ici)"
                          : eng::get_bool(p, "is_mine") && eng::get_bool(p, "is_home") ? "  (origine)"
                                                                                         : "";
        _list_toggle(eng::format("%s%s\n%s", eng::get_string(p, "name"), tag, eng::get_string(p, "system_name")),
                     id == selected, [this, id] { _select(id); });
    }
}

void SpaceView::_galaxy_block() {
    const UniverseManager* um = UniverseManager::get();
    if (!um) return;
    // _gsys outlives the refresh, so the block for the last picked system can be rebuilt each time
    // without another click.
    if (_gsys.empty()) {
        _list_label("Cliquez un système sur la carte.", 14, UITheme::MUTED);
        return;
    }
    if (_gsys.rfind("u:", 0) == 0) {
        // Skips the two characters of the prefix: "u:12" gives 12. An id that matches no system
        // leaves the block empty.
        const int64_t id = std::atoll(_gsys.c_str() + 2);
        for (const eng::Variant& system : eng::get_list(um->universe, "systems")) {
            if (eng::get_int(system, "id") != id) continue;
            _list_label(eng::format("%s (Vevazudevaru)", eng::get_string(system, "name")), 16, UITheme::TEXT);
            for (const eng::Variant& p : eng::get_list(system, "planets")) {
                const int pid = int(eng::get_int(p, "id"));
                _list_toggle(eng::format("%s%s", eng::get_string(p, "name"), pid == um->planet_id ? "  (ici)" : ""),
                             pid == selected, [this, pid] { _select(pid); });
            }
            return;
        }
        return;
    }
    const eng::Variant& record = eng::get_dict(um->galaxy.systems, _gsys);
    if (record.empty()) return;
    const eng::Vec3 here = um->galaxy_here();
    // Without a known position the distance is left out of the text and d stays 0, so only a hop
    // found earlier can lead to the out-of-range branch.
    const bool known = !UniverseManager::is_none(here);
    const double d = known ? double(glm::length(GalaxyCache::pos_of(record) - here)) : 0.0;
    _list_label(eng::format("%s · étoile %s%s", eng::get_string(record, "name"), eng::get_string(record, "star_class"),
                            known ? eng::format("  · %d al", int(d)) : std::string()),
                16, UITheme::TEXT);
    // With a range of 300, a system at 420 gets the warning and the suggested hop, while one at
    // exactly 300 goes on to its planets. The return below keeps planets that cannot be reached in
    // one jump from being offered.
    if (!_hop_key.empty() || (known && d > jump_range(*um))) {
        _list_label("Hors de portée d'un saut : voyagez par étapes.", 13, UITheme::WARN);
        const eng::Variant& hop = eng::get_dict(um->galaxy.systems, _hop_key);
        if (!_hop_key.empty() && !hop.empty()) {
            // A copy is needed because _pick_system clears _hop_key before it has finished with
            // the key it was given.
            const std::string key = _hop_key;
            const int hop_d = known ? int(glm::length(GalaxyCache::pos_of(hop) - here)) : 0;
            add_button(*_list, eng::format("Étape conseillée : %s (%d al)", eng::get_string(hop, "name"), hop_d),
                       [this, key] { _pick_system(key); });
        } else {
            _list_label("Aucune étape connue : déplacez la carte vers la cible pour charger les secteurs.", 13,
                        UITheme::MUTED);
        }
        return;
    }
    for (const eng::Variant& p : eng::get_list(record, "planets")) {
        // The key is tested for being empty as well: a planet without one would otherwise look
        // chosen whenever nothing is.
        const std::string key = eng::get_string(p, "key");
        _list_toggle(eng::format("%s · orbite %d", eng::get_string(p, "name"), int(eng::get_int(p, "orbit"))),
                     !key.empty() && key == selected_key, [this, key] { _select_key(key); });
    }
}

void SpaceView::_nearby_block() {
    UniverseManager* um = UniverseManager::get();
    if (!um) return;
    const eng::Vec3 p = um->current_galaxy_pos();
    if (UniverseManager::is_none(p)) return;
    // Each screen asks for the surrounding galaxy once, and not before it is signed in. The flag
    // is raised before the call, so a refresh set off by the answer does not ask again.
    if (!_galaxy_asked && signed_in_online()) {
        _galaxy_asked = true;
        um->fetch_galaxy_around(p);
    }
    const eng::Variant near = um->galaxy.nearby(p, jump_range(*um), um->current_galaxy_key());
    if (near.empty()) return;
    _list_label("Systèmes proches (saut)", 13, UITheme::MUTED);
    for (const eng::Variant& entry : near) {
        const eng::Variant& system = eng::get_dict(entry, "system");
        const eng::Variant& planets = eng::get_list(system, "planets");
        // A system is offered through its first planet's key, so one without planets has nothing
        // to select and is skipped.
        if (planets.empty()) continue;
        const double d = eng::get_number(entry, "distance");
        const std::string key = eng::get_string(planets[0], "key");
        // The distance is cut to whole units, so 12.7 reads "12 al", and the time is the cache's
        // own estimate for that distance.
        _list_toggle(eng::format("%s · étoile %s\n%d al · ~%s", eng::get_string(system, "name"),
                                 eng::get_string(system, "star_class"), int(d), _fmt(um->galaxy.jump_seconds(d))),
                     !key.empty() && key == selected_key, [this, key] { _select_key(key); });
    }
}

void SpaceView::_orbit_hint(const eng::Variant& planets, const std::string& here) {
    const UniverseManager* um = UniverseManager::get();
    // The record stays empty for the current planet, for no selection and for a galaxy key; the
    // line above the list then shows the general invitation.
    const eng::Variant target = um && selected > 0 && selected != um->planet_id ? um->planet_info(selected)
                                                                                 : eng::Variant::object();
    _info->set_text(!target.empty() ? eng::format("Sélection : %s · %s · %s", eng::get_string(target, "name"),
                                                  kind_name(eng::get_string(target, "type")),
                                                  size_name(eng::get_string(target, "size")))
                                    : "Choisissez une destination sur la carte ou dans la liste.");
    if (_refusal_t > 0.0) return;  // the refusal stays readable a while
    // The first case that applies wins, so the order matters. An unknown position must be caught
    // before the comparison with the selection, or a planet_id of 0 and an empty selection of 0
    // would read as "Vous êtes ici." With nothing chosen no case applies, and _hint keeps what it
    // held.
    if (planets.empty())
        _hint = eng::format("Carte stellaire non synchronisée. Connectez-vous à l'Vevazudevaru (touche N) pour voyager ; "
                            "vous pouvez continuer d'explorer %s.",
                            here);
    else if (!signed_in_online())
        _hint = eng::format("Hors ligne : les voyages sont validés par l'Vevazudevaru. Exploration possible sur %s.", here);
    else if (!um || um->planet_id <= 0)
        _hint = "Position en cours de confirmation par l'Vevazudevaru…";
    else if (selected == um->planet_id)
        _hint = "Vous êtes ici.";
    else if (!selected_key.empty() && !can_travel())
        _hint = "Hors ligne : voyage interdit, les sauts sont validés par l'Vevazudevaru. Systèmes proches issus du cache.";
    else if (can_travel())
        _hint = eng::format("Durée calculée par l'Vevazudevaru au départ (estimation ~%d s).",
                            selected_key.empty() ? _estimate(selected) : _key_estimate());
    _hint_color = UITheme::MUTED;
}

void SpaceView::_travel_info(const std::string&) {
    const UniverseManager* um = UniverseManager::get();
    if (!um) return;
    // The journey use gets a fixed sentence because process already writes its countdown in the
    // status line.
    if (!nav_mode) {
        _info->set_text("Le trajet dure le temps fixé par le serveur. Pas de téléportation.");
        return;
    }
    // These figures are taken at the moment of the refresh, while the status line counts down each
    // frame. The percentage is cut, not rounded: 0.999 shows as 99, and 100 appears only at the
    // very end.
    std::string text = eng::format(
        "%s → %s · %d %% · arrivée dans %s. Choisissez une autre destination pour changer de cap (durée recalculée "
        "par le serveur).",
        um->planet_name(int(eng::get_int(um->journey, "from_planet_id"))),
        um->planet_name(int(eng::get_int(um->journey, "to_planet_id"))), int(um->progress() * 100.0),
        _fmt(um->remaining_seconds()));
    if (_shared_ship()) text += "\nEn session : changez de cap après l'atterrissage (l'équipage voyage ensemble).";
    _info->set_text(text);
}

void SpaceView::_update_buttons(const std::string& here) {
    // The button and _travel ask the same question, so what is offered is what will be sent.
    _travel_btn->set_visible(can_travel());
    _travel_btn->set_text(phase == Phase::TRAVEL ? "Changer de cap" : "Lancer le voyage");
    _land_btn->set_visible(phase == Phase::ORBIT && !nav_mode);
    _land_btn->set_text(eng::format("Atterrir sur %s", here));
    _wait_btn->set_visible(phase == Phase::TRAVEL && !nav_mode);
    _close_btn->set_visible(nav_mode && !embedded);
    // Only the label changes, not _hint, so this notice has to be put back after each refresh has
    // written the status line.
    if (read_only && phase == Phase::ORBIT)
        _status->set_text("L'hôte choisit la destination ; la carte est visible par tout l'équipage.");
    const bool mode_shown = phase == Phase::ORBIT || _can_redirect_phase();
    _mode_btn->set_visible(mode_shown);
    _mode_btn->set_text(galaxy_mode ? "Carte : système" : "Carte : galaxie");
    // Leaves the galaxy map when the phase no longer lets the player choose, as its toggle button
    // is hidden too. The call refreshes the panel once more from inside this refresh; it stops
    // there because galaxy_mode is already false on the second pass.
    if (!mode_shown && galaxy_mode) set_galaxy_mode(false);
}

void SpaceView::_update_markers() {
    const UniverseManager* um = UniverseManager::get();
    if (!_gmap || !um) return;
    // Set on every refresh, even while the map is hidden, so that it shows the current position,
    // route and range when it opens.
    _gmap->here = um->galaxy_here();
    // Outside a journey the route's end is reset to none_pos, so that the last destination does
    // not stay marked.
    _gmap->route_to = um->in_transit() ? um->galaxy_pos_of(int(eng::get_int(um->journey, "to_planet_id")))
                                       : UniverseManager::none_pos();
    _gmap->range_ly = jump_range(*um);
    _gmap->queue_redraw();
}

}  // namespace tv
