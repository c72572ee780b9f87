// Sign-in and sign-out, the session file, session expiry, the profile and the discovery upload.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/core/config_file.h"
#include "engine/core/format.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/networking/net_world.h"
#include "game/core/upward_hooks.h"

using namespace nettest;
using tv::NetworkManager;

namespace {

// Holds the arguments of one login_failed signal, so that they can be checked once the client has
// settled.
struct Failure {
    std::string kind, message;
    int retry_after = 0;
};

class AccountTest : public NetTest {};

// Returns the permission bits alone, without the file type, or -1 when stat fails. A missing file
// therefore cannot match an expected mode.
int file_mode(const std::string& name) {
    struct stat st {};
    return ::stat(user_file(name).c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST_F(AccountTest, SigningInStoresTheSessionAndStartsTheSync) {
    NetWorld w;
    eng::Variant got;
    int signals = 0;
    w.nm->logged_in.connect([&](eng::Variant user) {
        got = user;
        ++signals;
    });
    ASSERT_TRUE(w.sign_in());
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(eng::get_string(got, "username"), "demo");
    EXPECT_FALSE(w.nm->token.empty());
    ASSERT_FALSE(w.toasts.empty());
    EXPECT_EQ(w.toasts[0].text, "Connecté à l'Vevazudevaru : Pilote démo");
    EXPECT_EQ(w.toasts[0].kind, "success");
    // The file holds the session token, so only its owner may read or write it.
    EXPECT_EQ(file_mode("session.cfg"), 0600);
    ASSERT_TRUE(w.settle());
    auto log = service_requests();
    // Only the first six requests are compared, and later ones are cut off. A shorter log would be
    // padded with empty strings and so still fail the comparison.
    log.resize(6);
    EXPECT_EQ(log, (std::vector<std::string>{"POST auth/token", "GET categories", "GET content/manifest", "GET events",
                                             "GET me", "GET me/discoveries"}));

    // The next run is signed in from the file, without a logged_in signal.
    std::string held = w.nm->token;
    w.restart_client(service().base());
    EXPECT_EQ(w.nm->token, held);
    EXPECT_EQ(eng::get_string(w.nm->user, "name"), "Pilote démo");
    EXPECT_TRUE(w.nm->is_logged_in());
}

TEST_F(AccountTest, APlainTextSessionFileIsStillRead) {
    // The file must be in place before the NetWorld is built, because the client reads its session
    // as it starts.
    eng::ConfigFile cfg;
    cfg.set_value("session", "token", "jeton-en-clair");
    cfg.set_value("session", "user", eng::Variant{{"name", "Orlène"}, {"username", "orlene"}});
    ASSERT_TRUE(cfg.save(user_file("session.cfg")));
    NetWorld w;
    EXPECT_EQ(w.nm->token, "jeton-en-clair");
    EXPECT_EQ(eng::get_string(w.nm->user, "username"), "orlene");
}

struct SignInCase {
    const char* name;
    const char* fault;  // on auth/token; "" for none
    const char* password;
    const char* kind;   // "" for no login_failed
    int retry_after;
    const char* last_error;
    const char* toast;  // "" for none
};

const char* UNREACHABLE = "Vevazudevaru injoignable : connexion impossible pour l'instant.";

// The two 429 rows differ in where the wait comes from: the header gives 120, and without it the
// reply's body gives 45. A 500 is not treated as a refused sign-in, so it brings a toast and no
// login_failed.
const SignInCase SIGN_IN_FAILURES[] = {
    {"wrong_password", "", "faux", "invalid", 0, "Identifiants invalides.", ""},
    {"unauthorized", "401", DEMO_PASSWORD, "invalid", 0, "Unauthenticated.", ""},
    {"rate_limit_header", "429-retry-after", DEMO_PASSWORD, "rate_limit", 120, "limite de requêtes atteinte (429)",
     "Trop de tentatives de connexion, réessayez dans une minute."},
    {"rate_limit_body", "429", DEMO_PASSWORD, "rate_limit", 45, "limite de requêtes atteinte (429)",
     "Trop de tentatives de connexion, réessayez dans une minute."},
    {"server_error", "500", DEMO_PASSWORD, "", 0, "serveur indisponible (500)", UNREACHABLE},
};

TEST_F(AccountTest, SignInFailuresAreReportedByKind) {
    for (const auto& c : SIGN_IN_FAILURES) {
        SCOPED_TRACE(c.name);
        // Each row gets a reset service and a new client, so the token, toasts and last_error read
        // below belong to that row alone.
        reset_service();
        NetWorld w;
        std::vector<Failure> failures;
        w.nm->login_failed.connect([&](std::string k, std::string m, int r) { failures.push_back({k, m, r}); });
        if (*c.fault) set_fault(c.fault, "auth/token");
        w.nm->login(DEMO_EMAIL, c.password);
        ASSERT_TRUE(w.settle());
        if (*c.kind) {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].kind, c.kind);
            EXPECT_EQ(failures[0].retry_after, c.retry_after);
            // For a rate limit the signal carries the kind and the wait but no message. The 429
            // text is still found in last_error.
            EXPECT_EQ(failures[0].message, std::string(c.kind) == "rate_limit" ? "" : c.last_error);
        } else {
            EXPECT_TRUE(failures.empty());
        }
        EXPECT_EQ(w.nm->last_error, c.last_error);
        EXPECT_EQ(w.toasts.empty() ? "" : w.toasts.back().text, c.toast);
        EXPECT_TRUE(w.nm->token.empty());
        EXPECT_EQ(w.nm->pending_count(), 0);  // a sign-in is never retried by itself
    }
}

TEST_F(AccountTest, AnUnreachableServiceFailsTheSignInAfterTheToast) {
    NetWorld w({"--tv-no-net"}, false);
    // The client is started by hand so that it can be pointed at a port where nothing listens.
    w.start_client_node("http://127.0.0.1:" + std::to_string(closed_tcp_port()) + "/api/v1");
    // Both signals write to the same list, which records their order relative to each other as
    // well as their arrival.
    std::vector<std::string> order;
    w.gm->notify.connect([&](std::string text, std::string) { order.push_back(text); });
    w.nm->login_failed.connect([&](std::string kind, std::string, int) { order.push_back(kind); });
    w.nm->login(DEMO_EMAIL, DEMO_PASSWORD);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(order, (std::vector<std::string>{UNREACHABLE, "unreachable"}));
}

// A numeric header wins over the reply, so 120 beats 45. Header names match whatever their case,
// and of two such headers the last counts, hence 9. A header that is not a number, such as
// "demain", gives way to the reply's 45, and when neither is usable the result is 60.
TEST(RetryAfter, HeaderThenReplyThenSixty) {
    struct Case {
        std::vector<std::string> headers;
        eng::Variant reply;
        int expected;
    } cases[] = {
        {{"Retry-After: 120"}, {{"retry_after", 45}}, 120},
        {{"retry-after:  7 ", "RETRY-AFTER: 9"}, eng::Variant::object(), 9},
        {{"Content-Type: application/json"}, {{"retry_after", 45}}, 45},
        {{"Retry-After: demain"}, {{"retry_after", 45.0}}, 45},
        {{}, eng::Variant::object(), 60},
        {{}, {{"retry_after", "beaucoup"}}, 60},
    };
    for (const auto& c : cases) EXPECT_EQ(tv::retry_after_seconds(c.headers, c.reply), c.expected);
}

TEST_F(AccountTest, ExpiryFollowsOnlyA401ToTheCurrentToken) {
    NetWorld w;
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.settle());
    int outs = 0;
    w.nm->logged_out.connect([&] { ++outs; });

