#pragma once
// IndexedMap: the object type of Variant. Keys keep their insertion order (they live in one
// vector, in the order they came), and once an object holds more than a few keys a hash index
// beside that vector makes insert, lookup and removal take the same time whatever the key count,
// so a message or reply of tens of thousands of keys parses in linear time and dropping most of a
// large cache stays linear too.
// A removed key leaves an empty place in the vector that iteration steps over; the places are
// closed up in one pass once they outnumber the keys, so removals cost a constant on average.
// The index hashes keys with a key drawn at random per process (SipHash), so nobody outside can
// choose keys that all land in one slot. Iteration order never depends on the hash.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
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
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using allocator_type = Allocator;
    using reference = value_type&;
    using const_reference = const value_type&;
    using key_compare = std::equal_to<>;

private:
    template <class K>
    static constexpr bool KeyLike = std::is_convertible_v<const K&, std::string_view>;

    // A place of the vector: a key and its value, or nothing once removed.
    using Place = std::optional<value_type>;
    using Places = std::vector<Place, typename std::allocator_traits<Allocator>::template rebind_alloc<Place>>;

    template <bool Const>
    class Iter {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = IndexedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using PlacePtr = std::conditional_t<Const, const Place*, Place*>;

        Iter() = default;
        Iter(PlacePtr at, PlacePtr end) : _at(at), _end(end) {}
        operator Iter<true>() const
            requires(!Const)
        {
            return {_at, _end};
        }

        reference operator*() const { return **_at; }
        pointer operator->() const { return &**_at; }
        // Steps over removed places; the last place of the vector always holds a key.
        Iter& operator++() {
            do ++_at;
            while (_at != _end && !*_at);
            return *this;
        }
        Iter& operator--() {
            do --_at;
            while (!*_at);
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++*this;
            return old;
        }
        Iter operator--(int) {
            Iter old = *this;
            --*this;
            return old;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a._at == b._at; }
        friend bool operator!=(const Iter& a, const Iter& b) { return a._at != b._at; }

    private:
        friend class IndexedMap;
        PlacePtr _at = nullptr;
        PlacePtr _end = nullptr;
    };

