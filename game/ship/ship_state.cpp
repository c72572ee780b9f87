/*
 * Holds the ship's shared state: who is aboard, who steers, the lever values and the countdown to
 * lift-off. On the ground board adds a peer, a console press turns the engines on, start_last_call
 * arms the countdown and tick runs it down until the phase becomes "lifting"; arrive empties the
 * ship and puts it back on the ground. In the pilot fields 0 means nobody, and a negative
 * last_call means no countdown. to_dict and apply_dict carry the state as a dictionary, whose
 * incoming values pass through small readers first.
 */
#include "game/ship/ship_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/math/variant_math.h"

namespace tv {

namespace {

constexpr std::array<std::string_view, 4> PHASES = {"ground", "lifting", "flight", "descent"};
// Ids are read as 64-bit numbers and end up in an int, so this bound keeps the final cast exact.
constexpr int64_t MAX_ID = std::numeric_limits<int>::max();

LeverPress refused(std::string reason) { return {false, std::move(reason)}; }

std::string press_key(int pid, std::string_view id) { return std::to_string(pid) + "|" + std::string(id); }

// --- reading a received dictionary: each reader sets its output only from a well-formed value ---

// An integral number in [lo, MAX_ID]; reals are taken when they hold a whole number.
bool read_id(const eng::Variant& v, int64_t lo, int& out) {
    int64_t n;
    if (v.is_number_unsigned()) {
        // Compared while still unsigned: a value above the int64_t range could turn negative in
        // the cast and slip under the upper bound.
        if (v.get<uint64_t>() > uint64_t(MAX_ID)) return false;
        n = int64_t(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
        n = v.get<int64_t>();
    } else if (v.is_number_float()) {
        double x = v.get<double>();
        // The range is tested before the cast, because converting a double that does not fit is
        // undefined. 3.0 gives 3, while 3.5 and NaN are refused.
        if (!std::isfinite(x) || x != std::floor(x) || x < double(lo) || x > double(MAX_ID)) return false;
        n = int64_t(x);
    } else {
        return false;
    }
    if (n < lo || n > MAX_ID) return false;
    out = int(n);
    return true;
}

// A peer id written as map key: plain decimal digits, as to_dict writes them.
bool read_peer_key(const std::string& key, int& out) {
    int n = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
    // Writing the number back must give the same text: "007" parses as 7 but is refused, so two
    // different keys cannot mean one peer.
    if (ec != std::errc() || end != key.data() + key.size() || n < 1 || std::to_string(n) != key) return false;
    out = n;
    return true;
}

bool read_real(const eng::Variant& v, double& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    out = v.get<double>();
    return true;
}

const eng::Variant* field(const eng::Variant& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? nullptr : &*it;
}

// Out-of-range numbers are clamped, not refused: a "th" of 1.7 becomes 1.0. A missing key, a
// non-number or an infinity leaves out untouched.
void take_real(const eng::Variant& d, const char* key, double lo, double hi, double& out) {
    double x;
    if (const eng::Variant* v = field(d, key); v && read_real(*v, x)) out = std::clamp(x, lo, hi);
}

void take_bool(const eng::Variant& d, const char* key, bool& out) {
    if (const eng::Variant* v = field(d, key); v && v->is_boolean()) out = v->get<bool>();
}

void take_id(const eng::Variant& d, const char* key, int64_t lo, int& out) {
    if (const eng::Variant* v = field(d, key)) read_id(*v, lo, out);
}

void take_text(const eng::Variant& d, const char* key, std::string& out) {
    if (const eng::Variant* v = field(d, key); v && v->is_string()) out = v->get<std::string>();
}

// Keeps the order of first appearance and skips bad or repeated ids: [3, 3, "x", 5] gives 3, 5,
// within the limit of MAX_CREW.
std::vector<int> read_crew(const eng::Variant& list) {
    std::vector<int> crew;
    for (const eng::Variant& item : list) {
        int pid;
        if (crew.size() == ShipState::MAX_CREW) break;
        if (read_id(item, 1, pid) && std::find(crew.begin(), crew.end(), pid) == crew.end()) crew.push_back(pid);
    }
    return crew;
}

// An entry is a pair of position and yaw under the peer's id. A malformed one is skipped without
// losing the others.
std::map<int, CrewPosition> read_locals(const eng::Variant& map) {
    std::map<int, CrewPosition> locals;
    for (auto it = map.begin(); it != map.end() && locals.size() < ShipState::MAX_CREW; ++it) {
        const eng::Variant& entry = it.value();
        int pid;
        CrewPosition at;
        double yaw;
        if (!read_peer_key(it.key(), pid) || !entry.is_array() || entry.size() != 2) continue;
        if (!eng::variant_to_vec3(entry[0], at.position) || !read_real(entry[1], yaw)) continue;
        at.yaw = float(yaw);
        // Checked again after narrowing: a yaw such as 1e300 is finite as a double but not as a
        // float.
        if (std::isfinite(at.yaw)) locals[pid] = at;
    }
    return locals;
}

std::map<std::string, PressRecord, std::less<>> read_last_by(const eng::Variant& map) {
    std::map<std::string, PressRecord, std::less<>> last_by;
    for (auto it = map.begin(); it != map.end() && last_by.size() < ShipState::MAX_CREW; ++it) {
        const eng::Variant& entry = it.value();
        PressRecord record;
        if (!ShipState::is_lever(it.key()) || !entry.is_object()) continue;
        const eng::Variant* peer = field(entry, "peer");
        const eng::Variant* name = field(entry, "name");
        const eng::Variant* t = field(entry, "t");
        // All three fields must be valid, so a record is never stored half filled.
        if (!peer || !read_id(*peer, 1, record.peer) || !name || !name->is_string() || !t || !read_real(*t, record.t))
            continue;
        record.name = name->get<std::string>();
        last_by[it.key()] = std::move(record);
    }
    return last_by;
}

}  // namespace

eng::Variant LeverPress::to_variant() const { return {{"ok", ok}, {"reason", reason}}; }

bool ShipState::is_lever(std::string_view id) { return std::find(LEVERS.begin(), LEVERS.end(), id) != LEVERS.end(); }

bool ShipState::is_aboard(int pid) const { return std::find(aboard.begin(), aboard.end(), pid) != aboard.end(); }

bool ShipState::board(int pid) {
    // Ids start at 1, because 0 marks an empty pilot seat. Boarding twice is refused, which keeps
    // aboard free of duplicates.
    if (pid <= 0 || is_aboard(pid) || phase != "ground") return false;
    aboard.push_back(pid);
    return true;
}

// Clears what the peer held, so that no seat stays blocked by someone who left. The wheel is
// centred only if this peer had it, and the countdown stops once nobody is aboard. Harmless for a
// peer who is not aboard.
void ShipState::unboard(int pid) {
    std::erase(aboard, pid);
    locals.erase(pid);
    ready_peers.erase(pid);
    if (manual_pilot == pid) manual_pilot = 0;
    if (wheel_pilot == pid) {
        wheel_pilot = 0;
        wheel_x = wheel_y = 0.0;
    }
    if (aboard.empty()) last_call = -1.0;
}

// Also true for an empty crew, as all_of is on an empty range.
bool ShipState::all_ready() const {
    return std::all_of(aboard.begin(), aboard.end(), [this](int pid) { return ready_peers.contains(pid); });
}

// Returns the former crew, since the list is emptied here. Assist and the destination are left as
// they were.
std::vector<int> ShipState::arrive() {
    std::vector<int> crew = std::move(aboard);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    aboard.clear();
    locals.clear();
    ready_peers.clear();
    manual_pilot = wheel_pilot = 0;
    wheel_x = wheel_y = 0.0;
    phase = "ground";
    engines = false;
    thrust = 0.0;
    brake = cruise = false;
    course_off = 0.0;
    last_call = -1.0;
    return crew;
}

// Applies one press, or returns a refusal with its reason. General checks come first (aboard,
// known lever, finite value, not lifting, debounce), then the rule of the lever itself.
LeverPress ShipState::press_lever(int pid, std::string_view id, double value, const std::string& pname, double now) {
    if (!is_aboard(pid)) return refused("pas à bord");
    if (!is_lever(id) || !std::isfinite(value)) return refused("levier inconnu");
    if (phase == "lifting") return refused("transition");
    const std::string key = press_key(pid, id);
    auto last = press_times.find(key);
    // The debounce is counted per peer and lever, under keys like "3|brake". A press refused here
    // does not renew the stored time, so steady repeats get through again after DEBOUNCE. A now of
    // zero or less skips the test.
    if (now > 0.0 && last != press_times.end() && now - last->second < DEBOUNCE) return refused("anti-rebond");
    // Recorded before the lever's own rule: a press refused below still counts for the debounce.
    press_times[key] = now;

    // Switches read the value as on above 0.5; thrust, course and the wheel axes use the number
    // itself.
    const bool on = value > 0.5;
    if (id == "thrust") {
        thrust = std::clamp(value, 0.0, 1.0);
    } else if (id == "brake") {
        brake = on;
    } else if (id == "cruise") {
        cruise = on;
    } else if (id == "assist") {
        assist = on;
    } else if (id == "course") {
        course_off = std::clamp(value, -180.0, 180.0);
    } else if (id == "dest") {
        course_off = 0.0;
        course_lock = true;
    } else if (id == "manual") {
        // Only taking the seat can be refused. Letting go of a seat held by someone else changes
        // nothing, yet counts as accepted.
        if (on && manual_pilot != 0 && manual_pilot != pid) return refused("déjà piloté");
        if (on) manual_pilot = pid;
        else if (manual_pilot == pid) manual_pilot = 0;
    } else if (id == "console") {
        // The console only turns the engines on, whatever the value; arrive turns them off.
        if (phase == "ground" && !engines) engines = true;
    } else if (id == "wheel") {
        // The phase matters only for grabbing, so a held wheel can be released in any phase.
        if (on && phase != "flight") return refused("inerte hors vol");
        if (on && wheel_pilot != 0 && wheel_pilot != pid) return refused("déjà tenu");
        if (on) {
            wheel_pilot = pid;
        } else if (wheel_pilot == pid) {
            wheel_pilot = 0;
            wheel_x = wheel_y = 0.0;
        }
    } else {  // "wx", "wy"
        if (wheel_pilot != pid) return refused("volant non tenu");
        (id == "wx" ? wheel_x : wheel_y) = std::clamp(value, -1.0, 1.0);
    }
    // Reached only by accepted presses; the refusals above return before it.
    last_by[std::string(id)] = {pid, pname, now};
    return {};
}

// Needs running engines on the ground and no countdown under way, so a second call cannot restart
// the time.
bool ShipState::start_last_call(int pid) {
    if (phase != "ground" || !engines || last_call >= 0.0 || !is_aboard(pid)) return false;
    last_call = LAST_CALL_TIME;
    last_call_by = pid;
    return true;
}

// Anyone aboard may cancel, not just the peer who started the countdown.
bool ShipState::cancel_last_call(int pid) {
    if (last_call < 0.0 || !is_aboard(pid)) return false;
    last_call = -1.0;
    last_call_by = 0;
    return true;
}

bool ShipState::tick(double delta) {
    if (last_call < 0.0) return false;
    last_call -= delta;
    if (last_call > 0.0) return false;
    last_call = -1.0;
    last_call_by = 0;
    phase = "lifting";
    return true;
}

// The keys must match those read in apply_dict. course_lock, ready_peers and press_times are not
// written.
eng::Variant ShipState::to_dict() const {
    // Filled key by key: a braced list would copy every nested value once more.
    eng::Variant d = eng::Variant::object();
    d["phase"] = phase;
    d["abs"] = eng::dvec3_to_variant(abs_pos);
    d["q"] = eng::quat_to_variant(quat);
    d["v"] = eng::vec3_to_variant(velocity);
    d["th"] = thrust;
    d["br"] = brake;
    d["cr"] = cruise;
    d["as"] = assist;
    d["co"] = course_off;
    d["mp"] = manual_pilot;
    d["wp"] = wheel_pilot;
    d["wx"] = wheel_x;
    d["wy"] = wheel_y;
    d["en"] = engines;
    d["dest"] = dest_id;
    d["key"] = dest_key;
    eng::Variant& ab = d["ab"] = eng::Variant::array();
    for (int pid : aboard) ab.push_back(pid);
    eng::Variant& loc = d["loc"] = eng::Variant::object();
    for (const auto& [pid, at] : locals) {
        // Object keys are text, so the peer id is written in decimal, the form read_peer_key
        // accepts.
        eng::Variant& entry = loc[std::to_string(pid)] = eng::Variant::array();
        entry.push_back(eng::vec3_to_variant(at.position));
        entry.push_back(double(at.yaw));
    }
    eng::Variant& by = d["by"] = eng::Variant::object();
    for (const auto& [id, record] : last_by) {
        eng::Variant& entry = by[id];
        entry["peer"] = record.peer;
        entry["name"] = record.name;
        entry["t"] = record.t;
    }
    d["lc"] = last_call;
    d["lcb"] = last_call_by;
    return d;
}

// Takes over the fields that are present, so a partial dictionary works. The crew, positions and
// press records are replaced as a whole rather than merged: a peer absent from a received "ab" is
// no longer aboard.
void ShipState::apply_dict(const eng::Variant& d) {
    if (!d.is_object()) return;
    if (const eng::Variant* v = field(d, "phase");
        v && v->is_string() && std::find(PHASES.begin(), PHASES.end(), v->get<std::string>()) != PHASES.end())
        phase = v->get<std::string>();
    if (const eng::Variant* v = field(d, "abs")) eng::variant_to_dvec3(*v, abs_pos);
    if (const eng::Variant* v = field(d, "q")) eng::variant_to_quat(*v, quat);
    if (const eng::Variant* v = field(d, "v")) eng::variant_to_vec3(*v, velocity);
    take_real(d, "th", 0.0, 1.0, thrust);
    take_bool(d, "br", brake);
    take_bool(d, "cr", cruise);
    take_bool(d, "as", assist);
    take_real(d, "co", -180.0, 180.0, course_off);
    take_id(d, "mp", 0, manual_pilot);
    take_id(d, "wp", 0, wheel_pilot);
    take_real(d, "wx", -1.0, 1.0, wheel_x);
    take_real(d, "wy", -1.0, 1.0, wheel_y);
    take_bool(d, "en", engines);
    // Destination ids may be negative, unlike pilot ids, whose lower bound is 0 for nobody.
    take_id(d, "dest", std::numeric_limits<int>::min(), dest_id);
    take_text(d, "key", dest_key);
    if (const eng::Variant* v = field(d, "ab"); v && v->is_array()) aboard = read_crew(*v);
    if (const eng::Variant* v = field(d, "loc"); v && v->is_object()) locals = read_locals(*v);
    if (const eng::Variant* v = field(d, "by"); v && v->is_object()) last_by = read_last_by(*v);
    double lc;
    // Any negative time becomes the idle mark -1, so -0.3 is stored as -1, and a longer time than
    // LAST_CALL_TIME is cut to it.
    if (const eng::Variant* v = field(d, "lc"); v && read_real(*v, lc)) last_call = lc < 0.0 ? -1.0 : std::min(lc, LAST_CALL_TIME);
    take_id(d, "lcb", 0, last_call_by);
}

}  // namespace tv
