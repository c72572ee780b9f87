// The main menu's screen. Index of this file, by its "---" section lines:
//   (first)      the backdrop's veil and pictures; start-up, the frame, the phone scale
//   builders     labels, buttons, cards, sheets and fields in the menu's style
//   the screen   the account bar, the actions, the footer, the services' signals
//   layout       resize, the backdrop art, the safe-area insets, the sheets' places
//   refreshes    the account line, the menu's state, the update check
#include "game/ui/main_menu.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <webp/decode.h>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/render/texture.h"
#include "engine/ui/gui.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/interior/interior.h"
#include "game/networking/network_manager.h"
#include "game/networking/update_manager.h"
#include "game/ui/menu_rules.h"
#include "game/ui/touch_joystick.h"
#include "game/ui/ui_theme.h"
#include "game/world/world.h"

namespace tv {

namespace {

using eng::Color;
using eng::Vec2;

// The veil over the backdrop: BG from 0.45 (top) through 0.72 (middle) to 0.97 (bottom).
class Veil : public eng::Control {
public:
    // The veil covers the whole screen, so it leaves mouse events to others.
    Veil() : Control("Veil") { mouse_filter = eng::MouseFilter::Ignore; }
    void draw() override {
        const Vec2 s = size();
        const Color top = UITheme::BG.with_alpha(0.45f), mid = UITheme::BG.with_alpha(0.72f),
                    bottom = UITheme::BG.with_alpha(0.97f);
        // Colours pair with the corners in order: top left, top right, bottom right, bottom left.
        // Both quads use mid at half height, so the two gradients meet without a visible seam.
        draw_polygon({{0, 0}, {s.x, 0}, {s.x, s.y / 2}, {0, s.y / 2}}, {top, top, mid, mid});
        draw_polygon({{0, s.y / 2}, {s.x, s.y / 2}, {s.x, s.y}, {0, s.y}}, {mid, mid, bottom, bottom});
    }
};

// A packaged picture (WebP, PNG or JPEG), or null when it is missing or unreadable.
std::shared_ptr<eng::ImageTexture> packaged_picture(const std::string& rel) {
    const std::string path = eng::fs::res_path(rel);
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::Image img;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int w = 0, h = 0;
    // The WebP header decides the path. Data that is not WebP, or a WebP with a side above 8192,
    // goes to the engine's own loader instead, and only its refusal gives null.
    if (WebPGetInfo(data, bytes.size(), &w, &h) && w > 0 && h > 0 && w <= 8192 && h <= 8192) {
        uint8_t* px = WebPDecodeRGBA(data, bytes.size(), &w, &h);
        if (!px) return nullptr;
        img = eng::Image(w, h);
        // RGBA takes four bytes a pixel, so a 100 by 50 picture copies 20000 bytes. The copy must
        // come before WebPFree, since libwebp allocated the buffer.
        std::copy(px, px + size_t(w) * size_t(h) * 4, img.data().begin());
        WebPFree(px);
    } else if (!img.load_from_memory(data, bytes.size())) {
        return nullptr;
    }
    return std::make_shared<eng::ImageTexture>(std::move(img));
}

void fill_parent(eng::Control* c) { c->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect); }

}  // namespace

MainMenu::MainMenu() : Control("MainMenu") {
    // The world comes from a replaceable factory, so whoever owns the menu can have "play" lead to
    // another scene.
    make_world = [] { return std::make_unique<World>(); };
}

MainMenu::~MainMenu() = default;

// The menu can also sit in a tree below another scene. The window scale, the pass-on options, the
// capture and the update check apply only when it is the scene itself.
bool MainMenu::_is_current_scene() const { return tree() && tree()->current_scene() == this; }

