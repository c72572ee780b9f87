#pragma once
// The ship models' catalogue: numbers 1..35 and their French display names. The appearance
// service keeps the chosen number; the customisation screen and the parked ship show its name.
#include <array>
#include <string>

namespace tv {

class ShipCatalogue {
public:
    ShipCatalogue() = delete;

    static constexpr int COUNT = 35;
    static const std::array<const char*, COUNT>& NAMES();
    // The display name of model n, or "Vaisseau <n>" outside the catalogue.
    static std::string ship_name(int n);
};

}  // namespace tv
