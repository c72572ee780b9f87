// Codex, content catalogues, pictures, the version check and its download.
#include <algorithm>
#include <thread>

#include "tests/service/service.h"

namespace tvs {

namespace {

// The entry is taken by value, so the URL goes into a copy. It is built per request because main
// sets public_base only once the port is known.
Json with_image(const State& s, Json entry) {
    entry["image_url"] = s.public_base + API + "/media/codex/" + entry["code"].get<std::string>() + ".png";
    return entry;
}

// -1, 0 or 1 comparing dotted versions by their numbers ("v" prefix and "-suffix" ignored).
int compare_versions(std::string a, std::string b) {
    // Splits at the dots after dropping the prefix and suffix: "v1.10.0-beta" becomes {1, 10, 0}.
    // A part that does not start with a number counts as 0.
    auto numbers = [](std::string v) {
        if (!v.empty() && (v[0] == 'v' || v[0] == 'V')) v.erase(0, 1);
        v = v.substr(0, v.find('-'));
        std::vector<long> out;
        size_t pos = 0;
        // The "<=" lets an empty last part through: "1." gives {1, 0} and an empty string gives
        // {0}.
        while (pos <= v.size()) {
            size_t dot = v.find('.', pos);
            std::string part = v.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
            out.push_back(std::strtol(part.c_str(), nullptr, 10));
            if (dot == std::string::npos) break;
            pos = dot + 1;
        }
        return out;
    };
    auto x = numbers(a), y = numbers(b);
    // Pads the shorter list with zeros, so "1.2" equals "1.2.0". The vectors then compare number
    // by number, which puts 1.10 after 1.9, unlike a text comparison.
    x.resize(std::max(x.size(), y.size()));
    y.resize(x.size());
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Both callers hold s.mutex, as this reads the state. An unknown platform is never offered an
// update, yet the other fields are still filled in.
Json version_reply(const State& s, const std::string& platform, const std::string& current) {
    bool known_platform = platform == "linux" || platform == "windows" || platform == "android";
    bool newer = known_platform && compare_versions(current, s.latest_version) < 0;
    // Size and digest come from the same bytes the download route sends, so a client's check of
    // the two holds. The version faults start from this reply and alter it.
    const std::string& bytes = download_bytes();
    return Json{{"update_available", newer},
                {"latest", s.latest_version},
                {"download_url", s.public_base + API + "/game/download/tessaroven-" + s.latest_version + ".pck"},
                {"size", bytes.size()},
                {"sha256", sha256_hex(bytes)},
                {"mandatory", false},
                {"notes", "Nouvelles anomalies et corrections de stabilité."}};
}

void add_content_routes(httplib::Server& server, State& s) {
    const std::string api = API;

    server.Get(api + "/content/manifest", [&s](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        Json m = content_manifest();
        // Adds the version of each entry now served, so generated entries appear in the manifest
        // as well as in the list.
        for (const auto& e : served_codex(s)) m["codex"][e["code"].get<std::string>()] = e["version"];
        reply(res, 200, m);
    });

    server.Get(api + "/codex", [&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        const auto all = served_codex(s);
        // Out-of-range values are pulled in rather than refused: per_page=500 serves 100 and
        // page=0 serves page 1.
        int64_t per_page = std::clamp<int64_t>(query_int(req, "per_page", 15), 1, 100);
        int64_t page = std::max<int64_t>(query_int(req, "page", 1), 1);
        int64_t total = int64_t(all.size());
        // Rounds up: 31 entries at 15 a page give (31 + 14) / 15 = 3 pages. An empty list still
        // reports one page.
        int64_t last = std::max<int64_t>((total + per_page - 1) / per_page, 1);
        Json data = Json::array();
        // With those numbers page 3 covers index 30 only. A page past the last starts beyond
        // total, so the loop never runs and the reply is a 200 with empty data.
        for (int64_t i = (page - 1) * per_page; i < std::min(total, page * per_page); ++i)
            data.push_back(with_image(s, all[size_t(i)]));
        reply(res, 200, Json{{"data", data},
                             {"meta", {{"current_page", page}, {"last_page", last}, {"per_page", per_page},
                                       {"total", total}}}});
    });

    server.Get(api + R"(/codex/([A-Za-z0-9-]{1,32}))", [&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        auto entry = served_entry(s, req.matches[1].str());
        if (!entry) return reply_message(res, 404, "Entrée inconnue.");
        reply(res, 200, Json{{"data", with_image(s, *entry)}});
    });

    server.Get(api + "/items",
               [](const httplib::Request&, httplib::Response& res) { reply(res, 200, Json{{"data", items()}}); });
    server.Get(api + "/recipes",
               [](const httplib::Request&, httplib::Response& res) { reply(res, 200, Json{{"data", recipes()}}); });

    server.Get(api + R"(/media/codex/([A-Za-z0-9-]{1,32})\.png)", [](const httplib::Request& req, httplib::Response& res) {
        if (!codex_entry(req.matches[1].str())) return reply_message(res, 404, "Image inconnue.");
        res.set_content(codex_image_png(req.matches[1].str()), "image/png");
    });

    server.Get(api + "/game/version", [&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        // A client that sends no version is treated as older than any release above 0.0.0.
        std::string current = req.has_param("current") ? req.get_param_value("current") : "0.0.0";
        reply(res, 200, version_reply(s, req.get_param_value("platform"), current));
    });

    // Sent in slices with a short pause, so that a client sees the download progress.
    server.Get(api + R"(/game/download/([A-Za-z0-9._-]{0,64}))", [](const httplib::Request&, httplib::Response& res) {
        // The name in the path is not looked at: each one gets the same bytes. The pattern also
        // accepts an empty name, which the "update-empty-name" fault links to.
        const std::string& bytes = download_bytes();
        // The provider runs after this handler has returned, so the reference it captures relies
        // on download_bytes() handing out storage that stays alive.
        res.set_content_provider(bytes.size(), "application/octet-stream",
                                 [&bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // The server calls again with a higher offset until the
                                     // announced size is sent. One MiB takes at least 16 calls, so
                                     // 32 ms or more.
                                     size_t n = std::min<size_t>(length, 64 * 1024);
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     return sink.write(bytes.data() + offset, n);
                                 });
    });

    // Lies outside the API prefix, so the pre-routing handler neither logs it nor spends a queued
    // fault on it.
    server.Get("/inscription", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<!doctype html><meta charset=\"utf-8\"><title>Inscription</title>"
                        "<p>Les comptes de ce service local se règlent dans ses paramètres.</p>",
                        "text/html; charset=utf-8");
    });
}

}  // namespace tvs
