#pragma once
// The program's frame loop and its window. Three display modes: a window with an OpenGL 3.3+
// core context, a headless GL context (SDL's offscreen driver, no display needed), or no display
// at all (dedicated server: no window, no GL, no audio device, frame rate capped).
// One frame: SDL events -> input feed + tree.dispatch_input -> physics ticks -> process ->
// render 3D -> interface draw hook -> end-of-frame work -> input end of frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/input_event.h"
#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"
#include "engine/app/window_frame.h"
#include "engine/math/math.h"
#include "engine/render/image.h"

struct SDL_Window;

namespace eng {

struct SafeArea {
    int x = 0, y = 0, width = 0, height = 0;
};

class App {
public:
    struct Options {
        std::string title;  // the window's title, given by the program
        int width = 1280, height = 720;
        enum class Display { Window, Headless, None } display = Display::Window;
        int max_fps = 0;  // 0: no cap (the no-display mode then runs at 60 frames a second)
        int msaa = 1;     // samples of the window's 3D picture
        bool screen_space_aa = false;
    };
    using Display = Options::Display;

    explicit App(Options options);
    ~App();
    // The App that exists now (the program has one), null when none.
    static App* current();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens the window and GL context (or nothing at all without display); false on failure.
    bool init();
    // Runs frames until tree.quit(); returns the exit code. Restarts the program afterwards when asked.
    int run(SceneTree& tree);
    // One frame with the given delta (never clamped).
    void step_frame(SceneTree& tree, double dt);
    // The last rendered picture of the window (rows from the top); empty without GL.
    Image capture_frame();

    const Options& options() const { return _options; }
    bool has_gl() const { return _gl_context != nullptr; }
    // Clear colour of the window, sRGB-encoded RGBA.
    void set_clear_color(const Vec4& rgba) { _clear_color = rgba; }
    Vec4 clear_color() const { return _clear_color; }

    // --- hooks set by the modules above the app ---
    // Every event before the tree sees it (the input module's feed) and once a frame after the end-of-frame work.
    std::function<void(const InputEvent&)> input_feed;
    std::function<void()> input_end_frame;
    // Renders the 3D world of the tree into the window's current framebuffer (unset: the tree's
    // views and main world through its current camera).
    std::function<void(SceneTree&, int width, int height)> render_3d;
    // Draws the interface over the 3D picture.
    std::function<void(SceneTree&, int width, int height)> draw_ui;
    // The window's close button (or the system) asks to quit. With quit_on_close_request the
    // tree's request_close() follows the signal (the tree quits unless a service holds the quit
    // back to finish its work); a game that confirms first turns it off. Going to the background
    // emits the tree's application_paused.
    Signal<> close_requested;
    bool quit_on_close_request = true;

    // --- platform facts and services ---
    IVec2 window_size() const;
    void set_window_size(int width, int height);
    IVec2 screen_size() const;
    // Pixels per inch of the display (96 when unknown) and the matching scale factor.
    float screen_dpi() const;
    float screen_scale() const { return screen_dpi() / 96.0f; }
    // The part of the window not covered by notches or rounded corners: all of it on desktop.
    SafeArea safe_area() const;
    bool is_mobile() const { return false; }
    // Vibrates the device for ms milliseconds; false where there is nothing to vibrate (desktops).
    bool vibrate(int ms) const;
    // The clipboard of copy and paste (engine/input/clipboard.h).
    std::string clipboard() const;
    void set_clipboard(const std::string& text);
    // Opens a web address or a local file (a plain path becomes a file:// address) with the system.
    bool open_url(const std::string& url_or_path);
    // Opens the folder holding this file in the system's file manager; false when it does not exist.
    bool show_in_file_manager(const std::string& path);
    // Adds execute permission (for whoever may read the file); false on failure.
    static bool make_executable(const std::string& path);
    // Addresses of this machine's network interfaces (IPv4 and IPv6, loopback included).
    static std::vector<std::string> local_addresses();
    // The program's own arguments, kept for a restart.
    void set_command_line(int argc, char** argv);
    // After run() ends, start the program again with these arguments (the first is argv[0]);
    // none given: the command line it was started with.
    void set_restart_after_exit(bool restart, std::vector<std::string> args = {});
    bool restart_after_exit() const { return _restart; }

private:
    void _poll_events(SceneTree& tree);
    void _deliver(SceneTree& tree, InputEvent& ev);
    void _render(SceneTree& tree);
    void _shutdown();
    void _restart_process();

    Options _options;
    SDL_Window* _window = nullptr;
    void* _gl_context = nullptr;
    WindowFrame _frame;
    bool _sdl_started = false;
    Vec4 _clear_color{5 / 255.0f, 8 / 255.0f, 13 / 255.0f, 1.0f};
    bool _restart = false;
    std::vector<std::string> _restart_args;
    std::vector<std::string> _command_line;
};

}  // namespace eng
