/*
 * Saves the game's last drawn frame as a PNG and reports the outcome in text that a calling
 * program can read. The path is chosen first, then the frame is captured, encoded and written;
 * each failure becomes a reason string that decides between the two reports. The layout check
 * stands apart and only prints and counts faults.
 */
#include "game/diagnostics/capture_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/app/app.h"
#include "engine/core/fs.h"
#include "engine/core/text.h"
#include "engine/render/image.h"
#include "engine/ui/layout_check.h"

namespace tv {

namespace {

const std::string PATH_OPTION = "--tv-shot-path=";

// "" once the whole file is on disk, else why not.
std::string save(const eng::Image& picture, const std::string& path) {
    if (picture.width() == 0 || picture.height() == 0) return "aucune image du jeu n'a été dessinée";
    const std::vector<uint8_t> bytes = picture.encode_png();
    if (bytes.empty()) return "encodage PNG impossible";
    // Cleared so that an errno left by an earlier call is not reported as the cause here.
    errno = 0;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return errno ? std::strerror(errno) : "ouverture impossible";
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    f.close();
    // Tested after close, which flushes the buffer: a full disk may show only then.
    if (!f) return errno ? std::strerror(errno) : "écriture incomplète";
    return "";
}

}  // namespace

std::string capture_path(const std::vector<std::string>& user_args, const std::string& default_file) {
    std::string path;
    for (const std::string& arg : user_args)
        if (eng::text::starts_with(arg, PATH_OPTION)) path = arg.substr(PATH_OPTION.size());
    if (!path.empty()) return path;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(eng::fs::user_path(default_file), ec);
    return ec ? eng::fs::user_path(default_file) : absolute.string();
}

bool write_capture(const std::string& path) {
    eng::App* app = eng::App::current();
    // Without an app the empty image is refused before the file is opened, so a file already at
    // that path is kept.
    const std::string failure = save(app ? app->capture_frame() : eng::Image(), path);
    if (!failure.empty()) {
        std::fprintf(stderr, "Capture impossible à écrire : %s (%s)\n", path.c_str(), failure.c_str());
        std::fflush(stderr);
        return false;
    }
    std::printf("SCREENSHOT %s\n", path.c_str());
    std::fflush(stdout);
    return true;
}

size_t report_layout(eng::SceneTree& tree) {
    const std::vector<eng::LayoutFault> faults = eng::check_layout(eng::Gui::for_tree(tree));
    for (const eng::LayoutFault& f : faults) std::printf("%s%s\n", LAYOUT_LINE.c_str(), f.describe().c_str());
    std::fflush(stdout);
    return faults.size();
}

}  // namespace tv
