/*
 * Exercises the file helpers on real files and folders: where user and resource paths lead, plain
 * reads and writes, folder operations, and writes that replace a file as a whole. Files are
 * written in folders from make_temp_dir. Environment variables, the app name, the overlay folder
 * and the file size limit belong to the whole process, so a test that changes them puts them back,
 * through EnvGuard or by hand. The atomic write tests use leftovers to see that no temporary file
 * stays behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/fs.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = eng::fs;

// Restores an environment variable when the test ends.
struct EnvGuard {
    std::string name;
    std::string old;
    // Tells a variable that was unset from one that was set to an empty text.
    bool had;
    EnvGuard(const char* n, const char* value) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        // The text is copied because the setenv below may invalidate the pointer from getenv.
        if (had) old = v;
        // A null value removes the variable while the guard lives.
        if (value) setenv(n, value, 1); else unsetenv(n);
    }
    ~EnvGuard() {
        if (had) setenv(name.c_str(), old.c_str(), 1); else unsetenv(name.c_str());
    }
};

// A failed read is reported here but does not stop the test, so the caller goes on with whatever
// the string holds.
std::string read(const std::string& path) {
    std::string s;
    EXPECT_TRUE(fs::read_text(path, s)) << path;
    return s;
}

TEST(Fs, UserDirFollowsOverridesInOrder) {
    std::string base = tvtest::make_temp_dir("userdir");
    {
        // This variable wins and is used as it stands, with no app name added. The folder does not
        // exist beforehand, so user_dir has to create it.
        EnvGuard user("TV_USER_DIR", (base + "/explicit").c_str());
        EXPECT_EQ(fs::user_dir(), base + "/explicit");
        EXPECT_TRUE(fs::is_dir(base + "/explicit"));
    }
    {
        EnvGuard user("TV_USER_DIR", nullptr);
        EnvGuard xdg("XDG_DATA_HOME", (base + "/xdg").c_str());
        // The expected name ties this check to a test program called test_eng_core, and to no
        // earlier test leaving an app name set.
        EXPECT_EQ(fs::user_dir(), base + "/xdg/test_eng_core");  // no name given: the program's
        fs::set_app_name("jeu");
        EXPECT_EQ(fs::user_dir(), base + "/xdg/jeu");
    }
    {
        EnvGuard user("TV_USER_DIR", nullptr);
        EnvGuard xdg("XDG_DATA_HOME", nullptr);
        EnvGuard home("HOME", (base + "/home").c_str());
        EXPECT_EQ(fs::user_dir(), base + "/home/.local/share/jeu");
        EXPECT_TRUE(fs::is_dir(base + "/home/.local/share/jeu"));
    }
    // The app name is not covered by the guards, so it is reset by hand.
    fs::set_app_name("");
}

TEST(Fs, PathPrefixesAndOverlay) {
    std::string user = fs::user_dir();
    EXPECT_EQ(fs::user_path("user://a/b.json"), user + "/a/b.json");
    EXPECT_EQ(fs::user_path("a.cfg"), user + "/a.cfg");

    std::string res = tvtest::make_temp_dir("res");
    std::string overlay = tvtest::make_temp_dir("overlay");
    EnvGuard res_env("TV_RES_DIR", res.c_str());
    ASSERT_TRUE(fs::write_text(overlay + "/patched.json", "{}"));
    // The file exists only in the overlay, yet the answer lies under res while no overlay is set:
    // res_path gives a path without requiring the file to be there.
    EXPECT_EQ(fs::res_path("res://patched.json"), res + "/patched.json");
    fs::set_overlay_dir(overlay);
    EXPECT_EQ(fs::res_path("res://patched.json"), overlay + "/patched.json");
    EXPECT_EQ(fs::res_path("other.json"), res + "/other.json");  // not in the patch
    fs::set_overlay_dir("");
    EXPECT_EQ(fs::res_path("patched.json"), res + "/patched.json");
}

TEST(Fs, ResDirDefaultsBesideTheExecutable) {
    EnvGuard res_env("TV_RES_DIR", nullptr);
    std::string dir = fs::res_dir();
    // Stops the test on a short path, where size() - 4 would wrap around.
    ASSERT_GE(dir.size(), 4u);
    EXPECT_EQ(dir.substr(dir.size() - 4), "/res");
    EXPECT_EQ(dir[0], '/');
}

TEST(Fs, WholeFileReadWriteAndQueries) {
    std::string dir = tvtest::make_temp_dir("rw");
    std::string path = dir + "/a.bin";
    // The length is given because the text contains a zero byte, where a plain C string would end.
    // It counts 5 bytes for the line, 1 zero, 6 for "binary" and 1 for 0xff.
    std::string data("line\n\0binary\xff", 13);
    ASSERT_TRUE(fs::write_text(path, data));
    EXPECT_EQ(read(path), data);
    EXPECT_EQ(fs::file_size(path), 13);
    // The shorter text must also cut off the rest of the old content.
    ASSERT_TRUE(fs::write_text(path, "short"));
    EXPECT_EQ(read(path), "short");

    // The marker shows that a failed read leaves the caller's string untouched.
    std::string out = "kept";
    EXPECT_FALSE(fs::read_text(dir + "/missing", out));
    EXPECT_FALSE(fs::read_text(dir, out));  // a folder is no text
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(fs::file_size(dir + "/missing"), -1);
    EXPECT_EQ(fs::file_size(dir), -1);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::is_dir(path));
    EXPECT_TRUE(fs::is_dir(dir));
    EXPECT_FALSE(fs::write_text(dir + "/no/such/folder/x", "x"));
}

TEST(Fs, ReadingStopsAtTheSizeLimit) {
    const std::string path = tvtest::make_temp_dir("limit") + "/a.txt";
    ASSERT_TRUE(fs::write_text(path, "0123456789"));
    struct Case {
        int64_t limit;
        bool reads;
    };
    // The file has ten bytes, so limits of 10 and 11 read it, while 9 fails outright instead of
    // giving a shortened text. -1 means no limit, but 0 is a real one.
    const Case cases[] = {{-1, true}, {10, true}, {11, true}, {9, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        std::string out = "kept";
        // Cleared so that EFBIG from an earlier round cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(fs::read_text(path, out, c.limit), c.reads);
        EXPECT_EQ(out, c.reads ? "0123456789" : "kept");
        if (!c.reads) EXPECT_EQ(errno, EFBIG);
    }
    // A device that never ends stops at the limit too.
    std::string out;
    // The limit is 1048576 bytes. A device announces no length, so the limit has to apply to the
    // bytes as they are read.
    EXPECT_FALSE(fs::read_text("/dev/zero", out, 1 << 20));
    EXPECT_EQ(errno, EFBIG);
}

TEST(Fs, ListCopyRenameRemove) {
    std::string dir = tvtest::make_temp_dir("ops");
    ASSERT_TRUE(fs::make_dirs(dir + "/sub/deeper"));
    ASSERT_TRUE(fs::write_text(dir + "/b.txt", "B"));
    ASSERT_TRUE(fs::write_text(dir + "/a.txt", "A"));
    // Names come back sorted, without their folder: b.txt was written before a.txt but is listed
    // after it.
    EXPECT_EQ(fs::list_dir(dir), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    EXPECT_TRUE(fs::list_dir(dir + "/missing").empty());

    ASSERT_TRUE(fs::copy_file(dir + "/a.txt", dir + "/b.txt"));  // overwrites
    EXPECT_EQ(read(dir + "/b.txt"), "A");
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(fs::copy_file(dir + "/missing", dir + "/c.txt"));
    EXPECT_FALSE(fs::exists(dir + "/c.txt"));

    ASSERT_TRUE(fs::write_text(dir + "/c.txt", "C"));
    ASSERT_TRUE(fs::rename_file(dir + "/c.txt", dir + "/a.txt"));  // replaces
    EXPECT_EQ(read(dir + "/a.txt"), "C");
    EXPECT_FALSE(fs::exists(dir + "/c.txt"));
    EXPECT_FALSE(fs::rename_file(dir + "/c.txt", dir + "/d.txt"));

    EXPECT_TRUE(fs::remove_file(dir + "/a.txt"));
    EXPECT_FALSE(fs::remove_file(dir + "/a.txt"));
    EXPECT_FALSE(fs::remove_file(dir + "/sub"));  // not empty
    EXPECT_TRUE(fs::is_dir(dir + "/sub/deeper"));
    EXPECT_TRUE(fs::make_dirs(dir + "/sub"));  // already there
    // A file in the middle of the path makes the call fail.
    EXPECT_FALSE(fs::make_dirs(dir + "/b.txt/x"));
}

// Finds names that carry the mark of temporary files. A missing folder also gives an empty list,
// so the result proves something only for a folder that exists.
std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> tmp;
    for (const std::string& name : fs::list_dir(dir)) {
        if (name.find(".tmp-") != std::string::npos) tmp.push_back(name);
    }
    return tmp;
}

TEST(Fs, AtomicWriteReplacesAndKeepsTheMode) {
    std::string dir = tvtest::make_temp_dir("atomic");
    std::string path = dir + "/save.json";
    ASSERT_TRUE(fs::write_atomic(path, "first"));
    EXPECT_EQ(read(path), "first");
    // A new file would usually get another mode, so finding 0640 after the next write shows that
    // the old file's mode was carried over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(fs::write_atomic(path, "second, longer content"));
    EXPECT_EQ(read(path), "second, longer content");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_TRUE(fs::write_atomic(path, ""));
    EXPECT_EQ(fs::file_size(path), 0);
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST(Fs, FailedAtomicWriteKeepsTheOldFile) {
    std::string dir = tvtest::make_temp_dir("atomic_fail");

    // The target is a folder: it stays a folder, with its content.
    ASSERT_TRUE(fs::make_dirs(dir + "/folder"));
    ASSERT_TRUE(fs::write_text(dir + "/folder/inside", "x"));
    EXPECT_FALSE(fs::write_atomic(dir + "/folder", "data"));
    EXPECT_TRUE(fs::is_dir(dir + "/folder"));
    EXPECT_EQ(read(dir + "/folder/inside"), "x");

    // The folder of the target is missing.
    EXPECT_FALSE(fs::write_atomic(dir + "/missing/save.json", "data"));
    // An atomic write does not create the missing folder.
    EXPECT_FALSE(fs::exists(dir + "/missing"));
    EXPECT_TRUE(leftovers(dir).empty());

    // The disk fills up in the middle of the write (a file size limit stands in for it).
    std::string path = dir + "/save.json";
    ASSERT_TRUE(fs::write_atomic(path, "old content"));
    struct rlimit old_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that write_atomic can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered, since an ordinary process cannot raise its hard limit again.
    // The 100000 bytes below run into it partway.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = fs::write_atomic(path, std::string(100000, 'x'));
    // The limit applies to whatever file the process writes, test output included, so it is lifted
    // before a check can report anything.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(read(path), "old content");
    EXPECT_TRUE(leftovers(dir).empty());

    // The folder is read-only: the old file keeps its content. (root ignores permissions.)
    if (geteuid() != 0) {
        std::string locked = dir + "/locked";
        ASSERT_TRUE(fs::make_dirs(locked));
        ASSERT_TRUE(fs::write_atomic(locked + "/save.json", "old"));
        // Mode 0555 forbids new files in the folder, while save.json itself stays writable. The
        // write fails because it needs a temporary file beside the target.
        ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
        EXPECT_FALSE(fs::write_atomic(locked + "/save.json", "new"));
        // Gives write permission back so that the folder can be emptied later.
        chmod(locked.c_str(), 0755);
        EXPECT_EQ(read(locked + "/save.json"), "old");
        EXPECT_TRUE(leftovers(locked).empty());
    }
}

TEST(Fs, StartRemovesOnlyTheTemporariesOfInterruptedWrites) {
    std::string dir = tvtest::make_temp_dir("stale");
    struct Case {
        const char* name;
        bool removed;
    };
    // A name is removed when it has something before ".tmp-" and exactly six characters after it:
    // a1B2c3 fits, while 1 is too short and abcdefg has seven.
    const Case cases[] = {
        {"net_queue.json.tmp-a1B2c3", true},
        {"session.cfg.tmp-XXXXXX", true},
        {"net_queue.json", false},
        {"notes.tmp-1", false},          // not the six characters of a temporary name
        {"notes.tmp-abcdefg", false},
        {".tmp-abcdef", false},           // no file of its own
        {"carnet.tmp", false},
    };
    for (const auto& c : cases) ASSERT_TRUE(fs::write_text(dir + "/" + c.name, "x")) << c.name;
    // The name fits the pattern, so the name alone does not spare this folder.
    ASSERT_TRUE(fs::make_dirs(dir + "/folder.tmp-abcdef/inside"));  // not ours: never emptied
    fs::prepare_for_writes(dir);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_dir(dir + "/folder.tmp-abcdef/inside"));
    // std::signal returns the previous handler, so one call shows that the signal was ignored and
    // restores the default.
    EXPECT_EQ(std::signal(SIGXFSZ, SIG_DFL), SIG_IGN);  // a write beyond the size limit fails, no more
}

TEST(Fs, PrivateAtomicWriteIsForTheOwnerOnlyAndReportsItsFailure) {
    std::string dir = tvtest::make_temp_dir("private");
    std::string path = dir + "/session.cfg";
    ASSERT_TRUE(fs::write_text(path, "old"));
    // A plain atomic write would keep 0644. OwnerOnly has to override the old mode and give 0600.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(fs::write_atomic(path, "jeton", fs::Access::OwnerOnly));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string error;
    EXPECT_FALSE(fs::write_atomic(dir + "/missing/session.cfg", "x", fs::Access::OwnerOnly, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
