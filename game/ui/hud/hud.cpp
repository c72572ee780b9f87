// The HUD's frame: what it builds on entering the planet scene, the event refresh, the frame
// refresh of the read-outs, toasts, the discovery banner and the quest tracker. Index of this file,
// by its "-----" section lines:
//   small builders     labels and buttons in the HUD's style, key hints
//   start-up           enter_tree and one _build_* per part, the services' signals
//   event refresh      what changes on an event rather than every frame
//   quest tracker
//   every frame        the read-outs, the scanner line, the interaction prompt
//   toasts
//   discovery banner
//   actions            the build list, the inventory tabs, the manual save
//   (last)             the HUD scene's factory
#include "game/ui/hud/hud.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/gui.h"
#include "game/building/building_placer.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/creatures/creature_manager.h"
#include "game/discovery/codex_images.h"
#include "game/discovery/discovery_manager.h"
#include "game/discovery/scannable_data.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/network_manager.h"
#include "game/player/first_person_body.h"
#include "game/player/player_controller.h"
#include "game/quests/quest_manager.h"
#include "game/scanner/scannable_object.h"
#include "game/scanner/scanner.h"
#include "game/core/upward_hooks.h"
#include "game/ui/hud/hud_facts.h"
#include "game/ui/hud/hud_widgets.h"
#include "game/ui/hud/scanner_readout.h"
#include "game/ui/chat_panel.h"
#include "game/ui/mc_chat.h"
#include "game/ui/touch_controls.h"
#include "game/ui/ui_kit.h"
#include "game/world/day_night.h"
#include "game/world/terrain.h"
#include "game/core/packaged_scenes.h"
#include "game/world/base_tower.h"
#include "game/world/world.h"

