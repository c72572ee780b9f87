// The menu layout group: the main menu laid out at four screen sizes, portrait and landscape,
// phone and desktop. Nothing off screen, touch targets of 56 px at least, the multiplayer sheet
// inside the screen, full-screen on a phone and a centred panel on a large screen. The menus are
// built in off-screen views, so they neither rescale the window nor leave for the planet; a
// stand-in token lays them out as for a signed-in player and is put back afterwards.
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/task.h"
#include "engine/ui/gui.h"
#include "engine/ui/scroll_container.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/networking/network_manager.h"
#include "game/ui/main_menu.h"

namespace tv {

namespace {

// Whether the control or one of its ancestors below the menu clips its contents.
bool clipped(const eng::Control* c, const eng::Node* menu) {
    for (const eng::Node* n = c; n && n != menu; n = n->parent())
        if (auto* ctl = dynamic_cast<const eng::Control*>(n); ctl && ctl->clip_contents) return true;
    return false;
}

bool inside(const eng::Rect2& r, const eng::Rect2& screen) {
    const float m = 1.5f;
    return r.position.x >= screen.position.x - m && r.position.y >= screen.position.y - m &&
           r.end().x <= screen.end().x + m && r.end().y <= screen.end().y + m;
}

std::string rect_text(const eng::Rect2& r) {
    return eng::format("(%.0f, %.0f, %.0f, %.0f)", r.position.x, r.position.y, r.size.x, r.size.y);
}

}  // namespace

eng::Task<void> run_menu_layout_group(SelfTest& t) {
    SelfTest::print_line("--- menu : disposition portrait / paysage ---");
    auto* nm = NetworkManager::get();
    const std::string kept_token = nm ? nm->token : "";
    const bool kept_hold = nm && nm->hold_sending;
    // The stand-in token signs the menu in; no request may carry it to the service, whose 401
    // would sign the real account out.
    if (nm) {
        nm->token = "disposition-menu";
        nm->hold_sending = true;
    }
    const eng::IVec2 sizes[] = {{540, 1170}, {1170, 540}, {360, 640}, {1280, 720}};
    for (const eng::IVec2 s : sizes) {
        auto* view = t.add_new_child<eng::GuiView>("MenuView", eng::Vec2(float(s.x), float(s.y)));
        auto* menu = static_cast<MainMenu*>(view->add_child(std::make_unique<MainMenu>()));
        for (int i = 0; i < 4; ++i) co_await eng::next_frame();
        view->gui().layout(true);
        const eng::Rect2 screen{{0, 0}, {float(s.x), float(s.y)}};

        std::vector<std::string> bad;
        menu->walk([&](eng::Node* n) {
            auto* c = dynamic_cast<eng::Control*>(n);
            if (!c || c == menu || !c->is_visible_in_tree() || dynamic_cast<eng::ScrollContainer*>(c)) return;
            const eng::Rect2 r = c->global_rect();
            if (r.size.x <= 0 || r.size.y <= 0 || clipped(c, menu) || inside(r, screen)) return;
            if (bad.size() < 3) bad.push_back(c->name() + " " + rect_text(r));
        });
        std::string listed;
        for (const std::string& b : bad) listed += (listed.empty() ? "" : ", ") + b;
        t.check(bad.empty(), eng::format("menu %dx%d : aucun contrôle hors écran %s", s.x, s.y, listed));

        std::string small;
        for (eng::Button* b : {menu->btn_play, menu->btn_mp, menu->btn_custom, menu->btn_codex, menu->btn_settings})
            if (b && (b->size().x < 56 || b->size().y < 56)) small += (small.empty() ? "" : ", ") + b->text();
        t.check(small.empty(), eng::format("menu %dx%d : zones tactiles >= 56 px %s", s.x, s.y, small));

        AccessKey::_open_mp(*menu, "host");
        co_await eng::next_frame();
        view->gui().layout(true);
        auto* sheet = dynamic_cast<eng::Control*>(AccessKey::_mp_panel(*menu)->get_node("Sheet"));
        const bool shown = AccessKey::_mp_panel(*menu)->is_visible_in_tree() && sheet;
        t.check(shown && inside(sheet->global_rect(), screen),
                eng::format("menu %dx%d : feuille Multijoueur dans l'écran", s.x, s.y));
        const float width = shown ? sheet->global_rect().size.x : 0.0f;
        if (s.x < 900)
            t.check(width >= float(s.x) - 1, eng::format("menu %dx%d : feuille plein écran sur téléphone", s.x, s.y));
        else
            t.check(shown && width < float(s.x) - 100,
                    eng::format("menu %dx%d : panneau centré sur grand écran", s.x, s.y));
        view->queue_free();
        co_await eng::next_frame();
    }
    if (nm) {
        nm->token = kept_token;
        nm->hold_sending = kept_hold;
    }
}

}  // namespace tv
