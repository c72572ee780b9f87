/*
 * Drives a tree of nodes through its frames: physics ticks, the process step with its timers and
 * tweens, then the end-of-frame work that runs deferred calls, swaps scenes and frees queued
 * nodes. The process list and the group orders are caches stamped with _structure_version, so a
 * change in the tree makes the next query rebuild them. Walks that call node handlers go through
 * Ref handles and test each for null, because a handler may free nodes still ahead in the list.
 */
#include "engine/core/scene_tree.h"

#include <algorithm>

#include "engine/core/deferred.h"
#include "engine/core/tween.h"

namespace eng {

namespace {
// Trees alive, oldest first; the newest is the current one.
std::vector<SceneTree*>& live_trees() {
    // A function-local static is built on first use, so even a tree created during static
    // initialisation finds the list ready.
    static std::vector<SceneTree*> trees;
    return trees;
}

void collect_into(Node* node, std::vector<Node*>& out) {
    out.push_back(node);
    for (int i = 0; i < node->child_count(); ++i) collect_into(node->child(i), out);
}

// A node queued for freeing, or below one, is done with: it no longer processes or takes input.
bool runs_now(const Node* node) {
    for (const Node* p = node; p; p = p->parent())
        if (p->is_queued_for_deletion()) return false;
    return node->can_process();
}
}  // namespace

SceneTree::SceneTree() : _root(std::make_unique<Node>("root")) {
    // Registered before the root enters, so code run by the enter and ready passes already gets
    // this tree from current().
    live_trees().push_back(this);
    _root->_propagate_enter(this);
    _root->_propagate_ready();
}

SceneTree::~SceneTree() {
    // Exit runs while the tweens, groups and nodes still exist. The tree unregisters last, so
    // current() can still return it during the teardown.
    _root->_propagate_exit();
    _tweens.clear();
    _pending_scene.reset();
    _root.reset();
    std::erase(live_trees(), this);
}

SceneTree* SceneTree::current() { return live_trees().empty() ? nullptr : live_trees().back(); }

void SceneTree::change_scene(std::unique_ptr<Node> scene) {
    _pending_scene = std::move(scene);
    // A separate flag, because a null scene is a valid request: it removes the old scene and puts
    // nothing in its place. A second request in the same frame replaces the first.
    _scene_change_pending = true;
}

Node* SceneTree::set_current_scene(std::unique_ptr<Node> scene) {
    if (Node* old = _current_scene.get(); old && old->parent()) old->parent()->remove_child(old).reset();
    // The new scene is already the current one while it enters the tree, so it can tell.
    Node* raw = scene.get();
    _current_scene = raw;
    if (scene) _root->add_child(std::move(scene));
    // Read back through the handle rather than from raw, since entering the tree may already have
    // replaced or freed the scene.
    return _current_scene.get();
}

// --- groups ---

void SceneTree::_group_add(const std::string& group, Node* node) {
    Group& g = _groups[group];
    if (g.members.insert(node).second) g.dirty = true;
}

void SceneTree::_group_remove(const std::string& group, Node* node) {
    auto it = _groups.find(group);
    if (it == _groups.end()) return;
    it->second.members.erase(node);
    it->second.dirty = true;
    // Empty groups are erased, so has_group() turns false and get_first_node_in_group() can call
    // front() without a check.
    if (it->second.members.empty()) _groups.erase(it);
}

// Numbers the nodes parent first with an explicit stack; children are pushed in reverse so that
// the first is popped first. A root with children A and B, where A has a child C, gives root 0, A
// 1, C 2, B 3.
void SceneTree::_number_nodes() const {
    uint64_t next = 0;
    std::vector<Node*> stack{_root.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->_tree_order = next++;
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it) stack.push_back(it->get());
    }
    _numbered_at = _structure_version;
}

