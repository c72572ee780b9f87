/*
 * Runs the check groups one after another in a single coroutine, counts the failed checks and
 * turns the count into the exit code. The signal waits are measured on `_clock`, which grows only
 * when the node is processed. The order in the run matters: the real cache is fingerprinted before
 * the services are reset and the groups run, compared after them, and the summary comes last so
 * that it includes that comparison.
 */
#include "game/diagnostics/self_test.h"

#include <cstdio>
#include <utility>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/core/sha256.h"
#include "engine/ui/button.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/diagnostics/self_test_files.h"
#include "game/ship/flight.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/network_manager.h"
#include "game/quests/quest_manager.h"

namespace tv {

SelfTest::SelfTest() : SelfTest(self_test_groups()) {}

SelfTest::SelfTest(std::vector<SelfTestGroup> groups) : eng::Node("SelfTest"), _groups(std::move(groups)) {
    // Its timers and waits go on while a group pauses the game.
    set_process_mode(eng::ProcessMode::Always);
}

void SelfTest::print_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A failure is counted but stops nothing, so a group has to return by itself when something it
// needs is missing.
void SelfTest::check(bool cond, const std::string& what) {
    print_line((cond ? "  OK   " : "  FAIL ") + what);
    if (!cond) ++fails;
}

std::string SelfTest::_file_fingerprint(const std::string& path) {
    const std::string full = eng::fs::user_path(path);
    // "(absent)" can never equal a 64-digit hash, so a file created or deleted between two
    // fingerprints shows as a change, as does an edited one.
    if (!eng::fs::exists(full)) return "(absent)";
    std::string text;
    eng::fs::read_text(full, text);
    return eng::sha256_hex(text);
}

eng::Task<int> SelfTest::_wait_tag(eng::Signal<std::string, int, eng::Variant>& responses, const std::string& tag,
                                   double timeout) {
    // The handler shares ownership of both values instead of referring to the coroutine's locals.
    // The status stays -1 if no matching response comes.
    auto status = std::make_shared<int>(-1);
    auto came = std::make_shared<bool>(false);
    eng::Object listener;
    // Not connected as one-shot, because a response with another tag would use up the connection.
    // `came` makes the first match final.
    responses.connect(&listener, [status, came, tag](std::string got, int code, eng::Variant) {
        if (*came || got != tag) return;
        *status = code;
        *came = true;
    });
    // The limit is relative to the clock at the start: a wait of 35 s begun at 12.5 ends on the
    // first frame where the clock reaches 47.5.
    const double start = _clock;
    while (!*came && _clock - start < timeout) co_await eng::next_frame();
    co_return *status;
}

eng::Task<int> SelfTest::_wait_tag(const std::string& tag, double timeout) {
    auto* net = NetworkManager::get();
    if (!net) co_return -1;
    co_return co_await _wait_tag(net->universe_response, tag, timeout);
}

eng::Task<void> SelfTest::_wait_flight() {
    // At most 80 x 0.1 = 8 s of timers. The test follows the timer, so one timer is always waited
    // for, even with a flight under way. Running out of tries is not reported: callers check for
    // the flight themselves.
    for (int i = 0; i < 80; ++i) {
        auto timer = tree()->create_timer(0.1, true);
        co_await eng::wait_signal(timer->timeout);
        if (flight_current()) break;
    }
    co_await eng::next_frame();
}

namespace {

template <class Match>
eng::Button* find_button(eng::Node* n, const Match& match) {
    if (!n) return nullptr;
    for (eng::Node* child : n->children()) {
        // A button that does not match is still searched for buttons inside it.
        if (auto* button = dynamic_cast<eng::Button*>(child); button && match(*button)) return button;
        if (eng::Button* inner = find_button(child, match)) return inner;
    }
    return nullptr;
}

}  // namespace

eng::Button* SelfTest::_find_text(eng::Node* n, const std::string& text) {
    return find_button(n, [&](const eng::Button& b) { return b.text() == text; });
}

eng::Button* SelfTest::_find_tab(eng::Node* n, const std::string& id) {
    return find_button(n, [&](const eng::Button& b) {
        // The type is tested before the read, so a button whose "tab" is missing or not a string
        // is simply no match.
        const eng::Variant tab = b.get_meta("tab");
        return tab.is_string() && tab.get<std::string>() == id;
    });
}

void SelfTest::enter_tree() {
    // Entering the tree a second time must not start a second run beside the first.
    if (_started) return;
    _started = true;
    start(_run());
}

void SelfTest::process(double dt) { _clock += dt; }

void SelfTest::_reset_services() {
    if (auto* gm = GameManager::get()) {
        // Read before the manager is reset, so the groups get the scene it held when the run
        // began.
        world = gm->world;
        gm->reset();
    }
    if (auto* dm = DiscoveryManager::get()) dm->reset();
    if (auto* inv = InventoryManager::get()) inv->reset();
    // No quest advances or hands out rewards while the groups run.
    if (auto* qm = QuestManager::get()) {
        for (const QuestData* q : qm->starters) qm->done[q->id] = true;
        for (const QuestData* q : qm->dailies_pool) qm->done[q->id] = true;
    }
}

eng::Task<void> SelfTest::_run() {
    co_await eng::next_frame();
    co_await eng::next_frame();
    print_line(BANNER);
    // Taken before anything below can touch the file; the check after the groups relies on this.
    _real_codex_cache = _file_fingerprint(NetworkManager::REAL_CACHE_PATH);
    _reset_services();
    // The groups walk the cabin: boarding leads inside, not to the ship's outside view.
    if (UpwardHooks::get().set_ship_third_default) UpwardHooks::get().set_ship_third_default(false);
    flight_current = [] { return Flight::current != nullptr; };
    for (const SelfTestGroup& group : _groups)
        if (group.run) co_await group.run(*this);
    check(_file_fingerprint(NetworkManager::REAL_CACHE_PATH) == _real_codex_cache,
          "tests : le vrai cache du Codex n'a pas été modifié");
    _finish();
}

void SelfTest::_finish() {
    print_line(std::string("=== ") + (fails == 0 ? "SUCCÈS" : "ÉCHEC") + " (" + std::to_string(fails) +
               " échec(s)) ===");
    // Both deletions go through the list of reserved names: if `save_path` were not one of them,
    // the file would be left alone.
    if (auto* sm = SaveManager::get()) {
        SelfTestFiles::remove(sm->save_path);
        SelfTestFiles::remove(sm->save_path + ".bak");
    }
    tree()->quit(fails > 0 ? 1 : 0);
}

}  // namespace tv
