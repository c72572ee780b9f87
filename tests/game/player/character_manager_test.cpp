// The character service: claim geometry (negative chunks too), the building rule, names and the
// three-character limit, offline creation then synchronisation, creation when the service fails,
// the base tower sent until the service has it, spawning at the base, going home across planets,
// and the file.
#include <gtest/gtest.h>

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/scene/node3d.h"
#include "game/diagnostics/access_key.h"
#include "game/core/upward_hooks.h"
#include "game/player/character_manager.h"
#include "game/core/player_state.h"
#include "game/universe/universe_manager.h"
#include "game/core/world_host.h"
#include "tests/game/networking/net_world.h"
#include "tests/support/null_world_host.h"

namespace {

using eng::Variant;
using tv::CharacterManager;

// Not zero, so a tower or spawn height taken from height_at can be told from one left at its
// initial value.
constexpr float GROUND = 2.0f;

// A planet scene reduced to what the character service reads: flat ground and a player body.
class FlatWorld : public eng::Node, public tvtest::NullWorldHost {
public:
    FlatWorld() : eng::Node("World") {}
    // Without a body it answers false and leaves out untouched.
    bool player_position(eng::Vec3& out) const override {
        if (!body) return false;
        out = body->global_position();
        return true;
    }
    float height_at(float, float) const override { return GROUND; }
    // A plain pointer to a child node: the tree owns the body, which goes away with this scene.
    eng::Node3D* body = nullptr;
};

// A claim record whose chunk_x and chunk_z name its middle chunk, not its corner. The tower is
// null, meaning not recorded yet.
Variant claim_at(int64_t id, int planet, int64_t cx, int64_t cz, Variant size = 3, const std::string& name = "Base test") {
    return {{"id", id}, {"planet_id", planet}, {"chunk_x", cx}, {"chunk_z", cz}, {"size", size}, {"name", name},
            {"tower", nullptr}};
}

// A character record; claim may be null for someone without a base. The "local" key is left out
// rather than set to false, because a synchronised character does not have it at all.
Variant character(int64_t id, const std::string& name, const Variant& claim, bool local = true) {
    Variant c = {{"id", id}, {"name", name}, {"appearance", nullptr}, {"claim", claim},
                 {"planet", {{"id", eng::get_int(claim, "planet_id")}, {"name", ""}}}};
    if (local) c["local"] = true;
    return c;
}

// Turns the awaited answer into plain variables a test can poll. Both pointers are written after
// the coroutine resumes, so their targets must live until done is true.
eng::Task<void> await_home(CharacterManager* cm, std::string* answer, bool* done) {
    *answer = co_await cm->go_home();
    *done = true;
}

TEST(ClaimGeometry, RectanglesAndCentres) {
    struct Case {
        int64_t cx, cz;
        Variant size;
        float x, z, side, centre_x, centre_z;
    };
    // A chunk is 64 units wide and the near corner lies size / 2 chunks, rounded down, before the
    // named one. For chunk 5 and size 3: (5 - 1) x 64 = 256, side 3 x 64 = 192, centre 256 + 96 =
    // 352. For chunk -1: (-1 - 1) x 64 = -128. A size of 100000 is cut to 32 chunks: side 2048,
    // from -1024.
    const Case cases[] = {
        {5, 5, 3, 256, 256, 192, 352, 352},
        {-1, -1, 3, -128, -128, 192, -32, -32},
        {-3, 2, 3, -256, 64, 192, -160, 160},
        {0, 0, 2, -64, -64, 128, 0, 0},
        {0, 0, Variant(), -64, -64, 192, 32, 32},  // the default size
        {-4, 0, 1, -256, 0, 64, -224, 32},
        {0, 0, 100000, -1024, -1024, 2048, 0, 0},  // bounded
    };
    for (const Case& c : cases) {
        Variant claim = claim_at(1, 1, c.cx, c.cz, c.size);
        // The key is removed, so this row tests a claim without a size rather than one with a null
        // size. The default of 3 chunks gives the side of 192.
        if (c.size.is_null()) claim.erase("size");
        auto r = CharacterManager::rect_of(claim);
        SCOPED_TRACE(eng::to_json(claim));
        EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_FLOAT_EQ(r.z, c.z);
        EXPECT_FLOAT_EQ(r.side, c.side);
        EXPECT_EQ(CharacterManager::center_of(claim), eng::Vec2(c.centre_x, c.centre_z));
    }
}

TEST(ClaimGeometry, NearEdgesInsideFarEdgesOutside) {
    struct Case {
        int64_t cx;
        float x;
        bool inside;
    };
    // Chunk 5 covers 256 up to but not including 448, and chunk -1 covers -128 up to 64. With
    // half-open edges, a point on the border of two neighbouring claims belongs to one of them,
    // not both.
    const Case cases[] = {{5, 256.0f, true}, {5, 447.9f, true}, {5, 448.0f, false}, {5, 255.9f, false},
                          {-1, -128.0f, true}, {-1, 63.9f, true}, {-1, 64.0f, false}, {-1, -128.1f, false}};
    for (const Case& c : cases) {
        auto r = CharacterManager::rect_of(claim_at(1, 1, c.cx, c.cx));
        EXPECT_EQ(r.has_point(c.x, r.z), c.inside) << c.cx << " " << c.x;
        // Both claim chunks are equal here, so r.z - r.x is 0 and the same coordinate is tried on
        // z, with x held on the near edge, which is inside.
        EXPECT_EQ(r.has_point(r.x, c.x + (r.z - r.x)), c.inside) << "z axis " << c.cx << " " << c.x;
    }
}

class CharacterTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        um = w.tree.root()->add_new_child<tv::UniverseManager>();
        um->start(w.gm->user_args);
        // No scene exists until show_planet() is called, so the hook must cope with a null world.
        tv::UpwardHooks::get().scene_player = [this]() -> eng::Node3D* { return world ? world->body : nullptr; };
        tv::UpwardHooks::get().reload_planet_scene = [this] { ++reloads; };
        cm = w.tree.root()->add_new_child<CharacterManager>();
        cm->start(w.gm->user_args);
        tv::AccessKey::_connect_client(*cm);
        cm->created.connect([this](bool ok, std::string message, bool fresh) {
            outcomes.push_back({{"ok", ok}, {"message", message}, {"fresh", fresh}});
        });
    }
    // A planet scene on display for planet `id` (0: the local world).
    void show_planet(int id) {
        auto scene = std::make_unique<FlatWorld>();
        // The tree owns the scene and replaces the previous one, so world and its body must be
        // taken again on every call.
        world = static_cast<FlatWorld*>(w.tree.set_current_scene(std::move(scene)));
        world->body = world->add_new_child<eng::Node3D>("Player");
        w.gm->world = world;
        // Set directly, without travelling, so planet_id is not changed by this helper.
        um->displayed_planet = id;
    }
    // Replaces the list without saving or creating anything. The active id is not checked against
    // it, which lets a test use an id that matches nobody.
    void give(const Variant& list, int64_t active) {
        cm->characters = list;
        cm->active_id = active;
    }
    // Starts the coroutine on the manager and runs frames until it ends. The placeholder text is
    // what comes back if it never answers within the limit, so such a failure differs from the
    // empty answer for success.
    std::string go_home() {
        std::string answer = "(pas de réponse)";
        bool done = false;
        // The cast reaches the node's start() for tasks, which the manager's own start() for
        // arguments hides.
        static_cast<eng::Node*>(cm)->start(await_home(cm, &answer, &done));
        EXPECT_TRUE(w.run_until([&] { return done; }, 15));
        return answer;
    }
    Variant file() { return eng::parse_json(nettest::read_user_file(CharacterManager::FILE_NAME)); }
    void creation_made_locally_once(const std::string& fault);

    nettest::NetWorld w;
    tv::UniverseManager* um = nullptr;
    CharacterManager* cm = nullptr;
    FlatWorld* world = nullptr;
    int reloads = 0;
    std::vector<Variant> outcomes;
};

