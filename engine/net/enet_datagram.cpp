/*
 * Walks the commands packed in one raw datagram by their fixed sizes and payload lengths, and
 * stops at the first one it cannot size or that does not fit, keeping the facts gathered by then.
 */
#include "engine/net/enet_datagram.h"

#include <enet/enet.h>

#include <algorithm>

namespace eng::enet_datagram {

namespace {

// Command offsets of ENet's protocol (enet/protocol.h), whose packed fields are read byte by byte.
constexpr size_t HEADER_BYTES = 2, SENT_TIME_BYTES = 2, CHECKSUM_BYTES = 4, COMMAND_HEADER_BYTES = 4;
constexpr size_t RELIABLE_LENGTH_AT = 4, UNRELIABLE_LENGTH_AT = 6, FRAGMENT_LENGTH_AT = 6, FRAGMENT_TOTAL_AT = 16;

// The fields are big-endian and may lie at any alignment, so they are put together from bytes: 01
// 02 gives 258.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

Facts read(const uint8_t* data, size_t size, bool checksum) {
    Facts facts;
    if (size < HEADER_BYTES) return facts;
    const uint16_t word = u16(data);
    const uint16_t flags = word & ENET_PROTOCOL_HEADER_FLAG_MASK;
    // Flag and session bits share this word with the slot: 0x8003 has the sent-time flag set and
    // names slot 3.
    facts.peer_index = word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    // The transport drops a compressed datagram itself: no compressor is installed.
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return facts;
    size_t at = HEADER_BYTES + (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? SENT_TIME_BYTES : 0) +
                (checksum ? CHECKSUM_BYTES : 0);
    while (at + COMMAND_HEADER_BYTES <= size) {
        const uint8_t* command = data + at;
        const uint8_t number = command[0] & ENET_PROTOCOL_COMMAND_MASK;
        const size_t fixed = number < ENET_PROTOCOL_COMMAND_COUNT ? enet_protocol_command_size(number) : 0;
        // The whole fixed part must lie inside the datagram before the switch reads fields from
        // it. An unknown number has size 0 and ends the walk too, as the next command could not be
        // located.
        if (fixed == 0 || at + fixed > size) break;
        at += fixed;
        switch (number) {
            case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: at += u16(command + RELIABLE_LENGTH_AT); break;
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED: at += u16(command + UNRELIABLE_LENGTH_AT); break;
            case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
                // A fragment carries the total size of its message, so the first one seen is
                // enough.
                facts.largest_message = std::max<size_t>(facts.largest_message, u32(command + FRAGMENT_TOTAL_AT));
                at += u16(command + FRAGMENT_LENGTH_AT);
                break;
            default: break;
        }
    }
    return facts;
}

}  // namespace eng::enet_datagram
