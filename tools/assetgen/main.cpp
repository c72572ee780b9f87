// Writes every generated packaged asset under the folder given as the only argument.
// Output is deterministic: the same sources give the same bytes.
#include <cstdio>
#include <string>

#include "tools/assetgen/generators.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen <packaged-root>\n");
        return 2;
    }
    const std::string root = argv[1];
    bool ok = true;
    for (const auto& gen : assetgen::generators()) {
        if (!gen.run(root)) {
            std::fprintf(stderr, "assetgen: %s failed\n", gen.name.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
