#pragma once
// UpdatePopup: the in-game offer of a newer version, carried through download and installation.
// One instance for the whole run, made with the global services before the first screen; a canvas
// layer (50) over the HUD that keeps running while the game is paused. It never shows on the main
// menu (which has its own update sheet). It asks the update service for a check every 900 s and
// at each sign-in; a version put off with "Plus tard" is not offered again unless mandatory. It
// installs only a download the update service verified (and verifies again before installing).
#include <memory>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"
#include "engine/ui/range_controls.h"

namespace tv {

class UpdatePopup : public eng::CanvasLayer {
public:
    static constexpr double CHECK_EVERY = 900.0;
    static constexpr int LAYER = 50;

    UpdatePopup();
    ~UpdatePopup() override;

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    std::string _dismissed;
    eng::PanelContainer* _panel = nullptr;
    eng::Label* _title = nullptr;
    eng::Label* _notes = nullptr;
    eng::ProgressBar* _bar = nullptr;
    eng::Button* _later = nullptr;
    eng::Button* _action = nullptr;
    double _until_check = CHECK_EVERY;

    void _check();
    void _maybe_show();
    void _on_action();
    void _on_downloaded(bool ok, const std::string& message);
    void _on_later();
    void _place();
    bool _connected = false;
    void _start_download();
};

}  // namespace tv
