#pragma once
// The self-check run mode (--tv-test): the last child of the planet scene. It drives the running
// game through its check groups in a fixed order, prints one report line per check, a summary,
// removes its own save and ends the program with exit code 0 when every check held, 1 otherwise.
// The groups use the harness below: check, the waits measured in summed frame durations, the
// interface searches and file fingerprints.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "game/ship/flight.h"

namespace eng {
class Button;
}

namespace tv {

class SelfTest;

// The type of a signal's first argument (a Variant for a signal without arguments).
namespace self_test_detail {
template <class... A>
struct FirstArg {
    using type = eng::Variant;
};
template <class F, class... R>
struct FirstArg<F, R...> {
    using type = std::decay_t<F>;
};
}  // namespace self_test_detail

// One check group: its place in the fixed order and the coroutine that runs it (null while the
// group's subjects are not part of the game yet; the driver passes over it).
struct SelfTestGroup {
    std::string name;
    std::function<eng::Task<void>(SelfTest&)> run;
};

class SelfTest : public eng::Node {
public:
    static inline const std::string BANNER = "=== TESSAROVEN self-test ===";
    static inline const std::string SNAPSHOT_PATH = "diagnostics/contenu_serveur.json";

    // The game's groups in their fixed order.
    SelfTest();
    // Any groups in their place (tests of the driver).
    explicit SelfTest(std::vector<SelfTestGroup> groups);

    int fails = 0;
    std::string _real_codex_cache;

    // --- harness ---
    void check(bool cond, const std::string& what);
    // One report line on standard output, flushed at once.
    static void print_line(const std::string& line);
    // "(absent)" or the SHA-256 of the user file's whole content, 64 lower-case hex digits.
    static std::string _file_fingerprint(const std::string& path);

    // Waits one rendered frame at a time until sig is emitted or the summed frame time reaches
    // timeout seconds; whether it came.
    template <class... A>
    eng::Task<bool> _wait(eng::Signal<A...>& sig, double timeout = 10.0);
    // Waits the same way for a response with exactly this tag on a universe-response signal (tag,
    // status, data); its status, or -1 when none came in time.
    eng::Task<int> _wait_tag(eng::Signal<std::string, int, eng::Variant>& responses, const std::string& tag,
                             double timeout = 35.0);
    // The same on the web service client's universe responses (-1 at once without a client).
    eng::Task<int> _wait_tag(const std::string& tag, double timeout = 35.0);
    // Waits the same way; the emission's first argument as a one-element list (an empty value for
    // a signal without arguments), or an empty list when the time ran out.
    template <class... A>
    eng::Task<std::vector<typename self_test_detail::FirstArg<A...>::type>> _wait_args(eng::Signal<A...>& sig, double timeout);
    // Up to 80 one-shot timers of 0.1 s, stopping once flight has begun, then one more frame.
    eng::Task<void> _wait_flight();
    // Whether a flight is under way (the flight's class-wide current one; tests may stand in for it).
    std::function<bool()> flight_current = [] { return Flight::current != nullptr; };

    // Depth-first, in child order, parents before children, never n itself.
    static eng::Button* _find_text(eng::Node* n, const std::string& text);
    static eng::Button* _find_tab(eng::Node* n, const std::string& id);

    // The planet scene the groups work on (GameManager.world when the run began).
    eng::Ref<eng::Node> world;
    // Seconds of rendered frames summed since the node entered the tree.
    double frame_clock() const { return _clock; }

    void enter_tree() override;
    void process(double dt) override;

private:
    eng::Task<void> _run();
    eng::Task<void> _run_groups();
    void _reset_services();
    eng::Task<void> _run_snapshot_coherence();
    void _finish();

    std::vector<SelfTestGroup> _groups;
    double _clock = 0.0;
    bool _started = false;
};

// The game's check groups in their fixed order (one registration line each).
const std::vector<SelfTestGroup>& self_test_groups();
// Registers the self-check as the planet scene's run mode for --tv-test.
void register_self_test();

// --- templates ---

template <class... A>
eng::Task<bool> SelfTest::_wait(eng::Signal<A...>& sig, double timeout) {
    auto came = std::make_shared<bool>(false);
    eng::Object listener;  // the connection ends with the wait
    sig.connect(&listener, [came](A...) { *came = true; }, eng::CONNECT_ONE_SHOT);
    const double start = _clock;
    while (!*came && _clock - start < timeout) co_await eng::next_frame();
    co_return *came;
}

template <class... A>
eng::Task<std::vector<typename self_test_detail::FirstArg<A...>::type>> SelfTest::_wait_args(eng::Signal<A...>& sig,
                                                                                  double timeout) {
    auto got = std::make_shared<std::vector<typename self_test_detail::FirstArg<A...>::type>>();
    eng::Object listener;
    sig.connect(
        &listener,
        [got](A... args) {
            if constexpr (sizeof...(A) == 0)
                got->emplace_back();
            else
                got->push_back(std::get<0>(std::forward_as_tuple(args...)));
        },
        eng::CONNECT_ONE_SHOT);
    const double start = _clock;
    while (got->empty() && _clock - start < timeout) co_await eng::next_frame();
    co_return *got;
}

}  // namespace tv
