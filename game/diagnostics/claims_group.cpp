#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"

namespace tv {

// The land claims come with the characters; until then the group has nothing to check.
eng::Task<void> run_claims_group(SelfTest&) { co_return; }

}  // namespace tv
