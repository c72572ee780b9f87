#pragma once
// LabInterior: the walk-in room of a laboratory building, with its analysis terminal, research
// bench and storage cabinet, each a usable that asks the HUD for its panel. The room is rebuilt
// identically on every visit; the panels open through the HUD's upward hooks; building_id (the building entry's id) keys the storage that the
// bench and the cabinet use, so every laboratory keeps its own.
#include <functional>
#include <string>

#include "game/interior/interior.h"

namespace tv {

class LabInterior : public Interior {
public:
    static inline const eng::Vec3 SPAWN{0.0f, 0.1f, 2.6f};
    static inline const eng::Vec3 DOOR{0.0f, 0.0f, 3.5f};
    static constexpr int STAR_COUNT = 30;
    static constexpr uint64_t STAR_SEED = 9;

    LabInterior() : Interior("LabInterior") {}

    std::string building_id;

    std::string door_label() const override { return "Sortir du laboratoire"; }
    void build() override;

    void open_analysis();
    void open_bench();
    void open_storage();

private:
    void _build_shell();
    void _build_window();
    void _build_stations();
    void _add_lamps();
};

}  // namespace tv
