#pragma once
// AppearanceManager: the global service that owns how the local player looks — the option worn in
// each of six slots (three colours, three shapes), the companion (a discovered fauna codex entry)
// and the ship model. It decides which options the player's discoveries unlock and says in French
// what unlocks a locked one, keeps its state in "appearance.json", synchronises look and companion
// with the signed-in web service ("me/appearance"), and packs a look into the look text that
// sessions carry to other players. The ship model stays on this device: saved, never sent.
// `changed` tells the on-foot figure, the parked ship and the customisation screen to refresh.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace tv {

class AppearanceManager : public eng::Node {
public:
    static inline const std::vector<std::string> SLOTS = {"suit", "visor", "light", "helmet", "bag", "accessory"};
    static inline const std::vector<std::string> RARITIES = {"common", "uncommon", "rare", "epic", "legendary"};
    static constexpr int SHIP_COUNT = 35;
    static constexpr int DEFAULT_SHIP = 16;
    static inline const std::string FILE_NAME = "appearance.json";
    static inline const std::string TEST_FILE_NAME = "appearance_test.json";
    static inline const std::string DAMAGED_TOAST =
        "Apparence endommagée : l'apparence par défaut est reprise (copie gardée : %s).";

    // One option of a slot: its unlock rule (null: free; {"discoveries": n}; {"rarity": key}) and,
    // for shapes, its label (colour options are HTML colour texts without a label).
    struct Option {
        std::string slot, id;
        eng::Variant rule;
        std::string label;
    };
    static const std::vector<Option>& OPTIONS();
    static const eng::Variant& DEFAULTS();
    static const std::string& slot_label(const std::string& slot);

    AppearanceManager() : eng::Node("AppearanceManager") {}
    ~AppearanceManager() override;
    static AppearanceManager* get();

    // Picks the file from the command line, reads it, and links to the web service client once
    // start-up is over.
    void start(const std::vector<std::string>& user_args);

    eng::Variant look = DEFAULTS();
    std::string companion;
    int ship = DEFAULT_SHIP;
    bool dirty = false;
    std::string store_path = FILE_NAME;

    // --- rules ---
    // {"discoveries": number of discovery records, "rank": best rarity rank among them or -1}.
    eng::Variant progress() const;
    eng::Variant rule_of(const std::string& slot, const std::string& id) const;
    bool is_unlocked(const std::string& slot, const std::string& id, const eng::Variant& progress = nullptr) const;
    std::string hint(const std::string& slot, const std::string& id) const;
    // One {"code", "name", "unlocked", "hint"} per fauna codex entry, in code order.
    eng::Variant companions() const;
    bool companion_unlocked(const std::string& code) const;

    // --- changes (a refusal text, "" when taken) ---
    std::string set_option(const std::string& slot, const std::string& id);
    std::string set_companion(const std::string& code);
    void set_ship(int n);

    // --- look values ---
    // A full look: the defaults, each slot replaced by the value's text when it is an option of it.
    static eng::Variant sanitize(const eng::Variant& value);
    std::string pack() const { return pack(look, companion); }
    static std::string pack(const eng::Variant& look, const std::string& companion);
    // [look, companion]; the defaults and no companion for a text that is not a look text.
    static std::pair<eng::Variant, std::string> unpack(const std::string& text);
    // {"appearance": look, "companion": code or null}: the body sent to the service.
    eng::Variant body() const;

    // Sends the pending change, or asks for the service's copy; only signed in and online.
    void sync_now();

    eng::Signal<> changed;

private:
    friend struct AccessKey;

    // --- internals the self-check and tests reach ---
    void _on_response(const std::string& tag, int status, const eng::Variant& reply);
    bool _save();
    void _load();
    void _connect_client();

    void _record_change();
    bool _client_connected = false;
};

}  // namespace tv