const std::vector<Node*>& SceneTree::_ordered(const Group& g) const {
    if (g.dirty || g.ordered_at != _structure_version) {
        // The numbering serves all groups, so it is done once per structure version however many
        // groups are sorted.
        if (_numbered_at != _structure_version) _number_nodes();
        g.ordered.assign(g.members.begin(), g.members.end());
        std::sort(g.ordered.begin(), g.ordered.end(),
                  [](const Node* a, const Node* b) { return a->_tree_order < b->_tree_order; });
        g.dirty = false;
        g.ordered_at = _structure_version;
    }
    return g.ordered;
}

std::vector<Node*> SceneTree::get_nodes_in_group(const std::string& group) const {
    auto it = _groups.find(group);
    if (it == _groups.end()) return {};
    return _ordered(it->second);
}

Node* SceneTree::get_first_node_in_group(const std::string& group) const {
    auto it = _groups.find(group);
    if (it == _groups.end()) return nullptr;
    return _ordered(it->second).front();
}

bool SceneTree::has_group(const std::string& group) const { return _groups.count(group) != 0; }

// --- deferred work, timers, quitting ---

void SceneTree::call_deferred(std::function<void()> fn) { eng::call_deferred(std::move(fn)); }

// The tree drops its reference when the timer fires. A timer created in a node's process() is
// already in the list when that step reaches the timers, so it loses that step's dt at once.
std::shared_ptr<SceneTreeTimer> SceneTree::create_timer(double seconds, bool process_always) {
    auto timer = std::make_shared<SceneTreeTimer>();
    timer->time_left = seconds;
    timer->process_always = process_always;
    _timers.push_back(timer);
    return timer;
}

void SceneTree::quit(int exit_code) {
    _quit = true;
    _exit_code = exit_code;
}

// --- the frame ---

SceneTree::ProcessList SceneTree::_process_list() {
    // Lower priorities run first, and the stable sort keeps tree order among equals: nodes A, B, C
    // with priorities 0, 5, 0 run as A, C, B.
    if (!_processing || _processing_at != _structure_version) {
        std::vector<Node*> all;
        collect_into(_root.get(), all);
        auto by_priority = [](Node* a, Node* b) { return a->process_priority() < b->process_priority(); };
        if (!std::is_sorted(all.begin(), all.end(), by_priority))
            std::stable_sort(all.begin(), all.end(), by_priority);
        // A new list each time: a step that is walking the old one keeps it.
        _processing = std::make_shared<const std::vector<Ref<Node>>>(all.begin(), all.end());
        _processing_at = _structure_version;
    }
    return _processing;
}

void SceneTree::dispatch_input(InputEvent& ev) {
    // Deepest and last nodes see input first, as on screen the topmost thing does.
    std::vector<Node*> all;
    collect_into(_root.get(), all);
    std::vector<Ref<Node>> order(all.rbegin(), all.rend());
    for (auto& ref : order) {
        Node* n = ref.get();
        if (!n || !n->is_processing_input() || !runs_now(n)) continue;
        n->input(ev);
        if (ev.handled) return;
    }
    if (gui_input_handler && gui_input_handler(ev)) ev.handled = true;
    if (ev.handled) return;
    // The second pass reuses the same snapshot, so nodes added by input() handlers wait for the
    // next event.
    for (auto& ref : order) {
        Node* n = ref.get();
        if (!n || !n->is_processing_input() || !runs_now(n)) continue;
        n->unhandled_input(ev);
        if (ev.handled) return;
    }
}

int SceneTree::step_physics(double dt) {
    const double tick = 1.0 / PHYSICS_TICKS_PER_SECOND;
    // Time short of a whole tick carries over: a dt of 0.04 s runs two ticks and leaves about
    // 0.0067 s.
    _physics_accumulator += dt;
    int ticks = 0;
    // A long stall runs at most eight ticks rather than spiralling.
    while (_physics_accumulator >= tick && ticks < 8) {
        _physics_accumulator -= tick;
        physics_tick();
        ++ticks;
    }
    // At most one tick of backlog survives the cap: a dt of 1 s owes sixty, runs eight and keeps
    // one for the next call.
    if (ticks == 8) _physics_accumulator = std::min(_physics_accumulator, tick);
    return ticks;
}