TEST_F(CharacterTest, BuildingIsLimitedToTheOwnClaim) {
    show_planet(0);
    struct Case {
        Variant characters;
        int64_t active;
        eng::Vec3 at;
        int planet;
        std::string reason;
    };
    const Variant with_claim = Variant::array({character(-1, "Testeur", claim_at(-1, 0, 5, 5))});
    const Variant unnamed = Variant::array({character(-1, "Testeur", claim_at(-1, 0, 5, 5, 3, ""))});
    const Variant no_claim = Variant::array({character(-1, "Testeur", nullptr)});
    const std::string refused = "Construction réservée à votre zone : Base test";
    // Without an active character that has a claim, building is free everywhere. With one, the
    // point must be inside the claim and on its planet; planet -1 stands for the displayed one,
    // here 0. So 352, the centre, is allowed on -1 but refused on 3, and 448 is refused as the
    // first coordinate past the far edge. A claim without a name is called "votre base".
    const Case cases[] = {
        {Variant::array(), 0, {0, 0, 0}, -1, ""},
        {no_claim, -1, {0, 0, 0}, -1, ""},
        {with_claim, 7, {0, 0, 0}, -1, ""},  // the active id matches nobody
        {with_claim, -1, {0, 0, 0}, -1, refused},
        {with_claim, -1, {352, 0, 352}, -1, ""},
        {with_claim, -1, {352, 0, 352}, 3, refused},
        {with_claim, -1, {448, 0, 352}, 0, refused},
        {unnamed, -1, {0, 0, 0}, -1, "Construction réservée à votre zone : votre base"},
    };
    for (const Case& c : cases) {
        give(c.characters, c.active);
        EXPECT_EQ(cm->build_block_reason(c.at, c.planet), c.reason) << eng::to_json(c.characters) << " " << c.at.x;
    }
}