void MainMenu::enter_tree() {
    Control::enter_tree();
    // Entering the tree again must not build a second set of widgets or connect the services
    // twice.
    if (_built) return;
    set_theme(UITheme::build());
    fill_parent(this);
    GameManager* gm = GameManager::get();
    const bool current = _is_current_scene();
    if (current && gm) {
        for (const std::string& option : PASS_ON_OPTIONS)
            if (gm->has_user_arg(option)) {
                // Set although no widget exists, so that entering again does not start over. This
                // path leaves before the theme's widgets are built, which is why the refreshes
                // test a widget pointer besides _built.
                _built = true;
                _go_to_world();
                return;
            }
    }
    if (gm && gm->story_mode) gm->set_story_mode(false);
    _capture = current && gm && gm->has_user_arg(SHOT_OPTION);
    // The capture's account is put in place before the build and before the signals are connected,
    // so the first refresh already reads this user. Sending is held before the token is set.
    if (_capture) {
        if (auto* nm = NetworkManager::get()) {
            nm->hold_sending = true;
            nm->token = SHOT_TOKEN;
            nm->user = eng::Variant::object({{"username", "orlene"}, {"name", "Orlène"}});
        }
    }
    _build();
    // The refreshes below return at once while _built is false, and they use widgets without
    // checking each one, so the flag goes up exactly between the build and the first refresh.
    _built = true;
    if (_capture) {
        const UpwardHooks& h = UpwardHooks::get();
        if (h.make_menu_capture) add_child(h.make_menu_capture());
    }
    _connect_services();
    if (current) {
        // Kept before _phone_scale changes it: this value is both the base for the phone scale and
        // what exit_tree puts back.
        _prev_scale = eng::Gui::for_tree(*tree()).content_scale();
        _phone_scale();
    }
    _on_resize();
    _refresh();
    _refresh_account();
    auto* nm = NetworkManager::get();
    const bool signed_in = nm && nm->is_logged_in();
    // The sign-in sheet opens by itself only on the first signed-out visit, as the flag lives in
    // GameManager and outlasts this menu. Without a GameManager it opens on each build. This
    // follows _refresh_account, which never shows the sheet, only hides it.
    _login_sheet->set_visible(!signed_in && !(gm && gm->sign_in_offered));
    if (!signed_in && gm) gm->sign_in_offered = true;
    _maybe_check();
    // _refresh_account has just disabled the button for a signed-out player, in which case the
    // focus is not forced onto it.
    if (btn_play && !btn_play->disabled()) btn_play->grab_focus();
    // The screen before may have held the mouse (a room, the flight, the outside view).
    if (!Interior::headless_display()) eng::Input::get().set_mouse_mode(eng::Input::MouseMode::Visible);
}

void MainMenu::exit_tree() {
    // This step needs the tree, so it runs ahead of the base class's exit. A scale of zero or less
    // means that none was recorded.
    if (_is_current_scene() && _prev_scale > 0) eng::Gui::for_tree(*tree()).set_content_scale(_prev_scale);
    Control::exit_tree();
}

void MainMenu::_go_to_world() {
    if (!tree()) return;
    // An emptied factory falls back to the standard world.
    tree()->change_scene(make_world ? make_world() : std::make_unique<World>());
}

void MainMenu::process(double dt) {
    if (!_built) return;
    if (_is_current_scene()) {
        const Vec2 window = eng::Gui::for_tree(*tree()).size();
        // _phone_scale records the size it worked from, so the scale is computed again only after
        // the window's size differs from that record.
        if (window != _seen_window) _phone_scale();
    }
    if (!_art || !_art->texture()) return;
    _t += dt;
    // The zoom swings between 1.11 and 1.17 while the picture drifts by up to 18 sideways and 12
    // up or down. Scaled about its centre, a 1280 wide picture overhangs by at least 70 on each
    // side (1280 * 0.11 / 2), so the drift does not bare an edge. Raising the drift or lowering
    // the zoom needs this sum again.
    const float s = 1.14f + 0.03f * std::sin(0.12f * float(_t));
    _art->set_scale({s, s});
    _art->set_position({18.0f * std::sin(0.08f * float(_t)), 12.0f * std::cos(0.06f * float(_t))});
}

