// The look group: option rules of the appearance service, how the astronaut shows a look, bad
// look texts, the companion's unlocking, following and blinking. And the appearance
// synchronisation group: an offline change marked and cached, the upload body, and which service
// replies are adopted. Both sign the web client out for their duration, so nothing is sent.
#include <memory>
#include <string>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/variant.h"
#include "engine/scene/light_3d.h"
#include "engine/ui/gui.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/discovery_manager.h"
#include "game/networking/network_manager.h"
#include "game/player/appearance_manager.h"
#include "game/player/companion.h"
#include "game/core/player_state.h"
#include "game/player/player_visual.h"
#include "game/player/remote_avatar.h"
#include "game/ui/customize_screen.h"

namespace tv {

namespace {

// Given straight to a figure and not through set_option(), so the unlocking rules do not apply to
// these pieces.
const eng::Variant PLAYER_LOOK = {{"suit", "#34d3a6"}, {"visor", "#f0b840"}, {"light", "#ffffff"},
                                  {"helmet", "dome"},  {"bag", "tank"},      {"accessory", "halo"}};

// Differs from PLAYER_LOOK in every slot, so the avatar cannot pass by showing the other figure's
// look.
const eng::Variant REMOTE_LOOK = {{"suit", "#e8e2d0"}, {"visor", "#1a99b3"}, {"light", "#2dd4e0"},
                                  {"helmet", "crest"},  {"bag", "pack"},      {"accessory", "antenna"}};

// Compares colours as text, which absorbs the small rounding differences of float channels.
std::string hex_of(const eng::Vec4& v) { return eng::Color::from_vec4(v).to_hex(); }

// The state and the look are set before the figure joins the tree. The tree then owns it, and the
// caller gets a plain pointer to be released with queue_free().
PlayerVisual* add_figure(SelfTest& t, const eng::Variant& look, const std::string& companion) {
    auto figure = std::make_unique<PlayerVisual>();
    figure->state = std::make_shared<PlayerState>();
    figure->set_look(look, companion);
    return static_cast<PlayerVisual*>(t.add_child(std::move(figure)));
}

// A replaced companion can remain a child until its deferred deletion, so those already queued are
// not counted.
int live_companions(const PlayerVisual& figure) {
    int n = 0;
    for (eng::Node* c : figure.children())
        if (dynamic_cast<Companion*>(c) && !c->is_queued_for_deletion()) ++n;
    return n;
}

// The appearance state a group borrows and gives back.
struct KeptLook {
    eng::Variant look;
    std::string companion;
    // Whether a local change still waits to be sent. Kept so that the trial changes neither add a
    // pending upload nor lose a real one.
    bool dirty;
    std::string token;
    int status;
};

// Without a network service the token is empty and the status OFFLINE; give_back() then ignores
// both.
KeptLook keep(const AppearanceManager& am, const NetworkManager* nm) {
    return {am.look, am.companion, am.dirty, nm ? nm->token : "", nm ? nm->status : NetworkManager::OFFLINE};
}

// Writes the fields directly, since set_option() would apply the unlocking rules again and mark a
// change to send. Nothing is written to disk here.
void give_back(AppearanceManager& am, NetworkManager* nm, const KeptLook& k) {
    am.look = k.look;
    am.companion = k.companion;
    am.dirty = k.dirty;
    if (nm) {
        nm->token = k.token;
        nm->status = k.status;
    }
}

// The customisation screen shows why a locked option is refused, offers the discovered
// companion and turns a 3D preview of the explorer.
eng::Task<void> customize_screen_checks(SelfTest& t) {
    auto* view = t.add_new_child<eng::GuiView>("CustomizeView", eng::Vec2(1280.0f, 720.0f));
    eng::Ref<CustomizeScreen> screen = static_cast<CustomizeScreen*>(view->add_child(std::make_unique<CustomizeScreen>()));
    co_await eng::next_frame();
    CustomizeScreen* s = screen.get();
    // Buttons are keyed "slot:option". A missing screen or key gives null, so the check fails
    // without reading through it.
    eng::Button* helmet = s && s->buttons.count("helmet:angular") ? s->buttons.at("helmet:angular") : nullptr;
    if (helmet) helmet->pressed.emit();
    const std::string info = s && s->info ? s->info->text() : "";
    t.check(helmet && info.find("découvertes") != std::string::npos,
            eng::format("personnalisation : casque verrouillé expliqué (%s)", info));
    // Holds only while FAU-0001 is among the discoveries, so the caller runs this before giving
    // the real ones back.
    t.check(s && s->buttons.count("companion:FAU-0001") && s->preview,
            "personnalisation : compagnon FAU-0001 proposé, aperçu 3D");
    view->queue_free();
    co_await eng::next_frame();
}

}  // namespace

eng::Task<void> run_look_group(SelfTest& t) {
    SelfTest::print_line("--- apparence / compagnon ---");
    auto* am = AppearanceManager::get();
    auto* dm = DiscoveryManager::get();
    auto* nm = NetworkManager::get();
    if (!am || !dm) {
        t.check(false, "apparence : services présents");
        co_return;
    }
    const KeptLook kept = keep(*am, nm);
    const eng::Variant kept_discoveries = dm->discoveries;
    if (nm) nm->token.clear();

    // set_option() writes a local cache at store_path, so this tells whether the trial changes go
    // to the test's own file.
    t.check(am->store_path == AppearanceManager::TEST_FILE_NAME,
            "skin : fichier d'apparence du test (" + am->store_path + ")");
    // A known starting point: with no discoveries the angular helmet and the companions are
    // locked, whatever the current game has found.
    dm->discoveries = eng::Variant::object();
    am->companion = "";
    am->look = AppearanceManager::DEFAULTS();

    t.check(am->set_option("suit", "#8aa0b5").empty() && am->look["suit"] == "#8aa0b5",
            "skin : combinaison gratuite acceptée");
    // set_option() returns the reason for a refusal and an empty text on success, so the locked
    // helmet must give a text and leave the look as it was.
    const std::string locked = am->set_option("helmet", "angular");
    t.check(!locked.empty() && am->look["helmet"] != "angular" && !am->is_unlocked("helmet", "angular"),
            eng::format("skin : casque verrouillé refusé (%s)", locked));
    t.check(!am->set_option("suit", "#123456").empty(), "skin : option inexistante refusée");

    PlayerVisual* body = add_figure(t, PLAYER_LOOK, "FAU-0001");
    t.check(body->suit_materials().size() > 3 && hex_of(body->suit_materials()[0]->albedo) == "#34d3a6",
            "skin : la combinaison habille le corps (#34d3a6)");
    t.check(hex_of(body->visor_materials()[0]->albedo) == "#f0b840" &&
                hex_of(body->device_light()->light_color) == "#ffffff",
            "skin : visière #f0b840 et lumière blanche");
    t.check(body->cosmetics().size() >= 4 && body->companion() && body->companion()->code == "FAU-0001",
            eng::format("skin : %d pièces (casque, sac, accessoire) et compagnon FAU-0001", int(body->cosmetics().size())));
    auto remote = std::make_unique<RemoteAvatar>();
    // The packed text is set before the avatar enters the tree, then two frames are left for it to
    // build its figure. Going through pack() tests the same text format that a remote player's
    // look arrives in.
    remote->sync_look = AppearanceManager::pack(REMOTE_LOOK, "FAU-0002");
    auto* avatar = static_cast<RemoteAvatar*>(t.add_child(std::move(remote)));
    co_await eng::next_frame();
    co_await eng::next_frame();
    const PlayerVisual* shown = avatar->visual();
    t.check(shown && eng::get_string(shown->look(), "helmet") == "crest" && shown->companion_code() == "FAU-0002",
            "skin : avatar distant habillé par le texte reçu (casque crest, compagnon FAU-0002)");

    // A text that cannot be read gives the whole default look and no companion, while sanitize()
    // repairs a single slot: the unknown helmet "x" becomes "round".
    auto [unpacked, no_pet] = AppearanceManager::unpack("n'importe quoi");
    t.check(unpacked == AppearanceManager::DEFAULTS() && no_pet.empty() &&
                AppearanceManager::sanitize({{"helmet", "x"}})["helmet"] == "round",
            "skin : texte d'apparence invalide -> valeurs par défaut, casque inconnu -> rond");
    body->queue_free();
    avatar->queue_free();

    // Collecting the matches, instead of stopping at the first, also catches a companion listed
    // twice.
    eng::Variant listed = eng::Variant::array();
    for (const auto& c : am->companions())
        if (c["code"] == "FAU-0001") listed.push_back(c);
    t.check(listed.size() == 1 && !eng::get_bool(listed[0], "unlocked") && !eng::get_string(listed[0], "hint").empty(),
            "compagnon : FAU-0001 verrouillé avec une explication");
    t.check(!am->set_companion("FAU-0001").empty() && am->companion != "FAU-0001",
            "compagnon : fiche non découverte refusée");
    // The discovery is written straight into the record, and the list is asked for again because
    // unlocking follows from the discoveries.
    dm->discoveries["FAU-0001"] = {{"at", 1}, {"region", ""}, {"source", "scan"}};
    bool open = false;
    for (const auto& c : am->companions())
        if (c["code"] == "FAU-0001") open = eng::get_bool(c, "unlocked");
    t.check(open && am->set_companion("FAU-0001").empty() && am->companion == "FAU-0001",
            "compagnon : débloqué par la découverte de FAU-0001");

    PlayerVisual* walker = add_figure(t, am->look, "FAU-0001");
    co_await eng::next_frame();
    // Moves the figure 30 units at once, then gives the companion 40 frames to catch up. The gap
    // is measured to a point 1.4 above the figure's origin, and a missing companion counts as 1e9
    // so that the check fails.
    walker->set_position({30.0f, 0.0f, 0.0f});
    for (int i = 0; i < 40; ++i) co_await eng::next_frame();
    Companion* pet = walker->companion();
    const float gap = pet ? glm::length(pet->global_position() - (walker->global_position() + eng::Vec3(0, 1.4f, 0)))
                          : 1e9f;
    t.check(gap < 3.0f, eng::format("compagnon : suit le joueur (%.1f m)", gap));
    // The figure learns of the scan through its shared state, so a frame has to pass before the
    // blink can be read. The pointer comparison makes sure that the same companion blinks and not
    // a new one.
    walker->state->set_is_scanning(true);
    co_await eng::next_frame();
    t.check(pet && walker->companion() == pet && AccessKey::_blink(*pet) > 0.0,
            "compagnon : clignote au début d'un scan");
    // Changing the code must replace the companion, not add a second one beside it.
    walker->set_look(am->look, "FAU-0002");
    co_await eng::next_frame();
    t.check(live_companions(*walker) == 1 && walker->companion()->code == "FAU-0002",
            "compagnon : un seul compagnon après changement");
    walker->queue_free();
    // Needs the trial discoveries: FAU-0001 is found, but that alone does not unlock the angular
    // helmet, whose refusal the screen has to explain.
    co_await customize_screen_checks(t);

    dm->discoveries = kept_discoveries;
    give_back(*am, nm, kept);
}

eng::Task<void> run_appearance_sync_group(SelfTest& t) {
    SelfTest::print_line("--- apparence : synchro hors ligne puis en ligne ---");
    auto* am = AppearanceManager::get();
    auto* nm = NetworkManager::get();
    if (!am) {
        t.check(false, "synchro : service d'apparence présent");
        co_return;
    }
    const KeptLook kept = keep(*am, nm);
    // Signed out and offline, so that the option change below stays pending instead of being sent.
    if (nm) {
        nm->token.clear();
        nm->status = NetworkManager::OFFLINE;
    }
    // Cleared first, so that a true value after set_option() can only come from that call.
    am->dirty = false;

    t.check(am->set_option("bag", "pack").empty() && am->dirty, "synchro : changement hors ligne marqué à envoyer");
    std::string text;
    // Read back from disk, not from memory: the pending mark must be in the file too if the change
    // is to survive a restart before it is sent.
    eng::fs::read_text(eng::fs::user_path(am->store_path), text);
    const eng::Variant cached = eng::parse_json(text);
    t.check(cached.is_object() && eng::get_string(eng::get_dict(cached, "look"), "bag") == "pack" &&
                eng::get_bool(cached, "dirty"),
            "synchro : cache local écrit hors ligne");
    const eng::Variant body = am->body();
    t.check(eng::get_string(eng::get_dict(body, "appearance"), "bag") == "pack" && body.contains("companion"),
            "synchro : corps de l'envoi (apparence et compagnon)");

    // The reply is handed directly to the handler, so no request is made. It changes the suit and
    // helmet and omits the visor, which must still have a value afterwards: a partial reply may
    // not leave holes in the look.
    AccessKey::_on_response(*am, "uni_appearance_put", 200,
                            eng::Variant{{"data", {{"appearance", {{"suit", "#e8e2d0"}, {"bag", "pack"}, {"helmet", "dome"}}},
                                                   {"companion", nullptr}}}});
    t.check(!am->dirty && am->look["suit"] == "#e8e2d0" && am->look["helmet"] == "dome" && am->look["visor"] == "#1a99b3",
            "synchro : version du service adoptée et complétée");
    // With a change pending, a read carrying suit "#8aa0b5" must leave "#e8e2d0" in place, or the
    // older service copy would erase what the player has just chosen.
    am->dirty = true;
    AccessKey::_on_response(*am, "uni_appearance_get", 200,
                            eng::Variant{{"data", {{"appearance", {{"suit", "#8aa0b5"}}}, {"companion", nullptr}}}});
    t.check(am->dirty && am->look["suit"] == "#e8e2d0", "synchro : une lecture n'écrase pas un changement en attente");
    // A 422 clears the mark even with an empty body, so a refused change does not stay pending.
    AccessKey::_on_response(*am, "uni_appearance_put", 422, eng::Variant::object());
    t.check(!am->dirty, "synchro : refus du service -> sa version reprise");

    give_back(*am, nm, kept);
    // The steps above wrote trial values to the cache, and give_back() only restores memory.
    // Saving has to come after it, so that the file matches the restored look and pending mark.
    AccessKey::_save(*am);
}

}  // namespace tv