public:
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    IndexedMap() = default;
    explicit IndexedMap(const Allocator& alloc) : _places(alloc) {}
    template <class It>
    IndexedMap(It first, It last, const Allocator& alloc = Allocator()) : _places(alloc) {
        insert(first, last);
    }
    IndexedMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : _places(alloc) {
        insert(init.begin(), init.end());
    }
    IndexedMap(const IndexedMap&) = default;
    IndexedMap& operator=(const IndexedMap&) = default;
    IndexedMap(IndexedMap&& other) noexcept { take(other); }
    IndexedMap& operator=(IndexedMap&& other) noexcept {
        if (this != &other) take(other);
        return *this;
    }

    iterator begin() noexcept { return at_place(_first); }
    iterator end() noexcept { return at_place(_places.size()); }
    const_iterator begin() const noexcept { return at_place(_first); }
    const_iterator end() const noexcept { return at_place(_places.size()); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    size_type size() const noexcept { return _count; }
    size_type max_size() const noexcept { return _places.max_size(); }
    bool empty() const noexcept { return _count == 0; }
    void clear() noexcept {
        _places.clear();
        _slots.clear();
        _count = _first = _marks = 0;
    }
    void reserve(size_type n) { _places.reserve(n); }

    template <class K>
        requires KeyLike<K>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        size_t at = locate(std::string_view(key));
        if (at != NONE) return {at_place(at), false};
        _places.emplace_back(std::in_place, std::forward<K>(key), std::move(value));
        return {added_last(), true};
    }

    template <class K>
        requires KeyLike<K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template <class K>
        requires KeyLike<K>
    const T& operator[](K&& key) const {
        return at(std::forward<K>(key));
    }

    template <class K>
        requires KeyLike<K>
    T& at(const K& key) {
        size_t i = locate(std::string_view(key));
        if (i == NONE) throw std::out_of_range("key not found");
        return _places[i]->second;
    }
    template <class K>
        requires KeyLike<K>
    const T& at(const K& key) const {
        size_t i = locate(std::string_view(key));
        if (i == NONE) throw std::out_of_range("key not found");
        return _places[i]->second;
    }

    template <class K>
        requires KeyLike<K>
    iterator find(const K& key) {
        size_t i = locate(std::string_view(key));
        return i == NONE ? end() : at_place(i);
    }
    template <class K>
        requires KeyLike<K>
    const_iterator find(const K& key) const {
        size_t i = locate(std::string_view(key));
        return i == NONE ? end() : at_place(i);
    }
    template <class K>
        requires KeyLike<K>
    size_type count(const K& key) const {
        return locate(std::string_view(key)) == NONE ? 0 : 1;
    }

    template <class K>
        requires KeyLike<K>
    size_type erase(const K& key) {
        size_t i = locate(std::string_view(key));
        if (i == NONE) return 0;
        erase(at_place(i));
        return 1;
    }
    iterator erase(iterator pos) { return erase(const_iterator(pos)); }
    iterator erase(const_iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last) { return erase(const_iterator(first), const_iterator(last)); }
    iterator erase(const_iterator first, const_iterator last) {
        const size_t from = position(first), to = position(last);
        for (size_t i = from; i < to; ++i) {
            if (!_places[i]) continue;
            unplace(i);
            _places[i].reset();
            --_count;
        }
        return settle(to);
    }

    std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type& value) {
        size_t at = locate(std::string_view(value.first));
        if (at != NONE) return {at_place(at), false};
        _places.emplace_back(std::in_place, value);
        return {added_last(), true};
    }
    template <class It>
    void insert(It first, It last) {
        for (auto it = first; it != last; ++it) insert(*it);
    }

    // Equality and order follow the key order, as for a list of pairs.
    friend bool operator==(const IndexedMap& a, const IndexedMap& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator<(const IndexedMap& a, const IndexedMap& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr size_t NONE = size_t(-1);
    static constexpr uint32_t EMPTY = UINT32_MAX;
    static constexpr uint32_t GONE = UINT32_MAX - 1;  // a removed key's slot: searches go past it
    // Below this many places a plain search is faster than hashing.
    static constexpr size_t INDEX_FROM = 12;

    iterator at_place(size_t i) { return {_places.data() + i, _places.data() + _places.size()}; }
    const_iterator at_place(size_t i) const { return {_places.data() + i, _places.data() + _places.size()}; }
    size_t position(const_iterator it) const { return size_t(it._at - _places.data()); }

    size_t locate(std::string_view key) const {
        if (_slots.empty()) {
            for (size_t i = 0; i < _places.size(); ++i)
                if (_places[i] && std::string_view(_places[i]->first) == key) return i;
            return NONE;
        }
        const size_t mask = _slots.size() - 1;
        for (size_t s = size_t(index_hash(key)) & mask;; s = (s + 1) & mask) {
            uint32_t i = _slots[s];
            if (i == EMPTY) return NONE;
            if (i != GONE && std::string_view(_places[i]->first) == key) return i;
        }
    }

    // Indexes the key just appended and answers its iterator.
    iterator added_last() {
        ++_count;
        const size_t last = _places.size() - 1;
        if (_slots.empty() && _places.size() <= INDEX_FROM) return at_place(last);
        if (_slots.empty() || (_marks + 1) * 2 > _slots.size())
            rebuild_index();
        else
            place(last);
        return at_place(last);
    }

    // Takes the first free or removed slot: a key removed and added again, over and over, so
    // reuses its slot instead of lengthening its search each time.
    void place(size_t i) {
        const size_t mask = _slots.size() - 1;
        size_t s = size_t(index_hash(std::string_view(_places[i]->first))) & mask;
        while (_slots[s] != EMPTY && _slots[s] != GONE) s = (s + 1) & mask;
        if (_slots[s] == EMPTY) ++_marks;
        _slots[s] = uint32_t(i);
    }

    void unplace(size_t i) {
        if (_slots.empty()) return;
        const size_t mask = _slots.size() - 1;
        size_t s = size_t(index_hash(std::string_view(_places[i]->first))) & mask;
        while (_slots[s] != uint32_t(i)) s = (s + 1) & mask;
        _slots[s] = GONE;
    }

    void rebuild_index() {
        _slots.clear();
        _marks = 0;
        if (_places.size() <= INDEX_FROM) return;
        size_t capacity = 32;
        while (capacity < _places.size() * 4) capacity *= 2;
        _slots.assign(capacity, EMPTY);
        for (size_t i = 0; i < _places.size(); ++i)
            if (_places[i]) place(i);
    }

    // After removals: keeps the last place and _first on keys, closes the gaps once they
    // outnumber the keys, and answers the iterator at the first key from `next` on.
    iterator settle(size_t next) {
        if (_count == 0) {
            clear();
            return end();
        }
        while (!_places.back()) _places.pop_back();
        while (!_places[_first]) ++_first;
        next = std::min(next, _places.size());
        while (next < _places.size() && !_places[next]) ++next;
        if (_places.size() - _count > _count) next = close_gaps(next);
        return at_place(next);
    }

    // Moves every key down over the empty places, in order; answers where `next` went.
    size_t close_gaps(size_t next) {
        size_t kept = 0, moved_next = NONE;
        for (size_t i = 0; i < _places.size(); ++i) {
            if (i == next) moved_next = kept;
            if (!_places[i]) continue;
            if (kept != i) {
                _places[kept].emplace(std::move(*_places[i]));
                _places[i].reset();
            }
            ++kept;
        }
        while (_places.size() > kept) _places.pop_back();
        _first = 0;
        rebuild_index();
        return moved_next == NONE ? kept : moved_next;
    }

    void take(IndexedMap& other) noexcept {
        _places = std::move(other._places);
        _slots = std::move(other._slots);
        _count = std::exchange(other._count, 0);
        _first = std::exchange(other._first, 0);
        _marks = std::exchange(other._marks, 0);
        other.clear();
    }

    Places _places;              // keys in insertion order; empty where one was removed
    std::vector<uint32_t> _slots;  // positions in _places by hash, EMPTY where free, GONE where removed
    size_t _count = 0;           // keys held
    size_t _first = 0;           // the place of the first key
    size_t _marks = 0;           // slots that are not EMPTY
};

}  // namespace eng
