#pragma once
// What a raw ENet datagram announces before the transport reads it: the peer it is addressed to
// and the largest message whose fragments it starts. A message too large for the receiver is
// refused here, at its first fragment, instead of by the transport, which would leave the
// fragment unacknowledged and the sender's link stalled behind it until it times out.
#include <cstddef>
#include <cstdint>

namespace eng::enet_datagram {

struct Facts {
    int peer_index = -1;       // the receiver's slot for the sender; -1 when the header is cut short
    size_t largest_message = 0;  // the largest total size announced by a fragment, 0 when none
};

// `checksum`: the datagrams carry ENet's 4-byte checksum after the header.
Facts read(const uint8_t* data, size_t size, bool checksum);

}  // namespace eng::enet_datagram