    // A stored request from an earlier session is only dropped.
    w.nm->enqueue("POST", "me/discoveries", {{"discoveries", eng::Variant::array()}}, "ancien-jeton",
                  "push_discoveries_0", true);
    ASSERT_TRUE(w.settle());
    // The refused request carried an older token, not the one in use, so the current session must
    // survive it.
    EXPECT_TRUE(w.nm->is_logged_in());
    EXPECT_EQ(outs, 0);

    set_fault("401", "me");
    // Clears the toasts left by the sign-in, so that the count of one below concerns the expiry
    // alone.
    w.toasts.clear();
    w.nm->refresh_profile();
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(w.nm->token.empty());
    // Expiry drops the token but keeps the user, unlike logout, which empties both.
    EXPECT_EQ(eng::get_string(w.nm->user, "username"), "demo");
    EXPECT_EQ(outs, 1);
    ASSERT_EQ(w.toasts.size(), 1u);
    EXPECT_EQ(w.toasts[0].text, "Session Vevazudevaru expirée, reconnectez-vous.");
    EXPECT_EQ(w.toasts[0].kind, "warning");
    eng::ConfigFile cfg;
    // The saved session is checked as well, since a token left on disk would sign the next run
    // back in.
    ASSERT_TRUE(cfg.load(user_file("session.cfg")));
    EXPECT_EQ(cfg.get_value("session", "token"), "");
}