TEST_F(CharacterTest, NamesAndTheLimit) {
    show_planet(0);
    struct Case {
        std::string name, answer;
    };
    // The rows build on one another. Names are trimmed before their length is checked and before
    // they are compared, so " Aline" clashes with "  Aline  ". The length counts characters, not
    // bytes. Three rows succeed, so the last valid name meets the limit.
    const Case cases[] = {
        {"Al", "Le nom doit faire 3 à 24 caractères."},
        {"   Al   ", "Le nom doit faire 3 à 24 caractères."},
        {std::string(25, 'a'), "Le nom doit faire 3 à 24 caractères."},
        {"éééééééééééééééééééééééé", ""},  // 24 characters, 48 bytes
        {"  Aline  ", ""},
        {" Aline", "Nom déjà utilisé."},
        {"Bérénice", ""},
        {"Céleste", "Maximum 3 personnages."},
    };
    for (const Case& c : cases) EXPECT_EQ(cm->create(c.name), c.answer) << c.name;
    ASSERT_EQ(cm->characters.size(), 3u);
    EXPECT_EQ(cm->characters[1]["name"], "Aline");
    EXPECT_EQ(nettest::service_requests().size(), 0u) << "nothing is sent while signed out";
}

TEST_F(CharacterTest, OfflineCreationMakesLocalCharactersWithABase) {
    show_planet(0);
    EXPECT_EQ(cm->create("Aline"), "");
    EXPECT_EQ(cm->create("Boris"), "");
    ASSERT_EQ(cm->characters.size(), 2u);
    const Variant& b = cm->characters[1];
    // Local ids count down from -1, which keeps them apart from the positive ids of the service.
    // The claim takes the same id as its character.
    EXPECT_EQ(cm->characters[0]["id"], -1);
    EXPECT_EQ(b["id"], -2);
    EXPECT_TRUE(b["local"].get<bool>());
    EXPECT_EQ(b["claim"]["name"], "Base de Boris");
    EXPECT_EQ(b["claim"]["id"], -2);
    EXPECT_EQ(b["claim"]["size"], 3);
    // The newest character becomes the active one.
    EXPECT_EQ(cm->active_id, -2);
    EXPECT_TRUE(cm->chosen);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1], (Variant{{"ok", true}, {"message", ""}, {"fresh", true}}));
    EXPECT_EQ(file()["active"], -2);
    EXPECT_EQ(file()["characters"].size(), 2u);
}

