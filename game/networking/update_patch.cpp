// UpdateManager: what a start finds in the updates folder (the stored content patch, downloads
// cut short by an earlier run) and the patch installed by apply().
#include <stdlib.h>

#include <filesystem>

#include "engine/assets/resource_pack.h"
#include "engine/core/config_file.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/networking/update_manager.h"

namespace tv {

namespace {

// Folders unpacked by earlier runs: each start unpacks its own.
void remove_old_unpacked(const std::string& updates_dir) {
    std::error_code ec;
    for (const std::string& name : eng::fs::list_dir(updates_dir))
        if (name.rfind(UpdateManager::UNPACKED_PREFIX, 0) == 0)
            std::filesystem::remove_all(updates_dir + "/" + name, ec);
}

std::string text_value(const eng::ConfigFile& cfg, const std::string& key) {
    eng::Variant v = cfg.get_value("patch", key, "");
    return v.is_string() ? v.get<std::string>() : "";
}

std::string fresh_folder(const std::string& updates_dir) {
    std::string pattern = updates_dir + "/" + UpdateManager::UNPACKED_PREFIX + "XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
}

}  // namespace

void UpdateManager::_load_patch() {
    std::string os = platform();
    if (os.empty() || os == "android") return;
    eng::ConfigFile state;
    std::string state_path = updates_dir + "/" + STATE_FILE;
    if (!eng::fs::exists(state_path) || !state.load(state_path)) return;
    std::string version = text_value(state, "version");
    std::string pack = updates_dir + "/" + PATCH_FILE;
    if (version.empty() || !eng::fs::exists(pack)) return;
    if (compare_versions(version, app_version) <= 0) return;
    std::string stored = text_value(state, "sha256");
    if (file_sha256(pack) != eng::text::to_lower(stored)) {
        eng::log_warning("Patch de contenu corrompu, ignoré : " + pack);
        return;
    }
    remove_old_unpacked(updates_dir);
    std::string folder = fresh_folder(updates_dir);
    if (folder.empty()) {
        eng::log_warning("Patch de contenu ignoré, dossier impossible : " + updates_dir);
        return;
    }
    if (std::string problem = eng::unpack_resource_pack(pack, folder); !problem.empty()) {
        // Refused once, refused at every start: the pack and its state go, so the next check offers
        // the update again.
        eng::log_warning("Patch de contenu refusé (" + problem + "), supprimé : " + pack);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        eng::fs::remove_file(pack);
        eng::fs::remove_file(state_path);
        return;
    }
    _overlay_dir = folder;
    eng::fs::set_overlay_dir(folder);
    content_version = version;
}

void UpdateManager::_remove_partial_downloads() {
    // No download runs before the service starts: every ".part" file is left by a run that stopped
    // mid-way and will never be finished.
    const std::string suffix = ".part";
    for (const std::string& name : eng::fs::list_dir(updates_dir))
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            eng::fs::remove_file(updates_dir + "/" + name);
}

bool UpdateManager::_install_patch() {
    std::string pack = updates_dir + "/" + PATCH_FILE;
    eng::fs::remove_file(pack);
    if (!eng::fs::rename_file(downloaded_path, pack)) {
        eng::log_warning("could not store the content patch " + downloaded_path);
        return false;
    }
    // Written after the pack: a stop in between leaves a digest that does not match, which the
    // next start refuses.
    eng::ConfigFile state;
    state.set_value("patch", "version", _latest);
    state.set_value("patch", "sha256", eng::text::to_lower(_sha256));
    if (!state.save(updates_dir + "/" + STATE_FILE)) {
        eng::log_warning("could not write " + updates_dir + "/" + STATE_FILE);
        return false;
    }
    downloaded_path.clear();
    return true;
}

}  // namespace tv