void SceneTree::physics_tick() {
    const double tick = 1.0 / PHYSICS_TICKS_PER_SECOND;
    ++_physics_frames;
    physics_frame.emit();
    for (size_t i = 0; i < physics_hooks.size(); ++i) physics_hooks[i](tick);
    // Taken after the signal and the hooks, so nodes they add run in this tick; nodes added during
    // the walk wait for the next.
    ProcessList list = _process_list();
    for (const auto& ref : *list) {
        Node* n = ref.get();
        if (!n || n->_physics_empty || !n->is_physics_processing() || !runs_now(n)) continue;
        n->physics_process(tick);
    }
}

void SceneTree::step_process(double dt) {
    ++_process_frames;
    process_frame.emit();
    ProcessList list = _process_list();
    for (const auto& ref : *list) {
        Node* n = ref.get();
        if (!n || n->_process_empty || !n->is_processing() || !runs_now(n)) continue;
        n->process(dt);
    }
    // Timers fire after the nodes have processed, in creation order.
    auto timers = _timers;
    for (auto& t : timers) {
        if (_paused && !t->process_always) continue;
        t->time_left -= dt;
        if (t->time_left <= 0) {
            // Removed before the emission, so a handler already sees the timer gone from the tree;
            // the loop's copy of the list keeps it alive meanwhile.
            std::erase(_timers, t);
            t->timeout.emit();
        }
    }
    _process_tweens(dt);
    for (size_t i = 0; i < frame_hooks.size(); ++i) frame_hooks[i](dt);
}

void SceneTree::_queue_free(Node* node) { _free_queue.emplace_back(node); }

void SceneTree::_free_queued() {
    // Frees may queue further frees and deferred calls (exit_tree handlers): loop until quiet.
    for (int round = 0; round < 16 && !_free_queue.empty(); ++round) {
        // Moved out so that frees requested during this round go into a fresh queue instead of the
        // one being walked.
        auto queue = std::move(_free_queue);
        _free_queue.clear();
        for (auto& ref : queue) {
            Node* n = ref.get();
            // The handle is null when the node went earlier, queued twice or freed with its
            // parent. The root is never freed this way.
            if (!n || n == _root.get()) continue;
            if (Node* p = n->parent()) p->remove_child(n).reset();
        }
        flush_deferred_calls();
    }
}

void SceneTree::flush_end_of_frame() {
    // Runs first, so a scene change requested by a deferred call still happens this frame.
    flush_deferred_calls();
    if (_scene_change_pending) {
        // Cleared before the swap, so a change requested while the new scene enters stays pending
        // for the next frame's end.
        _scene_change_pending = false;
        set_current_scene(std::move(_pending_scene));
        flush_deferred_calls();
    }
    _free_queued();
    _drop_spent_tweens();
}

void SceneTree::advance(double dt) {
    step_physics(dt);
    step_process(dt);
    flush_end_of_frame();
}

// --- tweens ---

Tween* Node::create_tween() {
    // A node outside any tree uses the current one; the result is null when no tree exists.
    SceneTree* t = _tree ? _tree : SceneTree::current();
    return t ? t->_add_tween(this) : nullptr;
}

Tween* SceneTree::_add_tween(Node* node) {
    _tweens.push_back(std::unique_ptr<Tween>(new Tween(node)));
    return _tweens.back().get();
}

void SceneTree::_process_tweens(double dt) {
    // Tweens created meanwhile (by callbacks) start with the next frame.
    const size_t count = _tweens.size();
    // Callbacks may append and reallocate the vector, hence indices; spent tweens are erased only
    // after the loop, which keeps them valid.
    for (size_t i = 0; i < count; ++i) {
        Tween* tween = _tweens[i].get();
        Node* node = tween->node();
        if (node && runs_now(node)) tween->step(dt);
    }
    _drop_spent_tweens();
}

void SceneTree::_drop_spent_tweens() {
    std::erase_if(_tweens, [](const std::unique_ptr<Tween>& t) { return !t->is_valid(); });
}

}  // namespace eng
