#include "tools/assetgen/generators.h"

#include "tools/assetgen/ambience_sounds.h"

namespace assetgen {

const std::vector<Generator>& generators() {
    static const std::vector<Generator> list = {
        {"ambience", generate_ambience},
    };
    return list;
}

}  // namespace assetgen
