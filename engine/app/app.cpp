/*
 * Opens the window and OpenGL context that the options ask for, drives the scene tree frame by
 * frame and takes everything down again. init() has to succeed before run(), which repeats
 * step_frame() until the tree asks to quit. The window, context and SDL fields record how far the
 * set-up came; the other methods test them, so the same loop also serves a program without a
 * display, where rendering is skipped. Frames are drawn into an offscreen target and then
 * presented, which lets a capture read the last one. The remaining methods answer questions about
 * the platform or hand work to the system.
 */
#include "engine/app/app.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/app/sdl_events.h"
#include "engine/core/log.h"
#include "engine/input/clipboard.h"
#include "engine/render/gl_context.h"
#include "engine/scene/world_renderer.h"

namespace eng {

namespace {

constexpr int SERVER_DEFAULT_FPS = 60;

// Returns null only when both versions fail; SDL_GetError() then describes the last attempt. The
// attributes are requests that SDL reads at creation, so they are set again before each try.
SDL_GLContext create_core_context(SDL_Window* window) {
    // 4.5 first (clip control for reversed depth), then the 3.3 baseline.
    const int versions[][2] = {{4, 5}, {3, 3}};
    for (auto& v : versions) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v[0]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v[1]);
        if (SDL_GLContext ctx = SDL_GL_CreateContext(window)) return ctx;
    }
    return nullptr;
}

}  // namespace

namespace {
App* g_current_app = nullptr;
}

App::App(Options options) : _options(std::move(options)) { g_current_app = this; }

// Also covers an init() that stopped halfway, since _shutdown() releases just what was made.
App::~App() {
    _shutdown();
    // A newer App may have taken the place of this one, and its pointer must survive.
    if (g_current_app == this) g_current_app = nullptr;
}

App* App::current() { return g_current_app; }