void MainMenu::_phone_scale() {
    if (!tree()) return;
    eng::Gui& gui = eng::Gui::for_tree(*tree());
    _seen_window = gui.size();
    // The scale is derived from the one found on entry, not from the current one, so repeated
    // calls do not multiply up.
    gui.set_content_scale(MenuRules::phone_scale(int(_seen_window.x), int(_seen_window.y), _prev_scale));
}

// --- builders ---

std::unique_ptr<eng::Label> MainMenu::_label(const std::string& text, int size, Color color) {
    auto l = std::make_unique<eng::Label>(text);
    l->add_theme_font_size_override("font_size", size);
    l->add_theme_color_override("font_color", color);
    return l;
}

// An empty action leaves the button unconnected. The size and font set here are defaults that
// callers override on the returned button, as the play button does with a height of 80.
std::unique_ptr<eng::Button> MainMenu::_button(const std::string& text, std::function<void()> action, float min_width) {
    auto b = std::make_unique<eng::Button>(text);
    b->set_custom_minimum_size({min_width, 56});
    b->add_theme_font_size_override("font_size", 20);
    b->set_focus_mode(eng::FocusMode::All);
    if (action) b->pressed.connect(this, std::move(action));
    return b;
}

// A button restyled for the grid: expanding horizontally lets the cards of a row share its width.
// Hover and press differ from the normal look only by the border's opacity, 0.8 against 0.35.
std::unique_ptr<eng::Button> MainMenu::_card(const std::string& text, std::function<void()> action) {
    auto b = _button(text, std::move(action), 0);
    b->set_custom_minimum_size({0, 72});
    b->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    const Color bg = UITheme::PANEL.with_alpha(0.88f);
    b->add_theme_stylebox_override("normal", UITheme::box(bg, UITheme::CYAN.with_alpha(0.35f), 12, 12));
    b->add_theme_stylebox_override("hover", UITheme::box(bg, UITheme::CYAN.with_alpha(0.8f), 12, 12));
    b->add_theme_stylebox_override("pressed", UITheme::box(bg, UITheme::CYAN.with_alpha(0.8f), 12, 12));
    return b;
}

// Makes a hidden sheet covering the screen and returns pointers to its root, title and content
// column, all owned by the tree under this menu. The caller adds its own widgets to the content.
// Being listed in _sheets is what lets _layout_sheets place the sheet and _show_sheet close it.
MainMenu::Sheet MainMenu::_panel(const std::string& title) {
    Sheet s;
    auto* root = add_new_child<eng::Control>("SheetRoot");
    fill_parent(root);
    // Stops the mouse at the sheet, so the menu's buttons beneath it cannot be pressed through the
    // dimmed area.
    root->set_mouse_filter(eng::MouseFilter::Stop);
    root->hide();
    auto* dim = root->add_new_child<eng::ColorRect>(UITheme::BG.with_alpha(0.8f), "Dim");
    fill_parent(dim);
    // _layout_sheets finds this panel by the name "Sheet", so the two must change together.
    auto* panel = root->add_new_child<eng::PanelContainer>("Sheet");
    auto* column = panel->add_new_child<eng::VBoxContainer>();
    column->add_theme_constant_override("separation", 10);
    // The raw pointer is enough here because the button is a descendant of the root it hides. It
    // is added above the scroll area, so it stays in reach however long the content is.
    auto back = _button("‹ Retour", [root] { root->hide(); }, 150);
    back->set_name("Back");
    back->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
    column->add_child(std::move(back));
    auto* scroll = column->add_new_child<eng::ScrollContainer>();
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    s.content = scroll->add_new_child<eng::VBoxContainer>("Content");
    s.content->add_theme_constant_override("separation", 12);
    s.content->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    s.title = static_cast<eng::Label*>(s.content->add_child(_label(title, 24, UITheme::CYAN)));
    s.title->set_autowrap(true);
    s.root = root;
    _sheets.push_back(root);
    return s;
}

