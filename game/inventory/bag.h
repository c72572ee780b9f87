#pragma once
// Bag: item counts by identifier, kept in the order the items entered it. An item that is taken
// out entirely leaves it and comes back at the end; a bag read from a save keeps the save's order.
// Two bags are equal when they hold the same counts, in whatever order.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tv {

class Bag {
public:
    using value_type = std::pair<std::string, int64_t>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    Bag() = default;
    Bag(std::initializer_list<value_type> counts);

    iterator begin() { return _counts.begin(); }
    iterator end() { return _counts.end(); }
    const_iterator begin() const { return _counts.begin(); }
    const_iterator end() const { return _counts.end(); }
    iterator find(const std::string& id);
    const_iterator find(const std::string& id) const;
    size_t count(const std::string& id) const { return find(id) == end() ? 0 : 1; }
    // The count of id, added at the end with 0 when absent.
    int64_t& operator[](const std::string& id);
    iterator erase(iterator it) { return _counts.erase(it); }
    size_t erase(const std::string& id);
    void clear() { _counts.clear(); }
    bool empty() const { return _counts.empty(); }
    size_t size() const { return _counts.size(); }

    friend bool operator==(const Bag& a, const Bag& b);

private:
    std::vector<value_type> _counts;
};

}  // namespace tv