namespace tv {

using namespace hud_facts;

using eng::Color;
using eng::Vec2;

namespace {

constexpr float EDGE = 16.0f;
// The width the touch overlay's two corner buttons take at the top right.
constexpr float TOUCH_CORNER_SLOTS = 2 * TouchControls::CORNER_STEP;

}  // namespace

Hud::Hud() : eng::Control("HUD") {}

Hud::~Hud() = default;

Hud* Hud::current() { return of(World::current()); }

// Gives null for a null world, and also when the world's hud is empty or is not a Hud, so callers
// must test the result.
Hud* Hud::of(const World* world) { return world ? dynamic_cast<Hud*>(world->hud.get()) : nullptr; }

// ----- small builders -----

std::unique_ptr<eng::Label> Hud::_label(const std::string& text, int size, Color color) {
    // Opaque black stands for "no colour given" and is replaced by the theme's text colour. A
    // label that is really meant to be black cannot be made through this helper.
    bool unset = color.r == 0 && color.g == 0 && color.b == 0 && color.a == 1;
    return UIKit::label(text, size, unset ? UITheme::TEXT : color);
}

// The button takes no keyboard focus, so that keys meant for the game do not go to a button
// clicked earlier. An empty action connects nothing and leaves the caller free to connect pressed
// itself.
std::unique_ptr<eng::Button> Hud::_button(const std::string& text, std::function<void()> action) {
    auto b = std::make_unique<eng::Button>(text);
    b->set_focus_mode(eng::FocusMode::None);
    if (action) b->pressed.connect(std::move(action));
    return b;
}

std::unique_ptr<eng::Button> Hud::_hud_button(const std::string& text, std::function<void()> action) {
    auto b = _button(text, std::move(action));
    UIKit::discreet(b.get());
    return b;
}

// The hint carries its own leading spaces, so a caption on a touch device ends without trailing
// blanks: "Codex  [C]" becomes "Codex".
std::string Hud::_key_hint(const std::string& hint) const { return touch_device() ? "" : hint; }

// ----- start-up -----

void Hud::enter_tree() {
    // The parts and the signal connections are made once. Running the rest again on a second entry
    // would add every child twice and make each event refresh the HUD twice.
    if (_built) return;
    _built = true;
    // The HUD has to keep running while the tree is paused, because the pause menu is one of its
    // children.
    set_process_mode(eng::ProcessMode::Always);
    set_theme(UITheme::build());
    set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    // The HUD spans the whole view. If it took the mouse itself, clicks between its widgets would
    // not reach the game behind it.
    set_mouse_filter(eng::MouseFilter::Ignore);
    World* w = World::current();
    world = w;
    if (w) {
        // Must be set before the _build_* calls: _build_bars and _build_touch copy this reference
        // when they run.
        player = w->player.get();
        // The world keeps this function, so it holds a reference that is checked at each call
        // instead of a bare this. Once the HUD is gone the answer is simply false.
        eng::Ref<Hud> self(this);
        w->hud_panel_open = [self] { return self.get() && self.get()->panel_open(); };
    }
    // The status box comes first because the tracker is later placed under it. All parts must
    // exist before _connect_signals and _refresh, whose code writes to their labels without
    // testing the pointers.
    _build_status();
    _build_scanner();
    _build_bars();
    _build_toasts();
    _build_host();
    _build_pause();
    _build_chat();
    _build_tracker();
    // The panel window and the pause menu are drawn over every read-out, the tracker included,
    // and the touch overlay's buttons over them.
    for (eng::Control* top : {_modal, _pause_menu}) move_child(top, child_count() - 1);
    // Built after the reordering above, so the overlay is added behind the panel window and the
    // pause menu in the child list and is drawn over them.
    if (touch_device()) _build_touch();
    _connect_signals();
    // Signals report only later changes, so the first texts have to be filled in by hand.
    _refresh();
    // A request left by whoever started the scene. It is cleared once used, or the same panel
    // would open again the next time a HUD is built.
    if (auto* gm = GameManager::get(); gm && !gm->open_panel_on_start.empty()) {
        _toggle(gm->open_panel_on_start, true);
        gm->open_panel_on_start = "";
    }
}

// Takes back what the HUD set outside itself: the world's hook, and the pause. A tree left paused
// by an open pause menu would leave the next scene frozen.
void Hud::exit_tree() {
    if (World* w = world.get()) w->hud_panel_open = nullptr;
    if (pause_active && tree()) tree()->set_paused(false);
}

// Looked up at each use rather than stored, so a world that has gone gives null. The callers test
// for that.
BuildingPlacer* Hud::_placer() const {
    World* w = world.get();
    return w ? w->placer.get() : nullptr;
}

void Hud::_build_status() {
    auto box = std::make_unique<eng::PanelContainer>("StatusBox");
    box->add_theme_stylebox_override("panel", UITheme::box(UITheme::PANEL.with_alpha(0.72f),
                                                           UITheme::CYAN.with_alpha(0.22f), 12, 12));
    box->set_mouse_filter(eng::MouseFilter::Ignore);
    auto* list = box->add_new_child<eng::VBoxContainer>();
    list->add_theme_constant_override("separation", 3);
    list->set_mouse_filter(eng::MouseFilter::Ignore);
    auto* title = static_cast<eng::Label*>(list->add_child(_label("TESSAROVEN", 13, UITheme::CYAN)));
    title->add_theme_constant_override("outline_size", 0);
    _biome_label = static_cast<eng::Label*>(list->add_child(_label("", 16)));
    _codex_label = static_cast<eng::Label*>(list->add_child(_label("", 14, UITheme::MUTED)));
    _time_label = static_cast<eng::Label*>(list->add_child(_label("", 14, UITheme::MUTED)));
    // Starts full and hidden; _frame_refresh shows it once the player has lost health.
    auto bar = UIKit::bar(CreatureManager::MAX_HEALTH, CreatureManager::MAX_HEALTH, UITheme::DANGER, 8);
    bar->set_name("HealthBar");
    bar->set_custom_minimum_size({220, 8});
    bar->hide();
    _hp_bar = static_cast<eng::ProgressBar*>(list->add_child(std::move(bar)));
    // add_child takes over the ownership, and the member is a plain pointer to the child. It is
    // valid only as long as the child stays in the tree of the HUD.
    top_box = static_cast<eng::PanelContainer*>(add_child(std::move(box)));
    // The two fractions choose a point of the parent and the last argument shifts the control from
    // it in pixels. Here it is the top left corner moved in by 16; 1.0 and 0.5 would be the middle
    // of the right edge.
    pin(top_box, 0.0f, 0.0f, {EDGE, EDGE});

    auto threat = _label(THREAT_TEXT, 17, THREAT_COLOR);
    threat->set_name("ThreatLabel");
    threat->add_theme_constant_override("outline_size", 4);
    threat->add_theme_color_override("font_outline_color", UITheme::BG.with_alpha(0.85f));
    threat->set_mouse_filter(eng::MouseFilter::Ignore);
    threat->hide();
    _threat_label = static_cast<eng::Label*>(add_child(std::move(threat)));
    pin(_threat_label, 0.5f, 0.0f, {0, EDGE + 4});

    auto net = _hud_button("", [this] { _toggle("network"); });
    net->set_name("NetButton");
    _net_button = static_cast<eng::Button*>(add_child(std::move(net)));
    // On touch devices the overlay's corner buttons hold the top right: the button sits left of them.
    pin(_net_button, 1.0f, 0.0f, {-EDGE - (touch_device() ? TOUCH_CORNER_SLOTS : 0.0f), EDGE});
    // In story mode the button is hidden rather than left out, because _refresh sets its text and
    // colour without a null check.
    if (story_mode()) _net_button->hide();
}

void Hud::_build_scanner() {
    auto panel = std::make_unique<eng::PanelContainer>("ScanPanel");
    panel->add_theme_stylebox_override("panel", UITheme::box(UITheme::PANEL.with_alpha(0.86f),
                                                             UITheme::CYAN.with_alpha(0.45f), 12, 14));
    panel->set_mouse_filter(eng::MouseFilter::Ignore);
    panel->set_custom_minimum_size({300, 0});
    auto* list = panel->add_new_child<eng::VBoxContainer>();
    list->add_theme_constant_override("separation", 6);
    list->add_child(_label("SCANNER", 12, UITheme::CYAN));
    _scan_name = static_cast<eng::Label*>(list->add_child(_label("", 19)));
    _scan_meta = static_cast<eng::Label*>(list->add_child(_label("", 14, UITheme::MUTED)));
    auto bar = UIKit::bar(0.0, 1.0, UITheme::CYAN, 6);
    _scan_bar = static_cast<eng::ProgressBar*>(list->add_child(std::move(bar)));
    auto text = std::make_unique<eng::RichTextLabel>("", "ScanText");
    // The height follows the text, while the minimum width set below gives the lines room to wrap.
    text->set_fit_content(true);
    text->add_theme_font_size_override("normal_font_size", 14);
    text->add_theme_font_size_override("font_size", 14);
    text->set_custom_minimum_size({272, 0});
    _scan_text = static_cast<eng::RichTextLabel*>(list->add_child(std::move(text)));
    // Runs after all children are added, so that the whole panel lets the mouse through. A child
    // added later would not be covered and could catch clicks while the player aims.
    panel->walk([](eng::Node* n) {
        if (auto* c = dynamic_cast<eng::Control*>(n)) c->set_mouse_filter(eng::MouseFilter::Ignore);
    });
    panel->hide();
    _scan_panel = static_cast<eng::PanelContainer*>(add_child(std::move(panel)));
    pin(_scan_panel, 1.0f, 0.5f, {-EDGE, 0});
}

void Hud::_build_bars() {
    auto bar = std::make_unique<eng::HBoxContainer>("ActionBar");
    bar->add_theme_constant_override("separation", 8);
    // The pulse button captures a checked reference, not the pointer, because the player may be
    // gone by the time the button is pressed.
    eng::Ref<PlayerController> who = player;
    bar->add_child(_hud_button("Impulsion" + _key_hint("  [Espace]"), [who] {
        if (auto* p = who.get(); p && p->scanner) p->scanner->pulse();
    }));
    bar->add_child(_hud_button("Codex" + _key_hint("  [C]"), [this] { _toggle("codex"); }));
    bar->add_child(_hud_button("Inventaire" + _key_hint("  [I]"), [this] { _open_inv("items"); }));
    bar->add_child(_hud_button("Construire" + _key_hint("  [B]"), [this] { _open_inv("build"); }));
    bar->add_child(_hud_button("Quêtes" + _key_hint("  [J]"), [this] { _toggle("quests"); }));
    bar->add_child(_hud_button("Sauver", [this] { _manual_save(); }));
    _bottom_bar = static_cast<eng::HBoxContainer*>(add_child(std::move(bar)));
    pin(_bottom_bar, 0.5f, 1.0f, {0, -EDGE});

    auto prompt = _label("", 18, UITheme::TURQ);
    prompt->set_name("Prompt");
    prompt->set_horizontal_alignment(eng::HAlign::Center);
    prompt->add_theme_constant_override("outline_size", 4);
    prompt->add_theme_color_override("font_outline_color", UITheme::BG.with_alpha(0.85f));
    prompt->set_mouse_filter(eng::MouseFilter::Ignore);
    _prompt = static_cast<eng::Label*>(add_child(std::move(prompt)));
    // The bottom stack is placed by fixed distances from the lower edge: the action bar at 16 px,
    // this prompt at 74 and the placement bar at 112. A taller action bar needs the other two
    // moved as well.
    pin(_prompt, 0.5f, 1.0f, {0, -EDGE - 58});

    auto placement = std::make_unique<eng::PanelContainer>("PlacementBar");
    placement->add_theme_stylebox_override("panel", UITheme::box(UITheme::PANEL.with_alpha(0.86f),
                                                                 UITheme::TURQ.with_alpha(0.4f), 12, 10));
    auto* row = placement->add_new_child<eng::HBoxContainer>();
    row->add_theme_constant_override("separation", 10);
    _placement_label = static_cast<eng::Label*>(row->add_child(_label("", 15)));
    _placement_label->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add_child(_hud_button("Placer" + _key_hint("  [Clic]"), [this] {
        if (BuildingPlacer* p = _placer()) p->confirm();
    }));
    row->add_child(_hud_button("Pivoter" + _key_hint("  [R]"), [this] {
        if (BuildingPlacer* p = _placer()) p->rotate_ghost();
    }));
    row->add_child(_hud_button("Annuler" + _key_hint("  [Échap]"), [this] {
        if (BuildingPlacer* p = _placer()) p->cancel();
    }));
    // Shown and hidden by the placer's placement_started and placement_ended signals, connected in
    // _connect_signals.
    placement->hide();
    _placement_bar = static_cast<eng::PanelContainer*>(add_child(std::move(placement)));
    pin(_placement_bar, 0.5f, 1.0f, {0, -EDGE - 96});
}

void Hud::_build_toasts() {
    auto column = std::make_unique<eng::VBoxContainer>("Toasts");
    column->add_theme_constant_override("separation", 6);
    column->set_mouse_filter(eng::MouseFilter::Ignore);
    // Toasts are appended at the end of this column, so child 0 is always the oldest. _toast
    // depends on that order when it drops one.
    _toasts = static_cast<eng::VBoxContainer*>(add_child(std::move(column)));
    pin(_toasts, 0.5f, 0.0f, {0, EDGE + 40});

    auto banner = std::make_unique<HudBanner>();
    banner->set_name("Banner");
    banner->pressed.connect([this] { _on_banner(); });
    banner->hide();
    // Kept as a plain Button, but the object must remain a HudBanner: _on_discovery casts it back
    // with static_cast, which checks nothing.
    _banner = static_cast<eng::Button*>(add_child(std::move(banner)));
    pin(_banner, 0.5f, 0.0f, {0, 210});
}

void Hud::_build_chat() {
    auto panel = std::make_unique<ChatPanel>();
    panel->hide();
    auto* shown = static_cast<ChatPanel*>(add_child(std::move(panel)));
    // The offset from the lower edge is 16 px, or 166 px on touch devices.
    pin(shown, 0.0f, 1.0f, {EDGE, touch_device() ? -EDGE - 150.0f : -EDGE});
    chat = shown;
    // Story mode keeps the chat panel but gets no McChat overlay, so code using mc_chat must allow
    // for its absence.
    if (story_mode()) return;
    auto overlay = std::make_unique<McChat>();
    overlay->panel = shown;
    mc_chat = static_cast<McChat*>(add_child(std::move(overlay)));
}

// The overlay covers the whole view while the HUD keeps within the safe area.
void Hud::_build_touch() {
    auto overlay = std::make_unique<TouchControls>();
    // The overlay gets its HUD, player and camera rig before it is added, so they are already
    // there when it enters the tree.
    overlay->hud = this;
    overlay->player = player;
    if (World* w = world.get()) overlay->rig = w->camera_rig;
    auto* shown = static_cast<TouchControls*>(add_child(std::move(overlay)));
    touch = shown;
    const TouchJoystick::Insets in = shown->insets;
    // The HUD is drawn in by the insets, and the overlay, being its child, is pushed out again by
    // the same amounts. With a left inset of 40 the HUD starts at 40 and the overlay at 40 - 40 =
    // 0. Both groups of offsets must change together.
    set_offset(eng::SIDE_LEFT, in.left);
    set_offset(eng::SIDE_TOP, in.top);
    set_offset(eng::SIDE_RIGHT, -in.right);
    set_offset(eng::SIDE_BOTTOM, -in.bottom);
    shown->set_offset(eng::SIDE_LEFT, -in.left);
    shown->set_offset(eng::SIDE_TOP, -in.top);
    shown->set_offset(eng::SIDE_RIGHT, in.right);
    shown->set_offset(eng::SIDE_BOTTOM, in.bottom);
}

void Hud::_build_tracker() {
    auto panel = std::make_unique<eng::PanelContainer>("QuestTracker");
    panel->add_theme_stylebox_override("panel", UITheme::box(UITheme::PANEL.with_alpha(0.6f),
                                                             UITheme::TURQ.with_alpha(0.25f), 10, 10));
    panel->set_mouse_filter(eng::MouseFilter::Ignore);
    panel->set_custom_minimum_size({220, 0});
    auto* list = panel->add_new_child<eng::VBoxContainer>();
    list->add_theme_constant_override("separation", 5);
    list->set_mouse_filter(eng::MouseFilter::Ignore);
    _tracker_title = static_cast<eng::Label*>(list->add_child(_label("", 14)));
    _tracker_title->set_mouse_filter(eng::MouseFilter::Ignore);
    _tracker_bar = static_cast<eng::ProgressBar*>(list->add_child(UIKit::bar(0, 1, UITheme::TURQ, 6)));
    _tracker_bar->set_mouse_filter(eng::MouseFilter::Ignore);
    panel->hide();
    _tracker = static_cast<eng::PanelContainer*>(add_child(std::move(panel)));
    // Only a first position; _place_tracker moves the panel below the status box.
    pin(_tracker, 0.0f, 0.0f, {EDGE, EDGE});
}

void Hud::_connect_signals() {
    if (auto* gm = GameManager::get()) {
        // Has to be connected before release_held_toasts, so that messages held back until now
        // find a receiver. That call in turn needs the toast column to exist.
        gm->notify.connect(this, [this](std::string text, std::string kind) { _toast(text, kind); });
        gm->release_held_toasts();
        gm->buildings_changed.connect(this, [this] { _refresh(); });
    }
    if (auto* qm = QuestManager::get()) qm->quests_changed.connect(this, [this] { _refresh(); });
    if (auto* ci = CodexImages::get())
        ci->image_ready.connect(this, [this](std::string) {
            // A picture that arrives while another panel is open needs no redraw; the codex is
            // rendered afresh when it is opened.
            if (_open == "codex") render_panel();
        });
    if (auto* dm = DiscoveryManager::get()) {
        dm->discovery_made.connect(this, [this](std::string code) { _on_discovery(code); });
        dm->codex_changed.connect(this, [this] { _refresh(); });
    }
    if (auto* inv = InventoryManager::get()) inv->inventory_changed.connect(this, [this] { _refresh(); });
    // Two things may be missing here: the hook itself, and the signal it returns. Either way the
    // roster is not followed.
    if (auto* roster = UpwardHooks::get().roster_changed ? UpwardHooks::get().roster_changed() : nullptr)
        roster->connect(this, [this] { _refresh(); });
    if (auto* nm = NetworkManager::get()) {
        // The values sent with these signals are ignored. _refresh reads the current state from
        // the managers, so several events in a row, in whatever order, end in the same display.
        nm->status_changed.connect(this, [this](int) { _refresh(); });
        nm->codex_synced.connect(this, [this](int, int) { _refresh(); });
        nm->logged_in.connect(this, [this](eng::Variant) { _refresh(); });
        nm->logged_out.connect(this, [this] { _refresh(); });
        nm->profile_updated.connect(this, [this](eng::Variant) { _refresh(); });
        nm->events_updated.connect(this, [this](eng::Variant) { _refresh(); });
    }
    if (BuildingPlacer* placer = _placer()) {
        placer->placement_started.connect(this, [this] { _placement_bar->show(); });
        placer->placement_ended.connect(this, [this](bool) { _placement_bar->hide(); });
    }
    resized.connect(this, [this] { _fit_panel(); });
}

// ----- event refresh -----

void Hud::_refresh() {
    if (auto* dm = DiscoveryManager::get())
        _codex_label->set_text(eng::format("Codex  %d / %d", dm->count_discovered(), dm->count_total()));
    auto* nm = NetworkManager::get();
    // Without a network manager the HUD shows the offline state.
    int status = nm ? nm->status : NetworkManager::OFFLINE;
    static const char* const NAMES[] = {"Hors ligne", "Connexion…", "En ligne"};
    const Color COLOURS[] = {UITheme::WARN, UITheme::MUTED, UITheme::TURQ};
    // The status is used as an index into two tables of three entries, so it is limited to 0..2. A
    // status added later needs an entry in both tables and a wider limit.
    int s = std::clamp(status, 0, 2);
    _net_button->set_text(eng::format("●  Vevazudevaru : %s%s", NAMES[s], _key_hint("  [N]")));
    set_font_color(_net_button, COLOURS[s].with_alpha(0.7f));
    _update_tracker();
    // An open panel is rendered again on every event, which keeps its lists and counts in step
    // with the read-outs.
    if (!_open.empty()) render_panel();
}

// ----- quest tracker -----

void Hud::_update_tracker() {
    auto* qm = QuestManager::get();
    const QuestData* q = qm ? qm->tracked() : nullptr;
    // Visibility is settled before the early return below, so the tracker also disappears when the
    // last quest stops being tracked.
    _tracker->set_visible(q != nullptr && !ship_mode);
    _place_tracker();
    if (!q) return;
    int64_t progress = qm->get_progress(*q);
    _tracker_title->set_text(eng::format("%s  %d/%d", q->title, progress, q->amount));
    // The range is set before the value, so that the progress is measured against this quest's
    // amount and not the previous one's.
    _tracker_bar->set_range(0, double(q->amount));
    _tracker_bar->set_value(double(progress));
}

void Hud::_place_tracker() {
    // The status box changes height, for example when the health bar appears, so the place is
    // derived from its present size. A box at (16, 16) that is 120 high puts the tracker at (16,
    // 144).
    Vec2 at = top_box->position() + Vec2(0, top_box->size().y + 8.0f);
    // Called every frame while the tracker is visible; an unchanged position leaves the layout
    // alone.
    if (_tracker->position() == at) return;
    // Opposite sides get equal offsets, which asks for a box of no size at that point and leaves
    // the real size to the panel's content.
    _tracker->set_offset(eng::SIDE_LEFT, at.x);
    _tracker->set_offset(eng::SIDE_TOP, at.y);
    _tracker->set_offset(eng::SIDE_RIGHT, at.x);
    _tracker->set_offset(eng::SIDE_BOTTOM, at.y);
}

// ----- every frame -----

void Hud::process(double) { _frame_refresh(); }

// Polls the values that change without an event. In ship mode it stops after the mode check, and
// the reticle has to be hidden here because _update_prompt, which otherwise decides on it, is not
// reached.
void Hud::_frame_refresh() {
    _update_ship_mode();
    if (ship_mode) {
        if (_reticle) _reticle->hide();
        return;
    }
    World* w = world.get();
    PlayerController* p = player.get();
    if (w && p && w->terrain && !w->terrain->biomes.empty()) {
        eng::Vec3 at = p->global_position();
        int index = w->terrain->biome_index(at.x, at.z);
        const auto& biomes = w->terrain->biomes;
        // An index outside the list gives no biome, and the label then keeps its last text.
        auto biome = index >= 0 && index < int(biomes.size()) ? biomes[size_t(index)] : nullptr;
        auto* dm = DiscoveryManager::get();
        if (biome && dm) {
            // An undiscovered biome shows its scan progress instead of its name. The percentage is
            // cut, not rounded, so 0.999 reads 99% and not 100%.
            if (dm->is_discovered(biome->code))
                _biome_label->set_text(eng::get_string(dm->get_entry(biome->code), "name"));
            else
                _biome_label->set_text(
                    eng::format("Biome inconnu · impulsions : %d%%", int(dm->get_progress(biome->code) * 100.0)));
        }
    }
    _update_scanner();
    if (_tracker->visible()) _place_tracker();
    if (w)
        if (auto* dn = w->day_night.get())
            _time_label->set_text(std::string(dn->is_night() ? "☾ Nuit" : "☀ Jour") + " " + dn->clock_text());
    if (CreatureManager* cm = w ? w->creatures.get() : nullptr) {
        _hp_bar->set_value(cm->health);
        // The margin of 0.5 keeps the bar hidden at full health and for losses too small to see.
        _hp_bar->set_visible(cm->health < CreatureManager::MAX_HEALTH - 0.5);
        _threat_label->set_visible(!cm->threats().empty());
    }
    _update_prompt();
    BuildingPlacer* placer = _placer();
    // Written every frame during a placement, since validity and reason can change as the player
    // moves the building about.
    if (placer && placer->active) {
        if (placer->valid) {
            _placement_label->set_text("✔ Emplacement valide : " + (placer->data ? placer->data->display_name : ""));
            set_font_color(_placement_label, UITheme::TURQ);
        } else {
            _placement_label->set_text("✖ " + placer->reason);
            set_font_color(_placement_label, UITheme::WARN);
        }
    }
}

// The panel is visible only while the scanner is aiming. What it says is worked out by
// scan_readout or scan_readout_idle; this method gathers their input and copies the result to the
// widgets.
void Hud::_update_scanner() {
    PlayerController* p = player.get();
    Scanner* scanner = p ? p->scanner : nullptr;
    bool aiming = scanner && scanner->aiming;
    _scan_panel->set_visible(aiming);
    if (!aiming) return;
    ScannableObject* target = scanner->target.get();
    auto* dm = DiscoveryManager::get();
    ScanReadout r;
    // Aiming at nothing, at an object without data, or without a discovery manager gives the idle
    // read-out.
    if (!target || !target->data || !dm) {
        r = scan_readout_idle();
    } else {
        const std::string& code = target->data->code;
        // A discovered target counts as fully scanned, whatever progress is still stored for it.
        double progress = dm->is_discovered(code) ? 1.0 : dm->get_progress(code);
        std::string yield;
        // The yield name stays empty when the target yields nothing or there is no inventory
        // manager to name the item.
        if (!target->data->yield_item.empty())
            if (auto* inv = InventoryManager::get()) yield = inv->item_name(target->data->yield_item);
        r = scan_readout(progress, dm->get_entry(code), yield);
    }
    _scan_name->set_text(r.name);
    _scan_meta->set_text(r.meta);
    set_font_color(_scan_meta, r.meta_color);
    _scan_bar->set_value(r.bar);
    // Compared first, so that an unchanged text is not set on the rich text label again every
    // frame.
    if (_scan_text->text() != r.text) _scan_text->set_text(r.text);
}

// Takes the first source that applies: the first-person body, then the base tower, then the
// nearest interactable found by the player. In first person an empty prompt is final and the other
// two are not asked.
void Hud::_update_prompt() {
    FirstPersonBody* body = fps_body();
    std::string label;
    if (body) {
        label = body->prompt_fps();
    } else if (_tower_offered()) {
        label = BaseTower::PROMPT;
    } else if (PlayerController* p = player.get()) {
        if (auto* object = p->find_interactable()) label = p->interaction_label(object);
    }
    std::string shown;
    // For a label "Ouvrir" a touch device shows "Ouvrir", first person "F : Ouvrir" and the normal
    // view "[F] Ouvrir". An empty label gets no key prefix, so the line is blank.
    if (!label.empty()) shown = touch_device() ? label : (body ? "F : " : "[F] ") + label;
    if (_prompt->text() != shown) _prompt->set_text(shown);
    if (_reticle) {
        // The reticle belongs to first person and is hidden during a pause. _reticle_on records
        // whether there is something to act on, and is set before the redraw is requested.
        bool on = body != nullptr && !pause_active;
        _reticle->set_visible(on);
        _reticle_on = !label.empty();
        if (on) _reticle->queue_redraw();
    }
}

// ----- toasts -----

void Hud::_toast(const std::string& text, const std::string& kind) {
    // Discoveries are announced by the banner through discovery_made; a toast as well would report
    // them twice.
    if (kind == "discovery") return;
    // Any kind other than success and warning gets the neutral cyan.
    Color colour = kind == "success" ? UITheme::TURQ : kind == "warning" ? UITheme::WARN : UITheme::CYAN;
    auto toast = std::make_unique<HudToast>();
    toast->add_theme_stylebox_override("panel", UITheme::box(UITheme::PANEL.with_alpha(0.92f), colour, 10, 10));
    toast->set_mouse_filter(eng::MouseFilter::Ignore);
    auto label = UIKit::label(text, 15, colour.lerp(UITheme::TEXT, 0.4f));
    label->set_mouse_filter(eng::MouseFilter::Ignore);
    toast->add_child(std::move(label));
    auto* shown = static_cast<HudToast*>(_toasts->add_child(std::move(toast)));
    while (_toasts->child_count() > MAX_TOASTS) {
        // The oldest goes at once, whatever its remaining time; its fade dies with it.
        _toasts->remove_child(_toasts->child(0));
    }
    eng::Tween* fade = shown->create_tween();
    // Without a tween the toast does not fade and stays until newer ones push it out of the
    // column.
    if (!fade) return;
    // The steps run one after the other: wait, fade to transparent, then free the toast. It is
    // queued for freeing because the callback runs from the toast's own tween.
    fade->tween_interval(TOAST_HOLD);
    fade->tween_property([shown] { return shown->modulate().a; },
                         [shown](float a) { shown->set_modulate(shown->modulate().with_alpha(a)); }, 0.0f, TOAST_FADE);
    fade->tween_callback([shown] { shown->queue_free(); });
    shown->fade = fade;
}

// ----- discovery banner -----

void Hud::_kill_banner() {
    // The tween may already have ended and gone, so it is reached through a checked reference.
    // Clearing that afterwards makes a second call harmless.
    if (auto* t = _banner_tween.get()) t->kill();
    _banner_tween = nullptr;
}

void Hud::_on_discovery(const std::string& code) {
    auto* dm = DiscoveryManager::get();
    // Without a manager an empty object stands in for the entry, so the lookups below need no
    // special case.
    eng::Variant e = dm ? dm->get_entry(code) : eng::Variant::object();
    // Remembers the new entry before the banner appears, so that a click on it opens the codex
    // with this code selected.
    codex_sel = code;
    reveal_code = code;
    std::string rarity = eng::get_string(e, "rarity"), category = eng::get_string(e, "category");
    // A rarity or category missing from the tables is shown as empty text, and a rarity without a
    // colour falls back to cyan.
    std::string rarity_text = has_key(RARITY_NAMES, rarity) ? tv::rarity_name(rarity) : "";
    std::string category_text = has_key(CATEGORY_NAMES, category) ? category_name(category) : "";
    std::string hex = rarity_color(rarity);
    Color colour = hex.empty() ? UITheme::CYAN : Color::hex(hex);
    auto* banner = static_cast<HudBanner*>(_banner);
    banner->set_lines("NOUVELLE DÉCOUVERTE\n" + eng::get_string(e, "name") + "\n" +
                          eng::format("%s · %s — ajouté au Codex", rarity_text, category_text),
                      colour);
    // A new discovery replaces the earlier sequence: its wait and fade must not hide this one.
    _kill_banner();
    // The sequence just stopped may have been halfway through its fade, so full opacity is
    // restored before the banner is shown.
    banner->set_modulate(banner->modulate().with_alpha(1.0f));
    banner->show();
    eng::Tween* t = create_tween();
    if (!t) return;
    t->tween_interval(BANNER_HOLD);
    t->tween_property([banner] { return banner->modulate().a; },
                      [banner](float a) { banner->set_modulate(banner->modulate().with_alpha(a)); }, 0.0f,
                      BANNER_FADE);
    t->tween_callback([banner] { banner->hide(); });
    // Kept so that the next discovery or a click on the banner can stop this sequence.
    _banner_tween = t;
}

void Hud::_on_banner() {
    // The sequence is stopped first, so that no fade or hide callback runs on after the player has
    // answered the banner.
    _kill_banner();
    _banner->hide();
    _toggle("codex", true);
}

// ----- actions -----

void Hud::open_build() { _open_inv("build"); }

void Hud::_open_inv(const std::string& tab) {
    // The tab is chosen before the panel is toggled, so that the inventory is built with the right
    // one in front.
    inv_tab = tab;
    _toggle("inventory", true);
}

void Hud::_manual_save() {
    if (auto* sm = SaveManager::get()) sm->save_by_player();
}

}  // namespace tv

namespace tv {

// Registers a factory under the world's HUD scene name, so a HUD can be made from that name alone.
// This has to run before the scene is first requested.
void register_hud_scene() {
    register_packaged_scene(World::HUD_SCENE, [] { return std::make_unique<Hud>(); });
}

}  // namespace tv
