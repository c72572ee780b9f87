#include "engine/core/scene_tree.h"

#include <algorithm>

#include "engine/core/deferred.h"

namespace eng {

namespace {
SceneTree*& current_tree() {
    static SceneTree* tree = nullptr;
    return tree;
}

void collect_into(Node* node, std::vector<Node*>& out) {
    out.push_back(node);
    for (int i = 0; i < node->child_count(); ++i) collect_into(node->child(i), out);
}
}  // namespace

SceneTree::SceneTree() : _root(std::make_unique<Node>("root")) {
    _previous_current = current_tree();
    current_tree() = this;
    _root->_propagate_enter(this);
    _root->_propagate_ready();
}

SceneTree::~SceneTree() {
    _root->_propagate_exit();
    _pending_scene.reset();
    _root.reset();
    if (current_tree() == this) current_tree() = _previous_current;
}

SceneTree* SceneTree::current() { return current_tree(); }

void SceneTree::change_scene(std::unique_ptr<Node> scene) {
    _pending_scene = std::move(scene);
    _scene_change_pending = true;
}

Node* SceneTree::set_current_scene(std::unique_ptr<Node> scene) {
    if (Node* old = _current_scene.get()) _root->remove_child(old).reset();
    _current_scene = scene ? _root->add_child(std::move(scene)) : nullptr;
    return _current_scene.get();
}

std::vector<Node*> SceneTree::get_nodes_in_group(const std::string& group) const {
    std::vector<Node*> all, out;
    collect_into(_root.get(), all);
    for (Node* n : all)
        if (n->is_in_group(group)) out.push_back(n);
    return out;
}

Node* SceneTree::get_first_node_in_group(const std::string& group) const {
    auto nodes = get_nodes_in_group(group);
    return nodes.empty() ? nullptr : nodes.front();
}

void SceneTree::call_deferred(std::function<void()> fn) { eng::call_deferred(std::move(fn)); }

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

std::vector<Ref<Node>> SceneTree::_collect(bool physics) const {
    std::vector<Node*> all;
    collect_into(_root.get(), all);
    std::stable_sort(all.begin(), all.end(),
                     [](Node* a, Node* b) { return a->process_priority() < b->process_priority(); });
    std::vector<Ref<Node>> out;
    out.reserve(all.size());
    for (Node* n : all)
        if (physics ? n->is_physics_processing() : n->is_processing()) out.emplace_back(n);
    return out;
}

void SceneTree::dispatch_input(InputEvent& ev) {
    // Deepest and last nodes see input first, as on screen the topmost thing does.
    std::vector<Node*> all;
    collect_into(_root.get(), all);
    std::vector<Ref<Node>> order(all.rbegin(), all.rend());
    for (auto& ref : order) {
        Node* n = ref.get();
        if (!n || n->is_queued_for_deletion() || !n->is_processing_input() || !n->can_process()) continue;
        n->input(ev);
        if (ev.handled) return;
    }
    if (gui_input_handler && gui_input_handler(ev)) ev.handled = true;
    if (ev.handled) return;
    for (auto& ref : order) {
        Node* n = ref.get();
        if (!n || n->is_queued_for_deletion() || !n->is_processing_input() || !n->can_process()) continue;
        n->unhandled_input(ev);
        if (ev.handled) return;
    }
}

int SceneTree::step_physics(double dt) {
    const double tick = 1.0 / PHYSICS_TICKS_PER_SECOND;
    _physics_accumulator += dt;
    int ticks = 0;
    // A long stall runs at most eight ticks rather than spiralling.
    while (_physics_accumulator >= tick && ticks < 8) {
        _physics_accumulator -= tick;
        physics_tick();
        ++ticks;
    }
    if (ticks == 8) _physics_accumulator = std::min(_physics_accumulator, tick);
    return ticks;
}

void SceneTree::physics_tick() {
    const double tick = 1.0 / PHYSICS_TICKS_PER_SECOND;
    ++_physics_frames;
    physics_frame.emit();
    for (auto& hook : physics_hooks) hook(tick);
    for (auto& ref : _collect(true)) {
        Node* n = ref.get();
        if (!n || n->is_queued_for_deletion() || !n->can_process()) continue;
        n->physics_process(tick);
    }
}

void SceneTree::step_process(double dt) {
    ++_process_frames;
    process_frame.emit();
    for (auto& ref : _collect(false)) {
        Node* n = ref.get();
        if (!n || n->is_queued_for_deletion() || !n->can_process()) continue;
        n->process(dt);
    }
    // Timers fire after the nodes have processed, in creation order.
    auto timers = _timers;
    for (auto& t : timers) {
        if (_paused && !t->process_always) continue;
        t->time_left -= dt;
        if (t->time_left <= 0) {
            std::erase(_timers, t);
            t->timeout.emit();
        }
    }
    for (size_t i = 0; i < frame_hooks.size(); ++i) frame_hooks[i](dt);
}

void SceneTree::_queue_free(Node* node) { _free_queue.emplace_back(node); }

void SceneTree::flush_end_of_frame() {
    flush_deferred_calls();
    // Frees may queue further frees and deferred calls (exit_tree handlers): loop until quiet.
    for (int round = 0; round < 16 && (!_free_queue.empty()); ++round) {
        auto queue = std::move(_free_queue);
        _free_queue.clear();
        for (auto& ref : queue) {
            Node* n = ref.get();
            if (!n) continue;
            if (n == _root.get()) continue;
            if (Node* p = n->parent()) p->remove_child(n).reset();
        }
        flush_deferred_calls();
    }
    if (_scene_change_pending) {
        _scene_change_pending = false;
        set_current_scene(std::move(_pending_scene));
        flush_deferred_calls();
    }
}

void SceneTree::advance(double dt) {
    step_physics(dt);
    step_process(dt);
    flush_end_of_frame();
}

}  // namespace eng
