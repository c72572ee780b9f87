#pragma once
// JoiningLinks: a host's links that are not verified players yet, so that links which connect and
// never greet cannot keep players out. They live in a room of their own beside the player slots
// (the transport takes JOINING_ROOM links more than there are slots), and one address holds at
// most PER_ADDRESS links that have not greeted: one more ends the oldest of them. A game greets
// as soon as its link is up, so a newcomer is the youngest and stays. Links that greeted wait
// for their verification, within the session's deadline.
#include <cstdint>
#include <map>
#include <string>

namespace tv {

class JoiningLinks {
public:
    static constexpr int JOINING_ROOM = 8;
    static constexpr int PER_ADDRESS = 4;

    // A new link from `address`; gives the link to end now to keep that address within its share,
    // 0 when none.
    int add(int pid, const std::string& address);
    void greeted(int pid);
    // The link was verified, or it closed.
    void remove(int pid);
    void clear() { _links.clear(); }
    bool has(int pid) const { return _links.count(pid) != 0; }

private:
    struct Link {
        std::string address;
        uint64_t order = 0;  // connection order
        bool greeted = false;
    };
    std::map<int, Link> _links;
    uint64_t _next = 0;
};

}  // namespace tv
