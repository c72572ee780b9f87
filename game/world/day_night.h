#pragma once
// DayNight: a 480 s day that dims and tints the planet's two lights, its ambient light, fog,
// exposure and sky between a warm day and a blue night. The sun keeps its direction; only the
// strength and colour of the light follow the time of day.
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/object.h"

namespace eng {
class DirectionalLight3D;
class Environment;
class ShaderMaterial;
}  // namespace eng

namespace tv {

class DayNight : public eng::Node {
public:
    static constexpr double CYCLE = 480.0;
    static constexpr double START_TIME = 0.12;
    // Daylight must move by this much before the lights are set again.
    static constexpr double APPLY_STEP = 0.004;

    DayNight() : eng::Node("DayNight") {}

    double time = START_TIME;  // 0..1; 0.25 is noon, 0.75 midnight
    std::shared_ptr<eng::Environment> env;
    eng::Ref<eng::DirectionalLight3D> sun;
    eng::Ref<eng::DirectionalLight3D> fill;
    std::shared_ptr<eng::ShaderMaterial> sky_mat;

    double sun_height() const;
    double daylight() const;
    bool is_night() const;
    std::string clock_text() const;
    void apply(bool force = false);

    void process(double dt) override;

private:
    friend struct AccessKey;

    double _applied = -1.0;
};

}  // namespace tv
