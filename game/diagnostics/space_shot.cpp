#include "game/diagnostics/space_shot.h"

#include "engine/core/object.h"
#include "game/ship/space_view.h"
#include "game/ui/hud/hud.h"

namespace tv {

eng::Task<void> stage_space_shot(Hud* hud) {
    eng::Ref<eng::Node> opened = hud ? hud->open_space_view(false) : nullptr;
    // The lift-off takes under 2 s; slow frames get up to 8 s, then the panel settles.
    for (int i = 0; i < 80; ++i) {
        auto* view = dynamic_cast<SpaceView*>(opened.get());
        if (!view || view->phase != SpaceView::Phase::TAKEOFF) break;
        co_await eng::wait(0.1, true);
    }
    co_await eng::wait(1.0, true);
}

}  // namespace tv
