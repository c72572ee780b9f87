#pragma once
// SaveManager: writes and reads the one save file of the game. "game" comes from GameManager and,
// in story mode, "story" from its StoryDirector; the other services whose state is saved register
// a section each ("discovery", "inventory", "quests"). Saves go through "<save>.tmp" and keep the
// previous file as "<save>.bak", itself written through "<save>.bak.tmp": whenever the process
// stops, a readable save and a readable backup are on disk. A failed save is told to the player
// once, not again on each retry until a save succeeds.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace tv {

// What a service hands to SaveManager for its part of the save file.
struct SaveSection {
    std::function<eng::Variant()> to_dict;                 // the section as it is saved
    std::function<void(const eng::Variant&)> from_dict;    // always given a dictionary (empty when missing)
    std::function<void()> reset;                           // back to the initial state (story switch)
    std::function<void()> after_load;                      // once every section is handed over
};

class SaveManager : public eng::Node {
public:
    static constexpr int VERSION = 1;
    static constexpr double DEBOUNCE_SECONDS = 1.5;
    static inline const std::string NORMAL_SAVE = "tessaroven_save.json";
    static inline const std::string TEST_SAVE = "test_save.json";
    static inline const std::string STORY_SAVE = "story_save.json";
    static inline const std::string TEST_STORY_SAVE = "test_story_save.json";
    // Registered sections in the order they are written and handed over (after "game"); any
    // other name follows in registration order.
    static inline const std::vector<std::string> SECTION_ORDER = {"discovery", "inventory", "quests"};

    SaveManager();
    ~SaveManager() override;
    // The one instance (null when none exists).
    static SaveManager* get();

    // --- section owners ---
    // Registers (or replaces) the owner of a section. The registration ends by itself when the
    // owner object is destroyed, or with unregister_section.
    void register_section(const std::string& name, const eng::Object* owner, SaveSection section);
    void unregister_section(const std::string& name);
    bool has_section(const std::string& name) const;
    // Registered section names in the order they are written.
    std::vector<std::string> section_names() const;
    // Calls every owner's reset, in section order.
    void reset_sections();

    // --- saving and loading ---
    void request_save();
    bool save_game();
    // The player's own save ("Sauver"): its outcome is told every time, success or failure.
    bool save_by_player();
    bool load_game();
    bool has_save() const;

    static std::string story_save_path();
    void use_story_save(bool on);
    void erase_story_save();
    bool has_story_save() const;

    // Quitting: the frame loop's close request saves first, then quits.
    void on_close_requested();
    void on_application_paused();

    std::string save_path = NORMAL_SAVE;
    double autosave_interval = 60.0;
    bool loading = false;

    eng::Signal<> saved;
    eng::Signal<> loaded;

    void enter_tree() override;
    void exit_tree() override;
    void process(double dt) override;

    // The file steps of a save, in order; Done follows the last one.
    enum class SaveStep { WriteTemp, WriteBackupTemp, RenameBackup, RenameSave, Done };
    static inline const std::string FAILED_TOAST = "Sauvegarde impossible : la partie n'a pas pu être enregistrée.";
    static inline const std::string SAVED_TOAST = "Progression sauvegardée.";
    // A damaged save and what was loaded instead; %s is the copy kept of the damaged file.
    static inline const std::string RESTORED_TOAST =
        "Sauvegarde endommagée : la sauvegarde précédente a été restaurée (copie gardée : %s).";
    static inline const std::string LOST_TOAST =
        "Sauvegarde endommagée, sans copie lisible : une nouvelle partie commence (copie gardée : %s).";
    // A longer save file is not read: it counts as damaged.
    static constexpr int64_t MAX_FILE_BYTES = 32 * 1024 * 1024;

protected:
    // Called before each step; false fails the save there. Tests make each step fail in turn.
    virtual bool _before_step(SaveStep step) { return true; }

private:
    friend struct AccessKey;

    struct Registered {
        std::string name;
        bool has_owner = false;
        std::weak_ptr<const void> owner;
        SaveSection section;
        bool live() const { return !has_owner || !owner.expired(); }
    };
    std::vector<const Registered*> _ordered_sections() const;
    eng::Variant _build_save() const;
    bool _apply_save(const eng::Variant& save);

    void _report_failure(const std::string& reason);
    void _tell_damaged(const std::string& toast, const std::string& kept);

    std::string _normal_path;
    double _timer = 0.0;
    double _debounce = -1.0;
    std::vector<Registered> _sections;
    bool _failing = false;  // the last save failed and the player was told
    uint64_t _close_connection = 0;
    uint64_t _pause_connection = 0;
};

// The save's "saved_at" text: local "YYYY-MM-DDTHH:MM:SS".
std::string local_timestamp();

}  // namespace tv