TEST_F(CharacterTest, OfflineCharactersAreSyncedAndTheActiveIdFollows) {
    show_planet(0);
    ASSERT_EQ(cm->create("Aline"), "");
    ASSERT_EQ(cm->active_id, -1);
    ASSERT_TRUE(w.sign_in());
    // The service gives a positive id, so the change of sign shows that the local character was
    // replaced and that active_id moved with it.
    ASSERT_TRUE(w.run_until([this] { return cm->active_id > 0; }));
    ASSERT_TRUE(w.settle());
    ASSERT_EQ(cm->characters.size(), 1u);
    EXPECT_FALSE(cm->characters[0].contains("local"));
    EXPECT_EQ(cm->characters[0]["name"], "Aline");
    EXPECT_EQ(cm->active_id, cm->characters[0]["id"].get<int64_t>());
    EXPECT_EQ(nettest::count_requests("POST me/characters"), 1) << "one sync even after two lists";
    ASSERT_FALSE(outcomes.empty());
    // fresh is false because the character existed already: synchronising is reported as a success
    // but not as a new character.
    EXPECT_EQ(outcomes.back(), (Variant{{"ok", true}, {"message", ""}, {"fresh", false}}));
}

// `fault` makes the service answer the creation with a server error (the client then drops the
// request without an answer) or a rate limit (answered as 429).
void CharacterTest::creation_made_locally_once(const std::string& fault) {
    show_planet(1);
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.settle());
    // Set after the sign-in has settled, so the fault meets the creation and not the character
    // list fetched at sign-in.
    nettest::set_fault(fault, "me/characters");
    // Online, the empty answer means the request was accepted for sending. The result comes later
    // through the created signal.
    ASSERT_EQ(cm->create("Aline"), "");
    ASSERT_TRUE(w.run_until([this] { return !outcomes.empty(); }));
    // Leaves time for a second outcome, which would mean the fallback had run twice.
    w.advance(0.1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0]["ok"].get<bool>());
    EXPECT_TRUE(outcomes[0]["fresh"].get<bool>());
    ASSERT_EQ(cm->characters.size(), 1u);
    EXPECT_TRUE(cm->characters[0]["local"].get<bool>());
    EXPECT_EQ(cm->characters[0]["name"], "Aline");
    EXPECT_EQ(cm->active_id, -1);
    // The name waiting for an answer must be cleared, or a later reply could create the character
    // again.
    EXPECT_TRUE(tv::AccessKey::_pending_name(*cm).empty());
    // Kept to be offered to the service again.
    EXPECT_TRUE(w.nm->is_queued("uni_char_sync|-1"));
}

TEST_F(CharacterTest, ACreationLostToAServerErrorIsMadeLocallyOnce) { creation_made_locally_once("500"); }
TEST_F(CharacterTest, ACreationRefusedForTheRateIsMadeLocallyOnce) { creation_made_locally_once("429"); }

