/*
 * Builds the look selection once, on first entry into the tree, then keeps it in step with the
 * appearance service. A press goes through one of the _pick methods to the service, and the
 * outcome lands in the information line. After the build, the look of the buttons and of the
 * preview changes only in _refresh(), which runs whenever the service emits `changed`. The preview
 * model lives in a sub-viewport and shares _state with the screen, so process() turns it through
 * that state. _layout() rearranges the two halves when the screen is resized.
 */
#include "game/ui/customize_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/math/math.h"
#include "engine/render/environment.h"
#include "engine/render/texture.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/sub_viewport.h"
#include "engine/scene/world_environment.h"
#include "engine/ui/gui.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/scroll_container.h"
#include "game/player/appearance_manager.h"
#include "game/player/player_visual.h"
#include "game/player/ship_catalogue.h"
#include "game/ui/touch_joystick.h"
#include "game/ui/ui_theme.h"

namespace tv {

namespace {

using eng::Color;
using eng::Vec2;

const Color SWATCH_BORDER{1, 1, 1, 0.25f};

std::shared_ptr<eng::StyleBoxFlat> swatch_box(const std::string& colour) {
    return UITheme::box(Color::hex(colour), SWATCH_BORDER, 10, 0);
}

// The three states share one look, so a swatch keeps showing its colour under the pointer and
// while pressed.
void set_looks(eng::Button* b, const std::shared_ptr<eng::StyleBox>& look) {
    for (const char* state : {"normal", "hover", "pressed"}) b->add_theme_stylebox_override(state, look);
}

// Returns null when the picture is missing or cannot be read, and the ship's button then shows its
// name alone. For n = 3 the path ends in thumbs/3.png.
std::shared_ptr<eng::Texture> ship_thumbnail(int n) {
    const std::string path = eng::fs::res_path("assets/ships/thumbs/" + std::to_string(n) + ".png");
    if (!eng::fs::exists(path)) return nullptr;
    eng::Image img;
    if (!img.load(path)) return nullptr;
    return std::make_shared<eng::ImageTexture>(std::move(img));
}

}  // namespace

CustomizeScreen::CustomizeScreen() : Control("CustomizeScreen") {
    set_process_mode(eng::ProcessMode::Always);
}

CustomizeScreen::~CustomizeScreen() = default;

bool CustomizeScreen::is_color_slot(const std::string& slot) {
    return std::find(COLOR_SLOTS.begin(), COLOR_SLOTS.end(), slot) != COLOR_SLOTS.end();
}

void CustomizeScreen::close() {
    // Listeners are told before the screen is queued for deletion, so they can still use it in
    // their handlers.
    closed.emit();
    queue_free();
}

void CustomizeScreen::enter_tree() {
    Control::enter_tree();
    // Entering the tree again, for instance under another parent, must not build a second set of
    // children.
    if (_built) return;
    _built = true;
    _build();
}

// Adds a heading and an empty wrapping row to the list and returns the row for the caller to fill.
// The list owns both.
eng::HFlowContainer* CustomizeScreen::_section(eng::VBoxContainer* list, const std::string& title) {
    auto heading = std::make_unique<eng::Label>(title);
    heading->add_theme_font_size_override("font_size", 18);
    heading->add_theme_color_override("font_color", UITheme::CYAN);
    heading->set_autowrap(true);
    list->add_child(std::move(heading));
    auto* row = list->add_new_child<eng::HFlowContainer>();
    row->add_theme_constant_override("h_separation", 8);
    row->add_theme_constant_override("v_separation", 8);
    return row;
}

void CustomizeScreen::_build() {
    set_theme(UITheme::build());
    set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    auto* bg = add_new_child<eng::ColorRect>(UITheme::BG, "Background");
    bg->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    _margin = add_new_child<eng::MarginContainer>("Margin");
    _margin->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    auto* column = _margin->add_new_child<eng::VBoxContainer>();
    column->add_theme_constant_override("separation", 8);

    auto* top = column->add_new_child<eng::HBoxContainer>("Top");
    auto* back = top->add_new_child<eng::Button>("‹ Retour", "Back");
    back->set_custom_minimum_size({150, 56});
    back->pressed.connect(this, [this] { close(); });
    auto* title = top->add_new_child<eng::Label>("  Personnaliser");
    title->add_theme_font_size_override("font_size", 24);
    title->add_theme_color_override("font_color", UITheme::CYAN);
    title->set_v_size_flags(eng::SIZE_SHRINK_CENTER);

    _box = column->add_new_child<eng::BoxContainer>(false, "Box");
    _box->add_theme_constant_override("separation", 12);
    _box->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // The preview goes into the box before the options, so it comes first in either orientation.
    _build_preview();
    auto* scroll = _box->add_new_child<eng::ScrollContainer>("Options");
    scroll->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    auto* list = scroll->add_new_child<eng::VBoxContainer>();
    list->add_theme_constant_override("separation", 8);
    list->set_h_size_flags(eng::SIZE_EXPAND_FILL);

    AppearanceManager* am = AppearanceManager::get();
    for (const std::string& slot : AppearanceManager::SLOTS) {
        eng::HFlowContainer* row = _section(list, AppearanceManager::slot_label(slot));
        for (const AppearanceManager::Option& o : AppearanceManager::OPTIONS()) {
            // The options form one flat list over all slots, so each section picks out its own.
            if (o.slot != slot) continue;
            const std::string key = slot + ":" + o.id;
            // In a colour slot the option's id is itself the colour: it feeds swatch_box(), and
            // the button carries no text. Elsewhere an option without a label shows its id.
            auto* b = row->add_new_child<eng::Button>(is_color_slot(slot) ? "" : (o.label.empty() ? o.id : o.label));
            b->set_custom_minimum_size({76, 64});
            b->set_focus_mode(eng::FocusMode::None);
            b->add_theme_font_size_override("font_size", 15);
            if (is_color_slot(slot)) set_looks(b, swatch_box(o.id));
            // The closure holds its own copies of slot and id, because a press comes long after
            // the loop has ended.
            b->pressed.connect(this, [this, slot, id = o.id] { _pick(slot, id); });
            buttons[key] = b;
            _labels[key] = o.label.empty() ? o.id : o.label;
        }
    }

    eng::HFlowContainer* ships = _section(list, "Vaisseau (visible de vous seul)");
    for (int n = 1; n <= AppearanceManager::SHIP_COUNT; ++n) {
        auto* b = ships->add_new_child<eng::Button>(ShipCatalogue::ship_name(n));
        b->set_custom_minimum_size({104, 112});
        b->set_focus_mode(eng::FocusMode::None);
        b->add_theme_font_size_override("font_size", 13);
        b->set_clip_text(true);
        if (auto thumb = ship_thumbnail(n)) {
            b->set_icon(thumb);
            b->set_icon_alignment(eng::IconAlign::Top);
        }
        b->pressed.connect(this, [this, n] { _pick_ship(n); });
        buttons["ship:" + std::to_string(n)] = b;
    }

    eng::HFlowContainer* pets = _section(list, "Compagnon (cosmétique, fiches fauna du Codex)");
    // Creates one companion button and records what _refresh() reads later. The unlocked flag and
    // the hint are snapshots taken during the build, whereas the look slots ask the service again
    // at each refresh.
    auto add_companion = [&](const std::string& code, const std::string& label, bool unlocked, const std::string& hint) {
        const std::string key = "companion:" + code;
        auto* b = pets->add_new_child<eng::Button>(label);
        b->set_custom_minimum_size({120, 64});
        b->set_focus_mode(eng::FocusMode::None);
        b->add_theme_font_size_override("font_size", 15);
        b->pressed.connect(this, [this, code, hint] { _pick_companion(code, hint); });
        buttons[key] = b;
        _companions[key] = {unlocked, label};
        _labels[key] = label;
    };
    add_companion("", "Aucun", true, "");
    // The "Aucun" entry does not count here, so the hint label is filled when no real companion is
    // unlocked.
    bool any_unlocked = false;
    // Without the service the companion list is empty, but the screen still builds, since the
    // slots, options and ship names come from static calls.
    const eng::Variant companions = am ? am->companions() : eng::Variant::array();
    for (const eng::Variant& c : eng::as_list(companions)) {
            const bool unlocked = eng::get_bool(c, "unlocked");
        any_unlocked = any_unlocked || unlocked;
        add_companion(eng::get_string(c, "code"), eng::get_string(c, "name", eng::get_string(c, "code")), unlocked,
                      eng::get_string(c, "hint"));
    }
    _hint = list->add_new_child<eng::Label>(any_unlocked ? "" : NO_COMPANION_HINT, "Hint");
    _hint->add_theme_color_override("font_color", UITheme::MUTED);
    _hint->set_autowrap(true);

    info = column->add_new_child<eng::Label>("Touchez une option verrouillée pour savoir comment la débloquer.", "Info");
    info->add_theme_color_override("font_color", UITheme::TURQ);
    info->set_autowrap(true);
    info->set_custom_minimum_size({0, 44});

    if (am) am->changed.connect(this, [this] { _refresh(); });
    resized.connect(this, [this] { _layout(); });
    // The first layout and refresh are run by hand, once the controls they touch exist: _layout()
    // needs the box and the preview, _refresh() the buttons and the preview model.
    _layout();
    _refresh();
}

void CustomizeScreen::_build_preview() {
    _vp_cont = _box->add_new_child<eng::TextureRect>(nullptr, "Preview");
    // The texture's size must not count towards this control's minimum: process() makes the view
    // follow the control, so a grown picture could otherwise keep the control from shrinking
    // again.
    _vp_cont->set_expand_mode(eng::TextureRect::ExpandMode::IgnoreSize);
    _vp_cont->set_stretch_mode(eng::TextureRect::StretchMode::Scale);
    _vp_cont->flip_v = true;  // the view's picture comes bottom row first
    _vp_cont->set_custom_minimum_size({240, 260});
    _vp_cont->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // The view is a child of the screen and not of the box, so the box arranges only the picture
    // and the options.
    _view = add_new_child<eng::SubViewport>("PreviewView");
    _view->size = {240, 260};
    _view->msaa = 2;
    auto env = std::make_shared<eng::Environment>();
    env->background = eng::Background::Color;
    env->background_color = {UITheme::PANEL.r, UITheme::PANEL.g, UITheme::PANEL.b, 1};
    env->ambient_light_color = {0.5f, 0.6f, 0.7f, 1};
    env->ambient_light_energy = 0.8f;
    _view->add_new_child<eng::WorldEnvironment>(env);
    auto* sun = _view->add_new_child<eng::DirectionalLight3D>();
    sun->set_rotation({eng::deg_to_rad(-35.0f), eng::deg_to_rad(30.0f), 0});
    auto* camera = _view->add_new_child<eng::Camera3D>();
    camera->fov = 38;
    // Tilted 4 degrees down from a height of 1.25, the line of sight drops about 0.29 over the 4.2
    // units to the origin and passes it at a height of about 0.96.
    camera->set_position({0, 1.25f, 4.2f});
    camera->set_rotation({eng::deg_to_rad(-4.0f), 0, 0});
    camera->make_current();
    auto visual = std::make_unique<PlayerVisual>();
    // The state is handed over before add_child(), so the model already has it when it enters the
    // tree.
    visual->state = _state;
    preview = static_cast<PlayerVisual*>(_view->add_child(std::move(visual)));
    _vp_cont->set_texture(_view->get_texture());
}

void CustomizeScreen::process(double dt) {
    if (!_state) return;
    // The position goes back unchanged with a zero vector, so only the yaw advances. At 0.7
    // radians a second a full turn takes about 9 seconds.
    _state->update_motion(_state->position, _state->yaw + TURN_SPEED * float(dt), eng::Vec3(0.0f));
    if (_view && _vp_cont) {
        const Vec2 s = _vp_cont->size();
        // The view takes the pixel size of the control that shows it, so the picture is not
        // stretched. The floor of 16 keeps it from becoming empty while the control has no size
        // yet.
        const eng::IVec2 want{std::max(int(s.x), 16), std::max(int(s.y), 16)};
        if (want != _view->size) _view->size = want;
    }
}

void CustomizeScreen::_say(const std::string& text, Color color) {
    info->set_text(text);
    info->add_theme_color_override("font_color", color);
}

void CustomizeScreen::_pick(const std::string& slot, const std::string& id) {
    AppearanceManager* am = AppearanceManager::get();
    if (!am) return;
    // An empty string means the choice was accepted. Nothing is repainted here: that is left to
    // the `changed` signal.
    const std::string refusal = am->set_option(slot, id);
    if (!refusal.empty()) return _say(refusal, UITheme::WARN);
    _say(AppearanceManager::slot_label(slot) + " : " + _labels[slot + ":" + id], UITheme::TURQ);
}

void CustomizeScreen::_pick_companion(const std::string& code, const std::string& hint) {
    AppearanceManager* am = AppearanceManager::get();
    if (!am) return;
    const std::string refusal = am->set_companion(code);
    // The hint that came with the companion, when there is one, replaces the service's own refusal
    // text.
    if (!refusal.empty()) return _say(hint.empty() ? refusal : hint, UITheme::WARN);
    _say("Compagnon : " + (code.empty() ? std::string("aucun") : code), UITheme::TURQ);
}

void CustomizeScreen::_pick_ship(int n) {
    if (AppearanceManager* am = AppearanceManager::get()) am->set_ship(n);
    _say("Vaisseau : " + ShipCatalogue::ship_name(n), UITheme::TURQ);
}

void CustomizeScreen::_refresh() {
    AppearanceManager* am = AppearanceManager::get();
    if (!am) return;
    // Read once before the loop, so that all buttons are judged against the same progress.
    const eng::Variant progress = am->progress();
    for (auto& [key, b] : buttons) {
        // Splits at the first colon: "ship:3" gives "ship" and "3". "companion:" gives an empty
        // id, which matches when no companion is set.
        const size_t colon = key.find(':');
        const std::string slot = key.substr(0, colon), id = key.substr(colon + 1);
        bool unlocked = true, selected = false;
        if (slot == "ship") {
            selected = std::to_string(am->ship) == id;
        } else if (slot == "companion") {
            unlocked = _companions[key].unlocked;
            selected = am->companion == id;
        } else {
            unlocked = am->is_unlocked(slot, id, progress);
            selected = eng::get_string(am->look, slot) == id;
        }
        b->set_modulate(Color{1, 1, 1, unlocked ? 1.0f : 0.4f});
        const bool swatch = is_color_slot(slot);
        // Swatches have no text, and ship keys have no entry in _labels: looking one up would
        // insert an empty label and wipe the ship's name.
        if (!swatch && slot != "ship") b->set_text(unlocked ? _labels[key] : "? " + _labels[key]);
        if (selected) {
            // The highlight is drawn on a separate box, for plain buttons a copy of the theme's
            // normal one, so the cyan border stays on this button.
            std::shared_ptr<eng::StyleBoxFlat> look =
                swatch ? swatch_box(id)
                       : std::make_shared<eng::StyleBoxFlat>(*std::static_pointer_cast<eng::StyleBoxFlat>(
                             UITheme::build()->stylebox("Button", "normal")));
            look->border_color = UITheme::CYAN;
            look->set_border_width_all(4);
            set_looks(b, look);
        } else if (swatch) {
            // Restores the plain box after an earlier selection. Removing the override instead
            // would let the theme's look hide the colour.
            set_looks(b, swatch_box(id));
        } else {
            for (const char* state : {"normal", "hover", "pressed"}) b->remove_theme_stylebox_override(state);
        }
    }
    if (preview) preview->set_look(am->look, am->companion);
}

void CustomizeScreen::_layout() {
    if (!_margin) return;
    const Vec2 s = size();
    const TouchJoystick::Insets in = TouchJoystick::screen_insets(s);
    // The insets are added to a base margin of 12 at the sides and 10 above and below, so the
    // content stays inside them.
    _margin->set_margins(12 + int(in.left), 10 + int(in.top), 12 + int(in.right), 10 + int(in.bottom));
    // Nearly square screens count as portrait. At 1280 x 720, 1280 exceeds 792, so the halves sit
    // side by side with a preview about 538 wide; at 720 x 1280 they stack, with a preview about
    // 410 high.
    const bool landscape = s.x > 1.1f * s.y;
    _box->set_vertical(!landscape);
    if (landscape) {
        _vp_cont->set_custom_minimum_size({0.42f * s.x, 100});
        _vp_cont->set_h_size_flags(eng::SIZE_FILL);
        _vp_cont->set_v_size_flags(eng::SIZE_FILL);
    } else {
        _vp_cont->set_custom_minimum_size({100, 0.32f * s.y});
        _vp_cont->set_h_size_flags(eng::SIZE_FILL);
        _vp_cont->set_v_size_flags(eng::SIZE_FILL);
    }
}

}  // namespace tv
