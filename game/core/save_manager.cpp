#include "game/core/save_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/user_files.h"
#include "game/story/story_director.h"

namespace tv {

namespace {

SaveManager* g_instance = nullptr;

std::string errno_text(int code) {
    return std::string(std::strerror(code)) + " (" + std::to_string(code) + ")";
}

// Writes the whole text to a fresh file and flushes it to the disk, so that the rename that
// follows never exposes a partly written save. Gives "" or the reason of the failure; a file
// that could not be written whole is removed.
std::string write_synced(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno_text(errno);
    int code = 0;
    size_t done = 0;
    while (code == 0 && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) done += size_t(n);
        else if (n == 0) code = EIO;
        else if (errno != EINTR) code = errno;
    }
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0) return "";
    eng::fs::remove_file(path);
    return errno_text(code);
}

// What a save holds: its version, and each section (when present) a dictionary whose keys (when
// present) hold what their owners write. Anything else was not written by the game.
bool holds_save_shape(const eng::Variant& save) {
    if (!holds_shape(save, {{"version", Holds::Number, true}})) return false;
    struct Section {
        const char* name;
        std::initializer_list<KeyShape> keys;
    };
    const Section sections[] = {
        {"game", {{"player", Holds::Dict}, {"buildings", Holds::List}, {"depleted", Holds::Dict}}},
        {"discovery",
         {{"discoveries", Holds::Dict}, {"progress", Holds::Dict}, {"history", Holds::List}, {"unlocked", Holds::Dict}}},
        {"inventory", {{"items", Holds::Dict}, {"storages", Holds::Dict}}},
        {"quests",
         {{"progress", Holds::Dict}, {"done", Holds::Dict}, {"daily_day", Holds::Text}, {"daily_ids", Holds::List}}},
        {"story", {{"chapter", Holds::Text}}},
    };
    for (const Section& s : sections) {
        auto it = save.find(s.name);
        if (it != save.end() && !holds_shape(*it, s.keys)) return false;
    }
    return true;
}

// Reads a save file whole: Good when it holds a save's shape (`text` is then its exact text).
UserFileRead read_save_file(const std::string& path, std::string& text, eng::Variant& save) {
    UserFileRead read = read_user_text(path, SaveManager::MAX_FILE_BYTES, text);
    if (read != UserFileRead::Good) return read;
    save = eng::parse_json(text);
    return holds_save_shape(save) ? UserFileRead::Good : UserFileRead::Damaged;
}

}  // namespace

std::string local_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

SaveManager::SaveManager() : eng::Node("SaveManager") {
    set_process_mode(eng::ProcessMode::Always);
    g_instance = this;
}

SaveManager::~SaveManager() {
    if (g_instance == this) g_instance = nullptr;
}

SaveManager* SaveManager::get() { return g_instance; }

// --- section owners ---

void SaveManager::register_section(const std::string& name, const eng::Object* owner, SaveSection section) {
    unregister_section(name);
    Registered r{name, owner != nullptr, owner ? owner->life() : std::weak_ptr<const void>(), std::move(section)};
    _sections.push_back(std::move(r));
}

void SaveManager::unregister_section(const std::string& name) {
    std::erase_if(_sections, [&](const Registered& r) { return r.name == name || !r.live(); });
}

bool SaveManager::has_section(const std::string& name) const {
    for (auto& r : _sections)
        if (r.name == name && r.live()) return true;
    return false;
}

std::vector<const SaveManager::Registered*> SaveManager::_ordered_sections() const {
    std::vector<const Registered*> out;
    auto rank = [](const std::string& name) {
        for (size_t i = 0; i < SECTION_ORDER.size(); ++i)
            if (SECTION_ORDER[i] == name) return i;
        return SECTION_ORDER.size();
    };
    for (auto& r : _sections)
        if (r.live()) out.push_back(&r);
    std::stable_sort(out.begin(), out.end(),
                     [&](const Registered* a, const Registered* b) { return rank(a->name) < rank(b->name); });
    return out;
}