TEST_F(CharacterTest, OnlineCreationComesBackFromTheService) {
    show_planet(1);
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.settle());
    ASSERT_EQ(cm->create("Aline"), "");
    EXPECT_TRUE(cm->characters.empty()) << "nothing until the service answers";
    ASSERT_TRUE(w.run_until([this] { return !outcomes.empty(); }));
    ASSERT_EQ(cm->characters.size(), 1u);
    // A positive id shows that the record came from the service and not from the local fallback.
    EXPECT_GT(cm->active_id, 0);
    EXPECT_EQ(outcomes[0], (Variant{{"ok", true}, {"message", ""}, {"fresh", true}}));
    EXPECT_TRUE(cm->claim().is_object() && !cm->claim().empty());
}

TEST_F(CharacterTest, TheTowerReachesTheServiceEvenWhenTheFirstPatchFails) {
    show_planet(1);
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.settle());
    ASSERT_EQ(cm->create("Aline"), "");
    ASSERT_TRUE(w.run_until([this] { return !outcomes.empty(); }));
    ASSERT_TRUE(w.settle());
    // Taken from the service's claim, since the request path counted below contains this id.
    const int64_t claim_id = eng::get_int(cm->claim(), "id");
    nettest::set_fault("500", "claims/");
    cm->apply_spawn(*world);
    // The tower is recorded locally at once, before the service has accepted it.
    ASSERT_TRUE(cm->claim()["tower"].is_object());
    EXPECT_FLOAT_EQ(cm->claim()["tower"]["y"].get<float>(), GROUND);
    ASSERT_TRUE(w.settle());
    w.nm->retry_now();
    ASSERT_TRUE(w.run_until([this] { return !w.nm->is_queued("uni_claim_tower"); }));
    ASSERT_TRUE(w.settle());
    // Exactly two: the one that failed and the one sent again.
    EXPECT_EQ(nettest::count_requests("PATCH claims/" + std::to_string(claim_id)), 2);
    // The service now lists the claim with its tower.
    cm->fetch_planet_claims(1);
    ASSERT_TRUE(w.settle());
    bool found = false;
    // The claims are stored by planet, with the planet id as a text key.
    for (const auto& c : cm->planet_claims["1"])
        if (c["id"] == claim_id) found = c["tower"].is_object();
    EXPECT_TRUE(found);
    // A second scene build sends nothing more.
    cm->apply_spawn(*world);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(nettest::count_requests("PATCH claims/" + std::to_string(claim_id)), 2);
}

TEST_F(CharacterTest, SpawnPlaceFollowsTheRules) {
    struct Case {
        int displayed;
        bool restored, spawn_at_tower;
        bool at_tower;
    };
    // The base is used when the player is on its planet and either has no saved place or has asked
    // for the base. Elsewhere the position stays as it was, even with the request set.
    const Case cases[] = {
        {0, false, false, true},   // a first start: the base
        {0, true, false, false},   // a saved place on the base's planet wins
        {0, true, true, true},     // after going home or a new character: the base
        {4, false, true, false},   // another planet: untouched
    };
    const eng::Vec3 saved{10, 5, 10};
    // 352 is the centre of a claim of 3 chunks around chunk 5. The offset keeps the player from
    // standing exactly on the centre.
    const eng::Vec3 home = eng::Vec3(352, GROUND, 352) + CharacterManager::HOME_OFFSET;
    for (const Case& c : cases) {
        show_planet(c.displayed);
        give(Variant::array({character(-1, "Testeur", claim_at(-1, 0, 5, 5))}), -1);
        auto& state = *w.gm->local_player_state;
        state.position = saved;
        state.restored = c.restored;
        cm->spawn_at_tower = c.spawn_at_tower;
        cm->apply_spawn(*world);
        EXPECT_EQ(state.position, c.at_tower ? home : saved) << c.displayed << c.restored << c.spawn_at_tower;
        // The request serves once and is cleared even when another planet is displayed, so it
        // cannot move the player at a later scene build.
        EXPECT_FALSE(cm->spawn_at_tower);
        // Once placed at the base, the position counts as a saved one, so the next build keeps it.
        if (c.at_tower) EXPECT_TRUE(state.restored);
        EXPECT_TRUE(cm->claim()["tower"].is_null()) << "a local claim's tower is not recorded";
    }
}

