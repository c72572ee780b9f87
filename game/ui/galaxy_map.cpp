/*
 * Handles the view, picking and sector loading of a star map that can be dragged and zoomed. The
 * view is just `center` and `ppl`, the pixels per galaxy unit; to_screen() and to_world() both
 * derive from them, so input, buttons and picking agree. _entries() merges the universe's systems
 * with the galaxy cache into the list pick_at() searches, and process() requests sectors around
 * the centre as it moves. The density, route and colour helpers at the top use no map state.
 */
#include "game/ui/galaxy_map.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/math/variant_math.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "game/networking/network_manager.h"
#include "game/universe/galaxy_cache.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

constexpr double PI = 3.14159265358979323846;
// The centre is kept this far inside the int range of sector coordinates before a fetch.
constexpr double CENTER_LIMIT = 1.0e8;

bool signed_in_online() {
    const NetworkManager* nm = NetworkManager::get();
    return nm && nm->is_logged_in() && nm->is_online();
}

}  // namespace

// --- used without a map ---

double GalaxyMap::density(double x, double y) {
    // The result lies between 0 and 1 and is 0 beyond RADIUS. It adds a central bulge to spiral
    // arms that fade outwards; at the centre the sum is above 1, so the last line caps it.
    const double r = std::sqrt(x * x + y * y);
    if (r > RADIUS) return 0.0;
    const double falloff = std::exp(-r / (0.45 * RADIUS));
    const double b = r / (0.1 * RADIUS);
    const double bulge = std::exp(-b * b);
    const double theta = std::atan2(y, x);
    // The arms turn with the logarithm of the radius. Below 50 the radius counts as 50, which
    // keeps the logarithm at 0 and away from log(0).
    const double wind = std::log(std::max(r, 50.0) / 50.0) / PITCH;
    double best = PI;
    for (int a = 0; a < ARMS; ++a) {
        // fmod keeps the sign of its operand, so d lies within one turn either way and a single
        // correction brings it into -PI to PI: 3.5 becomes about -2.78.
        double d = std::fmod(theta - wind - a * 2.0 * PI / ARMS, 2.0 * PI);
        if (d > PI) d -= 2.0 * PI;
        else if (d < -PI) d += 2.0 * PI;
        best = std::min(best, std::abs(d));
    }
    const double arm = best / 0.32;
    // Far from an arm 12% of the falloff remains. At 0.32 radians from the nearest arm the factor
    // is 0.12 + 0.88 * 0.37, about 0.44.
    return std::min(1.0, falloff * (0.12 + 0.88 * std::exp(-arm * arm)) + 0.9 * bulge);
}

// Rejects non-objects and coordinates that are NaN or infinite, which would spoil the distance
// comparisons. An axis that is missing or not a number does not disqualify the record.
bool GalaxyMap::usable_record(const eng::Variant& record) {
    if (!record.is_object()) return false;
    for (const char* axis : {"x", "y", "z"}) {
        auto it = record.find(axis);
        if (it != record.end() && it->is_number() && !std::isfinite(it->get<double>())) return false;
    }
    return true;
}

// Makes one greedy step: of the systems within max_ly of `from`, returns the key of the one
// closest to `to`, or an empty string when none brings the traveller nearer.
std::string GalaxyMap::next_hop(const eng::Vec3& from, const eng::Vec3& to, const eng::Variant& systems,
                                double max_ly) {
    std::string best;
    if (!systems.is_object()) return best;
    // A hop must gain more than 1: from 100 away, a candidate has to lie under 99 from the target.
    // The bound then tightens with each better candidate.
    double bound = glm::length(from - to) - 1.0;
    for (auto it = systems.begin(); it != systems.end(); ++it) {
        if (!usable_record(*it)) continue;
        const eng::Vec3 p = GalaxyCache::pos_of(*it);
        const double step = glm::length(from - p), left = glm::length(p - to);
        // The 0.5 minimum skips the system the traveller is already in.
        if (step <= max_ly && step > 0.5 && left < bound) {
            bound = left;
            best = it.key();
        }
    }
    return best;
}

