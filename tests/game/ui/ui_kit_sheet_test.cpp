// A sample sheet of the kit's widgets and every drawn icon, rendered headless for a look.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"
#include "game/ui/ui_icon.h"
#include "game/ui/ui_kit.h"
#include "tests/engine/ui/gl_canvas.h"
#include "tests/support/test_support.h"

namespace {

using eng::Control;
using eng::Vec2;
using tv::UIIcon;
using tv::UIKit;

// The icon row draws one icon for each name, and the sheet's cards use the first three, so the
// list needs at least three entries. A new name must also draw over ten pixels in its colour,
// "inconnu" included, or the pixel check below fails.
const char* const KINDS[] = {"fauna", "flora", "minerals", "materials", "biomes", "anomalies",
                             "structures", "recipes", "technologies", "item", "inconnu"};

// Adds 19 icons in two rows: 11 from KINDS, then three special looks and five rarity gems. The
// floor on the icon count at the end of the test depends on this sum.
void add_icon_rows(eng::VBoxContainer* page) {
    auto* icons = page->add_new_child<eng::HBoxContainer>();
    icons->add_theme_constant_override("separation", 10);
    for (const char* kind : KINDS) icons->add_new_child<UIIcon>(kind, UIKit::CYAN);
    auto* looks = page->add_new_child<eng::HBoxContainer>();
    looks->add_theme_constant_override("separation", 10);
    auto* dark = looks->add_new_child<UIIcon>("fauna");
    // A silhouette ignores the icon's own colour, so the pixel check looks for UIIcon::SILHOUETTE
    // on this one.
    dark->silhouette = true;
    auto* half = looks->add_new_child<UIIcon>("technologies", UIKit::WARN);
    half->reveal = 0.5f;
    auto* plain = looks->add_new_child<UIIcon>("anomalies", UIKit::TURQ, Vec2(14, 14));
    plain->plain = true;
    plain->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    for (const char* rarity : {"common", "uncommon", "rare", "epic", "legendary"}) {
        auto* gem = looks->add_new_child<UIIcon>("item", UIKit::rarity_color(rarity), Vec2(40, 40));
        gem->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    }
}

// The tree owns the whole sheet and the returned pointer is borrowed. The panel leaves 16 pixels
// free on each side of the canvas: 16 + 968 + 16 = 1000 wide and 16 + 728 + 16 = 760 high.
Control* build_sheet(eng::SceneTree& tree) {
    auto* root = tree.root()->add_new_child<eng::PanelContainer>();
    root->set_theme(UIKit::build());
    root->set_position({16, 16});
    root->set_size({968, 728});
    auto* page = root->add_new_child<eng::VBoxContainer>();
    page->add_theme_constant_override("separation", UIKit::GAP);
    page->add_child(UIKit::header("Codex", "Fermer", nullptr));
    // An entry is an id, a text, then an optional icon kind and an optional count. "quests" has no
    // icon, so the row mixes plain tabs with icon tabs.
    page->add_child(UIKit::tabs(eng::parse_json(R"([["all", "Tout"], ["fauna", "Faune", "fauna", 12],
        ["flora", "Flore", "flora", 3], ["minerals", "Minéraux", "minerals"], ["quests", "Quêtes"]])"),
                                "fauna", nullptr));
    // The count is the fourth field, so a chip with a count but no icon kind needs the empty
    // string as a placeholder.
    page->add_child(UIKit::chips(eng::parse_json(R"([["all", "Tout", "", 42], ["fauna", "Faune", "fauna", 12],
        ["flora", "Flore"]])"), "fauna", nullptr));
    auto* buttons = page->add_new_child<eng::HBoxContainer>();
    buttons->add_theme_constant_override("separation", UIKit::GAP);
    buttons->add_child(UIKit::primary("Fabriquer", nullptr));
    buttons->add_child(UIKit::primary("Indisponible", nullptr, true));
    buttons->add_child(UIKit::secondary("Annuler", nullptr));
    // Ownership passes to the row here, and the returned pointer is what discreet() then styles.
    auto* quiet = static_cast<eng::Button*>(buttons->add_child(std::make_unique<eng::Button>("Discret")));
    UIKit::discreet(quiet);
    for (const char* rarity : {"common", "uncommon", "rare", "epic", "legendary"}) {
        auto* pill = static_cast<Control*>(buttons->add_child(UIKit::rarity_pill(rarity)));
        pill->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    }
    add_icon_rows(page);

    auto grid = UIKit::grid();
    for (int i = 0; i < 3; ++i) {
        auto content = std::make_unique<eng::VBoxContainer>();
        content->add_child(std::make_unique<UIIcon>(KINDS[i], UIKit::CYAN, Vec2(48, 48)));
        content->add_child(UIKit::label(std::string("Carte ") + char('A' + i)));
        // Only the middle card, i == 1, is built as selected, so both looks appear side by side.
        auto card = UIKit::card(std::move(content), {150, 110}, i == 1, UIKit::CYAN, nullptr);
        grid->add_child(UIKit::overlay(std::move(card), UIKit::pill(std::to_string(i + 1), UIKit::TURQ)));
    }
    auto detail = UIKit::detail_panel();
    auto section = UIKit::section_box("Détails");
    // The list lives inside section.box, so its pointer is good only while the box exists. The
    // rows go in before the box is moved into the detail panel.
    section.list->add_child(UIKit::table_row("Habitat", "Forêts humides et rives des lacs, surtout la nuit", true));
    section.list->add_child(UIKit::table_row("Rareté", "Peu commun", false));
    section.list->add_child(UIKit::bar(0.6, 1.0));
    section.list->add_child(UIKit::empty_state("Aucune découverte pour le moment."));
    detail->add_child(std::move(section.box));
    auto split = UIKit::split(UIKit::scroll(std::move(grid)), std::move(detail), true);
    split->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    page->add_child(std::move(split));
    return root;
}

TEST(UIKitSheet, RendersEveryWidgetAndIcon) {
    uitest::GlCanvas canvas(1000, 760);
    ASSERT_TRUE(canvas.ok()) << "no GL 3.3 context";
    eng::SceneTree tree;
    // The interface has the same size as the canvas, so a control's global rectangle can be used
    // directly as pixel coordinates in the image.
    eng::Gui::for_tree(tree).set_size({1000, 760});
    Control* sheet = build_sheet(tree);
    canvas.clear(0.02f, 0.03f, 0.05f);
    eng::ui::draw_canvas(tree, canvas.width(), canvas.height());
    eng::ui::draw_canvas(tree, canvas.width(), canvas.height());
    eng::Image img = canvas.read();
    ASSERT_TRUE(img.save_png(tvtest::output_dir("ui_kit") + "/sheet.png"));

    // Every icon put something of its own colour (or the silhouette's) on screen.
    int icons = 0;
    sheet->walk([&](eng::Node* n) {
        auto* icon = dynamic_cast<UIIcon*>(n);
        if (!icon) return;
        ++icons;
        eng::Rect2 r = icon->global_rect();
        eng::Color want = icon->silhouette ? UIIcon::SILHOUETTE : icon->color;
        int hits = 0;
        for (int y = int(r.position.y); y < int(r.end().y); ++y)
            for (int x = int(r.position.x); x < int(r.end().x); ++x) {
                eng::Rgba8 p = img.get_pixel(x, y);
                // The three channel differences are added up: a pixel off by 8, 8 and 7 scores 23
                // and counts, while 8, 8 and 8 scores 24 and does not. Colour channels run from 0
                // to 1, hence the factor of 255.
                if (std::abs(p.r - want.r * 255) + std::abs(p.g - want.g * 255) + std::abs(p.b - want.b * 255) < 24)
                    ++hits;
            }
        EXPECT_GT(hits, 10) << icon->kind;
    });
    // 11 kinds, 3 looks, 5 gems and 3 cards make 22. The icon tabs add more, so this is a floor
    // and not an exact count.
    EXPECT_GE(icons, 22);
}

}  // namespace