std::vector<std::string> SaveManager::section_names() const {
    std::vector<std::string> names;
    for (auto* r : _ordered_sections()) names.push_back(r->name);
    return names;
}

void SaveManager::reset_sections() {
    for (auto* r : _ordered_sections())
        if (r->section.reset) r->section.reset();
}

// --- saving ---

void SaveManager::request_save() { _debounce = DEBOUNCE_SECONDS; }

void SaveManager::process(double dt) {
    _timer += dt;
    if (_debounce >= 0.0) {
        _debounce -= dt;
        if (_debounce < 0.0) save_game();
    }
    if (_timer >= autosave_interval) {
        _timer = 0.0;
        save_game();
    }
}

eng::Variant SaveManager::_build_save() const {
    auto* gm = GameManager::get();
    eng::Variant save = eng::Variant::object();
    save["version"] = VERSION;
    save["saved_at"] = local_timestamp();
    save["game"] = gm->to_dict();
    for (auto* r : _ordered_sections())
        if (r->section.to_dict) save[r->name] = r->section.to_dict();
    if (gm->story_mode && gm->story) save["story"] = gm->story->save_state();
    return save;
}

bool SaveManager::save_game() {
    auto* gm = GameManager::get();
    // Until a planet scene has loaded the game the services hold their initial state; a
    // dedicated server never has one and keeps its shared state in memory only.
    if (!gm || gm->dedicated || !gm->world) return false;

    const std::string path = eng::fs::user_path(save_path);
    const std::string tmp = path + ".tmp";
    const std::string bak = path + ".bak";
    const std::string bak_tmp = bak + ".tmp";
    const bool has_previous = eng::fs::exists(path);
    std::string error;
    // Each step runs only while the ones before it succeeded.
    auto step = [&](SaveStep s, const std::function<std::string()>& action) {
        if (!error.empty()) return;
        error = _before_step(s) ? action() : "étape interrompue";
    };
    bool wrote_tmp = false, wrote_bak_tmp = false;
    step(SaveStep::WriteTemp, [&] {
        std::string why = write_synced(tmp, eng::to_json(_build_save(), 1, true));
        wrote_tmp = why.empty();
        return why;
    });
    // The backup is replaced whole by a rename, never rewritten in place, and only by a previous
    // file that is a save: a damaged one is kept aside and the backup stays the last good save.
    bool previous_is_save = false;
    if (has_previous) {
        step(SaveStep::WriteBackupTemp, [&] {
            std::string text;
            eng::Variant previous;
            if (read_save_file(path, text, previous) != UserFileRead::Good)
                return keep_damaged(path, "").empty() ? "copie de la sauvegarde endommagée impossible" : std::string();
            previous_is_save = true;
            std::string why = write_synced(bak_tmp, text);
            wrote_bak_tmp = why.empty();
            return why;
        });
        if (previous_is_save)
            step(SaveStep::RenameBackup,
                 [&] { return eng::fs::rename_durably(bak_tmp, bak) ? std::string() : errno_text(errno); });
    }
    step(SaveStep::RenameSave, [&] { return eng::fs::rename_durably(tmp, path) ? std::string() : errno_text(errno); });
    step(SaveStep::Done, [] { return std::string(); });
    if (!error.empty()) {
        // Only files of this save are removed; something else standing at their names is not ours.
        if (wrote_tmp) eng::fs::remove_file(tmp);
        if (wrote_bak_tmp) eng::fs::remove_file(bak_tmp);
        _report_failure(error);
        return false;
    }
    _failing = false;
    saved.emit();
    return true;
}

bool SaveManager::save_by_player() {
    _failing = false;  // told this time too, whatever the saves before it gave
    if (!save_game()) return false;
    if (auto* gm = GameManager::get()) gm->toast(SAVED_TOAST, "success");
    return true;
}

void SaveManager::_report_failure(const std::string& reason) {
    eng::log_warning("Sauvegarde impossible : " + reason);
    if (_failing) return;
    _failing = true;
    if (auto* gm = GameManager::get()) gm->toast(FAILED_TOAST, "warning");
}

