#pragma once
// A planet-scene host that spawns nothing: the base of the test stand-ins that only answer where the
// player stands and how high the ground is.
#include <memory>
#include <string>

#include "game/core/world_host.h"

namespace tvtest {

class NullWorldHost : public tv::WorldHost {
public:
    std::shared_ptr<const tv::ScannableData> data_for(const std::string&, const std::string&, const std::string&,
                                                      const std::string&) override {
        return nullptr;
    }
    tv::ScannableObject* spawn(std::shared_ptr<const tv::ScannableData>, const eng::Vec3&, const std::string&,
                               eng::Node*) override {
        return nullptr;
    }
    eng::Node* spawn_building(const eng::Variant&) override { return nullptr; }
};

}  // namespace tvtest
