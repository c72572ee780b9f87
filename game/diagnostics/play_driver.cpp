/*
 * Plays a scripted journey as one coroutine: the steps file is read and parsed whole, then each
 * step is performed, pictured and checked before the next, and the first failure ends the run. A
 * step becomes either injected input events or a reading of the texts on screen, and answers with
 * an empty string or the reason it failed. Injected events need frames to take effect, so the
 * helpers hand control back to the game between them. Time limits are measured on a clock that
 * process() advances. start_play_driver adds the node, and entering the tree starts the run.
 */
#include "game/diagnostics/play_driver.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/app/event_injection.h"
#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/core/text.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout_check.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/utf8.h"
#include "game/diagnostics/capture_file.h"
#include "game/diagnostics/screen_reader.h"

namespace tv {

namespace {

// Frames for an injected event to be read and answered before the next one.
constexpr int SETTLE_FRAMES = 2;

// Each prefix gives the scancode to press and the modifier bit to send with it. The prefixes are
// lower case and include the plus sign.
const std::vector<std::pair<std::string, std::pair<int, int>>>& modifier_keys() {
    static const std::vector<std::pair<std::string, std::pair<int, int>>> table = {
        {"ctrl+", {SDL_SCANCODE_LCTRL, KMOD_LCTRL}},
        {"shift+", {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT}},
        {"alt+", {SDL_SCANCODE_LALT, KMOD_LALT}},
    };
    return table;
}

// "mouse1".."mouse3": that mouse button; 0 for anything else.
int mouse_button_of(const std::string& name) {
    // The exact length rules out "mouse" and "mouse12" before the sixth character is read;
    // "mouse2" gives 2.
    if (name.size() != 6 || !eng::text::starts_with(name, "mouse")) return 0;
    return name[5] >= '1' && name[5] <= '3' ? name[5] - '0' : 0;
}

// The whole word must be a number: "12" passes, "12px" does not, since reading stops at the p. The
// empty word needs its own test because its end pointer also stands on the terminator. `out` is
// written even when the answer is false.
bool number_of(const std::string& word, float& out) {
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return !word.empty() && end && *end == '\0';
}

// Replaces path separators, spaces and punctuation with underscores, so a step's word cannot lead
// out of the picture folder: "Save / Quit" becomes "Save___Quit". The limit of 24 counts bytes.
std::string file_safe(const std::string& word) {
    std::string out;
    for (char c : word) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out.substr(0, 24);
}

void say(const std::string& kind, const PlayStep& step, const std::string& detail = "") {
    std::printf("PLAY %s line %d: %s%s%s\n", kind.c_str(), step.line, eng::text::trim(step.source).c_str(),
                detail.empty() ? "" : " -- ", detail.c_str());
    // Flushed line by line, so that the report is complete up to the current step even if the
    // program then dies.
    std::fflush(stdout);
}

}  // namespace

PlayDriver::PlayDriver(std::string steps_path, std::string out_dir)
    : eng::Node("PlayDriver"), _steps_path(std::move(steps_path)), _out_dir(std::move(out_dir)) {
    // The time limits depend on process() being called: if it stopped, _clock would stand still
    // and a wait for a text could go on for ever.
    set_process_mode(eng::ProcessMode::Always);
    const char* url = std::getenv("TV_SERVICE_URL");
    // A variable that is set but empty counts as no service.
    _service = url && *url;
}

void PlayDriver::enter_tree() { start(_run()); }

// The sum of the frame times in seconds, read by the waits, the walk and the circle.
void PlayDriver::process(double dt) { _clock += dt; }

eng::Task<void> PlayDriver::_frames(int count) {
    for (int i = 0; i < count; ++i) co_await eng::next_frame();
}

// The third step played, a click on "Play", gives "03-click-Play.png". The index grows only for
// steps that are performed, so waiting and skipped ones leave no gap in the numbers.
std::string PlayDriver::_picture(const PlayStep& step, int index) const {
    char name[64];
    std::snprintf(name, sizeof name, "%02d-%s", index, step.verb.c_str());
    std::string file = name;
    if (!step.words.empty()) file += "-" + file_safe(step.words[0]);
    return (std::filesystem::path(_out_dir) / (file + ".png")).string();
}

eng::Task<void> PlayDriver::_run() {
    std::string script, error;
    std::optional<std::vector<PlayStep>> steps;
    // Parsing everything first means that a bad line anywhere ends the run before any input is
    // sent.
    if (eng::fs::read_text(_steps_path, script)) steps = parse_play_steps(script, &error);
    else error = "cannot read " + _steps_path;
    if (!steps) {
        std::printf("PLAY FAIL %s\n", error.c_str());
        if (tree()) tree()->quit(1);
        co_return;
    }
    std::error_code ec;
    std::filesystem::create_directories(_out_dir, ec);
    if (!_service) std::printf("PLAY note: no web service (TV_SERVICE_URL unset), the online steps are skipped\n");
    co_await eng::wait(0.5, true);
    int index = 0;
    for (const PlayStep& step : *steps) {
        if (!step.waiting.empty()) {
            say("waiting(" + step.waiting + ")", step);
            continue;
        }
        if (step.online && !_service) {
            say("skipped(no service)", step);
            continue;
        }
        if (step.verb == "quit") {
            // The window closes: the game's own closing decides the exit code from here.
            say("ok", step);
            std::printf("PLAY done\n");
            std::fflush(stdout);
            eng::injected::close_window();
            co_return;
        }
        std::string failure = co_await _step(step);
        // The frames let the game answer the step's last event before the picture is taken. The
        // picture comes before the failure test, so a failing step leaves one too.
        co_await _frames(SETTLE_FRAMES);
        write_capture(_picture(step, ++index));
        // The order of the operands matters. A step that has already failed skips the layout
        // check, while the check runs before _layout_strict is read, so faults are still printed
        // in report mode.
        if (failure.empty() && !_layout_faults(step).empty() && _layout_strict)
            failure = "layout faults on screen";
        if (!failure.empty()) {
            say("FAIL", step, failure);
            if (tree()) tree()->quit(1);
            co_return;
        }
        say("ok", step);
    }
    std::printf("PLAY done\n");
    std::fflush(stdout);
    if (tree()) tree()->quit(0);
}

std::vector<eng::LayoutFault> PlayDriver::_layout_faults(const PlayStep& step) {
    auto faults = eng::check_layout(eng::Gui::for_tree(*tree()));
    for (const eng::LayoutFault& fault : faults) say("layout", step, fault.describe());
    return faults;
}

// The pointer arrives first and gets its own frames, so the control can react to it before the
// press. Press and release fall in different frames, and the event carries the running click
// number: a double click sends 1, then 2.
eng::Task<std::string> PlayDriver::_click(eng::Vec2 pixel, int clicks) {
    eng::injected::mouse_move(pixel.x, pixel.y);
    co_await _frames(SETTLE_FRAMES);
    for (int i = 1; i <= clicks; ++i) {
        eng::injected::mouse_button(1, true, i);
        co_await _frames(1);
        eng::injected::mouse_button(1, false, i);
        co_await _frames(1);
    }
    co_return "";
}

// Takes names such as "ctrl+shift+A": the prefixes are peeled off into `held`, the rest is looked
// up as a key. A hold of 0 keeps the key down for one frame.
eng::Task<std::string> PlayDriver::_key(const std::string& name, double hold) {
    std::string rest = name;
    std::vector<std::pair<int, int>> held;
    int mods = 0;
    // Repeats until a pass over the table finds nothing, so the prefixes may come in any order:
    // "shift+ctrl+A" loses "shift+" in the first pass and "ctrl+" in the second.
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, key] : modifier_keys())
            if (eng::text::starts_with(rest, prefix) && rest.size() > prefix.size()) {
                // The length test above keeps a bare "ctrl+" from being reduced to an empty key
                // name.
                held.push_back(key);
                mods |= key.second;
                rest = rest.substr(prefix.size());
                found = true;
            }
    }
    const int scancode = eng::injected::scancode_of(rest);
    // Returns before anything is pressed, so an unknown name leaves no modifier down.
    if (scancode == 0) co_return "no key named \"" + rest + "\"";
    // The modifiers go down before the key and come up after it in reverse order, as fingers would
    // do it.
    for (const auto& [code, mod] : held) eng::injected::key(code, true, mods);
    eng::injected::key(scancode, true, mods);
    if (hold > 0) co_await eng::wait(hold, true);
    else co_await _frames(1);
    eng::injected::key(scancode, false, mods);
    for (auto it = held.rbegin(); it != held.rend(); ++it) eng::injected::key(it->first, false, 0);
    co_await _frames(1);
    co_return "";
}