eng::Color GalaxyMap::class_color(const std::string& star_class) {
    static const std::vector<std::pair<std::string, eng::Color>> colours = {
        {"O", eng::Color::hex("#9bb0ff")}, {"B", eng::Color::hex("#aabfff")}, {"A", eng::Color::hex("#cad7ff")},
        {"F", eng::Color::hex("#f8f7ff")}, {"G", eng::Color::hex("#fff4c8")}, {"K", eng::Color::hex("#ffd2a1")},
        {"M", eng::Color::hex("#ffb27a")}};
    for (const auto& [name, colour] : colours)
        if (name == star_class) return colour;
    return eng::Color{1, 1, 1, 1};
}

// --- the map ---

GalaxyMap::GalaxyMap() : eng::Control("GalaxyMap") {
    here = sel_pos = hop_pos = route_to = UniverseManager::none_pos();
    mouse_filter = eng::MouseFilter::Stop;
    clip_contents = true;
}

GalaxyMap::~GalaxyMap() = default;

void GalaxyMap::enter_tree() {
    eng::Control::enter_tree();
    if (!_backdrop) _backdrop = std::make_shared<eng::ImageTexture>(backdrop_image());
    if (!_dot) _dot = std::make_shared<eng::ImageTexture>(dot_image());
    if (children().empty()) _build_buttons();
}

void GalaxyMap::_build_buttons() {
    auto* row = add_new_child<eng::HBoxContainer>("Buttons");
    row->set_position({12.0f, 12.0f});
    row->add_theme_constant_override("separation", 8);
    auto add = [row](const char* text, std::function<void()> action) {
        auto* b = row->add_new_child<eng::Button>(text);
        b->set_custom_minimum_size({44.0f, 40.0f});
        b->set_focus_mode(eng::FocusMode::None);
        b->pressed.connect(b, std::move(action));
    };
    add("+", [this] { zoom_at(size() * 0.5f, 1.5); });
    add("\u2212", [this] { zoom_at(size() * 0.5f, 1.0 / 1.5); });
    add("Ici", [this] { recenter(); });
    add("Galaxie", [this] { overview(); });
}

void GalaxyMap::recenter() {
    if (!UniverseManager::is_none(here)) {
        center = {here.x, here.y};
        // Zooms in to at least 0.6 but keeps a closer view as it is.
        ppl = std::max(ppl, 0.6);
    }
    queue_redraw();
}

void GalaxyMap::overview() {
    center = eng::Vec2(0.0f);
    // The galaxy's diameter fills 90% of the shorter side: 800 pixels give a radius of 360. Before
    // the control has a size, a fixed scale stands in.
    ppl = size().x > 0.0f ? std::min(size().x, size().y) * 0.45 / RADIUS : 0.1;
    queue_redraw();
}

void GalaxyMap::zoom_at(eng::Vec2 at, double factor) {
    // Keeps the galaxy point under `at` in place. With a width of 800, centre 0 and scale 1, x =
    // 600 shows 200; at scale 2 it would show 100, so the centre moves by 100 and it shows 200
    // again.
    const eng::Vec2 before = to_world(at);
    ppl = std::clamp(ppl * factor, MIN_PPL, MAX_PPL);
    center += before - to_world(at);
    queue_redraw();
}

eng::Vec2 GalaxyMap::to_screen(eng::Vec2 galaxy) const { return size() * 0.5f + (galaxy - center) * float(ppl); }

eng::Vec2 GalaxyMap::to_world(eng::Vec2 screen) const { return center + (screen - size() * 0.5f) / float(ppl); }

std::vector<GalaxyMap::Entry> GalaxyMap::_entries() const {
    std::vector<Entry> out;
    const UniverseManager* um = UniverseManager::get();
    if (!um) return out;
    std::set<std::string> shown;
    for (const eng::Variant& system : eng::get_list(um->universe, "systems")) {
        eng::Vec3 p;
        // A system without a readable position is skipped before its galaxy_key is noted, so its
        // cached record can still appear below.
        if (!system.is_object() || !system.contains("galaxy_position") || !eng::variant_to_vec3(system["galaxy_position"], p))
            continue;
        out.push_back({"u:" + std::to_string(eng::get_int(system, "id")), {p.x, p.y},
                       eng::get_string(system, "name", "?"), eng::get_string(system, "star_class", "G"), true});
        const std::string key = eng::get_string(system, "galaxy_key");
        if (!key.empty()) shown.insert(key);
    }
    const eng::Variant& systems = um->galaxy.systems;
    for (auto it = systems.begin(); it != systems.end(); ++it) {
        // Cached systems already listed as the universe's own are left out, which is why the own
        // systems are gathered first.
        if (shown.count(it.key()) || !usable_record(*it)) continue;
        out.push_back({it.key(), {float(eng::get_number(*it, "x")), float(eng::get_number(*it, "y"))},
                       eng::get_string(*it, "name", "?"), eng::get_string(*it, "star_class", "M"), false});
    }
    return out;
}

