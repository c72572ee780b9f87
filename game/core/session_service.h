#pragma once
// SessionService: what the menus ask of the multiplayer service (dedicated servers, hosted
// sessions, joining by record, address or invitation code) and the answers they listen to. The
// multiplayer service implements it and fills the `sessions` upward hook; while none exists the
// menus answer as the service does without a connection.
#include <string>

#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace tv {

class SessionService {
public:
    static constexpr int DEFAULT_PORT = 7777;

    virtual ~SessionService() = default;

    virtual void request_servers() = 0;                               // answered by servers_received
    virtual void request_list(int planet_id, bool free_only) = 0;     // answered by list_received
    virtual void join_session(const eng::Variant& record) = 0;         // answered by join_result
    // True when the attempt started; the outcome comes as join_result.
    virtual bool join_ip(const std::string& address, int port) = 0;
    virtual void join_by_code(const std::string& code) = 0;            // answered by join_result
    // True when hosting started; a failure comes as session_failed.
    virtual bool host(const std::string& name, int port, const std::string& visibility) = 0;
    // The account's user name, or "Joueur".
    virtual std::string my_name() const = 0;

    eng::Signal<eng::Variant, bool> servers_received;
    eng::Signal<eng::Variant> list_received;
    eng::Signal<bool, std::string> join_result;
    eng::Signal<std::string> session_failed;
};

}  // namespace tv