TEST_F(CharacterTest, ClaimsHereListTheOwnClaimOnce) {
    show_planet(1);
    Variant own = claim_at(9, 1, 5, 5);
    give(Variant::array({character(9, "Aline", own, false)}), 9);
    // A neighbour's claim alone: the service's list does not yet contain the player's own, which
    // claims_here() must add after it with the character's name as owner.
    cm->planet_claims["1"] = Variant::array({claim_at(2, 1, -4, 3, 3, "Comptoir")});
    Variant here = cm->claims_here();
    ASSERT_EQ(here.size(), 2u);
    EXPECT_EQ(here[1]["owner"], "Aline");
    Variant listed = own;
    listed["owner"] = "aline-compte";
    // Now the list has the same claim id 9. The count stays at two and the service's entry, with
    // its own owner name, takes the place of the added one.
    cm->planet_claims["1"].push_back(listed);
    here = cm->claims_here();
    ASSERT_EQ(here.size(), 2u);
    EXPECT_EQ(here[1]["owner"], "aline-compte");
    // Neither the stored lists nor the active character have a claim on planet 2.
    um->displayed_planet = 2;
    EXPECT_TRUE(cm->claims_here().empty());
}

TEST_F(CharacterTest, GoingHomeOnTheBasePlanetMovesWithoutReloading) {
    show_planet(0);
    EXPECT_EQ(go_home(), "Aucune base : créez un personnage.");
    give(Variant::array({character(-1, "Testeur", claim_at(-1, 0, 5, 5))}), -1);
    world->body->set_position({10, 5, 10});
    EXPECT_EQ(go_home(), "");
    eng::Vec3 p = world->body->global_position();
    // Compared on the ground plane and with a margin, since the player arrives beside the centre
    // and not on it.
    EXPECT_LT(glm::length(eng::Vec2(p.x - 352, p.z - 352)), 6.0f);
    EXPECT_EQ(reloads, 0);
}

TEST_F(CharacterTest, GoingHomeAcrossPlanets) {
    ASSERT_TRUE(w.sign_in());
    // The planets must be known before a base on another one can be reached.
    ASSERT_TRUE(w.run_until([this] { return um->has_manifest(); }));
    ASSERT_TRUE(w.settle());
    show_planet(1);
    give(Variant::array({character(-1, "Testeur", claim_at(-1, 2, 5, 5))}), -1);
    // Set to true so the check below can see it cleared. Left true, the saved place could win over
    // the base after the reload.
    w.gm->local_player_state->restored = true;
    EXPECT_EQ(go_home(), "");
    EXPECT_EQ(um->planet_id, 2);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(cm->spawn_at_tower);
    EXPECT_FALSE(w.gm->local_player_state->restored);

    // A base whose planet cannot be reached: back where the player was, with the reason.
    cm->spawn_at_tower = false;
    // The first trip left planet 2 chosen, so the starting planet is put back before the failing
    // one.
    um->set_planet(1);
    show_planet(1);
    give(Variant::array({character(-1, "Testeur", claim_at(-1, 77, 5, 5))}), -1);
    EXPECT_EQ(go_home(), "Planète de la base injoignable pour l'instant (connexion à l'Vevazudevaru requise).");
    EXPECT_EQ(um->planet_id, 1);
    // Still the one reload of the first trip: a refused trip rebuilds nothing.
    EXPECT_EQ(reloads, 1);
}

// Planet 0 in a claim means that no planet was known when it was made. Going home binds it to the
// displayed planet and saves that, so the base stays there afterwards.
TEST_F(CharacterTest, ABaseMadeBeforeAnyPlanetFollowsThePlayer) {
    show_planet(3);
    give(Variant::array({character(-1, "Testeur", claim_at(-1, 0, 5, 5))}), -1);
    EXPECT_EQ(go_home(), "");
    EXPECT_EQ(cm->claim()["planet_id"], 3);
    EXPECT_EQ(file()["characters"][0]["claim"]["planet_id"], 3);
}