TEST_F(AccountTest, SigningOutQueuesOneKeptRevocation) {
    NetWorld w({"--tv-no-net"}, false);
    // Nothing listens on this port, so the revocation cannot be delivered and has to stay in the
    // queue.
    w.start_client_node("http://127.0.0.1:" + std::to_string(closed_tcp_port()) + "/api/v1");
    w.nm->token = "jeton-a-revoquer";
    w.nm->user = {{"name", "X"}};
    int outs = 0;
    w.nm->logged_out.connect([&] { ++outs; });
    w.nm->logout();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(outs, 1);
    EXPECT_TRUE(w.nm->token.empty());
    EXPECT_TRUE(w.nm->user.empty());
    EXPECT_EQ(w.nm->queued_tags(), std::vector<std::string>{"logout"});

    // It survives a restart and goes out with the token it revokes.
    w.restart_client(service().base());
    // The restart replaced the client, so the signal has to be connected again. The counter
    // carries on from 1, which is why the next logout brings it to 2.
    w.nm->logged_out.connect([&] { ++outs; });
    ASSERT_EQ(w.nm->queued_tags(), std::vector<std::string>{"logout"});
    // The request stores its own copy of the token, because the client's token has been cleared by
    // the time it is sent.
    EXPECT_EQ(eng::get_string(tv::AccessKey::_queue(*w.nm)[0].item, "auth_token"), "jeton-a-revoquer");
    w.nm->logout();  // signed out already: nothing more is queued, but the signal still comes
    EXPECT_EQ(outs, 2);
    EXPECT_EQ(w.nm->pending_count(), 1);
    // A further request gives the queue something new to send. Once settled, the stored revocation
    // must have gone out too, exactly once.
    w.nm->enqueue("GET", "events", eng::Variant(), "", "events", false);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(count_requests("DELETE auth/token"), 1);
    EXPECT_EQ(w.nm->pending_count(), 0);
}

TEST_F(AccountTest, ARevocationForAnotherTokenIsNotMergedAway) {
    NetWorld w({"--tv-no-net"}, false);
    w.start_client_node("http://127.0.0.1:" + std::to_string(closed_tcp_port()) + "/api/v1");
    w.nm->token = "premier";
    w.nm->logout();
    w.nm->token = "second";
    w.nm->logout();
    ASSERT_TRUE(w.settle());
    // Both requests carry the logout tag, and requests with the same tag usually replace one
    // another. Here they hold different tokens, so replacing the first would leave "premier"
    // unrevoked.
    ASSERT_EQ(w.nm->pending_count(), 2);
    EXPECT_EQ(eng::get_string(tv::AccessKey::_queue(*w.nm)[1].item, "auth_token"), "second");
}

