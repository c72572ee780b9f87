#pragma once
// GalaxyMap: the pan-and-zoom map of the galaxy on the travel screen. It draws a spiral galaxy
// backdrop, the star systems of the player's universe and of the galaxy cache, the player's place
// with the range of one jump, the journey's route, the selection and an advised intermediate step,
// and reports the system a click picks as a pick key: "u:" and a star system id of the universe,
// or a galaxy system key of the cache. While the player browses, it asks the web service for the
// sectors under the map's centre (at most every 0.8 s, each sector key once) so that the cache
// fills where the player looks. Positions are light-years in the galaxy's plane (x and y shown).
// Sources: galaxy_map.cpp (the functions used without a map, the view, picking, input, fetches),
// galaxy_map_draw.cpp (the backdrop and the drawing).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/render/image.h"
#include "engine/ui/control.h"

namespace eng {
class ImageTexture;
}

namespace tv {

class GalaxyMap : public eng::Control {
public:
    static constexpr double RADIUS = 3000.0;  // light-years; no density beyond it
    static constexpr int ARMS = 4;
    static constexpr double PITCH = 0.55;
    static constexpr int BACKDROP_PX = 160;
    static constexpr int DOT_PX = 16;
    static constexpr double MIN_PPL = 0.04, MAX_PPL = 12.0;
    static constexpr double FETCH_MIN_PPL = 0.12;  // zoomed out farther, no sector is asked for
    static constexpr double FETCH_INTERVAL = 0.8;
    static constexpr float PICK_PX = 14.0f;
    static constexpr float CLICK_PX = 8.0f;  // a press that moved this far only pans

    // --- used without a map ---
    // Star density of the galaxy at (x, y) ly, 0..1.
    static double density(double x, double y);
    // The cached system within max_ly of from (not from itself) nearest to `to`, at least 1 ly
    // nearer to it than from; "" when there is none. systems: galaxy key -> system record.
    static std::string next_hop(const eng::Vec3& from, const eng::Vec3& to, const eng::Variant& systems, double max_ly);
    // The 160 x 160 RGBA picture of the galaxy disc.
    static eng::Image backdrop_image();
    static eng::Image dot_image();
    static eng::Color class_color(const std::string& star_class);
    // A galaxy system record whose coordinates are numbers but not finite ones is left out.
    static bool usable_record(const eng::Variant& record);

    GalaxyMap();
    ~GalaxyMap() override;

    eng::Signal<std::string> picked;

    // --- the view ---
    eng::Vec2 center{0.0f};
    double ppl = 0.5;  // pixels per light-year
    // Markers set by the travel screen; infinite components mean none.
    eng::Vec3 here, sel_pos, hop_pos, route_to;
    double range_ly = 300.0;

    void recenter();
    void overview();
    void zoom_at(eng::Vec2 at, double factor);
    eng::Vec2 to_screen(eng::Vec2 galaxy) const;
    eng::Vec2 to_world(eng::Vec2 screen) const;
    std::string pick_at(eng::Vec2 screen) const;

    void enter_tree() override;
    void process(double dt) override;
    void gui_input(eng::InputEvent& ev) override;
    void draw() override;

private:
    friend struct AccessKey;
    struct Entry {
        std::string key;
        eng::Vec2 pos;
        std::string name, star_class;
        bool own = false;
    };
    // The universe's systems with a galaxy position, then the cache's systems not shown yet.
    std::vector<Entry> _entries() const;
    void _sector_step(double dt);
    void _build_buttons();
    void _draw_entries(const std::vector<Entry>& entries);
    void _draw_markers();

    std::shared_ptr<eng::ImageTexture> _backdrop, _dot;
    bool _dragging = false;
    float _moved = 0.0f;
    double _check_t = 0.0;
    std::set<std::string> _asked;
};

}  // namespace tv
