/*
 * Plays keys, typed text and mouse events into a text field through the tree's input dispatch,
 * then checks its text, selection, caret and the clipboard. The fixture gives each test a fresh
 * tree with one focused field, while the cases inside a test reuse that field and reset it
 * themselves. Columns and caret positions count characters, not bytes, which matters for the
 * accented texts. The helpers turn a step or a column into the events and window points that the
 * field receives.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <string>
#include <vector>

#include "engine/input/clipboard.h"
#include "engine/ui/font.h"
#include "engine/ui/gui.h"
#include "engine/ui/line_edit.h"

namespace {

using namespace eng;
using T = InputEvent::Type;

// A key with its modifiers, or typed text when text is set.
struct Step {
    int scancode = 0;
    uint16_t mods = KMOD_NONE;
    std::string text;
};
Step key(int scancode, uint16_t mods = KMOD_NONE) { return {scancode, mods, ""}; }
Step typed(std::string text) { return {0, KMOD_NONE, std::move(text)}; }
Step shift(int scancode) { return key(scancode, KMOD_LSHIFT); }
// Shortcuts are sent as physical keys with a modifier and no text event, so the letter is not
// typed as well.
Step ctrl(int scancode) { return key(scancode, KMOD_LCTRL); }

class TextField : public ::testing::Test {
protected:
    SceneTree tree;
    LineEdit* field = nullptr;

    void SetUp() override {
        Gui::for_tree(tree).set_size({800, 600});
        field = tree.root()->add_new_child<LineEdit>();
        field->set_position({20, 20});
        field->set_size({400, 40});
        // One frame lays the field out, so that mouse points computed from its position are right.
        tree.advance(1.0 / 60.0);
        // Keys and text go to the focused control, so without this the steps would not reach the
        // field.
        field->grab_focus();
    }
    // The event is copied, so whatever dispatching marks on it does not reach the caller's.
    void send(InputEvent ev) { tree.dispatch_input(ev); }
    void play(const Step& s) {
        InputEvent ev;
        // Text arrives as an event of its own, with no key press or release around it.
        if (!s.text.empty()) {
            ev.type = T::Text;
            ev.text = s.text;
            return send(ev);
        }
        ev.type = T::Key;
        ev.physical = s.scancode;
        ev.modifiers = s.mods;
        ev.pressed = true;
        // A step is a full stroke, press then release; an action that also ran on release would
        // show up as done twice.
        send(ev);
        ev.pressed = false;
        ev.handled = false;
        send(ev);
    }
    void mouse(T type, Vec2 p, bool pressed = false, bool double_click = false) {
        InputEvent ev;
        ev.type = type;
        ev.button = 1;
        ev.x = p.x;
        ev.y = p.y;
        ev.pressed = pressed;
        ev.double_click = double_click;
        send(ev);
    }
    // The window point of the gap before a column of the field's text.
    Vec2 before_column(int column) {
        auto font = field->get_theme_font();
        const int size = field->get_theme_font_size();
        const std::string& t = field->text();
        std::string head = t.substr(0, t.size());
        size_t bytes = 0;
        for (int i = 0; i < column && bytes < t.size(); ++i) {
            // Steps over one character: its first byte, then the UTF-8 continuation bytes, whose
            // top bits are 10. In "été", column 1 is byte 2 and column 3 is byte 5. A column past
            // the end stops at the end.
            ++bytes;
            while (bytes < t.size() && (static_cast<unsigned char>(t[bytes]) & 0xC0) == 0x80) ++bytes;
        }
        const float left = field->get_theme_stylebox("focus")->offset().x;
        return field->global_position() + Vec2(left + font->string_width(t.substr(0, bytes), size), 20);
    }
};

TEST_F(TextField, KeysSelectCopyCutPasteAndTypeOverTheSelection) {
    struct Case {
        const char* name;
        std::string start;
        bool secret;
        // 0 means no limit. With 8, pasting "123456" over "cd" in "abcdef" leaves room for four
        // characters, giving "ab1234ef" with the caret at 2 + 4 = 6.
        int max_length;
        std::string clipboard_before;
        std::vector<Step> steps;
        std::string text;
        // An arrow without shift only drops the selection: with "def" selected, Left leaves the
        // caret at 3, not 2.
        std::string selected;
        // In characters: "été à" pasted after itself ends at 10, although it takes more bytes.
        int caret;
        std::string clipboard_after;
    } cases[] = {
        {"shift with the arrows selects", "bonjour", false, 0, "", {shift(SDL_SCANCODE_LEFT), shift(SDL_SCANCODE_LEFT)},
         "bonjour", "ur", 5, ""},
        {"shift with Home selects to the start", "bonjour", false, 0, "", {key(SDL_SCANCODE_LEFT), shift(SDL_SCANCODE_HOME)},
         "bonjour", "bonjou", 0, ""},
        {"an arrow without shift ends the selection at its side", "abcdef", false, 0, "",
         {shift(SDL_SCANCODE_LEFT), shift(SDL_SCANCODE_LEFT), shift(SDL_SCANCODE_LEFT), key(SDL_SCANCODE_LEFT)},
         "abcdef", "", 3, ""},
        {"typing replaces the selection", "bonjour", false, 0, "", {shift(SDL_SCANCODE_HOME), typed("salut")},
         "salut", "", 5, ""},
        {"ctrl+A then backspace empties the field", "abc", false, 0, "", {ctrl(SDL_SCANCODE_A), key(SDL_SCANCODE_BACKSPACE)},
         "", "", 0, ""},
        {"delete takes the selection only", "abcdef", false, 0, "",
         {key(SDL_SCANCODE_HOME), shift(SDL_SCANCODE_RIGHT), shift(SDL_SCANCODE_RIGHT), key(SDL_SCANCODE_DELETE)},
         "cdef", "", 0, ""},
        {"copy then paste at the end", "été à", false, 0, "",
         {ctrl(SDL_SCANCODE_A), ctrl(SDL_SCANCODE_C), key(SDL_SCANCODE_END), ctrl(SDL_SCANCODE_V)},
         "été àété à", "", 10, "été à"},
        {"cut then paste elsewhere", "café noir", false, 0, "",
         {key(SDL_SCANCODE_HOME), shift(SDL_SCANCODE_RIGHT), shift(SDL_SCANCODE_RIGHT), shift(SDL_SCANCODE_RIGHT),
          shift(SDL_SCANCODE_RIGHT), ctrl(SDL_SCANCODE_X), key(SDL_SCANCODE_END), ctrl(SDL_SCANCODE_V)},
         " noircafé", "", 9, "café"},
        {"a paste replaces the selection within the length limit", "abcdef", false, 8, "123456",
         {key(SDL_SCANCODE_HOME), key(SDL_SCANCODE_RIGHT), key(SDL_SCANCODE_RIGHT), shift(SDL_SCANCODE_RIGHT),
          shift(SDL_SCANCODE_RIGHT), ctrl(SDL_SCANCODE_V)},
         "ab1234ef", "", 6, "123456"},
        {"a paste loses line breaks", "", false, 0, "un\ndeux\t!", {ctrl(SDL_SCANCODE_V)}, "undeux!", "", 7, "un\ndeux\t!"},
        {"an empty clipboard leaves the selection", "abc", false, 0, "", {ctrl(SDL_SCANCODE_A), ctrl(SDL_SCANCODE_V)},
         "abc", "abc", 3, ""},
        {"a secret field gives nothing to copy", "motdepasse", true, 0, "avant",
         {ctrl(SDL_SCANCODE_A), ctrl(SDL_SCANCODE_C)}, "motdepasse", "motdepasse", 10, "avant"},
        {"a secret field is not cut", "motdepasse", true, 0, "avant", {ctrl(SDL_SCANCODE_A), ctrl(SDL_SCANCODE_X)},
         "motdepasse", "motdepasse", 10, "avant"},
        {"a secret field takes a paste", "", true, 0, "s3cret", {ctrl(SDL_SCANCODE_V)}, "s3cret", "", 6, "s3cret"},
        {"accented letters arrive as typed text", "", false, 0, "",
         {typed("é"), typed("è"), typed("à"), typed("ç"), typed("œ"), key(SDL_SCANCODE_BACKSPACE)}, "éèàç", "", 4, ""},
        {"accents select and delete as one character each", "Noël à Orléans", false, 0, "",
         {shift(SDL_SCANCODE_LEFT), shift(SDL_SCANCODE_LEFT), shift(SDL_SCANCODE_LEFT), shift(SDL_SCANCODE_LEFT),
          shift(SDL_SCANCODE_LEFT), key(SDL_SCANCODE_BACKSPACE), typed("ç")},
         "Noël à Orç", "", 10, ""},
    };
    for (const Case& c : cases) {
        field->secret = c.secret;
        // Set before the text, so that the limit left by the previous case does not apply to this
        // one.
        field->set_max_length(c.max_length);
        // The caret lands at the end, and the steps count on it: two shifted Lefts from there
        // select "ur" in "bonjour".
        field->set_text(c.start);
        // The clipboard does not belong to the tree, so each case has to overwrite what the last
        // one left.
        clipboard::set_text(c.clipboard_before);
        int changes = 0;
        // Connected after the setup, so only changes made by the steps are counted.
        field->text_changed.connect(field, [&](const std::string&) { ++changes; });
        for (const Step& s : c.steps) play(s);
        EXPECT_EQ(field->text(), c.text) << c.name;
        EXPECT_EQ(field->selected_text(), c.selected) << c.name;
        EXPECT_EQ(field->caret_column(), c.caret) << c.name;
        EXPECT_EQ(clipboard::text(), c.clipboard_after) << c.name;
        // A case that ends on its starting text must not change it along the way, or this check
        // would fail.
        EXPECT_EQ(changes > 0, c.text != c.start) << c.name;
        // The handler refers to a counter that ends with this iteration, so it must be gone before
        // the next case sets its text.
        field->text_changed.disconnect_all();
    }
}

TEST_F(TextField, TheMouseSelectsByDraggingAndWordsByDoubleClicking) {
    field->set_text("bonjour le monde");
    // A drag from the gap before "le" to the gap after it.
    mouse(T::MouseMotion, before_column(8));
    // "le" takes columns 8 to 10: the press fixes one end of the selection and the moves carry the
    // other.
    mouse(T::MouseButton, before_column(8), true);
    mouse(T::MouseMotion, before_column(9));
    mouse(T::MouseMotion, before_column(10));
    mouse(T::MouseButton, before_column(10), false);
    EXPECT_EQ(field->selected_text(), "le");
    // Moving after the release selects nothing more.
    mouse(T::MouseMotion, before_column(16));
    EXPECT_EQ(field->selected_text(), "le");
    // Dragging back past the start selects leftwards.
    mouse(T::MouseButton, before_column(7), true);
    mouse(T::MouseMotion, before_column(0));
    mouse(T::MouseButton, before_column(0), false);
    EXPECT_EQ(field->selected_text(), "bonjour");
    // The caret follows the moving end of the drag, here the left one.
    EXPECT_EQ(field->caret_column(), 0);

    // A word ends at blanks and at an apostrophe, so column 9 of "voilà l'été" gives "été" alone.
    // A run of blanks is selected as a unit.
    struct Case {
        const char* name;
        std::string text;
        bool secret;
        int column;
        std::string word;
    } cases[] = {
        {"a word", "bonjour le monde", false, 12, "monde"},
        {"an accented word", "voilà l'été", false, 9, "été"},
        {"the blanks between words", "un   deux", false, 3, "   "},
        {"past the end, the last word", "un deux", false, 7, "deux"},
        {"a secret field, all of it", "mot de passe", true, 1, "mot de passe"},
    };
    for (const Case& c : cases) {
        field->secret = c.secret;
        field->set_text(c.text);
        // The press lands inside the character after the gap of `column`.
        const Vec2 p = before_column(c.column) + Vec2(1, 0);
        mouse(T::MouseButton, p, true);
        mouse(T::MouseButton, p, false);
        // The double click is flagged on the second press, after a full first click. The release
        // that follows must leave the selection in place.
        mouse(T::MouseButton, p, true, true);
        mouse(T::MouseButton, p, false);
        EXPECT_EQ(field->selected_text(), c.word) << c.name;
    }
    field->secret = false;
    // Leaving the field drops the selection; typing into it again starts afresh.
    field->release_focus();
    EXPECT_FALSE(field->has_selection());
}

}  // namespace
