#pragma once
// BuildingSetup: a building scene that takes its record once instantiated (the planet scene hands
// every spawned building its record this way).
namespace tv {

class BuildingData;

class BuildingSetup {
public:
    virtual ~BuildingSetup() = default;
    virtual void setup(const BuildingData& record) = 0;
};

}  // namespace tv
