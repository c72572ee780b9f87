#pragma once
// INI-style settings files: "[section]" lines, then "key=value" lines whose value is a JSON literal
// (strings quoted, so quotes, "=", "[" and line breaks in them are safe). Sections and keys keep the
// order in which they were first set. Blank lines and lines starting with ";" or "#" are ignored;
// keys before the first section belong to the section "". Names are the program's own: a key holds
// no "=" and a section name no "]", and neither holds a line break.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/variant.h"

namespace eng {

class ConfigFile {
public:
    // Settings files are small: a longer file is not read and counts as malformed.
    static constexpr int64_t MAX_FILE_BYTES = 256 * 1024;
    // Both replace the whole content only when the text is well formed; a malformed file is
    // reported in the log and leaves the content as it was.
    bool load(const std::string& path);
    bool parse(std::string_view text);
    // Written atomically: the old file survives a failed save.
    bool save(const std::string& path) const;
    std::string to_text() const;

    Variant get_value(const std::string& section, const std::string& key, const Variant& def = Variant()) const;
    void set_value(const std::string& section, const std::string& key, Variant value);
    bool has_section(const std::string& section) const;
    bool has_section_key(const std::string& section, const std::string& key) const;
    void erase_section(const std::string& section);
    void erase_section_key(const std::string& section, const std::string& key);
    std::vector<std::string> sections() const;
    std::vector<std::string> section_keys(const std::string& section) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, Variant>> keys;
    };
    const Section* find_section(const std::string& name) const;
    Section* find_section(const std::string& name);
    std::vector<Section> sections_;
};

}  // namespace eng
