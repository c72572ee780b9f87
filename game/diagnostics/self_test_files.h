#pragma once
// The files that the self-check run may delete. Every owner of a user file switches to a name
// reserved for the self-check while it runs; the self-check removes some of those at its end or
// between groups, and nothing else: a delete asked for any other name (a player's save, session,
// settings, queue, appearance or characters, a path that climbs out or is absolute) is refused.
#include <string>
#include <vector>

namespace tv {

class SelfTestFiles {
public:
    // The reserved names, relative to the user data directory.
    static const std::vector<std::string>& names();
    static bool is_self_test_file(const std::string& name);
    // Deletes user_dir()/name when name is one of the reserved names. A refused name is logged
    // and gives false; a reserved file that does not exist gives true (nothing left to remove).
    static bool remove(const std::string& name);
};

}  // namespace tv