bool App::init() {
    if (_options.display == Display::None) {
        // Events only: the server still hears SIGINT/SIGTERM as a quit request.
        if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            log_error(std::string("SDL: ") + SDL_GetError());
            return false;
        }
        _sdl_started = true;
        return true;
    }
    // The hint has to precede SDL_Init(), which is where the video driver is chosen.
    if (_options.display == Display::Headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log_error(std::string("SDL: ") + SDL_GetError());
        return false;
    }
    _sdl_started = true;
    // These attributes shape the window's pixel format, so they must be set before
    // SDL_CreateWindow().
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // With high DPI allowed, the drawable can have more pixels than the window's nominal size;
    // window_size() therefore asks for the drawable.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= _options.display == Display::Headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               _options.width, _options.height, flags);
    if (!_window) {
        log_error(std::string("SDL window: ") + SDL_GetError());
        return false;
    }
    _gl_context = create_core_context(_window);
    if (!_gl_context) {
        log_error(std::string("OpenGL 3.3 core context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(_window, _gl_context);
    // With a visible window, swapping waits for the display's refresh and so paces the loop.
    // Headless frames run without that wait.
    SDL_GL_SetSwapInterval(_options.display == Display::Window ? 1 : 0);
    // Paired with the false in _shutdown(). The context is made current just above, which
    // glGetString() below also depends on.
    set_gl_context_alive(true);
    log_info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (_options.display == Display::Window) SDL_StartTextInput();
    return true;
}

// Goes in reverse order of creation: GL resources while their context still exists, then the
// context, the window and SDL. Each handle is cleared once released, so a second call, as from the
// destructor after a failed restart, does nothing.
void App::_shutdown() {
    if (_gl_context) {
        release_render_resources();
        _frame.release();
        set_gl_context_alive(false);
        SDL_GL_DeleteContext(_gl_context);
        _gl_context = nullptr;
    }
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (_sdl_started) {
        SDL_Quit();
        _sdl_started = false;
    }
}

int App::run(SceneTree& tree) {
    using Clock = std::chrono::steady_clock;
    int fps_cap = _options.max_fps;
    // Without a window there is no buffer swap to slow the loop, so it would otherwise spin on a
    // full core.
    if (fps_cap <= 0 && _options.display == Display::None) fps_cap = SERVER_DEFAULT_FPS;
    auto last = Clock::now();
    while (!tree.quit_requested()) {
        auto frame_start = Clock::now();
        // The time between the starts of two frames, sleep included. The first frame gets nearly
        // zero because last was taken just before the loop.
        double dt = std::chrono::duration<double>(frame_start - last).count();
        last = frame_start;
        step_frame(tree, dt);
        if (fps_cap > 0) {
            auto budget = std::chrono::duration<double>(1.0 / fps_cap);
            auto spent = Clock::now() - frame_start;
            // At a cap of 60 the budget is about 16.7 ms, so a frame that took 5 ms sleeps some
            // 11.7 ms. A frame over budget does not sleep, and later frames do not make up for it.
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
    int code = tree.exit_code();
    if (_restart) {
        // execv() replaces the process without running destructors, so the window and context are
        // released by hand first. If the restart fails, control comes back and the exit code is
        // still returned.
        _shutdown();
        _restart_process();
    }
    return code;
}

// Events come first so that physics and process work with this frame's input, and nodes are
// flushed only after the picture is drawn. The input hook runs last, once nothing in the frame
// needs the input state any more.
void App::step_frame(SceneTree& tree, double dt) {
    _poll_events(tree);
    tree.step_physics(dt);
    tree.step_process(dt);
    _render(tree);
    tree.flush_end_of_frame();
    if (input_end_frame) input_end_frame();
}

void App::_deliver(SceneTree& tree, InputEvent& ev) {
    if (input_feed) input_feed(ev);
    tree.dispatch_input(ev);
}

void App::_poll_events(SceneTree& tree) {
    if (!_sdl_started) return;
    // Read once, so every event of this poll is translated against the same size.
    IVec2 size = window_size();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Both forms are needed: a server has no window and hears only SDL_QUIT. Neither is passed
        // on as input.
        bool close = e.type == SDL_QUIT ||
                     (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
        if (close) {
            close_requested.emit();
            if (quit_on_close_request) tree.request_close();
            continue;
        }
        if (e.type == SDL_APP_WILLENTERBACKGROUND) {
            tree.application_paused.emit();
            continue;
        }
        // There is no continue here, so the event still goes on to translation below.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) tree.application_focus_out.emit();
        // Events that translate to nothing are dropped.
        if (auto ev = translate_sdl_event(e, size.x, size.y)) _deliver(tree, *ev);
    }
}

void App::_render(SceneTree& tree) {
    if (!_gl_context) return;
    IVec2 size = window_size();
    // Matches the target to the current drawable size before it is bound, so a resize takes effect
    // with the next frame.
    _frame.ensure(size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, _frame.fbo);
    glViewport(0, 0, size.x, size.y);
    // The clear colour is already sRGB-encoded; with conversion on, GL would encode it a second
    // time.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glClearColor(_clear_color.r, _clear_color.g, _clear_color.b, _clear_color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // A hook replaces the default renderer completely, including its use of the two anti-aliasing
    // options. The interface follows, so that it lies on top.
    if (render_3d) render_3d(tree, size.x, size.y);
    else render_scene_tree(tree, size.x, size.y, _clear_color, _options.msaa, _options.screen_space_aa);
    if (draw_ui) draw_ui(tree, size.x, size.y);
    _frame.present(size.x, size.y);
    SDL_GL_SwapWindow(_window);
}

Image App::capture_frame() {
    if (!_gl_context) return {};
    return _frame.read();
}

// Gives pixels, not window units: a 1280x720 window on a display with scale 2 can report
// 2560x1440. Without a window the size in the options is returned.
IVec2 App::window_size() const {
    if (!_window) return {_options.width, _options.height};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

void App::set_window_size(int width, int height) {
    // Stored even when there is no window, because window_size() then answers from the options.
    _options.width = width;
    _options.height = height;
    if (_window) SDL_SetWindowSize(_window, width, height);
}

IVec2 App::screen_size() const {
    SDL_DisplayMode mode;
    int display = _window ? SDL_GetWindowDisplayIndex(_window) : 0;
    if (_window && SDL_GetCurrentDisplayMode(display, &mode) == 0) return {mode.w, mode.h};
    return {_options.width, _options.height};
}

float App::screen_dpi() const {
    float ddpi = 0;
    // A failed query or a density of zero falls through to 96, which makes screen_scale() exactly
    // 1.
    if (_window && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        return ddpi;
    return 96.0f;
}

SafeArea App::safe_area() const {
    IVec2 size = window_size();
    return {0, 0, size.x, size.y};
}

bool App::vibrate(int ms) const {
    (void)ms;
    return is_mobile();
}

std::string App::clipboard() const { return clipboard::text(); }

void App::set_clipboard(const std::string& text) { clipboard::set_text(text); }

bool App::open_url(const std::string& url_or_path) {
    if (url_or_path.empty()) return false;
    bool has_scheme = url_or_path.find("://") != std::string::npos || url_or_path.rfind("mailto:", 0) == 0;
    std::string url = has_scheme ? url_or_path : "file://" + url_or_path;
    if (SDL_OpenURL(url.c_str()) != 0) {
        log_warning("could not open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

std::vector<std::string> App::local_addresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface can be listed without an address, and its pointer is then null.
        if (!a->ifa_addr) continue;
        // Sized for the longest IPv6 text, so IPv4 fits as well. It is zeroed anew for each entry.
        char buf[INET6_ADDRSTRLEN] = {};
        if (a->ifa_addr->sa_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf, sizeof buf);
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr, buf, sizeof buf);
        } else {
            // Other families, such as link-layer entries, have no IP address to print.
            continue;
        }
        out.emplace_back(buf);
    }
    freeifaddrs(list);
    return out;
}

bool App::show_in_file_manager(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec || !std::filesystem::exists(p, ec)) return false;
    // A folder is opened itself; for a file, the folder that holds it.
    return open_url(std::filesystem::is_directory(p, ec) ? p.string() : p.parent_path().string());
}

// Copies each read bit to the matching execute bit: 0644 becomes 0755 and 0640 becomes 0750.
// Anything but a regular file is refused, so folders keep their mode.
bool App::make_executable(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    mode_t mode = st.st_mode;
    if (mode & S_IRUSR) mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    return chmod(path.c_str(), mode) == 0;
}

void App::set_command_line(int argc, char** argv) { _command_line.assign(argv, argv + argc); }

// Only records the wish; run() acts on it after its loop has ended.
void App::set_restart_after_exit(bool restart, std::vector<std::string> args) {
    _restart = restart;
    _restart_args = std::move(args);
}

void App::_restart_process() {
    // A copy, because execv() wants writable strings. args must not change once the pointers are
    // collected below, or they could dangle.
    std::vector<std::string> args = _restart_args.empty() ? _command_line : _restart_args;
    if (args.empty()) args.push_back("/proc/self/exe");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // execv() finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    // Starts the running program's own file, whatever the first argument says. The call returns
    // only on failure, so the line after it is reached just then.
    execv("/proc/self/exe", argv.data());
    log_error("restart failed: could not execute the program again");
}

}  // namespace eng
