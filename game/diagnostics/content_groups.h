#pragma once
// Check groups on the game's content: the resources that scannables yield and where they spawn,
// and the coherence of items, recipes, buildings and their codex pages.
#include <string>

#include "engine/core/task.h"

namespace tv {

class SelfTest;

eng::Task<void> run_resource_spawn_group(SelfTest& t);
// Prints "--- cohérence : <label> ---", the audit's problems, then its checks.
eng::Task<void> run_coherence_group(SelfTest& t, std::string label);
// Lays the packaged server snapshot over the catalogues, runs the coherence group on it and puts
// the bag back.
eng::Task<void> run_snapshot_coherence_group(SelfTest& t);

}  // namespace tv
