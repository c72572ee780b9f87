/*
 * Turns handler results into JSON replies and request data into checked values, and wraps handlers
 * that need a signed-in account. A wrapper takes the state lock, resolves the bearer token to the
 * account and only then runs the handler, so the account stays protected until the handler
 * returns. Helpers that can fail on client input either write the error reply themselves and
 * return nothing, or fall back to a default. The rest makes hexadecimal tokens and digests.
 */
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>

#include "tests/service/service.h"

namespace tvs {

void reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void reply_message(httplib::Response& res, int status, const std::string& message) {
    reply(res, status, Json{{"message", message}});
}

void reply_refusal(httplib::Response& res, const std::string& field, const std::string& message) {
    reply(res, 422, Json{{"message", message}, {"errors", Json{{field, Json::array({message})}}}});
}

// Parsing runs with exceptions off, so malformed text comes back as a discarded value. An empty
// result means the 400 is already written and the caller must just return.
std::optional<Json> body_object(const httplib::Request& req, httplib::Response& res) {
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        reply_message(res, 400, "Corps de requête JSON attendu.");
        return std::nullopt;
    }
    return body;
}

// A missing key and a value of another type both give "", so callers cannot tell them from an
// empty string.
std::string text_of(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

namespace {
// The whole text must be a number: "12x", "+5" and "" are refused. The limit of 1e9 either way
// leaves room for callers to multiply in 64 bits.
std::optional<int64_t> parse_int(const std::string& text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || v < -1000000000 || v > 1000000000) return std::nullopt;
    return v;
}
}  // namespace

std::optional<int64_t> capture_int(const httplib::Request& req, size_t index) {
    if (index >= req.matches.size()) return std::nullopt;
    return parse_int(req.matches[index].str());
}

// A malformed value counts as absent: "page=abc" gives the default, not an error.
int64_t query_int(const httplib::Request& req, const char* name, int64_t def) {
    if (!req.has_param(name)) return def;
    return parse_int(req.get_param_value(name)).value_or(def);
}

std::string bearer(const httplib::Request& req) {
    std::string h = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    return h.rfind(prefix, 0) == 0 ? h.substr(prefix.size()) : "";
}

// Call with s.mutex held, and use the returned pointer only while it is. On null the 401 is
// already written.
Account* require_user(State& s, const httplib::Request& req, httplib::Response& res) {
    auto it = s.tokens.find(bearer(req));
    if (it == s.tokens.end() || it->second != s.demo.id) {
        reply_message(res, 401, "Unauthenticated.");
        return nullptr;
    }
    return &s.demo;
}

httplib::Server::Handler signed_in(State& s, UserHandler handler) {
    return [&s, handler](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        if (Account* a = require_user(s, req, res)) handler(*a, req, res);
    };
}

// The body is parsed before the lock is taken, so a malformed body gets 400 even without a valid
// token.
httplib::Server::Handler signed_in_json(State& s, UserJsonHandler handler) {
    return [&s, handler](const httplib::Request& req, httplib::Response& res) {
        auto body = body_object(req, res);
        if (!body) return;
        std::lock_guard lock(s.mutex);
        if (Account* a = require_user(s, req, res)) handler(*a, *body, req, res);
    };
}

namespace {
std::string to_hex(const unsigned char* data, size_t size) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += hex[data[i] >> 4];
        out += hex[data[i] & 15];
    }
    return out;
}
}  // namespace

std::string random_token() {
    unsigned char raw[24];
    if (RAND_bytes(raw, sizeof raw) != 1) return "";
    return to_hex(raw, sizeof raw);
}

std::string sha256_hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
    return to_hex(digest, len);
}

uint64_t hash64(const std::string& text) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    // Unsigned char keeps bytes above 127 from being sign-extended, and the multiplication wraps
    // modulo 2^64 by design.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace tvs
