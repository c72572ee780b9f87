/*
 * Turns the text of a journey into a list of steps that have been checked for a known verb and a
 * fitting number of words. parse_play_steps goes through the script line by line and has
 * split_play_words cut each line, which also puts in environment values. The first line that
 * cannot be read discards the whole script. Each step keeps its raw line, so that the words can be
 * split again later with the values of that moment.
 */
#include "game/diagnostics/play_steps.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace tv {

namespace {

// Each verb with the least and the most words it takes.
const std::map<std::string, std::pair<size_t, size_t>>& verbs() {
    // A new verb needs a row here and a branch in PlayDriver::_step. Both bounds are inclusive.
    static const std::map<std::string, std::pair<size_t, size_t>> table = {
        {"click", {1, 1}}, {"click_at", {2, 2}}, {"field", {1, 1}},   {"clear", {0, 0}},
        {"type", {1, 1}},  {"key", {1, 1}},      {"hold", {2, 2}},    {"move", {2, 2}},
        {"hover", {1, 1}}, {"wheel", {1, 1}},    {"drag", {4, 4}},    {"wait", {1, 1}},
        {"until", {1, 2}}, {"gone", {1, 2}},     {"see", {1, 1}},     {"not_see", {1, 1}},
        {"whole", {1, 1}}, {"scene", {1, 1}}, {"file", {1, 2}},    {"shot", {1, 1}},
        {"dump", {0, 0}},  {"press", {1, 1}},  {"release", {1, 1}}, {"circle", {4, 4}}, {"keep", {2, 2}}, {"layout", {1, 1}},
        {"walk_to", {1, 3}}, {"quit", {0, 0}},
    };
    return table;
}

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::optional<std::vector<std::string>> split_play_words(const std::string& line, std::string* error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A quote opens a quoted word only at its start; inside an unquoted word it is an ordinary
        // character. A pair of quotes with nothing between gives an empty word.
        const bool quoted = line[i] == '"';
        if (quoted) ++i;
        std::string word;
        while (i < line.size() && (quoted ? line[i] != '"' : !std::isspace(static_cast<unsigned char>(line[i])))) {
            // Replaced inside quotes too. The value is added as it is and not scanned again, so
            // spaces in it do not split the word: with NAME holding "a b", $NAME! is the one word
            // "a b!". An unset name adds nothing, and a $ without a name after it stays.
            if (line[i] == '$' && i + 1 < line.size() && is_name_char(line[i + 1])) {
                size_t end = i + 1;
                while (end < line.size() && is_name_char(line[end])) ++end;
                const char* value = std::getenv(line.substr(i + 1, end - i - 1).c_str());
                word += value ? value : "";
                i = end;
                continue;
            }
            word += line[i++];
        }
        if (quoted) {
            if (i >= line.size()) {
                if (error) *error = "unclosed quote";
                return std::nullopt;
            }
            ++i;
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<std::vector<PlayStep>> parse_play_steps(const std::string& script, std::string* error) {
    std::vector<PlayStep> steps;
    std::istringstream in(script);
    std::string line;
    // Blank and comment lines are counted too, so the number matches the script as an editor shows
    // it.
    for (int number = 1; std::getline(in, line); ++number) {
        std::string reason;
        auto words = split_play_words(line, &reason);
        // When the split failed, `words` is empty of a value and `reason` is set; the line then
        // falls through to the error return below.
        if (words && (words->empty() || (*words)[0].rfind("#", 0) == 0)) continue;
        PlayStep step{number, "", {}, false, "", line};
        if (words && (*words)[0] == "online") {
            step.online = true;
            words->erase(words->begin());
        } else if (words && (*words)[0] == "waiting") {
            if (words->size() < 3) reason = "waiting needs who and a step";
            else step.waiting = (*words)[1];
            // Drops "waiting" and the name after it, so "waiting art click Play" leaves "click
            // Play". The minimum keeps the erase inside a line that is too short.
            words->erase(words->begin(), words->begin() + std::min<size_t>(2, words->size()));
        }
        if (words && reason.empty()) {
            // A line with "online" alone ends up here.
            if (words->empty()) {
                reason = "no step";
            } else {
                step.verb = (*words)[0];
                step.words.assign(words->begin() + 1, words->end());
                // Waiting lines are checked as well, so they are known to be valid steps before
                // they are switched on.
                auto verb = verbs().find(step.verb);
                if (verb == verbs().end())
                    reason = "unknown step \"" + step.verb + "\"";
                else if (step.words.size() < verb->second.first || step.words.size() > verb->second.second)
                    reason = "wrong number of words for \"" + step.verb + "\"";
            }
        }
        if (!reason.empty()) {
            if (error) *error = "line " + std::to_string(number) + ": " + reason;
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace tv
