#pragma once
// McChat: the chat the player sees in the world, at the bottom left of the screen. Recent lines
// show for 10 s (fading out from 8.5 s), 10 at most while closed; an input line opens on the
// HUD's chat keys or the touch "Chat" corner, sends a message or runs a slash command and keeps a
// history browsed with Up and Down; while it is open the wheel scrolls back through the lines. It
// shows the session's lines and the answers of commands (through SessionChat) and, outside a
// session, mirrors each new line of the chat panel's general channel once, posting typed lines
// through that panel.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/ui/container.h"
#include "engine/ui/control.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_container.h"

namespace tv {

class ChatPanel;

class McChat : public eng::Control {
public:
    static constexpr double SHOW_TIME = 10.0;  // seconds a line shows while closed
    static constexpr double FADE_TIME = 1.5;   // the last seconds of SHOW_TIME, fading out
    static constexpr int MAX_LINES = 100;
    static constexpr int VISIBLE_LINES = 10;  // shown while closed
    static constexpr int OPEN_LINES = 20;     // shown while open
    static constexpr int INPUT_MAX = 300;
    static inline const eng::Color ECHO_COLOR{0.85f, 0.85f, 0.85f};
    static inline const eng::Color OFFLINE_COLOR{1.0f, 0.6f, 0.3f};

    struct Line {
        std::string bb;       // BBCode
        double t = 0;         // seconds since the program started
        uint64_t serial = 0;  // which line a row shows, so that a redraw keeps the rows it can
    };

    McChat();

    // The back end of the general channel; set by the HUD before the overlay enters the tree.
    eng::Ref<ChatPanel> panel;
    bool open = false;

    // Appends a line in that colour (the text escaped), keeps the last MAX_LINES, redraws.
    void add_line(const std::string& text, eng::Color col = eng::Color{1, 1, 1, 1});
    // Opens or closes the input line; with_slash always opens it with "/" typed.
    void toggle(bool with_slash = false);

    const std::vector<Line>& lines() const { return _lines; }
    eng::LineEdit* input_line() const { return _input; }
    eng::VBoxContainer* rows() const { return _box; }
    // A row's opacity for a line of that age: 1 up to 8.5 s, 0 from 10 s.
    static float fade_alpha(double age);

    void enter_tree() override;
    void process(double dt) override;
    void input(eng::InputEvent& ev) override;

private:
    friend struct AccessKey;
    void _submit(const std::string& text);
    void _build();
    void _mirror_general();
    void _browse(int step);
    void _append(std::string bb);
    void _render();
    void _render_fade();
    std::unique_ptr<eng::Control> _make_row(const Line& line) const;

    std::vector<Line> _lines;
    std::vector<std::string> _history;  // newest first
    int _hist_i = -1;
    uint64_t _next_serial = 1;
    std::map<std::string, int64_t> _seen;  // channel -> the panel's appended count already taken
    eng::ScrollContainer* _history_view = nullptr;
    eng::VBoxContainer* _box = nullptr;
    eng::LineEdit* _input = nullptr;
    bool _built = false;
    // The typed character of the key that opened the input arrives after it: it is not typed.
    uint64_t _opened_frame = UINT64_MAX;
};

}  // namespace tv
