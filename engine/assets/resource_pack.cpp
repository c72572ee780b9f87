/*
 * Checks a zip archive and unpacks it, reporting a failure as a text and success as an empty
 * string. open_pack lists the entries and checks their names, kinds and announced sizes;
 * read_entry then reads the data and holds it to the announced size. Both public pack functions
 * take this path and differ in the sink: resource_pack_problem throws the data away, while
 * unpack_resource_pack writes it through extract. Their loops stop at the first problem, and a
 * failed unpacking then clears the destination.
 */
#include "engine/assets/resource_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/fs.h"

namespace eng {

namespace {

struct ZipCloser {
    // zip_discard closes the archive without writing anything back to it.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct Entry {
    zip_uint64_t index = 0;
    std::string name;
    bool folder = false;
    int64_t size = 0;
};

// Regular file, folder or anything else, from the entry's Unix mode when it carries one.
std::string special_file_problem(zip_t* zip, zip_uint64_t index, bool folder) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0) return "attributs illisibles";
    if (opsys != ZIP_OPSYS_UNIX) return "";
    // The Unix mode sits in the upper 16 bits: 0x81A40000 gives 0x81A4, octal 100644, a regular
    // file.
    mode_t mode = mode_t(attributes >> 16);
    if (S_ISLNK(mode)) return "lien symbolique";
    // A mode of 0 states no file type and is accepted.
    if (mode == 0 || S_ISREG(mode) || (folder && S_ISDIR(mode))) return "";
    return "fichier spécial";
}

// Every entry checked before anything is written.
std::string list_entries(zip_t* zip, const PackLimits& limits, std::vector<Entry>& out) {
    zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0) return "archive illisible";
    if (count > limits.max_entries) return "trop d'entrées";
    int64_t total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return "entrée illisible";
        Entry e{i, st.name, false, int64_t(st.size)};
        if (std::string problem = pack_entry_problem(e.name); !problem.empty()) return problem + " : " + e.name;
        // pack_entry_problem has already refused an empty name, so back() has a character to read.
        e.folder = e.name.back() == '/';
        if (std::string problem = special_file_problem(zip, i, e.folder); !problem.empty())
            return problem + " : " + e.name;
        // An announced size too large for int64_t turns negative in the cast and is caught here.
        if (e.size < 0 || e.size > limits.max_entry_bytes) return "fichier trop grand : " + e.name;
        total += e.size;
        // Reaching the limit exactly is allowed: with the defaults, four files of 512 MiB make 2
        // GiB and pass, while one more byte does not.
        if (total > limits.max_total_bytes) return "archive trop grande";
        out.push_back(std::move(e));
    }
    return "";
}

bool write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t w = ::write(fd, data, n);
        if (w <= 0) return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

// Reads one entry through to its end, handing each piece to `sink` (false: the piece could not be
// kept); the stored size is an upper bound the data may not pass, and the archive's own check of the
// data is made at the end.
std::string read_entry(zip_t* zip, const Entry& e, const std::function<bool(const char*, size_t)>& sink) {
    std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(zip, e.index, 0));
    if (!in) return "entrée illisible : " + e.name;
    std::vector<char> buf(1 << 20);
    int64_t read = 0;
    for (;;) {
        zip_int64_t n = zip_fread(in.get(), buf.data(), buf.size());
        if (n < 0) return "données corrompues : " + e.name;
        if (n == 0) return "";
        read += n;
        // Checked before the sink is called, so bytes past the announced size are not written.
        if (read > e.size) return "taille annoncée dépassée : " + e.name;
        if (!sink(buf.data(), size_t(n))) return "écriture impossible : " + e.name;
    }
}

// Copies one entry out.
std::string extract(zip_t* zip, const Entry& e, const std::string& dest_dir) {
    std::string target = dest_dir + "/" + e.name;
    if (e.folder) return fs::make_dirs(target) ? "" : "dossier impossible : " + e.name;
    // A pack may hold a file without an entry for its folder, so the parent folders are made here.
    if (!fs::make_dirs(std::filesystem::path(target).parent_path().string())) return "dossier impossible : " + e.name;
    // O_EXCL makes an existing target an error, so a name that comes twice fails instead of
    // overwriting the first file.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "écriture impossible : " + e.name;
    std::string problem = read_entry(zip, e, [fd](const char* data, size_t n) { return write_all(fd, data, n); });
    // close stands first in the condition so that it runs even after a problem; it can report a
    // late write error, but an earlier reason is kept.
    if (::close(fd) != 0 && problem.empty()) problem = "écriture impossible : " + e.name;
    return problem;
}

// Opens the pack and checks every entry; null with the reason when it cannot be unpacked.
std::unique_ptr<zip_t, ZipCloser> open_pack(const std::string& pack_path, const PackLimits& limits,
                                            std::vector<Entry>& entries, std::string& problem) {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(pack_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        problem = "archive illisible";
        return zip;
    }
    problem = list_entries(zip.get(), limits, entries);
    // After a problem the archive is closed, so a non-null result means that every entry passed.
    if (!problem.empty()) zip.reset();
    return zip;
}

void empty_folder(const std::string& dir) {
    std::error_code ec;
    for (const auto& child : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(child.path(), ec);
}

}  // namespace

std::string pack_entry_problem(std::string_view name) {
    if (name.empty()) return "nom vide";
    if (name.front() == '/') return "chemin absolu";
    if (name.find('\\') != std::string_view::npos) return "barre oblique inverse";
    if (name.find('\0') != std::string_view::npos) return "caractère nul";
    if (name.size() >= 2 && name[1] == ':') return "chemin absolu";
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Only a whole step counts: "a/../b" is refused, while "a..b/c" passes.
        if (part == "..") return "remontée de dossier";
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return "";
}

std::string resource_pack_problem(const std::string& pack_path, const PackLimits& limits) {
    std::vector<Entry> entries;
    std::string problem;
    auto zip = open_pack(pack_path, limits, entries, problem);
    for (size_t i = 0; zip && problem.empty() && i < entries.size(); ++i)
        if (!entries[i].folder) problem = read_entry(zip.get(), entries[i], [](const char*, size_t) { return true; });
    return problem;
}

std::string unpack_resource_pack(const std::string& pack_path, const std::string& dest_dir, const PackLimits& limits) {
    // Starting from an empty folder means that what lies in it after a failure came from this
    // unpacking, so empty_folder can remove it all.
    if (!fs::is_dir(dest_dir) || !fs::list_dir(dest_dir).empty()) return "dossier de destination non vide";
    std::vector<Entry> entries;
    std::string problem;
    auto zip = open_pack(pack_path, limits, entries, problem);
    for (size_t i = 0; zip && problem.empty() && i < entries.size(); ++i) problem = extract(zip.get(), entries[i], dest_dir);
    if (!problem.empty()) empty_folder(dest_dir);
    return problem;
}

}  // namespace eng
