#pragma once
// Files: the packaged root ("res"), the user data directory ("user") and whole-file helpers.
// Every function reports failure with its return value and never throws.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::fs {

// TV_USER_DIR, else $XDG_DATA_HOME/<app name>, else ~/.local/share/<app name>; created when missing.
std::string user_dir();
// The application's folder name for user_dir(); set once at start by the program (by default the
// program's file name).
void set_app_name(std::string name);
// TV_RES_DIR, else <directory of the executable>/res.
std::string res_dir();
// user_dir()/rel; a leading "user://" is accepted.
std::string user_path(std::string_view rel);
// A packaged file: the content-patch overlay's copy when it has one, else res_dir()/rel.
// A leading "res://" is accepted.
std::string res_path(std::string_view rel);
// The folder of an unpacked content patch; "" turns the overlay off.
void set_overlay_dir(const std::string& dir);

// Reads the whole file; with max_bytes >= 0, a file longer than that is not read (false, errno EFBIG).
bool read_text(const std::string& path, std::string& out, int64_t max_bytes = -1);
// Replaces the file's content in place (not atomic; see write_atomic).
bool write_text(const std::string& path, std::string_view data);
// Who may read a file written by write_atomic: the mode of the file it replaces (0644 for a new
// one), or the owner alone (0600) for files that hold secrets.
enum class Access { Keep, OwnerOnly };
// Writes <path>.tmp-XXXXXX beside the target, flushes it to disk, renames it over the target and
// flushes the folder, so the target holds either its old content or the new one, never a part.
// On failure the old file is untouched and no temporary file is left behind; the reason goes to
// `error` when given, else to the warning log.
bool write_atomic(const std::string& path, std::string_view data, Access access = Access::Keep,
                  std::string* error = nullptr);
// Renames and then flushes the folder's entry to disk, so the new name survives a crash.
bool rename_durably(const std::string& from, const std::string& to);
// Once at start: a write beyond the process's file-size limit then fails with an error instead
// of ending the program (SIGXFSZ is ignored), and the temporary files that an interrupted
// write_atomic left in `dir` are removed.
void prepare_for_writes(const std::string& dir);
// Overwrites `to` when it exists.
bool copy_file(const std::string& from, const std::string& to);
// Replaces `to` when it exists; falls back to copy and delete across file systems.
bool rename_file(const std::string& from, const std::string& to);
// Deletes a file or an empty folder; false when it did not exist or could not be deleted.
bool remove_file(const std::string& path);
bool exists(const std::string& path);
bool is_dir(const std::string& path);
// The names of the entries of a folder (files and folders), sorted; empty when it is missing.
std::vector<std::string> list_dir(const std::string& dir);
// Creates the folder and its missing parents; true when it exists afterwards.
bool make_dirs(const std::string& dir);
// The size in bytes of a regular file; -1 when it is missing or not a regular file.
int64_t file_size(const std::string& path);

}  // namespace eng::fs
