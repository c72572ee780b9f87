/*
 * Tracks links by peer id and chooses which silent one must go when an address exceeds its share.
 */
#include "game/networking/joining_links.h"

namespace tv {

int JoiningLinks::add(int pid, const std::string& address) {
    _links[pid] = Link{address, _next++, false};
    int silent = 0, oldest_silent = 0;
    uint64_t oldest_order = UINT64_MAX;
    for (const auto& [id, link] : _links) {
        if (link.address != address || link.greeted) continue;
        ++silent;
        if (link.order < oldest_order) {
            oldest_order = link.order;
            oldest_silent = id;
        }
    }
    // Four silent links pass; a fifth returns the one with the lowest order, and the caller has to
    // close it.
    if (silent <= PER_ADDRESS) return 0;
    _links.erase(oldest_silent);
    return oldest_silent;
}

void JoiningLinks::greeted(int pid) {
    auto it = _links.find(pid);
    if (it != _links.end()) it->second.greeted = true;
}

void JoiningLinks::remove(int pid) { _links.erase(pid); }

}  // namespace tv
