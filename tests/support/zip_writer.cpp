/*
 * Builds an archive with libzip from the callers' buffers, giving up at the first entry that
 * cannot be added.
 */
#include "tests/support/zip_writer.h"

#include <zip.h>

namespace tvtest {

bool write_zip(const std::string& path, const std::vector<ZipEntry>& entries, bool compress) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return false;
    for (const ZipEntry& e : entries) {
        zip_source_t* src = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
        zip_int64_t index = src ? zip_file_add(zip, e.name.c_str(), src, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds.
            if (src) zip_source_free(src);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // Unix modes live in the upper 16 bits: 0120777 (0xA1FF) becomes 0xA1FF0000.
        if (e.unix_mode) zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, e.unix_mode << 16);
    }
    // The entries' data must stay alive until here: zip_close reads it.
    return zip_close(zip) == 0;
}

}  // namespace tvtest
