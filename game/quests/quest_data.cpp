/*
 * Turns a variant record into a QuestData, where a missing kind means collect and a missing amount
 * means 1; QuestManager::load_packaged skips records whose id is empty.
 */
#include "game/quests/quest_data.h"

namespace tv {

QuestData QuestData::from_variant(const eng::Variant& v) {
    QuestData q;
    q.id = eng::get_string(v, "id");
    q.title = eng::get_string(v, "title");
    q.description = eng::get_string(v, "description");
    q.kind = eng::get_string(v, "kind", "collect");
    q.target = eng::get_string(v, "target");
    q.amount = eng::get_int(v, "amount", 1);
    q.rewards = cost_from_variant(eng::get_dict(v, "rewards"));
    q.order = eng::get_int(v, "order", 0);
    q.daily = eng::get_bool(v, "daily", false);
    return q;
}

}  // namespace tv
