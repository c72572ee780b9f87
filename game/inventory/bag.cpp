/*
 * Looks up counts by linear search over a vector, which keeps insertion order at the price of a
 * scan per access.
 */
#include "game/inventory/bag.h"

#include <algorithm>

namespace tv {

Bag::Bag(std::initializer_list<value_type> counts) {
    for (const auto& [id, n] : counts) (*this)[id] = n;
}

Bag::iterator Bag::find(const std::string& id) {
    return std::find_if(_counts.begin(), _counts.end(), [&](const value_type& v) { return v.first == id; });
}

Bag::const_iterator Bag::find(const std::string& id) const {
    return std::find_if(_counts.begin(), _counts.end(), [&](const value_type& v) { return v.first == id; });
}

// The reference points into the vector, so adding another item or erasing one may invalidate it.
int64_t& Bag::operator[](const std::string& id) {
    auto it = find(id);
    if (it != end()) return it->second;
    _counts.emplace_back(id, 0);
    return _counts.back().second;
}

size_t Bag::erase(const std::string& id) {
    auto it = find(id);
    if (it == end()) return 0;
    _counts.erase(it);
    return 1;
}

bool operator==(const Bag& a, const Bag& b) {
    if (a.size() != b.size()) return false;
    // With equal sizes and no repeated identifiers, checking a against b is enough; the reverse
    // pass would find nothing new.
    for (const auto& [id, n] : a) {
        auto it = b.find(id);
        if (it == b.end() || it->second != n) return false;
    }
    return true;
}

}  // namespace tv
