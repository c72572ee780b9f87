#pragma once
// IndexedMap: the object type of Variant. Keys keep their insertion order (they live in one
// vector, in the order they came), and once an object holds more than a few keys a hash index
// beside that vector makes insert and lookup take the same time whatever the key count, so a
// message or reply of tens of thousands of keys parses in linear time.
// The index hashes keys with a key drawn at random per process (SipHash), so nobody outside can
// choose keys that all land in one slot. Iteration order never depends on the hash.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// The keyed hash of the index (SipHash-1-3 with the process's random key).
uint64_t index_hash(std::string_view key);

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class IndexedMap {
public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<const Key, T>;
    using Container = std::vector<value_type, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using allocator_type = Allocator;
    using reference = value_type&;
    using const_reference = const value_type&;
    using key_compare = std::equal_to<>;

    IndexedMap() = default;
    explicit IndexedMap(const Allocator& alloc) : _items(alloc) {}
    template <class It>
    IndexedMap(It first, It last, const Allocator& alloc = Allocator()) : _items(alloc) {
        insert(first, last);
    }
    IndexedMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : _items(alloc) {
        insert(init.begin(), init.end());
    }

    iterator begin() noexcept { return _items.begin(); }
    iterator end() noexcept { return _items.end(); }
    const_iterator begin() const noexcept { return _items.begin(); }
    const_iterator end() const noexcept { return _items.end(); }
    const_iterator cbegin() const noexcept { return _items.cbegin(); }
    const_iterator cend() const noexcept { return _items.cend(); }
    size_type size() const noexcept { return _items.size(); }
    size_type max_size() const noexcept { return _items.max_size(); }
    bool empty() const noexcept { return _items.empty(); }
    void clear() noexcept {
        _items.clear();
        _slots.clear();
    }
    void reserve(size_type n) { _items.reserve(n); }

    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        size_t at = locate(std::string_view(key));
        if (at != NONE) return {_items.begin() + difference_type(at), false};
        _items.emplace_back(std::forward<K>(key), std::move(value));
        added_last();
        return {std::prev(_items.end()), true};
    }

    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template <class K>
    const T& operator[](K&& key) const {
        return at(std::forward<K>(key));
    }

    template <class K>
    T& at(const K& key) {
        size_t i = locate(std::string_view(key));
        if (i == NONE) throw std::out_of_range("key not found");
        return _items[i].second;
    }
    template <class K>
    const T& at(const K& key) const {
        size_t i = locate(std::string_view(key));
        if (i == NONE) throw std::out_of_range("key not found");
        return _items[i].second;
    }

    template <class K>
    iterator find(const K& key) {
        size_t i = locate(std::string_view(key));
        return i == NONE ? _items.end() : _items.begin() + difference_type(i);
    }
    template <class K>
    const_iterator find(const K& key) const {
        size_t i = locate(std::string_view(key));
        return i == NONE ? _items.end() : _items.begin() + difference_type(i);
    }
    template <class K>
    size_type count(const K& key) const {
        return locate(std::string_view(key)) == NONE ? 0 : 1;
    }

    template <class K>
    size_type erase(const K& key) {
        size_t i = locate(std::string_view(key));
        if (i == NONE) return 0;
        erase(_items.begin() + difference_type(i));
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        // Keys are const, so the elements after the gap are rebuilt in place one step forward.
        const auto gap = std::distance(first, last);
        const auto offset = std::distance(_items.begin(), first);
        for (auto it = first; std::next(it, gap) != _items.end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, gap))};
        }
        _items.resize(_items.size() - size_type(gap));
        rebuild_index();
        return _items.begin() + offset;
    }

    std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type& value) {
        size_t at = locate(std::string_view(value.first));
        if (at != NONE) return {_items.begin() + difference_type(at), false};
        _items.push_back(value);
        added_last();
        return {std::prev(_items.end()), true};
    }
    template <class It>
    void insert(It first, It last) {
        for (auto it = first; it != last; ++it) insert(*it);
    }

    // Equality and order follow the key order, as for a list of pairs.
    friend bool operator==(const IndexedMap& a, const IndexedMap& b) { return a._items == b._items; }
    friend bool operator<(const IndexedMap& a, const IndexedMap& b) { return a._items < b._items; }

private:
    static constexpr size_t NONE = size_t(-1);
    static constexpr uint32_t EMPTY = UINT32_MAX;
    // Below this many keys a plain search is faster than hashing.
    static constexpr size_t INDEX_FROM = 12;

    size_t locate(std::string_view key) const {
        if (_slots.empty()) {
            for (size_t i = 0; i < _items.size(); ++i)
                if (std::string_view(_items[i].first) == key) return i;
            return NONE;
        }
        const size_t mask = _slots.size() - 1;
        for (size_t s = size_t(index_hash(key)) & mask;; s = (s + 1) & mask) {
            uint32_t i = _slots[s];
            if (i == EMPTY) return NONE;
            if (std::string_view(_items[i].first) == key) return i;
        }
    }

    void added_last() {
        if (_items.size() <= INDEX_FROM) return;
        if (_slots.empty() || _items.size() * 2 > _slots.size()) {
            rebuild_index();
            return;
        }
        place(_items.size() - 1);
    }

    void place(size_t i) {
        const size_t mask = _slots.size() - 1;
        size_t s = size_t(index_hash(std::string_view(_items[i].first))) & mask;
        while (_slots[s] != EMPTY) s = (s + 1) & mask;
        _slots[s] = uint32_t(i);
    }

    void rebuild_index() {
        _slots.clear();
        if (_items.size() <= INDEX_FROM) return;
        size_t capacity = 32;
        while (capacity < _items.size() * 4) capacity *= 2;
        _slots.assign(capacity, EMPTY);
        for (size_t i = 0; i < _items.size(); ++i) place(i);
    }

    Container _items;
    std::vector<uint32_t> _slots;  // positions in _items by hash, EMPTY where free
};

}  // namespace eng
