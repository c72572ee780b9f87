#pragma once
// Keeps the service's bearer tokens out of plain files. When the desktop's Secret Service is
// running, a token goes into it and the file holds only a reference (a digest that tells nothing
// of the token); otherwise the file holds the token itself and is written owner-only (0600).
// Files that hold plain tokens are always read.
#include <map>
#include <set>
#include <string>

#include "engine/core/variant.h"

namespace tv {

class TokenVault {
public:
    // Decides once whether the Secret Service answers.
    TokenVault();

    bool uses_keyring() const { return _keyring; }
    // Writes `value` into `record`: under `key` when it stays in the file, else its reference
    // under `key` + "_ref". An empty token is written as "" under `key`.
    void seal(eng::Variant& record, const std::string& key, const std::string& token);
    // The token a record holds under `key` (or its reference); "" when it cannot be found.
    std::string open(const eng::Variant& record, const std::string& key);
    // Removes from the keyring the tokens this vault stored that none of `in_use` still needs.
    void forget_except(const std::set<std::string>& in_use);

    static std::string reference_of(const std::string& token);

private:
    friend struct AccessKey;

    bool _keyring = false;
    std::map<std::string, std::string> _known;  // reference -> token, stored or looked up this run
};

// Writes a whole file readable by its owner only, through a temporary file renamed over it
// (eng::fs::write_atomic). The reason of a failure goes to `error` when given, else to the log.
bool write_private_file(const std::string& path, const std::string& text, std::string* error = nullptr);

}  // namespace tv