std::unique_ptr<eng::LineEdit> MainMenu::_field(const std::string& placeholder, const std::string& text) {
    auto f = std::make_unique<eng::LineEdit>();
    f->set_placeholder(placeholder);
    f->set_text(text);
    f->set_custom_minimum_size({0, 52});
    return f;
}

void MainMenu::_show_sheet(eng::Control* sheet) {
    // At most one listed sheet is left visible. A null pointer, or a control that is not in the
    // list, closes them all.
    for (eng::Control* s : _sheets) s->set_visible(s == sheet);
}

// --- the screen ---

void MainMenu::_build() {
    // Layers are added from back to front: plain colour, picture, veil, the menu's content, then
    // the sheets. A widget meant to lie over the menu has to be added after the margin container.
    auto* bg = add_new_child<eng::ColorRect>(UITheme::BG, "Background");
    fill_parent(bg);
    auto* clip = add_new_child<eng::Control>("ArtClip");
    fill_parent(clip);
    // The picture is drawn larger than the screen and moves, so whatever passes the edges is cut
    // here.
    clip->set_clip_contents(true);
    clip->set_mouse_filter(eng::MouseFilter::Ignore);
    // Starts without a texture, because the choice between the two pictures needs the final size;
    // _on_resize makes it through _set_art.
    _art = clip->add_new_child<eng::TextureRect>(nullptr, "Art");
    fill_parent(_art);
    _art->set_expand_mode(eng::TextureRect::ExpandMode::IgnoreSize);
    _art->set_stretch_mode(eng::TextureRect::StretchMode::KeepAspectCovered);
    _art->set_mouse_filter(eng::MouseFilter::Ignore);
    fill_parent(add_new_child<Veil>());

    _margin = add_new_child<eng::MarginContainer>("Margin");
    fill_parent(_margin);
    auto* column = _margin->add_new_child<eng::VBoxContainer>();
    column->add_theme_constant_override("separation", 10);
    _build_account_bar(column);
    // Only the middle part scrolls. The account bar before it and the footer after it are children
    // of the outer column and stay in view on a short screen.
    auto* scroll = column->add_new_child<eng::ScrollContainer>("Scroll");
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // Begins as a row; _on_resize turns it into a column when the screen is not in landscape.
    _main = scroll->add_new_child<eng::BoxContainer>(false, "Main");
    _main->add_theme_constant_override("separation", 24);
    _main->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    _main->set_v_size_flags(eng::SIZE_EXPAND_FILL);

    auto* brand = _main->add_new_child<eng::VBoxContainer>("Brand");
    brand->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    brand->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    brand->set_alignment(eng::BoxContainer::Alignment::Center);
    auto* logo = static_cast<eng::Label*>(brand->add_child(_label("TESSAROVEN", 46, UITheme::CYAN)));
    logo->set_horizontal_alignment(eng::HAlign::Center);
    auto* tag = static_cast<eng::Label*>(
        brand->add_child(_label("VEVAZUDEVARU · EXPLORATION SCIENTIFIQUE", 14, UITheme::TURQ)));
    tag->set_horizontal_alignment(eng::HAlign::Center);
    tag->set_autowrap(true);
    _build_actions(_main);
    _build_footer(column);

    // _refresh_account uses widgets of the login, multiplayer and settings parts without null
    // checks, so all the sheets are built here at once rather than when first opened.
    _build_login_sheet();
    _build_update_sheet();
    _build_mp_sheet();
    _build_settings_sheet();
}

