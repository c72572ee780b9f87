#pragma once
// The scene tree: root, current scene, pause, groups, one-shot timers, fixed physics ticks,
// end-of-frame work (deferred calls, frees, scene change) and quitting.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace eng {

class Tween;

class SceneTreeTimer : public Object {
public:
    double time_left = 0;
    bool process_always = true;
    Signal<> timeout;
};

class SceneTree {
public:
    static constexpr double PHYSICS_TICKS_PER_SECOND = 60.0;

    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // The most recently created tree that still exists (one per program; tests make their own).
    static SceneTree* current();

    Node* root() const { return _root.get(); }
    Node* current_scene() const { return _current_scene.get(); }
    // Replaces the current scene at the end of the frame; the old scene is freed then.
    void change_scene(std::unique_ptr<Node> scene);
    // Sets the current scene at once (start-up and tests).
    Node* set_current_scene(std::unique_ptr<Node> scene);

    bool paused() const { return _paused; }
    void set_paused(bool paused) { _paused = paused; }

    // Members in tree order.
    std::vector<Node*> get_nodes_in_group(const std::string& group) const;
    Node* get_first_node_in_group(const std::string& group) const;
    bool has_group(const std::string& group) const;

    void call_deferred(std::function<void()> fn);
    // A one-shot timer; it counts down while paused only when process_always.
    std::shared_ptr<SceneTreeTimer> create_timer(double seconds, bool process_always = true);

    uint64_t process_frames() const { return _process_frames; }
    uint64_t physics_frames() const { return _physics_frames; }

    void quit(int exit_code = 0);
    bool quit_requested() const { return _quit; }
    int exit_code() const { return _exit_code; }

    // The window was asked to close: the frame loop calls this. It quits at once while
    // auto_accept_quit is on; a service that must finish work first turns it off, listens to
    // close_requested and quits itself.
    void request_close() {
        close_requested.emit();
        if (auto_accept_quit) quit();
    }
    bool auto_accept_quit = true;
    Signal<> close_requested;
    // The application was sent to the background by the system (phones); the frame loop emits it.
    Signal<> application_paused;
    // The window lost the keyboard focus (another window took it); the frame loop emits it.
    Signal<> application_focus_out;

    // --- driven by the frame loop ---
    // Delivers an event: input() of every node (deepest and last first), then the interface
    // hook, then unhandled_input(). Stops where the event is marked handled.
    void dispatch_input(InputEvent& ev);
    // Runs the fixed physics ticks that dt owes (at 60 Hz) and returns how many ran.
    int step_physics(double dt);
    // One fixed tick.
    void physics_tick();
    // Per-frame processing: process_frame (tasks waiting for a frame resume), process() of every
    // node, timers, tweens, then the frame hooks.
    void step_process(double dt);
    // End of frame: deferred calls, queued frees, pending scene change.
    void flush_end_of_frame();
    // One whole frame without rendering: physics owed by dt, process, end of frame (tests).
    void advance(double dt);

    // The interface module registers its input handler here; true means it took the event.
    std::function<bool(InputEvent&)> gui_input_handler;
    // Called once a frame after process(), before the end-of-frame work (tweens, coroutines, ...).
    std::vector<std::function<void(double)>> frame_hooks;
    std::vector<std::function<void(double)>> physics_hooks;

    Signal<> process_frame;   // emitted at the start of each process step, paused or not
    Signal<> physics_frame;   // emitted at the start of each physics tick, paused or not
    Signal<Node*> node_added;
    Signal<Node*> node_removing;

    int tween_count() const { return int(_tweens.size()); }
    // Goes up whenever a node enters, leaves or moves among its siblings.
    uint64_t structure_version() const { return _structure_version; }

private:
    friend class Node;
    struct Group {
        std::unordered_set<Node*> members;
        mutable std::vector<Node*> ordered;
        mutable uint64_t ordered_at = 0;  // structure version the order was computed for
        mutable bool dirty = true;
    };
    using ProcessList = std::shared_ptr<const std::vector<Ref<Node>>>;

    void _queue_free(Node* node);
    void _structure_changed() { ++_structure_version; }
    void _group_add(const std::string& group, Node* node);
    void _group_remove(const std::string& group, Node* node);
    void _number_nodes() const;
    const std::vector<Node*>& _ordered(const Group& group) const;
    ProcessList _process_list();
    Tween* _add_tween(Node* node);
    void _process_tweens(double dt);
    void _drop_spent_tweens();
    void _free_queued();

    std::unique_ptr<Node> _root;
    Ref<Node> _current_scene;
    std::unique_ptr<Node> _pending_scene;
    bool _scene_change_pending = false;
    bool _paused = false;
    std::vector<std::shared_ptr<SceneTreeTimer>> _timers;
    std::vector<Ref<Node>> _free_queue;
    std::unordered_map<std::string, Group> _groups;
    uint64_t _structure_version = 1;
    mutable uint64_t _numbered_at = 0;
    ProcessList _processing;
    uint64_t _processing_at = 0;
    std::vector<std::unique_ptr<Tween>> _tweens;
    double _physics_accumulator = 0;
    uint64_t _process_frames = 0;
    uint64_t _physics_frames = 0;
    bool _quit = false;
    int _exit_code = 0;
};

}  // namespace eng
