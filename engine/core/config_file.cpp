/*
 * Keeps settings as an ordered list of sections, each an ordered list of key and JSON value pairs,
 * and converts them to and from text. load() reads a file and hands it to parse(), and save()
 * writes what to_text() builds. Lookups are linear searches by name, and set_value() is the one
 * place that adds keys, for both parsing and callers.
 */
#include "engine/core/config_file.h"

#include <algorithm>
#include <cerrno>

#include "engine/core/fs.h"
#include "engine/core/log.h"

namespace eng {

namespace {

// Returns a view into the caller's text, not a copy. Counting the carriage return as blank lets
// files with CRLF line ends parse the same way.
std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// A template so that it yields a const or a mutable iterator to match the list it is given.
template <class Keys>
auto find_key(Keys& keys, const std::string& key) {
    return std::find_if(keys.begin(), keys.end(), [&](const auto& kv) { return kv.first == key; });
}

}  // namespace

const ConfigFile::Section* ConfigFile::find_section(const std::string& name) const {
    auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) { return s.name == name; });
    return it == sections_.end() ? nullptr : &*it;
}

ConfigFile::Section* ConfigFile::find_section(const std::string& name) {
    // The cast is valid because this object is not const. The pointer lasts only until sections_
    // is changed.
    return const_cast<Section*>(std::as_const(*this).find_section(name));
}

bool ConfigFile::load(const std::string& path) {
    std::string text;
    if (!fs::read_text(path, text, MAX_FILE_BYTES)) {
        // Other read failures, such as a missing file, return false without a log entry here.
        if (errno == EFBIG) log_warning("ConfigFile: too large to be a settings file: " + path);
        return false;
    }
    if (parse(text)) return true;
    log_warning("ConfigFile: cannot read " + path);
    return false;
}

bool ConfigFile::parse(std::string_view text) {
    // Parsing fills a separate object, so an error on a late line leaves the current content
    // untouched.
    ConfigFile result;
    std::string section;
    int line_number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // The last line may lack a line break; then the whole rest is consumed and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_number;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // A lone "[" fails here too, so the line has at least two characters when the brackets
            // are cut off below.
            if (line.back() != ']') {
                log_warning("ConfigFile: unclosed section name on line " + std::to_string(line_number));
                return false;
            }
            section = std::string(trim(line.substr(1, line.size() - 2)));
            // A repeated header continues the earlier section. Adding it now keeps a section that
            // has no keys.
            if (!result.find_section(section)) result.sections_.push_back({section, {}});
            continue;
        }
        // Only the first "=" splits the line: a="x=y" gives the key a and the value "x=y".
        size_t eq = line.find('=');
        std::string key(trim(line.substr(0, eq)));
        // Without "=", key holds the whole line, so eq must be checked before eq + 1 is used.
        if (eq == std::string_view::npos || key.empty()) {
            log_warning("ConfigFile: expected key=value on line " + std::to_string(line_number));
            return false;
        }
        Variant value = parse_json(trim(line.substr(eq + 1)));
        if (value.is_discarded()) {
            log_warning("ConfigFile: malformed value of \"" + key + "\" on line " + std::to_string(line_number));
            return false;
        }
        // A repeated key keeps its first place and takes the last value.
        result.set_value(section, key, std::move(value));
    }
    sections_ = std::move(result.sections_);
    return true;
}

bool ConfigFile::save(const std::string& path) const { return fs::write_atomic(path, to_text()); }

std::string ConfigFile::to_text() const {
    std::string out;
    for (const Section& s : sections_) {
        if (!out.empty()) out += "\n";
        // Keys of the unnamed section only read back when they come first, before any "[...]".
        if (!s.name.empty() || &s != &sections_.front()) out += "[" + s.name + "]\n";
        // An unnamed section that is not first was given the header "[]", which parse() reads back
        // as the empty name.
        for (const auto& [key, value] : s.keys) out += key + "=" + to_json(value) + "\n";
    }
    return out;
}

Variant ConfigFile::get_value(const std::string& section, const std::string& key, const Variant& def) const {
    const Section* s = find_section(section);
    if (!s) return def;
    auto it = find_key(s->keys, key);
    return it == s->keys.end() ? def : it->second;
}

void ConfigFile::set_value(const std::string& section, const std::string& key, Variant value) {
    Section* s = find_section(section);
    if (!s) {
        sections_.push_back({section, {}});
        // Taken after push_back, which may move the sections to new storage.
        s = &sections_.back();
    }
    auto it = find_key(s->keys, key);
    if (it == s->keys.end()) {
        s->keys.emplace_back(key, std::move(value));
    } else {
        it->second = std::move(value);
    }
}

bool ConfigFile::has_section(const std::string& section) const { return find_section(section) != nullptr; }

bool ConfigFile::has_section_key(const std::string& section, const std::string& key) const {
    const Section* s = find_section(section);
    return s && find_key(s->keys, key) != s->keys.end();
}

void ConfigFile::erase_section(const std::string& section) {
    std::erase_if(sections_, [&](const Section& s) { return s.name == section; });
}

void ConfigFile::erase_section_key(const std::string& section, const std::string& key) {
    Section* s = find_section(section);
    if (!s) return;
    auto it = find_key(s->keys, key);
    // The section stays, even when its last key is gone.
    if (it != s->keys.end()) s->keys.erase(it);
}

std::vector<std::string> ConfigFile::sections() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<std::string> ConfigFile::section_keys(const std::string& section) const {
    std::vector<std::string> keys;
    // An unknown section gives an empty list, just like one without keys; has_section() tells them
    // apart.
    if (const Section* s = find_section(section)) {
        for (const auto& kv : s->keys) keys.push_back(kv.first);
    }
    return keys;
}

}  // namespace eng