// With `shown` true it waits for the text to appear, with false for it to go. The screen is read
// before the clock is compared, so a state that already holds passes even with a timeout of 0.
eng::Task<std::string> PlayDriver::_wait_for(const std::string& text, double timeout, bool shown) {
    const double until = _clock + timeout;
    while (true) {
        const bool is_shown = find_shown(shown_texts(*tree()), text, false) != nullptr;
        if (is_shown == shown) co_return "";
        if (_clock > until) co_return shown ? "never shown" : "still shown";
        co_await eng::next_frame();
    }
}

// The text in the world nearest the middle of the screen, where the camera keeps the player.
const ShownText* nearest_in_world(const std::vector<ShownText>& shown, const std::string& text, eng::Vec2 middle) {
    // The result points into `shown`, so the caller's list must outlive it. Texts that belong to a
    // control are passed over, and at equal distance the first one stays.
    const ShownText* best = nullptr;
    for (const ShownText& s : shown)
        if (!s.control && s.text.find(text) != std::string::npos &&
            (!best || glm::length(s.full.center() - middle) < glm::length(best->full.center() - middle)))
            best = &s;
    return best;
}

// Steers afresh in each frame: it reads the screen, measures the way from the middle to the target
// and holds the keys that shorten it. The stop text is looked for first, so it ends the walk even
// when the target is not shown.
eng::Task<std::string> PlayDriver::_walk_to(const std::string& text, double timeout, std::string stop) {
    struct Direction {
        int scancode;
        eng::Vec2 toward;  // on screen
        // What was last sent for this key, so that an event goes out only when the state changes.
        bool held = false;
    };
    // SDL scancodes name key positions, not letters, so the walk does not depend on the keyboard
    // layout. Screen y grows downward, hence -1 for W.
    std::array<Direction, 4> keys{{{SDL_SCANCODE_W, {0, -1}}, {SDL_SCANCODE_S, {0, 1}},
                                   {SDL_SCANCODE_A, {-1, 0}}, {SDL_SCANCODE_D, {1, 0}}}};
    const double until = _clock + timeout;
    std::string outcome = "never reached";
    while (_clock <= until) {
        const eng::Vec2 middle = eng::Gui::for_tree(*tree()).size() * 0.5f;
        const auto shown = shown_texts(*tree());
        if (!stop.empty() && find_shown(shown, stop, false)) {
            outcome = "";
            break;
        }
        // A marker can come a few frames after what named it (a scan still under way): stand and wait.
        const ShownText* target = nearest_in_world(shown, text, middle);
        if (!target) {
            // Stands as the reason if time runs out while the target is missing; the line after
            // this block sets it back once the target is seen again.
            outcome = "not shown in the world";
            for (Direction& k : keys)
                if (k.held) eng::injected::key(k.scancode, false);
            // The flags must follow the releases: with `held` left true, the comparison below
            // would see no change and the key would not be pressed again.
            for (Direction& k : keys) k.held = false;
            co_await eng::next_frame();
            continue;
        }
        outcome = "never reached";
        // A marker stands over its object: the object is under the text's bottom edge.
        const eng::Vec2 to = eng::Vec2(target->full.center().x, target->full.end().y) - middle;
        if (glm::length(to) < WALK_ARRIVED) {
            outcome = "";
            break;
        }
        for (Direction& k : keys) {
            // An offset of (100, 15) holds D alone, one of (100, 30) holds D and S, since the
            // threshold is 20. Outside the arrival circle of 40 at least one axis measures over
            // 28, so some key is held; a threshold above that could leave the player standing.
            const bool hold = glm::dot(to, k.toward) > WALK_ARRIVED * 0.5f;
            if (hold != k.held) eng::injected::key(k.scancode, hold);
            k.held = hold;
        }
        co_await eng::next_frame();
    }
    // Arrival, stop text and timeout all pass here, so no walking key stays down for the next
    // step.
    for (Direction& k : keys)
        if (k.held) eng::injected::key(k.scancode, false);
    co_await _frames(SETTLE_FRAMES);
    co_return outcome;
}