void MainMenu::_build_account_bar(eng::VBoxContainer* column) {
    auto* bar = column->add_new_child<eng::PanelContainer>("AccountBar");
    bar->add_theme_stylebox_override("panel",
                                     UITheme::box(UITheme::PANEL.with_alpha(0.85f), UITheme::CYAN.with_alpha(0.25f), 14, 8));
    auto* row = bar->add_new_child<eng::HBoxContainer>();
    row->add_theme_constant_override("separation", 12);
    auto* avatar = row->add_new_child<eng::PanelContainer>("Avatar");
    avatar->set_custom_minimum_size({48, 48});
    avatar->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    avatar->add_theme_stylebox_override("panel", UITheme::box(UITheme::PANEL_2, UITheme::TURQ, 24, 0, 2));
    // The texts of this bar are placeholders until _refresh_account fills in the initials, the
    // name and the state.
    _acct_initials = static_cast<eng::Label*>(avatar->add_child(_label("?", 20, UITheme::TURQ)));
    _acct_initials->set_horizontal_alignment(eng::HAlign::Center);
    _acct_initials->set_vertical_alignment(eng::VAlign::Center);
    auto* names = row->add_new_child<eng::VBoxContainer>();
    names->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    names->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    names->add_theme_constant_override("separation", 0);
    _acct_name = static_cast<eng::Label*>(names->add_child(_label("", 18)));
    // A long name is shortened with an ellipsis instead of pushing the button out of the bar.
    _acct_name->set_ellipsis(true);
    _acct_state = static_cast<eng::Label*>(names->add_child(_label("", 14, UITheme::MUTED)));
    // One button serves both directions: _refresh_account swaps its caption with the sign-in
    // state, and the action is the same call either way.
    auto btn = _button("Se déconnecter", [this] { _acct_action(); }, 0);
    btn->add_theme_font_size_override("font_size", 15);
    btn->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    _acct_btn = static_cast<eng::Button*>(row->add_child(std::move(btn)));
}

void MainMenu::_build_actions(eng::BoxContainer* main) {
    auto* actions = main->add_new_child<eng::VBoxContainer>("Actions");
    actions->add_theme_constant_override("separation", 12);
    actions->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    actions->set_v_size_flags(eng::SIZE_SHRINK_END);
    actions->set_custom_minimum_size({300, 0});

    auto play = _button("Jouer", [this] { _play(); }, 0);
    play->set_custom_minimum_size({0, 80});
    play->add_theme_font_size_override("font_size", 28);
    play->add_theme_stylebox_override("normal", UITheme::box(UITheme::CYAN, UITheme::TRANSPARENT, 14, 12));
    play->add_theme_stylebox_override("hover", UITheme::box(UITheme::CYAN, UITheme::TRANSPARENT, 14, 12));
    play->add_theme_stylebox_override("pressed", UITheme::box(UITheme::TURQ, UITheme::TRANSPARENT, 14, 12));
    // The button is disabled for as long as nobody is signed in, so this look is a regular sight
    // and needs its own box and font colour.
    play->add_theme_stylebox_override("disabled", UITheme::box(UITheme::PANEL_2.with_alpha(0.9f),
                                                               UITheme::CYAN.with_alpha(0.2f), 14, 12));
    // The fill is bright, so the text takes the dark background colour in each enabled state. The
    // focus colour matters too, since enter_tree gives this button the focus.
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"})
        play->add_theme_color_override(name, UITheme::BG);
    play->add_theme_color_override("font_disabled_color", UITheme::MUTED);
    btn_play = static_cast<eng::Button*>(actions->add_child(std::move(play)));

    _play_hint = static_cast<eng::Label*>(actions->add_child(_label("", 14, UITheme::WARN)));
    _play_hint->set_autowrap(true);
    _play_hint->set_horizontal_alignment(eng::HAlign::Center);

    _cards = actions->add_new_child<eng::GridContainer>("Cards");
    _cards->set_columns(2);
    _cards->add_theme_constant_override("h_separation", 10);
    _cards->add_theme_constant_override("v_separation", 10);
    btn_mp = static_cast<eng::Button*>(_cards->add_child(_card("Multijoueur", [this] { _open_mp("shared"); })));
    // Controls in this list are shown only while signed in; _refresh_account goes through it.
    _mp_buttons.push_back(btn_mp);
    btn_custom = static_cast<eng::Button*>(_cards->add_child(_card("Personnaliser", [this] { _open_customize(); })));
    btn_codex = static_cast<eng::Button*>(_cards->add_child(_card("Codex", [this] { _open_codex(); })));
    btn_settings = static_cast<eng::Button*>(_cards->add_child(_card("Paramètres", [this] { _toggle_settings(); })));

    auto* save = SaveManager::get();
    // The save is looked up once, here, and the answer decides both story buttons. With a save,
    // the first button passes false and the second appears to pass true; without one, the first
    // passes true itself and the second stays hidden. Without a SaveManager the menu acts as if
    // there were no save.
    _story_save_at_build = save && save->has_story_save();
    btn_story = static_cast<eng::Button*>(
        actions->add_child(_button("Solo — Histoire", [this] { _play_story(!_story_save_at_build); }, 0)));
    btn_story_new = static_cast<eng::Button*>(
        actions->add_child(_button("Nouvelle histoire", [this] { _play_story(true); }, 0)));
    btn_story_new->set_visible(_story_save_at_build);
}