TEST_F(AccountTest, DiscoveriesGoInBatchesOfFifty) {
    NetWorld w;
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.settle());
    // Asks the service for as many extra codex entries as there are discoveries below. An unknown
    // code would be rejected and not count as created.
    call_service("POST", "_test/codex", {{"extra", 120}});
    for (int i = 0; i < 120; ++i) w.discover(eng::format("ANO-%04d", 1000 + i), eng::format("pt-%d", i));
    w.discover("FLO-0001", "");  // no point: never uploaded
    // Slow answers keep the batches unfinished while the queue is inspected and the second push is
    // made.
    set_fault("slow:1", "me/discoveries");
    w.nm->push_discoveries();
    auto tags = w.nm->queued_tags();
    ASSERT_EQ(tags, (std::vector<std::string>{"push_discoveries_0", "push_discoveries_1", "push_discoveries_2"}));
    std::vector<size_t> sizes;
    for (const auto& q : tv::AccessKey::_queue(*w.nm)) sizes.push_back(eng::get_list(eng::get_dict(q.item, "body"), "discoveries").size());
    // The 120 discoveries that have a point split into 50, 50 and 20. The one without a point
    // would have made the last batch 21.
    EXPECT_EQ(sizes, (std::vector<size_t>{50, 50, 20}));
    const eng::Variant& first = eng::get_list(eng::get_dict(tv::AccessKey::_queue(*w.nm)[0].item, "body"), "discoveries")[0];
    EXPECT_EQ(first, (eng::Variant{{"codex_code", "ANO-1000"}, {"point_id", "pt-0"}, {"planet_id", 1},
                                   {"region_slug", "vuded-zuruzid-demo"}}));

    // Uploading again before the answer adds no request: the waiting batches take the new content.
    w.nm->push_discoveries();
    // The numbered tags make this work: the second push builds the same three tags, and each finds
    // its waiting request instead of adding another.
    EXPECT_EQ(w.nm->pending_count(), 3);
    ASSERT_TRUE(w.settle(15));
    EXPECT_EQ(count_requests("POST me/discoveries"), 3);
    int sent = 0;
    for (const auto& [code, rec] : w.dm->discoveries.items()) sent += eng::get_bool(rec, "sent") ? 1 : 0;
    // All the discoveries are walked here, including the one without a point, which must not be
    // marked; hence 120 and not 121.
    EXPECT_EQ(sent, 120);
    std::vector<std::string> toasts;
    for (const auto& t : w.toasts) toasts.push_back(t.text);
    // Each batch announces its own count when its answer arrives, so there are two toasts for 50
    // and one for 20 rather than a single one for 120.
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "50 découverte(s) envoyée(s) à l'Vevazudevaru"), 2);
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "20 découverte(s) envoyée(s) à l'Vevazudevaru"), 1);
    // The first fetch belongs to the sync after sign-in. At least one more must follow the upload,
    // to bring the service's list up to date.
    EXPECT_GE(count_requests("GET me/discoveries"), 2);
}

TEST_F(AccountTest, ANewDiscoveryIsUploadedThroughItsReporter) {
    NetWorld w;
    tv::UpwardHooks::get().planet_id = [] { return 1; };
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.settle());
    // The test never calls push_discoveries itself: registering the code is enough to queue the
    // batch, which is checked before anything has settled.
    w.dm->register_code("FLO-0002", "scan", "pt-7");
    EXPECT_EQ(w.nm->queued_tags().front(), "push_discoveries_0");
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(eng::get_bool(w.dm->discoveries["FLO-0002"], "sent"));
}

