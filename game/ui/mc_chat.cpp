/*
 * Draws a chat overlay at the bottom left: recent lines that fade out, and an input line that
 * opens on demand. Lines come from the session's signals, from the player's own messages and,
 * outside a session, from the chat panel's general channel, polled each frame. They all end in
 * _append, which stores them with a time and a serial; _render then matches the rows on screen to
 * the stored lines by serial. The open flag governs the rest: how many lines show, whether they
 * fade, and whether keys and the mouse wheel are taken.
 */
#include "game/ui/mc_chat.h"

#include <SDL2/SDL_scancode.h>

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/core/text.h"
#include "engine/input/input.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/style_box.h"
#include "game/networking/session_chat.h"
#include "game/ui/chat_panel.h"

namespace tv {

namespace {

// INPUT_GAP is INPUT_HEIGHT plus 4, which leaves a narrow space between the last row and the input
// line. Change them together.
constexpr float LEFT = 12, WIDTH = 560, BOTTOM = 64, INPUT_HEIGHT = 30, INPUT_GAP = 34;
constexpr float HEIGHT = 24 * McChat::VISIBLE_LINES + 40;  // 280
constexpr int ROW_FONT = 15;

std::shared_ptr<eng::StyleBoxFlat> flat_black(float alpha, float left, float right) {
    auto box = std::make_shared<eng::StyleBoxFlat>();
    box->bg_color = eng::Color{0, 0, 0, alpha};
    box->set_border_width_all(0);
    box->set_corner_radius_all(0);
    box->set_content_margin(eng::SIDE_LEFT, left);
    box->set_content_margin(eng::SIDE_RIGHT, right);
    return box;
}

}  // namespace

McChat::McChat() : eng::Control("McChat") {}

// Opacity by age: full until FADE_TIME before the end, then falling evenly to 0 at SHOW_TIME. If
// these were 2 and 10, an age of 7 would give 1.5, clamped to 1, and an age of 9 would give 0.5.
float McChat::fade_alpha(double age) { return float(std::clamp((SHOW_TIME - age) / FADE_TIME, 0.0, 1.0)); }

// ----- building -----

void McChat::enter_tree() {
    // The overlay may leave the tree and enter it again; a second pass would double the controls
    // and connect the signals twice, showing each message two times.
    if (_built) return;
    _built = true;
    // Keeps the chat working while the tree is paused.
    set_process_mode(eng::ProcessMode::Always);
    _build();
    SessionChat& session = SessionChat::get();
    session.chat_received.connect(this, [this](std::string who, std::string text) {
        add_line(eng::format("<%s> %s", who, text));
    });
    session.system_message.connect(this, [this](std::string text, eng::Color col) { add_line(text, col); });
}

void McChat::_build() {
    set_mouse_filter(eng::MouseFilter::Ignore);
    // Both side anchors are at the left edge and both vertical ones at the bottom, so the size is
    // fixed and the overlay follows the lower left corner: x from 12 to 572, y from 344 to 64
    // above the bottom.
    set_anchor(eng::SIDE_LEFT, 0.0f, false);
    set_anchor(eng::SIDE_RIGHT, 0.0f, false);
    set_anchor(eng::SIDE_TOP, 1.0f, false);
    set_anchor(eng::SIDE_BOTTOM, 1.0f, false);
    set_offset(eng::SIDE_LEFT, LEFT);
    set_offset(eng::SIDE_RIGHT, LEFT + WIDTH);
    set_offset(eng::SIDE_TOP, -(BOTTOM + HEIGHT));
    set_offset(eng::SIDE_BOTTOM, -BOTTOM);

    // The rows scroll, the latest in view: while the input is open the wheel goes back through
    // them; while it is closed the history lets the mouse through like everything else here.
    auto history = std::make_unique<eng::ScrollContainer>("History");
    history->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    history->set_offset(eng::SIDE_BOTTOM, -INPUT_GAP);
    history->follow_end = true;
    history->set_mouse_filter(eng::MouseFilter::Ignore);
    _history_view = static_cast<eng::ScrollContainer*>(add_child(std::move(history)));
    auto box = std::make_unique<eng::VBoxContainer>("Rows");
    // Rows gather at the bottom, next to the input line, when there are too few to fill the
    // height.
    box->set_alignment(eng::BoxContainer::Alignment::End);
    box->add_theme_constant_override("separation", 0);
    box->set_mouse_filter(eng::MouseFilter::Ignore);
    _box = static_cast<eng::VBoxContainer*>(_history_view->add_child(std::move(box)));

    auto input = std::make_unique<eng::LineEdit>("ChatLine");
    input->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    input->set_anchor(eng::SIDE_TOP, 1.0f, false);
    input->set_offset(eng::SIDE_TOP, -INPUT_HEIGHT);
    input->set_max_length(INPUT_MAX);
    input->set_placeholder("Message ou /commande (/help)");
    // Both states get the same box, so the line looks the same with and without focus.
    input->add_theme_stylebox_override("normal", flat_black(0.6f, 6, 0));
    input->add_theme_stylebox_override("focus", flat_black(0.6f, 6, 0));
    input->text_submitted.connect(this, [this](std::string text) { _submit(text); });
    input->hide();
    _input = static_cast<eng::LineEdit*>(add_child(std::move(input)));
}

// ----- lines -----

void McChat::add_line(const std::string& text, eng::Color col) {
    // The text is escaped before it is wrapped in the colour tag, so brackets typed by a player
    // show as characters and are not read as markup.
    _append("[color=" + col.to_hex() + "]" + eng::escape_bbcode(text) + "[/color]");
    _render();
}

// Stores a line whose markup is ready, without drawing; callers render once after adding one or
// several. The serial ties the line to its row and stays valid when older lines are dropped from
// the front, which an index would not.
void McChat::_append(std::string bb) {
    _lines.push_back({std::move(bb), eng::clock::seconds(), _next_serial++});
    if (_lines.size() > size_t(MAX_LINES)) _lines.erase(_lines.begin(), _lines.end() - MAX_LINES);
}

void McChat::_mirror_general() {
    ChatPanel* p = panel.get();
    // During a session the counts in _seen stand still, so lines the panel receives meanwhile are
    // copied over once the session has ended.
    if (!p || SessionChat::get().in_session()) return;
    const std::string channel = p->channel_for("general");
    const int64_t appended = p->appended(channel);
    auto seen = _seen.find(channel);
    // The first sight of a channel just notes its count: what was said before is not replayed in
    // the overlay.
    if (seen == _seen.end()) {
        _seen[channel] = appended;
        return;
    }
    const int64_t fresh = appended - seen->second;
    if (fresh <= 0) return;
    seen->second = appended;
    const std::vector<std::string>& held = p->lines(channel);
    // The panel may hold fewer lines than were added since the last look. With 57 added, 50 seen
    // and 5 held, fresh is 7 but the last 5 are taken.
    const size_t take = size_t(std::min<int64_t>(fresh, int64_t(held.size())));
    for (size_t i = held.size() - take; i < held.size(); ++i) _append(held[i]);
    _render();
}

// ----- input line -----

void McChat::toggle(bool with_slash) {
    // With a slash the line opens or stays open; without one the call switches between open and
    // closed.
    open = with_slash || !open;
    if (!_input) return;
    _input->set_visible(open);
    _history_view->set_mouse_filter(open ? eng::MouseFilter::Pass : eng::MouseFilter::Ignore);
    // Brings the latest lines back into view, wherever the wheel had left the history.
    _history_view->set_scroll_vertical(_history_view->max_scroll());
    if (open) {
        _input->set_text(with_slash ? "/" : "");
        _input->grab_focus();
        // The caret counts characters, not bytes, so the length of the string would be wrong for
        // accented text.
        _input->set_caret_column(int(eng::text::char_count(_input->text())));
        eng::Input::get().set_mouse_mode(eng::Input::MouseMode::Visible);
        // Remembered so that input() can swallow the character of the key that opened the chat,
        // which arrives as a text event in the same frame.
        if (auto* t = tree()) _opened_frame = t->process_frames();
    } else {
        _input->release_focus();
    }
    _render();
}

// Closes the line first, even for an empty entry, then sends the text one way: a command, the
// session, the general channel of the panel, or, with none of these, an offline notice.
void McChat::_submit(const std::string& typed) {
    const std::string text = eng::text::trim(typed);
    if (open) toggle();
    if (text.empty()) return;
    // The newest entry is at index 0, and -1 means that browsing has not begun, so the first Up
    // shows the entry just sent.
    _history.insert(_history.begin(), text);
    _hist_i = -1;
    SessionChat& session = SessionChat::get();
    if (text[0] == '/') {
        session.run_command(text);
    } else if (session.in_session()) {
        session.send_chat(text);
    } else if (ChatPanel* p = panel.get()) {
        p->tab = "general";
        p->send(text);
        add_line(eng::format("<%s> %s", session.my_name(), text), ECHO_COLOR);
    } else {
        add_line(ChatPanel::OFFLINE, OFFLINE_COLOR);
    }
}

// Up passes +1 towards older entries and Down passes -1. With three entries the index goes -1, 0,
// 1, 2 and stays at 2; Down stops at 0, the newest, and does not bring back an empty line.
void McChat::_browse(int step) {
    if (_history.empty() || !_input) return;
    _hist_i = std::clamp(_hist_i + step, 0, int(_history.size()) - 1);
    _input->set_text(_history[size_t(_hist_i)]);
    _input->set_caret_column(int(eng::text::char_count(_input->text())));
}

// Escape, Up and Down reach the overlay before the focused field, which would take every key.
void McChat::input(eng::InputEvent& ev) {
    if (!open) return;
    using T = eng::InputEvent::Type;
    if (ev.type == T::Text) {
        if (tree() && tree()->process_frames() == _opened_frame) ev.handled = true;
        return;
    }
    if (ev.type != T::Key || !ev.pressed || ev.echo) return;
    switch (ev.physical) {
        case SDL_SCANCODE_ESCAPE: toggle(); break;
        case SDL_SCANCODE_UP: _browse(+1); break;
        case SDL_SCANCODE_DOWN: _browse(-1); break;
        // Other keys are left unhandled so that they go on to the input field.
        default: return;
    }
    ev.handled = true;
}

// ----- drawing -----

void McChat::process(double) {
    _mirror_general();
    // While the chat is open the rows are fully opaque and need no update per frame. A row that
    // has faded to 0 stays in the box until the next _render removes it.
    if (!open && !_lines.empty()) _render_fade();
}

// The rows of lines still shown are kept; only new lines get a row of their own.
void McChat::_render() {
    if (!_box) return;
    std::map<uint64_t, eng::Control*> kept;
    for (int i = 0; i < _box->child_count(); ++i)
        if (auto* row = dynamic_cast<eng::Control*>(_box->child(i)))
            kept[uint64_t(row->get_meta("serial", 0).get<int64_t>())] = row;
    const int count = int(_lines.size());
    // Index of the oldest line considered: closed, with 50 lines stored and 10 visible, it is 40.
    const int first = std::max(0, count - (open ? OPEN_LINES : VISIBLE_LINES));
    const double now = eng::clock::seconds();
    std::vector<eng::Control*> shown;
    for (int i = first; i < count; ++i) {
        const Line& line = _lines[size_t(i)];
        if (!open && now - line.t > SHOW_TIME) continue;
        auto it = kept.find(line.serial);
        if (it != kept.end()) {
            shown.push_back(it->second);
            // What is left in the map after this loop are rows whose line is no longer shown; they
            // are removed below.
            kept.erase(it);
        } else {
            shown.push_back(static_cast<eng::Control*>(_box->add_child(_make_row(line))));
            auto* row = static_cast<eng::RichTextLabel*>(shown.back());
            // The row is as wide as its text, up to WIDTH: a text of 200 gets 200, one of 900 gets
            // 560 and wraps.
            row->set_custom_minimum_size({std::min(row->unwrapped_width(), WIDTH), 0});
        }
    }
    for (auto& [serial, row] : kept) _box->remove_child(row);
    // New rows are added at the end, which suits new messages. Opening the chat also brings back
    // older lines, and their rows must move ahead of the kept ones. The indexes match because the
    // outdated rows are already gone.
    for (int i = 0; i < int(shown.size()); ++i)
        if (_box->child(i) != shown[size_t(i)]) _box->move_child(shown[size_t(i)], i);
    _render_fade();
}

std::unique_ptr<eng::Control> McChat::_make_row(const Line& line) const {
    auto row = std::make_unique<eng::RichTextLabel>(line.bb, "Row");
    row->set_fit_content(true);
    row->set_mouse_filter(eng::MouseFilter::Ignore);
    row->add_theme_font_size_override("normal_font_size", ROW_FONT);
    row->add_theme_constant_override("outline_size", 4);
    row->add_theme_color_override("font_outline_color", eng::Color{0, 0, 0, 1});
    row->add_theme_stylebox_override("normal", flat_black(0.45f, 6, 6));
    row->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
    // The row carries the time and serial of its line, so fading and matching work from the row
    // itself, even after the line has been dropped from _lines.
    row->set_meta("t", line.t);
    row->set_meta("serial", int64_t(line.serial));
    return row;
}

void McChat::_render_fade() {
    if (!_box) return;
    const double now = eng::clock::seconds();
    for (int i = 0; i < _box->child_count(); ++i) {
        auto* row = dynamic_cast<eng::Control*>(_box->child(i));
        if (!row) continue;
        float alpha = open ? 1.0f : fade_alpha(now - row->get_meta("t", 0.0).get<double>());
        // Written only on a change, since this runs each frame while the chat is closed and most
        // rows keep the same opacity.
        if (row->modulate().a != alpha) row->set_modulate(row->modulate().with_alpha(alpha));
    }
}

}  // namespace tv