void MainMenu::_build_footer(eng::VBoxContainer* column) {
    // A row on wide screens; on narrow ones the lines above their buttons.
    _footer = column->add_new_child<eng::BoxContainer>(false, "Footer");
    _footer->add_theme_constant_override("separation", 12);
    auto* lines = _footer->add_new_child<eng::VBoxContainer>();
    lines->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    lines->add_theme_constant_override("separation", 0);
    auto* um = UpdateManager::get();
    // The version is read only here, as no refresh touches this label.
    auto version = _label(um ? um->version_label() : "", 14, UITheme::MUTED);
    version->set_name("Version");
    lines->add_child(std::move(version));
    _server = static_cast<eng::Label*>(lines->add_child(_label("", 14, UITheme::MUTED)));
    _status = static_cast<eng::Label*>(lines->add_child(_label("", 14, UITheme::MUTED)));
    _status->set_autowrap(true);
    auto* buttons = _footer->add_new_child<eng::HBoxContainer>("FooterButtons");
    buttons->add_theme_constant_override("separation", 12);
    buttons->set_alignment(eng::BoxContainer::Alignment::End);
    buttons->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    auto update = _button("Mettre à jour", [this] { _open_update(); }, 0);
    update->add_theme_color_override("font_color", UITheme::TURQ);
    // A long offer ("Mise à jour obligatoire · v…") is cut rather than widening a phone's screen.
    update->set_clip_text(true);
    btn_update = static_cast<eng::Button*>(buttons->add_child(std::move(update)));
    btn_quit = static_cast<eng::Button*>(buttons->add_child(_button("Quitter", [this] {
        if (tree()) tree()->quit();
    }, 110)));
}

void MainMenu::_connect_services() {
    if (auto* um = UpdateManager::get()) {
        // The handlers reach into the widgets, so they are connected after the build. The result
        // passed along is ignored because _refresh reads the manager's own info.
        um->check_finished.connect(this, [this](const eng::Variant&) { _refresh(); });
        um->download_progress.connect(this, [this](int64_t d, int64_t t) { _on_progress(d, t); });
        um->download_finished.connect(this, [this](bool ok, const std::string& m) { _on_downloaded(ok, m); });
    }
    if (auto* nm = NetworkManager::get()) {
        // Signing in or out changes the footer's server line as much as the account bar.
        nm->logged_in.connect(this, [this](const eng::Variant&) {
            _refresh_account();
            _refresh();
        });
        nm->logged_out.connect(this, [this] {
            _refresh_account();
            _refresh();
            // Signing out closes whatever sheet was open, since _show_sheet leaves only the login
            // sheet visible.
            _show_sheet(_login_sheet);
        });
        // The new status value is not used; both refreshes ask the manager again for the signed-in
        // and online states.
        nm->status_changed.connect(this, [this](int) {
            _refresh_account();
            _refresh();
        });
        nm->login_failed.connect(this, [this](const std::string& k, const std::string& m, int r) {
            _on_login_failed(k, m, r);
        });
    }
    resized.connect(this, [this] { _on_resize(); });
}

// --- layout ---