// One branch for each verb. The words are indexed without a size test because parse_play_steps has
// already held their number to the verb's limits; only optional words are tested here.
eng::Task<std::string> PlayDriver::_step(const PlayStep& step) {
    eng::SceneTree& t = *tree();
    const std::string& verb = step.verb;
    // The words again at run time: a text kept by an earlier step is in the environment now.
    std::vector<std::string> w = step.words;
    // Splitting the source line again also brings back the verb and an "online" before it, so the
    // step's own words are taken from the end: "online click $NAME" gives three words, of which
    // the last replaces w[0].
    if (auto now = split_play_words(step.source, nullptr); now && now->size() >= w.size())
        w.assign(now->end() - long(w.size()), now->end());
    float a = 0, b = 0, c = 0, d = 0;
    if (verb == "click" || verb == "hover") {
        const auto shown = shown_texts(t);
        // An exact match goes first, so "Play" finds the button "Play" even when "Play again" is
        // also shown.
        const ShownText* target = find_shown(shown, w[0], true);
        if (!target) target = find_shown(shown, w[0], false);
        if (!target) co_return "not shown";
        const eng::Vec2 centre = target->rect.center();
        if (!target->control) {
            // Pointing at something in the world (the scanner aims there); nothing to click.
            if (verb == "click") co_return "a text standing in the world, not a control";
            eng::injected::mouse_move(centre.x, centre.y);
            co_return "";
        }
        // A control that is shown may still lie under another one. The step then fails and names
        // what is on top, instead of clicking the wrong thing.
        if (!takes_click_at(t, target->control, centre)) {
            eng::Control* hit = eng::Gui::for_tree(t).control_at(centre);
            co_return "covered at its centre by " + (hit ? hit->name() : std::string("nothing that takes the mouse"));
        }
        if (verb == "hover") {
            eng::injected::mouse_move(centre.x, centre.y);
            co_return "";
        }
        co_return co_await _click(centre);
    }
    if (verb == "click_at" || verb == "move") {
        if (!number_of(w[0], a) || !number_of(w[1], b)) co_return "not a position";
        if (verb == "move") {
            eng::injected::mouse_move(a, b);
            co_return "";
        }
        co_return co_await _click({a, b});
    }
    if (verb == "field") {
        const auto fields = shown_fields(t);
        // Searches from the end, so among fields with the same placeholder the last one listed is
        // taken.
        auto field = std::find_if(fields.rbegin(), fields.rend(), [&](const ShownText& f) { return f.text == w[0]; });
        if (field == fields.rend()) co_return "no text field with this placeholder";
        // The click hands frames to the game, which may remove the control meanwhile, so it is
        // held through a Ref and asked for again afterwards.
        eng::Ref<eng::Control> focused(field->control);
        co_await _click(field->rect.center());
        co_return focused.get() && focused.get()->has_focus() ? "" : "the field did not take the focus";
    }
    if (verb == "clear") {
        auto* field = dynamic_cast<eng::LineEdit*>(eng::Gui::for_tree(t).focus());
        if (!field) co_return "no text field has the focus";
        co_await _key("End", 0);
        // Counts characters, not bytes: an "é" takes two bytes in UTF-8 but one Backspace. End
        // comes first because Backspace removes what stands before the caret.
        for (int n = int(eng::utf8::length(field->text())); n > 0; --n) co_await _key("Backspace", 0);
        co_return field->text().empty() ? "" : "the field still holds \"" + field->text() + "\"";
    }
    if (verb == "type") {
        eng::injected::text(w[0]);
        co_return "";
    }
    if (verb == "key") co_return co_await _key(w[0], 0);
    if (verb == "hold") {
        if (!number_of(w[1], a)) co_return "not a time";
        // The result is 0 for anything but the three mouse names, and the word is then tried as a
        // key.
        if (int button = mouse_button_of(w[0])) {
            eng::injected::mouse_button(button, true);
            co_await eng::wait(a, true);
            eng::injected::mouse_button(button, false);
            co_return "";
        }
        co_return co_await _key(w[0], a);
    }
    if (verb == "press" || verb == "release") {
        const bool down = verb == "press";
        // Nothing lets go of the button or key at the end of the step: it stays down through the
        // following ones until a "release".
        if (int button = mouse_button_of(w[0])) eng::injected::mouse_button(button, down);
        else if (int code = eng::injected::scancode_of(w[0])) eng::injected::key(code, down);
        else co_return "no key named \"" + w[0] + "\"";
        co_return "";
    }
    if (verb == "circle") {
        if (!number_of(w[0], a) || !number_of(w[1], b) || !number_of(w[2], c) || !number_of(w[3], d))
            co_return "not a centre, a radius and a time";
        const double start = _clock;
        while (_clock - start < d) {
            // The angle follows the clock, not the number of frames. The pointer starts at the
            // right of the circle and, with a turn of 4 s, is straight below the centre after 1 s;
            // a step of 2 s draws half a circle.
            const double turn = 2.0 * 3.14159265358979 * (_clock - start) / CIRCLE_TURN;
            eng::injected::mouse_move(a + c * float(std::cos(turn)), b + c * float(std::sin(turn)));
            co_await eng::next_frame();
        }
        co_return "";
    }
    if (verb == "wheel") {
        if (!number_of(w[0], a)) co_return "not a number of notches";
        eng::injected::wheel(a);
        co_return "";
    }
    if (verb == "drag") {
        if (!number_of(w[0], a) || !number_of(w[1], b) || !number_of(w[2], c) || !number_of(w[3], d))
            co_return "not a position and a move";
        eng::injected::mouse_move(a, b);
        co_await _frames(1);
        eng::injected::mouse_button(1, true);
        constexpr int MOVES = 8;
        for (int i = 1; i <= MOVES; ++i) {
            co_await _frames(1);
            // The way is cut into eight moves, one a frame: a DX of 80 advances 10 pixels each
            // time, and the last move lands on the full distance.
            eng::injected::mouse_move(a + c * i / MOVES, b + d * i / MOVES);
        }
        co_await _frames(1);
        eng::injected::mouse_button(1, false);
        co_return "";
    }
    if (verb == "walk_to") {
        // The default stays unless a second word replaces it.
        a = float(UNTIL_TIMEOUT);
        if (w.size() > 1 && !number_of(w[1], a)) co_return "not a time";
        std::string stop = w.size() > 2 ? w[2] : std::string();
        co_return co_await _walk_to(w[0], a, std::move(stop));
    }
    if (verb == "wait") {
        if (!number_of(w[0], a)) co_return "not a time";
        co_await eng::wait(a, true);
        co_return "";
    }
    if (verb == "until" || verb == "gone") {
        a = float(UNTIL_TIMEOUT);
        if (w.size() > 1 && !number_of(w[1], a)) co_return "not a time";
        co_return co_await _wait_for(w[0], a, verb == "until");
    }
    if (verb == "see" || verb == "not_see") {
        // Looks once and does not wait, unlike "until" and "gone".
        const bool shown = find_shown(shown_texts(t), w[0], false) != nullptr;
        if (shown == (verb == "see")) co_return "";
        co_return shown ? "shown" : "not shown";
    }
    if (verb == "keep") {
        const auto texts = shown_texts(t);
        const ShownText* shown = find_shown(texts, w[1], false);
        if (!shown) co_return "not shown";
        // Overwrites an earlier value. Later steps see it because _step splits their source lines
        // again when they run.
        setenv(w[0].c_str(), shown->text.c_str(), 1);
        co_return "";
    }
    if (verb == "layout") {
        if (w[0] != "strict" && w[0] != "report") co_return "layout is strict or report";
        // Already counts for this same step, whose layout check comes after it in _run.
        _layout_strict = w[0] == "strict";
        co_return "";
    }
    if (verb == "whole") {
        const auto shown = shown_texts(t);
        const ShownText* target = find_shown(shown, w[0], false);
        if (!target) co_return "not shown";
        // The visible rectangle equals the full one only when nothing is clipped.
        co_return target->rect == target->full ? "" : "cut: only part of it is on screen";
    }
    if (verb == "scene") {
        const eng::Node* scene = t.current_scene();
        const std::string name = scene ? scene->name() : "";
        co_return name == w[0] ? "" : "the scene is \"" + name + "\"";
    }
    if (verb == "file") {
        std::string contents;
        if (!eng::fs::read_text(eng::fs::user_path(w[0]), contents)) co_return "no such file in the user folder";
        if (w.size() > 1 && contents.find(w[1]) == std::string::npos) co_return "the file does not hold it";
        co_return "";
    }
    if (verb == "shot") {
        // The name carries no step number, so two shots with one name go to the same file. The
        // numbered picture of the step is still written by _run.
        write_capture((std::filesystem::path(_out_dir) / (file_safe(w[0]) + ".png")).string());
        co_return "";
    }
    if (verb == "dump") {
        for (const auto& [kind, list] : {std::pair{"shown", shown_texts(t)}, std::pair{"field", shown_fields(t)}})
            for (const ShownText& s : list)
                std::printf("PLAY %s %s \"%s\" at %.0f,%.0f size %.0fx%.0f\n", kind,
                            s.control ? s.control->name().c_str() : "(monde)",
                            s.text.c_str(), s.rect.position.x, s.rect.position.y, s.rect.size.x, s.rect.size.y);
        co_return "";
    }
    // Reached only when a verb is in the parser's table but has no branch above.
    co_return "unknown step";
}

// If an option is repeated, the last one counts. Without a steps file no driver is added and the
// game runs as usual; the pictures go to the current folder by default.
void start_play_driver(eng::SceneTree& tree, const std::vector<std::string>& user_args) {
    std::string steps, out = ".";
    for (const std::string& arg : user_args) {
        if (eng::text::starts_with(arg, PlayDriver::STEPS_OPTION)) steps = arg.substr(PlayDriver::STEPS_OPTION.size());
        if (eng::text::starts_with(arg, PlayDriver::OUT_OPTION)) out = arg.substr(PlayDriver::OUT_OPTION.size());
    }
    if (!steps.empty()) tree.root()->add_new_child<PlayDriver>(steps, out);
}

}  // namespace tv