TEST_F(CharacterTest, FileRoundTripAndDamage) {
    show_planet(0);
    ASSERT_EQ(cm->create("Aline"), "");
    cm->planet_claims["4"] = Variant::array({claim_at(2, 4, 1, 1)});
    // Saved by hand because the claims were put in the cache directly, without a call that writes
    // the file.
    ASSERT_TRUE(tv::AccessKey::_save(*cm));
    cm->reload_cache();
    EXPECT_EQ(cm->characters.size(), 1u);
    EXPECT_EQ(cm->active_id, -1);
    EXPECT_EQ(cm->claim()["name"], "Base de Aline");
    EXPECT_EQ(cm->planet_claims["4"].size(), 1u);

    struct Case {
        std::string text;
        size_t characters;
        int warnings;
    };
    // Broken text, or a top level or main key of the wrong kind, rejects the whole file with one
    // warning, even if a character in it is valid. In the last row the keys are right, so the bad
    // entries are dropped one by one without a warning and one character remains.
    const Case cases[] = {
        {"{\"characters\": [", 0, 1},
        {"[1, 2, 3]", 0, 1},
        // Keys of the wrong kinds: not a file the game wrote.
        {R"({"characters": [{"id": -1, "name": "A"}], "active": "x", "claims": []})", 0, 1},
        {R"({"characters": [{"id": -1, "name": "A"}, 5, {"name": "sans id"}], "claims": {}})", 1, 0},
    };
    for (const Case& c : cases) {
        eng::fs::write_text(nettest::user_file(CharacterManager::FILE_NAME), c.text);
        std::vector<std::string> warnings;
        eng::set_log_sink([&](eng::LogLevel level, std::string_view m) {
            if (level == eng::LogLevel::Warning) warnings.emplace_back(m);
        });
        cm->reload_cache();
        // The sink refers to a vector of this turn of the loop, so it must be gone before the turn
        // ends.
        eng::set_log_sink(nullptr);
        EXPECT_EQ(cm->characters.size(), c.characters) << c.text;
        EXPECT_EQ(int(warnings.size()), c.warnings) << c.text;
        // 0 means nobody is active. This also checks that the -1 from the earlier load does not
        // survive a reload.
        EXPECT_EQ(cm->active_id, 0);
        EXPECT_TRUE(cm->planet_claims.is_object());
        EXPECT_EQ(nettest::read_user_file(CharacterManager::FILE_NAME), c.text) << "read, never rewritten";
    }
    ASSERT_EQ(cm->create("Boris"), "");
    // One character kept from the last row plus Boris. The save also puts the text it replaces
    // under the ".damaged" name.
    EXPECT_EQ(file()["characters"].size(), 2u);
    EXPECT_FALSE(nettest::read_user_file(CharacterManager::FILE_NAME + ".damaged").empty());
}

TEST_F(CharacterTest, NeedsTheChoiceScreen) {
    show_planet(0);
    EXPECT_TRUE(cm->needs_screen()) << "no character";
    give(Variant::array({character(-1, "Testeur", claim_at(-1, 0, 5, 5))}), -1);
    EXPECT_FALSE(cm->needs_screen()) << "offline with a character: taken up again";
    EXPECT_TRUE(cm->has_active());
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.settle());
    // Cleared by hand to reach the state of a player who is online and has not chosen yet.
    // Selecting a character sets it again, even for a local id.
    cm->chosen = false;
    EXPECT_TRUE(cm->needs_screen()) << "online: the player chooses";
    cm->select(-1);
    EXPECT_FALSE(cm->needs_screen());
}

}  // namespace