std::string GalaxyMap::pick_at(eng::Vec2 screen) const {
    const Entry* best_own = nullptr;
    const Entry* best_cache = nullptr;
    float own_d = PICK_PX, cache_d = PICK_PX;
    // The list is kept in a local because the best_ pointers point into it.
    const std::vector<Entry> entries = _entries();
    for (const Entry& e : entries) {
        const float d = glm::length(to_screen(e.pos) - screen);
        if (e.own && d < own_d) {
            own_d = d;
            best_own = &e;
        } else if (!e.own && d < cache_d) {
            cache_d = d;
            best_cache = &e;
        }
    }
    // An own system within reach wins even when a cached one is nearer to the pointer.
    if (best_own) return best_own->key;
    return best_cache ? best_cache->key : "";
}

void GalaxyMap::process(double dt) { _sector_step(dt); }

void GalaxyMap::_sector_step(double dt) {
    _check_t -= dt;
    // Returning here leaves the timer expired, so the check runs on the first frame on which the
    // zoom and the connection allow it.
    if (_check_t > 0.0 || ppl < FETCH_MIN_PPL || !signed_in_online()) return;
    _check_t = FETCH_INTERVAL;
    UniverseManager* um = UniverseManager::get();
    if (!um) return;
    // A centre panned very far would overflow the sector coordinates.
    const eng::Vec3 at(float(std::clamp(double(center.x), -CENTER_LIMIT, CENTER_LIMIT)),
                       float(std::clamp(double(center.y), -CENTER_LIMIT, CENTER_LIMIT)), 0.0f);
    const eng::IVec3 c = GalaxyCache::sector_of(at);
    const std::string key = eng::format("%d.%d", c.x, c.y);
    if (_asked.count(key)) return;
    const GalaxyCache& cache = um->galaxy;
    // The surroundings count as loaded when the centre sector and two opposite diagonal neighbours
    // are cached.
    if (cache.has_sector(c.x, c.y, 0) && cache.has_sector(c.x + 1, c.y + 1, 0) && cache.has_sector(c.x - 1, c.y - 1, 0))
        return;
    // Noted before the request, so later checks over the same sector do not ask again while the
    // answer is under way.
    _asked.insert(key);
    um->fetch_galaxy_around(at);
}

void GalaxyMap::gui_input(eng::InputEvent& ev) {
    using T = eng::InputEvent::Type;
    const eng::Vec2 at(ev.x, ev.y);
    switch (ev.type) {
    case T::MouseWheel:
        if (ev.wheel != 0.0f) zoom_at(at, ev.wheel > 0.0f ? 1.2 : 1.0 / 1.2);
        accept_event();
        break;
    case T::MouseButton:
        if (ev.button == 1 && ev.pressed) {
            _dragging = true;
            _moved = 0.0f;
        } else if (ev.button == 1 && _dragging) {
            _dragging = false;
            // _moved adds up the path travelled, not the distance from the start, so a drag that
            // returns to its origin does not count as a click.
            if (_moved < CLICK_PX) {
                const std::string key = pick_at(at);
                if (!key.empty()) picked.emit(key);
            }
        }
        accept_event();
        break;
    case T::MouseMotion:
        if (_dragging) {
            const eng::Vec2 motion(ev.dx, ev.dy);
            // The centre moves against the pointer, so the map follows the drag at any zoom.
            center -= motion / float(ppl);
            _moved += glm::length(motion);
            queue_redraw();
            accept_event();
        }
        break;
    case T::Pinch:
        zoom_at(at, ev.pinch);
        accept_event();
        break;
    default:
        break;
    }
}

}  // namespace tv
