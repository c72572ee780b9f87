#pragma once
// The glowing spores that drift around the player on foot: a box of camera-facing specks that the
// planet scene hangs on its player, so that they follow it.
#include <memory>

#include "engine/scene/cpu_particles_3d.h"

namespace tv {

// The spore particles, 3 m above their parent.
std::unique_ptr<eng::CPUParticles3D> make_spores();

}  // namespace tv
