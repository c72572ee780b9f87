#include "tools/assetgen/generators.h"

namespace assetgen {

const std::vector<Generator>& generators() {
    static const std::vector<Generator> list = {};
    return list;
}

}  // namespace assetgen
