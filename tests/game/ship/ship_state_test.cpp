/*
 * Checks the shared ship's rules as plain data, with no scene: who is aboard, which lever presses
 * are accepted, the departure countdown, and the copy of the state sent to the other peers.
 * Presses go through one helper with an explicit clock value, and ticks get their elapsed time by
 * argument, so nothing here waits on real time. The second half turns a state into a dictionary,
 * passes it through the wire encoding or feeds in damaged versions, and applies it to another
 * state. Refusal texts are compared word for word, so changing one in the rules breaks these
 * tests.
 */
#include "game/ship/ship_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/net/wire.h"
#include "tests/game/ship/full_ship_state.h"

namespace {

using tv::ShipState;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Presses with the name "P<peer>", as the host passes the roster name.
std::string press(ShipState& s, int pid, std::string_view lever, double value, double now = 0.0) {
    tv::LeverPress r = s.press_lever(pid, lever, value, "P" + std::to_string(pid), now);
    // Checked on each press made through this helper: an accepted press has an empty reason and a
    // refused one has a text, so the tests can compare the reason alone.
    EXPECT_EQ(r.ok, r.reason.empty());
    return r.reason;
}

// Boards the crew first and sets the phase afterwards, because boarding is refused off the ground.
// The phase is written directly, without a lift-off, so a crew "in flight" still has its engines
// flag false.
ShipState crew_of(std::vector<int> crew, const char* phase = "ground") {
    ShipState s;
    for (int pid : crew) EXPECT_TRUE(s.board(pid));
    s.phase = phase;
    return s;
}

TEST(ShipStateTest, NewStateIsParkedAndEmpty) {
    ShipState s;
    EXPECT_EQ(s.phase, "ground");
    EXPECT_TRUE(s.aboard.empty());
    EXPECT_TRUE(s.assist);
    EXPECT_FALSE(s.engines);
    // A negative countdown means that none is running; zero would be one that has just ended.
    EXPECT_LT(s.last_call, 0.0);
    EXPECT_EQ(s.quat, eng::Quat(1, 0, 0, 0));
    EXPECT_EQ(s.manual_pilot + s.wheel_pilot + s.last_call_by + s.dest_id, 0);
    // The eleven are thrust, course, brake, cruise, assist, dest, console, manual, wheel, wx and
    // wy. A lever added to the rules has to be counted here.
    EXPECT_EQ(ShipState::LEVERS.size(), 11u);
}

TEST(ShipStateTest, BoardingKeepsOrderAndRefusesTwiceNobodyAndOffTheGround) {
    ShipState s;
    EXPECT_EQ(press(s, 2, "thrust", 0.5), "pas à bord");
    EXPECT_TRUE(s.board(3));
    EXPECT_TRUE(s.board(1));
    EXPECT_FALSE(s.board(3));
    EXPECT_FALSE(s.board(0));  // 0 means nobody
    EXPECT_FALSE(s.board(-2));
    // Boarding order is kept, not sorted by id, and the refused second boarding of 3 neither moves
    // nor repeats it.
    EXPECT_EQ(s.aboard, (std::vector<int>{3, 1}));
    for (const char* phase : {"lifting", "flight", "descent"}) {
        s.phase = phase;
        EXPECT_FALSE(s.board(5)) << phase;
    }
    EXPECT_EQ(s.aboard, (std::vector<int>{3, 1}));
    EXPECT_TRUE(s.is_aboard(1));
    EXPECT_FALSE(s.is_aboard(5));
}

// One press and the answer expected for it. A time of 0 switches the debounce off, so steps that
// are not about timing use 0 and may repeat a lever at once.
struct Step {
    int pid;
    const char* lever;
    double value;
    double now;
    const char* reason;  // "" when the press must be accepted
};

// A row of the table below: the steps run in order on a new state with this crew and phase, then
// the last function checks the result and may press further.
struct PressCase {
    const char* name;
    const char* phase;
    std::vector<int> crew;
    std::vector<Step> steps;
    std::function<void(ShipState&)> then;
};

// The rows pin the order of the checks: being aboard, a known lever with a finite value, the
// lifting phase, the debounce, and last the lever's own rule, such as a role already taken. Moving
// one check changes which reason the player reads.
TEST(ShipStateTest, PressesFollowTheirRulesAndRefusalsInOrder) {
    // In the second row thrust is accepted at 1.0, refused at 1.07 and accepted at 1.09. The last
    // press comes 0.09 s after the accepted one but 0.02 s after the refused one, so a debounced
    // press must not restart the 0.08 s window.
    const PressCase cases[] = {
        {"two peers 0.01 s apart both count; the same peer again is debounced", "flight", {1, 2},
         {{1, "thrust", 0.5, 1.0, ""}, {2, "thrust", 0.25, 1.01, ""}, {2, "thrust", 1.0, 1.02, "anti-rebond"}},
         [](ShipState& s) {
             // Peer 2's second press comes 0.01 s after its first, so its 1.0 is dropped and 0.25
             // stays.
             EXPECT_DOUBLE_EQ(s.thrust, 0.25);
             // The record names the last accepted press, with its own time of 1.01, not the
             // refused one at 1.02.
             EXPECT_EQ(s.last_by.at("thrust"), (tv::PressRecord{2, "P2", 1.01}));
         }},
        {"the debounce is per peer and per lever, and ends after 0.08 s", "flight", {1},
         {{1, "thrust", 0.5, 1.0, ""}, {1, "brake", 1, 1.01, ""}, {1, "thrust", 0.7, 1.07, "anti-rebond"},
          {1, "thrust", 0.9, 1.09, ""}},
         [](ShipState& s) { EXPECT_DOUBLE_EQ(s.thrust, 0.9); }},
        {"a press at time 0 is never debounced", "ground", {1},
         {{1, "thrust", 0.3, 0, ""}, {1, "thrust", 0.6, 0, ""}},
         [](ShipState& s) { EXPECT_DOUBLE_EQ(s.thrust, 0.6); }},
        {"a press refused by its lever still counts for the debounce", "flight", {1, 2},
         {{2, "manual", 1, 1.0, ""}, {1, "manual", 1, 2.0, "déjà piloté"}, {1, "manual", 1, 2.05, "anti-rebond"}},
         [](ShipState& s) { EXPECT_EQ(s.manual_pilot, 2); }},
        {"a non-finite value is an unknown lever and changes nothing, not even the debounce", "flight", {1},
         {{1, "thrust", NaN, 1.0, "levier inconnu"}, {1, "thrust", INF, 1.0, "levier inconnu"},
          {1, "rudder", 1, 1.0, "levier inconnu"}, {1, "thrust", 0.4, 1.01, ""}},
         [](ShipState& s) {
             EXPECT_DOUBLE_EQ(s.thrust, 0.4);
             // Just the accepted thrust leaves a record. Had the NaN press stored its time of 1.0,
             // the good press at 1.01 would have been debounced.
             EXPECT_EQ(s.last_by.size(), 1u);
         }},
        {"refusal order: not aboard first, then unknown lever, then lifting", "lifting", {1},
         {{5, "rudder", NaN, 1.0, "pas à bord"}, {1, "rudder", 1, 1.0, "levier inconnu"},
          {1, "brake", 1, 1.0, "transition"}},
         [](ShipState& s) { EXPECT_FALSE(s.brake); }},
        {"values are clamped and switches read above one half", "flight", {1},
         {{1, "thrust", 1.7, 0, ""}, {1, "course", 270, 0, ""}, {1, "brake", 0.6, 0, ""}, {1, "cruise", 0.5, 0, ""},
          {1, "assist", 0, 0, ""}},
         [](ShipState& s) {
             EXPECT_DOUBLE_EQ(s.thrust, 1.0);
             // The course offset is clamped, not wrapped: 270 becomes 180, not -90.
             EXPECT_DOUBLE_EQ(s.course_off, 180.0);
             EXPECT_TRUE(s.brake);
             // Exactly 0.5 reads as off, while the brake's 0.6 reads as on.
             EXPECT_FALSE(s.cruise);
             EXPECT_FALSE(s.assist);
             // These use the helper's default time of 0, so they are not debounced although the
             // same peer has just moved both levers.
             EXPECT_EQ(press(s, 1, "thrust", -0.2), "");
             EXPECT_EQ(press(s, 1, "course", -500), "");
             EXPECT_DOUBLE_EQ(s.thrust, 0.0);
             EXPECT_DOUBLE_EQ(s.course_off, -180.0);
         }},
        {"dest zeroes the course offset and asks for the lock", "flight", {1},
         {{1, "course", 30, 0, ""}, {1, "dest", 0, 0, ""}},
         [](ShipState& s) {
             EXPECT_DOUBLE_EQ(s.course_off, 0.0);
             // The lock is a request kept on the host; the dictionary does not carry it, as the
             // wire test checks.
             EXPECT_TRUE(s.course_lock);
         }},
        {"the brake works on the ground; the console starts the engines only there", "ground", {1},
         {{1, "brake", 1, 0, ""}, {1, "console", 1, 0, ""}},
         [](ShipState& s) {
             EXPECT_TRUE(s.brake);
             EXPECT_TRUE(s.engines);
             ShipState flying = crew_of({1}, "flight");
             // In flight the console press is accepted without a reason, yet it must not switch
             // the engines on.
             EXPECT_EQ(press(flying, 1, "console", 1), "");
             EXPECT_FALSE(flying.engines);
         }},
        {"manual: one pilot; a release by another changes nothing; leaving frees the role", "flight", {1, 2},
         {{1, "manual", 1, 0, ""}, {2, "manual", 1, 0, "déjà piloté"}, {2, "manual", 0, 0, ""}},
         [](ShipState& s) {
             // Peer 2's release got an empty reason but left peer 1 at the controls: a role is
             // given up just by its holder.
             EXPECT_EQ(s.manual_pilot, 1);
             EXPECT_EQ(s.last_by.at("manual").peer, 2);  // the accepted release is still a press
             // The role must be free again once its holder is gone, or nobody left aboard could
             // take over the piloting.
             s.unboard(1);
             EXPECT_EQ(s.manual_pilot, 0);
             EXPECT_EQ(press(s, 2, "manual", 1), "");
             EXPECT_EQ(press(s, 2, "manual", 0), "");
             EXPECT_EQ(s.manual_pilot, 0);
         }},
        {"wheel: one holder, only the holder steers; leaving frees it and zeroes the command", "flight", {2, 3},
         {{2, "wheel", 1, 0, ""}, {3, "wheel", 1, 0, "déjà tenu"}, {3, "wx", 0.5, 0, "volant non tenu"},
          {2, "wx", 0.5, 0, ""}, {2, "wy", -3, 0, ""}, {3, "wheel", 0, 0, ""}},
         [](ShipState& s) {
             // Peer 3's release was accepted without effect, so peer 2 still holds the wheel.
             EXPECT_EQ(s.wheel_pilot, 2);
             EXPECT_DOUBLE_EQ(s.wheel_x, 0.5);
             // The command is limited to -1..1, so the -3 sent on wy arrives as -1.
             EXPECT_DOUBLE_EQ(s.wheel_y, -1.0);
             // Leaving clears the command as well as the holder; otherwise the ship would go on
             // turning with peer 2's last values and peer 3 would inherit them.
             s.unboard(2);
             EXPECT_EQ(s.wheel_pilot, 0);
             EXPECT_DOUBLE_EQ(s.wheel_x, 0.0);
             EXPECT_DOUBLE_EQ(s.wheel_y, 0.0);
             EXPECT_EQ(press(s, 3, "wheel", 1), "");
             EXPECT_EQ(s.wheel_pilot, 3);
         }},
        {"the holder's release zeroes the command", "flight", {2},
         {{2, "wheel", 1, 0, ""}, {2, "wx", -0.7, 0, ""}, {2, "wheel", 0, 0, ""}, {2, "wy", 0.2, 0, "volant non tenu"}},
         [](ShipState& s) {
             EXPECT_EQ(s.wheel_pilot, 0);
             // The -0.7 given before the release must not outlive it.
             EXPECT_DOUBLE_EQ(s.wheel_x, 0.0);
         }},
        {"the wheel is inert off flight, even when nobody holds it", "ground", {1},
         {{1, "wheel", 1, 0, "inerte hors vol"}},
         [](ShipState& s) {
             s.phase = "descent";
             EXPECT_EQ(press(s, 1, "wheel", 1), "inerte hors vol");
             EXPECT_EQ(press(s, 1, "wheel", 0), "");  // letting go is always fine
             EXPECT_EQ(s.wheel_pilot, 0);
             // A release with no holder is still an accepted press, so it leaves a record even
             // though no role changed.
             EXPECT_TRUE(s.last_by.count("wheel"));
         }},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own state, so press times and roles do not leak from one row to the
        // next.
        ShipState s = crew_of(c.crew, c.phase);
        for (const Step& step : c.steps)
            EXPECT_EQ(press(s, step.pid, step.lever, step.value, step.now), step.reason)
                << step.pid << " " << step.lever << " at " << step.now;
        c.then(s);
    }
}

// Press times are not part of the dictionary, so comparing dictionaries would miss them; they are
// checked apart. During the lift a refusal stores no time at all, unlike a refusal by the lever's
// own rule.
TEST(ShipStateTest, LiftingRefusesEveryLeverAndChangesNothing) {
    ShipState s = crew_of({1}, "lifting");
    const eng::Variant before = s.to_dict();
    for (std::string_view lever : ShipState::LEVERS) EXPECT_EQ(press(s, 1, lever, 1.0, 3.0), "transition") << lever;
    EXPECT_EQ(s.to_dict(), before);
    EXPECT_TRUE(s.press_times.empty());
}

TEST(ShipStateTest, RefusedPressesChangeOnlyTheDebounceTime) {
    ShipState s = crew_of({1, 2}, "flight");
    ASSERT_EQ(press(s, 2, "manual", 1, 1.0), "");
    const eng::Variant before = s.to_dict();
    EXPECT_EQ(press(s, 1, "manual", 1, 2.0), "déjà piloté");
    EXPECT_EQ(press(s, 1, "wx", 1, 2.0), "volant non tenu");
    // The dictionary includes the press records, so this also shows that a refused press does not
    // replace the record of peer 2's accepted one.
    EXPECT_EQ(s.to_dict(), before);
    // Press times are keyed by peer id and lever joined with a bar, which is what keeps the
    // debounce separate for each pair.
    EXPECT_EQ(s.press_times.at("1|manual"), 2.0);
    EXPECT_EQ(s.press_times.at("1|wx"), 2.0);
}

TEST(ShipStateTest, DepartureCountdown) {
    ShipState s = crew_of({1, 2});
    EXPECT_FALSE(s.start_last_call(1));  // engines off
    // The console press switches the engines on, without which no countdown can start.
    ASSERT_EQ(press(s, 1, "console", 1.0, 1.0), "");
    EXPECT_FALSE(s.start_last_call(9));  // not aboard
    ASSERT_TRUE(s.start_last_call(1));
    EXPECT_EQ(s.last_call, ShipState::LAST_CALL_TIME);
    EXPECT_EQ(s.last_call_by, 1);
    EXPECT_FALSE(s.start_last_call(2));  // one runs already
    EXPECT_FALSE(s.tick(4.0));
    // The countdown lasts 10 s, so 4 s later 6 remain.
    EXPECT_DOUBLE_EQ(s.last_call, 6.0);
    EXPECT_FALSE(s.cancel_last_call(9));
    EXPECT_TRUE(s.cancel_last_call(2));  // anyone aboard may cancel
    EXPECT_LT(s.last_call, 0.0);
    EXPECT_EQ(s.last_call_by, 0);
    EXPECT_EQ(s.phase, "ground");
    EXPECT_FALSE(s.cancel_last_call(2));
    // With no countdown running a tick must do nothing, or the ship would lift off after a
    // cancelled call.
    EXPECT_FALSE(s.tick(1.0));

    ASSERT_TRUE(s.start_last_call(2));
    // A tick longer than the remaining time, here 10.5 s against 10, still ends the countdown. The
    // tick itself moves the phase to lifting and reports it by returning true.
    EXPECT_TRUE(s.tick(10.5));
    EXPECT_EQ(s.phase, "lifting");
    EXPECT_LT(s.last_call, 0.0);
    EXPECT_EQ(s.last_call_by, 0);
    EXPECT_FALSE(s.tick(1.0));  // true only once
    EXPECT_FALSE(s.start_last_call(1));  // off the ground

    ShipState exact = crew_of({1});
    exact.engines = true;
    ASSERT_TRUE(exact.start_last_call(1));
    // 10 - 9 leaves 1, and the next tick of 1 brings it to exactly 0.
    EXPECT_FALSE(exact.tick(9.0));
    EXPECT_TRUE(exact.tick(1.0));  // reaching 0 ends it
}

TEST(ShipStateTest, TheLastCrewMemberLeavingStopsTheCountdown) {
    ShipState s = crew_of({1, 2});
    s.engines = true;
    ASSERT_TRUE(s.start_last_call(1));
    // Peer 1 started the call, but its leaving does not stop it while peer 2 remains.
    s.unboard(1);
    EXPECT_GE(s.last_call, 0.0);  // someone is still aboard
    s.unboard(2);
    EXPECT_LT(s.last_call, 0.0);
    // 20 s is twice the full countdown, so an empty ship would have lifted off here had the call
    // survived.
    EXPECT_FALSE(s.tick(20.0));
    EXPECT_EQ(s.phase, "ground");
}

TEST(ShipStateTest, LeavingForgetsPositionAndReadiness) {
    ShipState s = crew_of({1, 2});
    s.locals[2] = {{1, 0, 1}, 0.5f};
    s.ready_peers = {1, 2};
    s.unboard(2);
    EXPECT_EQ(s.aboard, (std::vector<int>{1}));
    EXPECT_FALSE(s.locals.contains(2));
    EXPECT_FALSE(s.ready_peers.contains(2));
    s.unboard(7);  // not aboard: nothing happens
    EXPECT_EQ(s.aboard, (std::vector<int>{1}));
}

TEST(ShipStateTest, ReadinessAndArrival) {
    ShipState s;
    // Readiness asks whether anyone aboard is missing from the ready set, so an empty ship counts
    // as ready.
    EXPECT_TRUE(s.all_ready());  // nobody aboard
    s = tvtest::full_ship_state();
    // The full state has peers 1 to 4 aboard, so 4 is the one still missing.
    s.ready_peers = {1, 2, 3};
    EXPECT_FALSE(s.all_ready());
    s.ready_peers.insert(4);
    EXPECT_TRUE(s.all_ready());

    // Arrival hands back the crew in order and then empties the ship, so the returned list is the
    // one place left to learn who was aboard.
    EXPECT_EQ(s.arrive(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(s.aboard.empty());
    EXPECT_TRUE(s.locals.empty());
    EXPECT_TRUE(s.ready_peers.empty());
    EXPECT_EQ(s.phase, "ground");
    EXPECT_FALSE(s.engines || s.brake || s.cruise);
    EXPECT_EQ(s.manual_pilot + s.wheel_pilot, 0);
    EXPECT_DOUBLE_EQ(s.thrust + s.course_off + s.wheel_x + s.wheel_y, 0.0);
    EXPECT_LT(s.last_call, 0.0);
    // What the trip does not reset.
    EXPECT_FALSE(s.assist);
    EXPECT_EQ(s.dest_id, 7);
    EXPECT_EQ(s.last_by.size(), ShipState::LEVERS.size());
    EXPECT_TRUE(s.all_ready());

    ShipState one = crew_of({1});
    EXPECT_EQ(one.arrive(), (std::vector<int>{1}));
    // The crew was already handed over, so a second arrival returns nobody and cannot put them out
    // twice.
    EXPECT_TRUE(one.arrive().empty());
}

// ---------------------------------------------------------------- replication

TEST(ShipStateTest, TheDictionaryHasItsKeysInOrder) {
    const char* keys[] = {"phase", "abs", "q", "v", "th", "br", "cr", "as", "co", "mp", "wp",
                          "wx", "wy", "en", "dest", "key", "ab", "loc", "by", "lc", "lcb"};
    eng::Variant d = ShipState().to_dict();
    // Stops the test on a different key count, since the loop below would otherwise read past the
    // end of the expected names.
    ASSERT_EQ(d.size(), std::size(keys));
    size_t i = 0;
    for (auto it = d.begin(); it != d.end(); ++it) EXPECT_EQ(it.key(), keys[i++]);
}

TEST(ShipStateTest, AFreshStateTakesTheCrewLeversWheelAndPhase) {
    ShipState host = crew_of({1, 2, 3}, "flight");
    ASSERT_EQ(press(host, 2, "wheel", 1), "");
    ASSERT_EQ(press(host, 1, "thrust", 0.25), "");
    ShipState crew;
    crew.apply_dict(host.to_dict());
    EXPECT_EQ(crew.aboard, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(crew.phase, "flight");
    EXPECT_EQ(crew.wheel_pilot, 2);
    EXPECT_DOUBLE_EQ(crew.thrust, 0.25);
    // Compares the whole dictionaries, so a field that is sent but not applied shows up here when
    // it differs from its default.
    EXPECT_EQ(crew.to_dict(), host.to_dict());
}

// The type of every value as it must come out of the wire.
bool is_vector_of_reals(const eng::Variant& v, size_t n) {
    // Whole numbers fail too: a coordinate of 1.0 has to come back as a real, not as the integer
    // 1.
    if (!v.is_array() || v.size() != n) return false;
    for (const eng::Variant& x : v)
        if (!x.is_number_float()) return false;
    return true;
}

TEST(ShipStateTest, TheDictionaryCrossesTheWireWithEveryTypeIntact) {
    const ShipState host = tvtest::full_ship_state();
    const eng::wire::Bytes bytes = eng::wire::encode(host.to_dict());
    eng::Variant d;
    std::string error;
    ASSERT_TRUE(eng::wire::decode(bytes.data(), bytes.size(), d, error)) << error;

    EXPECT_TRUE(d["phase"].is_string() && d["key"].is_string());
    EXPECT_TRUE(is_vector_of_reals(d["abs"], 3));
    EXPECT_TRUE(is_vector_of_reals(d["q"], 4));
    EXPECT_TRUE(is_vector_of_reals(d["v"], 3));
    for (const char* key : {"th", "co", "wx", "wy", "lc"}) EXPECT_TRUE(d[key].is_number_float()) << key;
    for (const char* key : {"br", "cr", "as", "en"}) EXPECT_TRUE(d[key].is_boolean()) << key;
    for (const char* key : {"mp", "wp", "dest", "lcb"}) EXPECT_TRUE(d[key].is_number_integer()) << key;
    ASSERT_TRUE(d["ab"].is_array());
    for (const eng::Variant& pid : d["ab"]) EXPECT_TRUE(pid.is_number_integer());
    ASSERT_EQ(d["loc"].size(), 4u);
    // Positions are keyed by the peer id as text; each value is a pair of the three coordinates
    // and the yaw.
    for (const auto& [pid, at] : d["loc"].items()) {
        EXPECT_TRUE(is_vector_of_reals(at[0], 3)) << pid;
        EXPECT_TRUE(at[1].is_number_float()) << pid;
    }
    ASSERT_EQ(d["by"].size(), ShipState::LEVERS.size());
    for (const auto& [lever, record] : d["by"].items()) {
        EXPECT_TRUE(record["peer"].is_number_integer() && record["name"].is_string() && record["t"].is_number_float())
            << lever;
    }

    ShipState crew;
    crew.apply_dict(d);
    // The quaternion is normalised again on arrival, which may move its last bit.
    eng::Variant got = crew.to_dict(), sent = host.to_dict();
    // The rotation is taken out of the exact comparison and checked further down with a tolerance.
    got.erase("q");
    sent.erase("q");
    EXPECT_EQ(got, sent);
    EXPECT_EQ(crew.abs_pos, host.abs_pos);  // double precision all the way
    EXPECT_EQ(crew.locals, host.locals);
    EXPECT_EQ(crew.last_by, host.last_by);
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation; a product near 1 or -1 means they agree.
    EXPECT_NEAR(std::abs(glm::dot(crew.quat, host.quat)), 1.0f, 1e-6f);
    // What stays on the host.
    EXPECT_FALSE(d.contains("course_lock") || d.contains("ready_peers"));
}

// Every field within its range, whatever the crew copy was told.
void expect_sane(const ShipState& s) {
    EXPECT_TRUE(s.phase == "ground" || s.phase == "lifting" || s.phase == "flight" || s.phase == "descent");
    // One sum covers the three components: a NaN or an infinity in any of them leaves the sum
    // non-finite.
    EXPECT_TRUE(std::isfinite(s.abs_pos.x + s.abs_pos.y + s.abs_pos.z));
    EXPECT_TRUE(std::isfinite(s.velocity.x + s.velocity.y + s.velocity.z));
    EXPECT_NEAR(glm::length(s.quat), 1.0f, 1e-5f);
    // Comparisons with NaN are false, so these range checks reject NaN as well.
    EXPECT_TRUE(s.thrust >= 0 && s.thrust <= 1);
    EXPECT_TRUE(s.course_off >= -180 && s.course_off <= 180);
    EXPECT_TRUE(std::abs(s.wheel_x) <= 1 && std::abs(s.wheel_y) <= 1);
    // There is no lower bound here because a negative value is the normal state without a
    // countdown.
    EXPECT_TRUE(s.last_call <= ShipState::LAST_CALL_TIME);
    EXPECT_TRUE(s.manual_pilot >= 0 && s.wheel_pilot >= 0 && s.last_call_by >= 0);
    EXPECT_LE(s.aboard.size(), ShipState::MAX_CREW);
    EXPECT_LE(s.locals.size(), ShipState::MAX_CREW);
    for (int pid : s.aboard) EXPECT_GT(pid, 0);
    for (const auto& [pid, at] : s.locals) EXPECT_TRUE(pid > 0 && std::isfinite(at.yaw));
    for (const auto& [lever, record] : s.last_by) EXPECT_TRUE(ShipState::is_lever(lever) && std::isfinite(record.t));
}

eng::Variant many_crew(int n) {
    eng::Variant list = eng::Variant::array();
    for (int i = 1; i <= n; ++i) list.push_back(i);
    return list;
}

eng::Variant many_locals(int n) {
    eng::Variant map = eng::Variant::object();
    for (int i = 1; i <= n; ++i) map[std::to_string(i)] = eng::Variant::array({eng::Variant::array({1, 2, 3}), 0.5});
    return map;
}

// Takes untyped values so that a row can put a text where the peer id belongs, or a number where
// the name does.
eng::Variant press_record(eng::Variant peer, eng::Variant name, eng::Variant t) {
    return {{"peer", std::move(peer)}, {"name", std::move(name)}, {"t", std::move(t)}};
}

TEST(ShipStateTest, MalformedDictionariesAreDroppedPieceByPieceAndLeaveASaneState) {
    using V = eng::Variant;
    struct Case {
        const char* name;
        V received;
        V changes;  // the keys of to_dict() that must change, with their new values
    };
    const V xs = V::array({1.0, 2.0, 3.0});
    // In the crew row, 2, "3", 4.5, 2, 0, -1, null, 5, 6.0 becomes 2, 5, 6: the text, the
    // fraction, the repeat, the ids below 1 and the null go, and 6.0 counts as 6. A list with bad
    // entries still replaces the old one, while a value of the wrong kind leaves the old one in
    // place.
    const Case cases[] = {
        {"empty", V::object(), V::object()},
        {"texts where numbers belong", {{"th", "0.5"}, {"mp", "2"}, {"br", "true"}, {"lc", "3"}}, V::object()},
        {"numbers where texts and booleans belong", {{"phase", 3}, {"key", 12}, {"en", 0}, {"as", 1}}, V::object()},
        {"not-a-number and infinities", {{"th", NaN}, {"co", INF}, {"wx", -INF}, {"lc", NaN}, {"mp", NaN}},
         V::object()},
        {"vectors of NaN, of the wrong length, or too large for a float",
         {{"abs", V::array({1.0, NaN, 2.0})}, {"v", V::array({1.0, 1e300, 2.0})}, {"q", V::array({0, 0, NaN, 1})}},
         V::object()},
        {"a null quaternion, or one of three components", {{"q", V::array({0, 0, 0, 0})}}, V::object()},
        {"a stretched quaternion is normalised", {{"q", V::array({0, 0, 0, 5})}}, {{"q", V::array({0.0, 0.0, 0.0, 1.0})}}},
        {"an unknown phase", {{"phase", "orbite"}}, V::object()},
        {"peer ids that are not whole, negative or too large",
         {{"mp", 2.5}, {"wp", -1}, {"lcb", 1e12}, {"dest", 3.25}}, V::object()},
        {"whole reals count as integers", {{"mp", 3.0}, {"dest", 9}}, {{"mp", 3}, {"dest", 9}}},
        {"values out of range are clamped", {{"th", 7}, {"co", -900}, {"wy", 2}, {"lc", 1e9}},
         {{"th", 1.0}, {"co", -180.0}, {"wy", 1.0}, {"lc", ShipState::LAST_CALL_TIME}}},
        {"a negative countdown means none", {{"lc", -5}}, {{"lc", -1.0}}},
        {"containers of the wrong kind", {{"ab", "1,2"}, {"loc", V::array()}, {"by", 4}}, V::object()},
        {"bad crew entries dropped, the rest kept in order",
         {{"ab", V::array({2, "3", 4.5, 2, 0, -1, nullptr, 5, 6.0})}}, {{"ab", V::array({2, 5, 6})}}},
        {"10,000 crew entries keep the first 16", {{"ab", many_crew(10000)}}, {{"ab", many_crew(16)}}},
        {"10,000 crew positions keep 16", {{"loc", many_locals(10000)}}, {{"loc", many_locals(16)}}},
        {"bad crew positions dropped",
         {{"loc",
           {{"2", V::array({xs, 0.5})},
            {"x", V::array({xs, 0.5})},
            {"05", V::array({xs, 0.5})},
            {"-3", V::array({xs, 0.5})},
            {"99999999999", V::array({xs, 0.5})},
            {"3", V::array({V::array({1, 2}), 0.5})},
            {"4", V::array({xs})},
            {"6", V::array({xs, "a"})},
            {"7", V::array({xs, NaN})},
            {"8", V::array({xs, 1e300})},
            {"9", xs}}}},
         {{"loc", {{"2", V::array({xs, 0.5})}}}}},
        {"bad press records dropped",
         {{"by",
           {{"thrust", press_record(2, "Ana", 4.5)},
            {"rudder", press_record(2, "Ana", 4.5)},
            {"brake", press_record("2", "Ana", 4.5)},
            {"cruise", press_record(2, 7, 4.5)},
            {"assist", press_record(2, "Ana", NaN)},
            {"course", press_record(0, "Ana", 4.5)},
            {"dest", V::array({2, "Ana", 4.5})},
            {"wx", {{"peer", 2}, {"t", 1.0}}}}}},
         {{"by", {{"thrust", press_record(2, "Ana", 4.5)}}}}},
        {"good keys beside bad ones still apply",
         {{"th", 0.1}, {"mp", "x"}, {"ab", V::array({4, "x"})}, {"phase", "flight"}, {"q", "identity"}},
         {{"th", 0.1}, {"ab", V::array({4})}, {"phase", "flight"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a filled state, not a new one, so a rejected key must keep its previous
        // value; falling back to a default would show as a difference.
        ShipState s = tvtest::full_ship_state();
        V expect = s.to_dict();
        // Expected is the state before, with just the listed keys replaced; keys absent from the
        // row must come through untouched.
        for (const auto& [key, value] : c.changes.items()) expect[key] = value;
        s.apply_dict(c.received);
        EXPECT_TRUE(eng::deep_equal(s.to_dict(), expect)) << s.to_dict().dump() << "\n" << expect.dump();
        expect_sane(s);
    }
}

TEST(ShipStateTest, AReceivedValueThatIsNotADictionaryChangesNothing) {
    // The array holds a key and its value as plain texts, and must not be read as a pair to apply.
    for (const eng::Variant& v : {eng::Variant(), eng::Variant(3), eng::Variant::array({"phase", "flight"})}) {
        ShipState s = tvtest::full_ship_state();
        s.apply_dict(v);
        EXPECT_EQ(s.to_dict(), tvtest::full_ship_state().to_dict()) << v.dump();
    }
}

TEST(ShipStateTest, PressResultReadsAsItsDictionary) {
    // A default result means accepted, so a refusal has to set both the flag and the reason.
    EXPECT_EQ(tv::LeverPress{}.to_variant(), (eng::Variant{{"ok", true}, {"reason", ""}}));
    ShipState s;
    EXPECT_EQ(s.press_lever(1, "thrust", 1).to_variant(), (eng::Variant{{"ok", false}, {"reason", "pas à bord"}}));
}

}  // namespace