TEST_F(AccountTest, OnlyCreatedResultsCountInTheToast) {
    NetWorld w;
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.settle());
    w.discover("FLO-0001");
    w.nm->push_discoveries();
    ASSERT_TRUE(w.settle());
    // Sent again (unmarked): the service already holds it; an unknown code is rejected.
    w.dm->discoveries["FLO-0001"].erase("sent");
    w.discover("XXX-9999");
    w.toasts.clear();
    // The sync after sign-in and the first upload have already fetched this list, so the check at
    // the end compares against the count so far.
    int before = count_requests("GET me/discoveries");
    w.nm->push_discoveries();
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(eng::get_bool(w.dm->discoveries["FLO-0001"], "sent"));
    // A rejected code is marked as sent too; otherwise it would go up again with every later push.
    EXPECT_TRUE(eng::get_bool(w.dm->discoveries["XXX-9999"], "sent"));
    // One entry was already held and the other was rejected, so nothing was created: no toast
    // appears and the list is not fetched again.
    EXPECT_TRUE(w.toasts.empty());
    EXPECT_EQ(count_requests("GET me/discoveries"), before);
}

TEST_F(AccountTest, ARejectedOrLostBatchKeepsItsDiscoveriesUnsent) {
    for (const char* fault : {"401", "500"}) {
        SCOPED_TRACE(fault);
        reset_service();
        NetWorld w;
        ASSERT_TRUE(w.sign_in());
        ASSERT_TRUE(w.settle());
        w.nm->token = "autre";  // the 401 then concerns another token: only the batch is dropped
        w.discover("FLO-0001");
        set_fault(fault, "me/discoveries");
        w.nm->push_discoveries();
        ASSERT_TRUE(w.settle());
        EXPECT_FALSE(eng::get_bool(w.dm->discoveries["FLO-0001"], "sent"));
        // After a 500 the batch stays queued for another try, while the 401 drops it. In both
        // cases the discovery stays unmarked, so a later push can still include it.
        EXPECT_EQ(w.nm->pending_count(), std::string(fault) == "500" ? 1 : 0);
    }
}

TEST_F(AccountTest, SigningInWhileARequestIsInFlightGoesNext) {
    NetWorld w;
    // The slow answer keeps the events request in flight while the other two are queued behind it.
    set_fault("slow:1", "events");
    w.nm->enqueue("GET", "events", eng::Variant(), "", "events", false);
    w.nm->enqueue("GET", "categories", eng::Variant(), "", "categories", false);
    w.nm->login(DEMO_EMAIL, DEMO_PASSWORD);
    // Waits only until the sign-in succeeds. The log must then show it straight after the events
    // request, ahead of categories, although categories was queued first.
    ASSERT_TRUE(w.run_until([&] { return w.nm->is_logged_in(); }));
    auto log = service_requests();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "GET events");
    EXPECT_EQ(log[1], "POST auth/token");
}

TEST_F(AccountTest, TheProfileAndEventsArrive) {
    NetWorld w;
    int profiles = 0, event_signals = 0;
    w.nm->profile_updated.connect([&](eng::Variant) { ++profiles; });
    w.nm->events_updated.connect([&](eng::Variant) { ++event_signals; });
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(profiles, 2);
    EXPECT_EQ(event_signals, 1);
    EXPECT_TRUE(eng::get_dict(w.nm->profile, "stats").contains("codex_total"));
    EXPECT_TRUE(w.nm->server_discoveries.is_array());
    EXPECT_EQ(eng::get_list(w.nm->events, "active").size(), 1u);

    // A reply whose "data" is not a dictionary changes nothing; a body that is no object reads as {}.
    eng::Variant before = w.nm->profile;
    // This fault makes the service answer with an array where an object is expected. The
    // discoveries must still read as an empty array and the profile must stay as it was.
    set_fault("array", "me/discoveries");
    w.nm->enqueue("GET", "me/discoveries", eng::Variant(), w.nm->token, "me_discoveries", false);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.nm->server_discoveries, eng::Variant::array());
    EXPECT_EQ(w.nm->profile, before);
}

}  // namespace
