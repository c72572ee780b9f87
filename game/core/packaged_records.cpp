/*
 * Reads a folder of JSON files one by one, so that a single damaged file costs only its own
 * record.
 */
#include "game/core/packaged_records.h"

#include "engine/core/fs.h"
#include "engine/core/log.h"

namespace tv {

std::vector<eng::Variant> read_packaged_records(const std::string& folder) {
    std::vector<eng::Variant> out;
    std::string dir = eng::fs::res_path(folder);
    for (const std::string& name : eng::fs::list_dir(dir)) {
        // The length test must come first: for a shorter name, size() - 5 would wrap round and
        // compare would throw.
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        std::string text;
        eng::Variant v;
        // If reading fails, v stays empty and ends in the same warning as text that is not an
        // object.
        if (eng::fs::read_text(dir + "/" + name, text)) v = eng::parse_json(text);
        if (v.is_object())
            out.push_back(std::move(v));
        else
            eng::log_warning("Fiche illisible : " + folder + "/" + name);
    }
    return out;
}

}  // namespace tv