// --- loading ---

bool SaveManager::load_game() {
    const std::string path = eng::fs::user_path(save_path);
    std::string first_damaged;  // the first file that was not loaded
    for (const std::string& candidate : {path, path + ".bak"}) {
        std::string text;
        eng::Variant save;
        UserFileRead read = read_save_file(candidate, text, save);
        if (read == UserFileRead::Missing) continue;
        if (read == UserFileRead::Damaged) {
            keep_damaged(candidate, "");
            if (first_damaged.empty()) first_damaged = candidate;
            continue;
        }
        if (!first_damaged.empty()) _tell_damaged(RESTORED_TOAST, first_damaged);
        return _apply_save(save);
    }
    if (!first_damaged.empty()) _tell_damaged(LOST_TOAST, first_damaged);
    return false;
}

void SaveManager::_tell_damaged(const std::string& toast, const std::string& damaged) {
    if (auto* gm = GameManager::get()) gm->toast_held(eng::format(toast, damaged_copy_name(damaged)), "warning");
}

bool SaveManager::_apply_save(const eng::Variant& save) {
    auto* gm = GameManager::get();
    auto sections = _ordered_sections();
    loading = true;
    if (gm) gm->from_dict(eng::as_dict(save.value("game", eng::Variant())));
    for (auto* r : sections)
        if (r->section.from_dict) r->section.from_dict(eng::as_dict(save.value(r->name, eng::Variant())));
    if (gm && gm->story_mode && gm->story) gm->story->load_state(eng::as_dict(save.value("story", eng::Variant())));
    loading = false;
    for (auto* r : sections)
        if (r->section.after_load) r->section.after_load();
    loaded.emit();
    return true;
}

bool SaveManager::has_save() const {
    // A save whose last rename failed survives only as its backup, and that still loads.
    const std::string path = eng::fs::user_path(save_path);
    return eng::fs::exists(path) || eng::fs::exists(path + ".bak");
}

// --- story save ---

std::string SaveManager::story_save_path() {
    return GameManager::started_with("--tv-test") || GameManager::started_with("--tv-fresh") ? TEST_STORY_SAVE : STORY_SAVE;
}

void SaveManager::use_story_save(bool on) {
    if (on) {
        if (_normal_path.empty()) _normal_path = save_path;
        save_path = story_save_path();
    } else if (!_normal_path.empty()) {
        save_path = _normal_path;
        _normal_path.clear();
    }
}

void SaveManager::erase_story_save() {
    const std::string path = eng::fs::user_path(story_save_path());
    for (const char* suffix : {"", ".bak", ".tmp", ".bak.tmp"}) eng::fs::remove_file(path + suffix);
}

bool SaveManager::has_story_save() const {
    const std::string path = eng::fs::user_path(story_save_path());
    return eng::fs::exists(path) || eng::fs::exists(path + ".bak");
}

// --- closing and pausing ---

void SaveManager::enter_tree() {
    // What an interrupted save left behind: the save and its backup beside it are whole.
    for (const std::string& name : {NORMAL_SAVE, TEST_SAVE, STORY_SAVE, TEST_STORY_SAVE})
        for (const char* suffix : {".tmp", ".bak.tmp"}) {
            std::string stale = eng::fs::user_path(name + suffix);
            if (eng::fs::file_size(stale) >= 0) eng::fs::remove_file(stale);
        }
    eng::SceneTree* t = tree();
    t->auto_accept_quit = false;
    _close_connection = t->close_requested.connect(this, [this] { on_close_requested(); });
    _pause_connection = t->application_paused.connect(this, [this] { on_application_paused(); });
}

void SaveManager::exit_tree() {
    eng::SceneTree* t = tree();
    t->close_requested.disconnect(_close_connection);
    t->application_paused.disconnect(_pause_connection);
    t->auto_accept_quit = true;
}

void SaveManager::on_close_requested() {
    save_game();
    if (tree()) tree()->quit();
}

void SaveManager::on_application_paused() { save_game(); }

}  // namespace tv