void MainMenu::_on_resize() {
    if (!_margin) return;
    const Vec2 s = size();
    const TouchJoystick::Insets in = _insets();
    // The screen's insets are added to the base margins: an inset of 44 at the top gives 12 + 44 =
    // 56.
    _margin->set_margins(16 + int(in.left), 12 + int(in.top), 16 + int(in.right), 10 + int(in.bottom));
    const bool wide = MenuRules::landscape(s);
    _main->set_vertical(!wide);
    // The footer follows the width alone, not the orientation: a landscape window 600 wide has its
    // main part in a row but its footer stacked.
    _footer->set_vertical(s.x < 640.0f);
    _set_art(wide);
    // The pivot must follow the size, because the zoom in process() relies on growing evenly from
    // the centre.
    if (_art) _art->set_pivot_offset(s / 2.0f);
    _layout_sheets();
    // The width of the update button depends on the screen's width, so the texts are refreshed
    // after the layout.
    _refresh();
}

void MainMenu::_set_art(bool landscape) {
    // Reading and decoding a picture is slow, so a resize within the same orientation keeps the
    // current one. When no picture could be loaded, the texture stays null and the next resize
    // tries again.
    if (_art->texture() && landscape == _landscape_art) return;
    _landscape_art = landscape;
    _art->set_texture(packaged_picture(landscape ? ART_LANDSCAPE : ART_PORTRAIT));
}

TouchJoystick::Insets MainMenu::_insets() const { return TouchJoystick::screen_insets(size()); }

void MainMenu::_layout_sheets() {
    const Vec2 s = size();
    const bool phone = MenuRules::phone_sheet(s.x);
    // Only the height of this rectangle is used below; the width is fixed at 600 by the offsets of
    // -300 and 300.
    const eng::Rect2 centred = MenuRules::centred_sheet(s);
    for (eng::Control* root : _sheets) {
        auto* panel = static_cast<eng::Control*>(root->get_node("Sheet"));
        if (phone) {
            // On a phone the sheet fills the screen, background included, and the insets go into
            // the content margins, so just the contents keep clear of the screen's edges.
            fill_parent(panel);
            const TouchJoystick::Insets in = _insets();
            auto look = UITheme::box(UITheme::BG, UITheme::TRANSPARENT, 0, 16);
            look->set_content_margin(eng::SIDE_LEFT, 16 + int(in.left));
            look->set_content_margin(eng::SIDE_RIGHT, 16 + int(in.right));
            look->set_content_margin(eng::SIDE_TOP, 12 + int(in.top));
            look->set_content_margin(eng::SIDE_BOTTOM, 12 + int(in.bottom));
            panel->add_theme_stylebox_override("panel", look);
        } else {
            // With the anchors in the centre, offsets count from the middle: a height of 500 spans
            // -250 to 250. Both branches set anchors, offsets and box in full, so a sheet that
            // changes from one form to the other keeps nothing of the former.
            panel->set_anchors_preset(eng::LayoutPreset::Center);
            panel->set_offset(eng::SIDE_LEFT, -300);
            panel->set_offset(eng::SIDE_RIGHT, 300);
            panel->set_offset(eng::SIDE_TOP, -centred.size.y / 2);
            panel->set_offset(eng::SIDE_BOTTOM, centred.size.y / 2);
            panel->add_theme_stylebox_override("panel",
                                               UITheme::box(UITheme::PANEL, UITheme::CYAN.with_alpha(0.35f), 14, 20));
        }
    }
    // Comes after the loop, when each sheet already has its new place and look.
    layout_changed();
}

// --- refreshes ---

