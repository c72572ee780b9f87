// Fault switches for tests, and the control calls under /api/v1/_test.
//
// A request with the header "X-Tv-Fault: <kind>" gets that fault; POST _test/fault
// {"fault": kind, "count": n, "path": prefix} gives it to the next n requests whose path (after
// /api/v1/) begins with the prefix, for clients that cannot add headers. Kinds:
//   "429"              429 with "retry_after" 45 in the body and no Retry-After header
//   "429-retry-after"  429 with the header "Retry-After: 120"
//   "500", "401"       that status with a "message"
//   "slow" / "slow:S"  the real reply after 9 s (or S seconds, at most 30)
//   "empty"            200 with an empty body
//   "array"            200 with a JSON array as body
//   "stall"            200 announcing 1000 bytes, then one byte and nothing more for 10 s
//   "picture-huge"     a real PNG picture of 4096 x 4096 pixels (about 50 KB on the wire)
//   "picture-cut"      the first half of a PNG picture, sent without a length header
// and, for GET game/version, the real reply with one thing wrong:
//   "update-wrong-sha"    a "sha256" of 64 zeros       "update-null-sha"   a null "sha256"
//   "update-short-size"   a "size" one byte short of the body
//   "update-empty-name"   a "download_url" whose last segment is empty
//   "update-dot-name"     a "download_url" whose last segment begins with "."
//   "update-slash-latest" a "latest" of "../../x" with the empty last segment
//   "update-huge"         notes of 2 MB
#include <algorithm>
#include <thread>

#include "tests/service/service.h"

namespace tvs {

namespace {

const std::string CONTROL = std::string(API) + "/_test/";

// The version reply with the fault's one change; false for a kind that is not a version fault.
bool version_fault(const std::string& kind, State& s, const httplib::Request& req, httplib::Response& res) {
    if (kind.rfind("update-", 0) != 0) return false;
    std::lock_guard lock(s.mutex);
    std::string current = req.has_param("current") ? req.get_param_value("current") : "0.0.0";
    Json v = version_reply(s, req.get_param_value("platform"), current);
    const std::string download = s.public_base + API + "/game/download/";
    if (kind == "update-wrong-sha") v["sha256"] = std::string(64, '0');
    else if (kind == "update-null-sha") v["sha256"] = nullptr;
    else if (kind == "update-short-size") v["size"] = download_bytes().size() - 1;
    else if (kind == "update-empty-name") v["download_url"] = download;
    else if (kind == "update-dot-name") v["download_url"] = download + ".tessaroven.pck";
    else if (kind == "update-slash-latest") v["latest"] = "../../x", v["download_url"] = download;
    else if (kind == "update-huge") v["notes"] = std::string(size_t(2) << 20, 'n');
    else return false;
    reply(res, 200, v);
    return true;
}

// Applies a fault; true when the reply is complete (false: route the request normally).
bool apply_fault(const std::string& kind, State& s, const httplib::Request& req, httplib::Response& res) {
    if (version_fault(kind, s, req, res)) return true;
    if (kind == "429") {
        reply(res, 429, Json{{"message", "Trop de requêtes."}, {"retry_after", 45}});
    } else if (kind == "429-retry-after") {
        res.set_header("Retry-After", "120");
        reply_message(res, 429, "Trop de requêtes.");
    } else if (kind == "500") {
        reply_message(res, 500, "Erreur interne du service.");
    } else if (kind == "401") {
        reply_message(res, 401, "Unauthenticated.");
    } else if (kind == "empty") {
        res.status = 200;
        res.set_content("", "application/json");
    } else if (kind == "array") {
        res.status = 200;
        res.set_content("[1,2,3]", "application/json");
    } else if (kind == "stall") {
        res.status = 200;
        res.set_content_provider(1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) return sink.write("0", 1);
            for (int i = 0; i < 100 && sink.is_writable(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return false;
        });
    } else if (kind == "picture-huge") {
        static const std::string huge = codex_image_png("huge", 4096);
        res.set_content(huge, "image/png");
    } else if (kind == "picture-cut") {
        std::string half = codex_image_png("cut", 64);
        half.resize(half.size() / 2);
        res.set_chunked_content_provider("image/png", [half](size_t offset, httplib::DataSink& sink) {
            if (offset == 0) return sink.write(half.data(), half.size());
            sink.done();
            return true;
        });
    } else if (kind == "slow" || kind.rfind("slow:", 0) == 0) {
        double seconds = kind == "slow" ? 9.0 : std::atof(kind.c_str() + 5);
        seconds = std::min(std::max(seconds, 0.0), 30.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(seconds * 1000)));
        return false;
    } else {
        reply_message(res, 400, "Panne de test inconnue : " + kind);
    }
    return true;
}

}  // namespace

