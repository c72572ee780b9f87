#pragma once
// The asset generators. Each area adds its generator to the list in generators.cpp.
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Generator {
    std::string name;
    std::function<bool(const std::string& root)> run;
};

const std::vector<Generator>& generators();

}  // namespace assetgen
