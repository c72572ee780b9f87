#pragma once
// Stand-in for the procedural mesh toolbox until it lands: a scannable visual is a small
// vertex-coloured box tinted by category, with the "solid" and "light" metadata.
#include <memory>

#include "engine/core/rng.h"
#include "engine/scene/node3d.h"

namespace tv {

class ScannableData;

class ProcAssets {
public:
    static std::unique_ptr<eng::Node3D> build_scannable(const ScannableData& data, eng::Rng& rng);
};

}  // namespace tv