void reset_state(State& s) {
    Account fresh;
    fresh.email = s.demo.email;
    fresh.password = s.demo.password;
    s.demo = fresh;
    s.tokens.clear();
    s.sessions.clear();
    s.next_session_id = 1;
    s.servers.clear();
    s.galaxy_planets.clear();
    s.next_planet_id = 100;
    s.fault = Fault{};
    s.extra_codex = 0;
    s.discoveries_received.clear();
    s.request_log.clear();
    seed_world(s);
}

void add_fault_switches(httplib::Server& server, State& s) {
    server.set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
        std::string kind = req.get_header_value("X-Tv-Fault");
        bool api_call = req.path.rfind(std::string(API) + "/", 0) == 0 && req.path.rfind(CONTROL, 0) != 0;
        if (api_call) {
            std::lock_guard lock(s.mutex);
            std::string rel = req.path.substr(std::string(API).size() + 1);
            std::string query;
            for (const auto& [key, value] : req.params) query += (query.empty() ? "?" : "&") + key + "=" + value;
            s.request_log.push_back(req.method + " " + rel + query);
        }
        if (kind.empty() && api_call) {
            std::lock_guard lock(s.mutex);
            std::string rel = req.path.substr(std::string(API).size() + 1);
            if (s.fault.remaining > 0 && rel.rfind(s.fault.path_prefix, 0) == 0) {
                kind = s.fault.kind;
                --s.fault.remaining;
            }
        }
        if (kind.empty()) return httplib::Server::HandlerResponse::Unhandled;
        return apply_fault(kind, s, req, res) ? httplib::Server::HandlerResponse::Handled
                                      : httplib::Server::HandlerResponse::Unhandled;
    });

    server.Post(CONTROL + "fault", [&s](const httplib::Request& req, httplib::Response& res) {
        auto body = body_object(req, res);
        if (!body) return;
        std::lock_guard lock(s.mutex);
        const Json& count = (*body)["count"];
        s.fault.kind = text_of(*body, "fault");
        s.fault.remaining = s.fault.kind.empty() ? 0 : count.is_number_integer() ? std::clamp(count.get<int>(), 0, 1000) : 1;
        s.fault.path_prefix = text_of(*body, "path");
        reply(res, 200, Json{{"fault", s.fault.kind}, {"count", s.fault.remaining}});
    });

    server.Post(CONTROL + "reset", [&s](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        reset_state(s);
        reply(res, 200, Json::object());
    });

    // {"extra": n}: serve n generated codex entries after the fixed ones (at most 5000).
    server.Post(CONTROL + "codex", [&s](const httplib::Request& req, httplib::Response& res) {
        auto body = body_object(req, res);
        if (!body) return;
        std::lock_guard lock(s.mutex);
        s.extra_codex = std::clamp<int64_t>(body->value("extra", int64_t(0)), 0, 5000);
        reply(res, 200, Json{{"extra", s.extra_codex}});
    });

    // How many times each codex code arrived in discovery uploads.
    server.Get(CONTROL + "received", [&s](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        Json counts = Json::object();
        for (const auto& [code, n] : s.discoveries_received) counts[code] = n;
        reply(res, 200, Json{{"counts", counts}, {"held", s.demo.discoveries.size()}});
    });

    // Every API call received so far, oldest first.
    server.Get(CONTROL + "requests", [&s](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        reply(res, 200, Json{{"requests", s.request_log}});
    });

    // A redirect to the address in "to", whatever its scheme.
    server.Get(CONTROL + "redirect", [](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(req.get_param_value("to"), 302);
    });

    // Ends the journey under way at once, as if its time were up.
    server.Post(CONTROL + "finish-journey", [&s](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        s.demo.journey_end = Clock::now();
        reply(res, 200, Json::object());
    });
}

void add_all_routes(httplib::Server& server, State& s) {
    add_fault_switches(server, s);
    add_account_routes(server, s);
    add_content_routes(server, s);
    add_universe_routes(server, s);
    add_social_routes(server, s);
    add_session_routes(server, s);
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) reply_message(res, res.status, res.status == 404 ? "Introuvable." : "Erreur.");
    });
}

}  // namespace tvs
