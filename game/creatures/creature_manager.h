#pragma once
// CreatureManager: the planet scene's keeper of living creatures and of the player's health. It
// caps how many fauna objects come alive, lists the hunting hostile creatures, drives them off on a
// scanner pulse, takes their hits, regenerates health and, when health runs out, knocks the player
// out: part of the raw resources is lost and the player wakes beside the ship.
#include <map>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/math/math.h"
#include "engine/core/node.h"
#include "game/core/platform.h"

namespace tv {

class Creature;
class ScannableObject;
class Scanner;
class WorldHost;

class CreatureManager : public eng::Node {
public:
    static constexpr double MAX_HEALTH = 100.0;
    static constexpr double REGEN_DELAY = 6.0;
    static constexpr double REGEN_RATE = 1.5;
    static constexpr double LOSS_RATIO = 0.35;
    static inline const std::vector<std::string> LOSABLE = {"corail", "fougere", "quartz", "sel_noir", "fibre"};
    static constexpr double WAKE_HEALTH = MAX_HEALTH * 0.5;
    static constexpr float WAKE_OFFSET_X = 3.0f;
    static constexpr float WAKE_OFFSET_Z = 2.0f;
    static constexpr float WAKE_LIFT = 0.5f;
    static constexpr double KNOCK_OUT_CALM = 8.0;
    static constexpr double REPEL_EXTRA_CALM = 4.0;
    static inline const std::string KNOCK_OUT_TEXT = "Vous perdez connaissance et vous réveillez au vaisseau.";

    static constexpr int max_active_for(bool mobile) { return mobile ? 6 : 12; }

    CreatureManager() : eng::Node("CreatureManager") {}

    WorldHost* world = nullptr;
    int max_active = max_active_for(MOBILE_PLATFORM);
    double health = MAX_HEALTH;

    eng::Signal<double> health_changed;
    eng::Signal<std::map<std::string, int64_t>> knocked_out;

    // The new creature, or null at the cap (the object keeps its idle wandering).
    Creature* try_attach(ScannableObject& object);
    int active_count() const;
    std::vector<Creature*> threats() const;
    int repel(const eng::Vec3& origin, float radius, double seconds);
    // Each pulse of this scanner drives the creatures around it off (Scanner.pulse_emitted).
    void follow_pulses(Scanner& scanner);
    void hurt(double amount);
    std::map<std::string, int64_t> knock_out();
    bool is_night() const;

    void process(double dt) override;

private:
    friend struct AccessKey;

    std::vector<Creature*> _living() const;
    void _wake_at_ship();

    double _since_hit = 99.0;
};

}  // namespace tv