void MainMenu::_refresh_account() {
    if (!_built || !_acct_name) return;
    auto* nm = NetworkManager::get();
    const bool in = nm && nm->is_logged_in();
    const bool online = nm && nm->is_online();
    const std::string name = in ? MenuRules::display_name(nm->user) : "";
    _acct_name->set_text(in ? name : "Non connecté");
    _acct_initials->set_text(in ? MenuRules::initials(name) : "?");
    // Being online counts only together with a signed-in account; otherwise the state reads as
    // offline.
    _acct_state->set_text(in && online ? "● En ligne" : "● Hors ligne");
    _acct_state->add_theme_color_override("font_color", in && online ? UITheme::TURQ : UITheme::MUTED);
    _acct_btn->set_text(in ? "Se déconnecter" : "Se connecter");
    // Signing in closes the sheet, but being signed out does not open it here: this runs on each
    // status change and would bring back a sheet the player has closed.
    if (in) _login_sheet->hide();
    _login_box->set_visible(!in);
    _account_label->set_text(in ? "Connecté : " + eng::get_string(nm->user, "username", "joueur") : "Non connecté");
    _btn_logout->set_visible(in);
    // The last error may outlive its cause, so it is shown only while offline.
    _net_msg->set_text(nm && !nm->last_error.empty() && !online ? nm->last_error : "");
    btn_play->set_disabled(!in);
    btn_codex->set_disabled(!in);
    for (eng::Control* b : _mp_buttons) b->set_visible(in);
    if (!in) _mp_panel->hide();
    _play_hint->set_visible(!in);
    _play_hint->set_text(in ? "" : "Connectez-vous pour jouer.");
    if (in) _login_msg->set_text("");
    if (!in) btn_update->hide();
    // Each change of account or status is another chance to look for updates; _maybe_check itself
    // decides whether one is due.
    _maybe_check();
}

void MainMenu::_refresh() {
    if (!_built || !_server) return;
    auto* nm = NetworkManager::get();
    auto* um = UpdateManager::get();
    const bool in = nm && nm->is_logged_in();
    const bool online = nm && nm->is_online();
    _server->set_text(!in ? "Serveur : non connecté" : online ? "Serveur : en ligne" : "Serveur : hors ligne");
    const bool available = um && um->can_update() && um->update_available();
    btn_update->set_visible(available);
    if (available) {
        const bool mandatory = eng::get_bool(um->info, "mandatory");
        const std::string latest = MenuRules::text_of(um->info, "latest", "");
        btn_update->set_text(std::string(mandatory ? "Mise à jour obligatoire " : "Mettre à jour ") + "· v" + latest);
        btn_update->add_theme_color_override("font_color", mandatory ? UITheme::WARN : UITheme::TURQ);
        // Its whole text when there is room beside "Quitter" and the margins.
        const auto font = btn_update->get_theme_font();
        // Width of the text at the button's font size of 20 plus 28 for padding, or 200 when no
        // font is at hand. The size here has to match the one in _button.
        const float text_w = font ? font->string_width(btn_update->text(), 20) + 28.0f : 200.0f;
        // What is left of the width after two margins of 16, the 110 of the quit button and the
        // gap of 12: a screen 360 wide leaves 206, so a text needing 300 is clipped there. The
        // floor of 56 keeps the button usable on very narrow screens.
        const float room = std::max(size().x - 32.0f - 110.0f - 12.0f, 56.0f);
        btn_update->set_custom_minimum_size({std::min(text_w, room), 56});
        _status->set_text("Version " + latest + " disponible");
    } else if (!um || um->info.empty()) {
        _status->set_text(in && !online ? "Hors ligne : jeu disponible, mises à jour non vérifiées" : "");
    } else {
        _status->set_text("Jeu à jour");
    }
}

void MainMenu::_maybe_check() {
    auto* gm = GameManager::get();
    // A capture run makes no request, nor does a menu that is not the current scene or a start
    // with the no-network option.
    if (_capture || !_is_current_scene() || (gm && gm->has_user_arg("--tv-no-net"))) return;
    auto* um = UpdateManager::get();
    // Info that is already filled stops further checks, which matters because _refresh_account
    // calls this each time.
    if (!um || !um->can_update() || !um->info.empty()) return;
    // Shown until check_finished triggers _refresh, which writes the outcome over it; hence it is
    // set before the check starts.
    _status->set_text("Recherche de mises à jour…");
    um->check();
}

}  // namespace tv
