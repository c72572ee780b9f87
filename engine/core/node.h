#pragma once
// Node: the unit of the scene tree. Owns its children in order; has a name, groups, metadata
// and a process mode; receives enter_tree / ready / process / physics_process / input /
// exit_tree calls from the tree it belongs to.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input_event.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace eng {

class SceneTree;
class Tween;
struct TaskState;
template <class T>
class Task;
namespace detail {
void run_task(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> frame);
}

enum class ProcessMode { Inherit, Pausable, WhenPaused, Always, Disabled };

// The engine classes that the per-frame walks over the whole tree look for (the world's drawing,
// the interface's layout and drawing). A node tells which of them it is through one virtual
// call: a dynamic_cast per node and class walks the type hierarchy and compares type names, and
// on a planet's thousands of nodes that was a quarter of the main thread's time.
enum NodeKind : uint32_t {
    NODE_KIND_3D = 1u << 0,
    NODE_KIND_VISUAL_3D = 1u << 1,
    NODE_KIND_CAMERA_3D = 1u << 2,
    NODE_KIND_WORLD_ENVIRONMENT = 1u << 3,
    NODE_KIND_SUB_VIEWPORT = 1u << 4,
    NODE_KIND_CANVAS_ITEM = 1u << 5,
    NODE_KIND_CONTROL = 1u << 6,
    NODE_KIND_CONTAINER = 1u << 7,
    NODE_KIND_CANVAS_LAYER = 1u << 8,
    NODE_KIND_GUI_VIEW = 1u << 9,
};

class Node : public Object {
public:
    Node();
    explicit Node(std::string name);
    ~Node() override;

    // --- name and hierarchy ---
    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }

    // Adds a child at the end (or at index) and returns it; enters the tree when this node is in one.
    Node* add_child(std::unique_ptr<Node> child, int index = -1);
    template <class T, class... A>
    T* add_new_child(A&&... args) {
        return static_cast<T*>(add_child(std::make_unique<T>(std::forward<A>(args)...)));
    }
    // Detaches a child (leaving the tree if it was in one) and gives it back to the caller.
    std::unique_ptr<Node> remove_child(Node* child);
    void move_child(Node* child, int index);
    void reparent(Node* new_parent);

    Node* parent() const { return _parent; }
    int child_count() const { return int(_children.size()); }
    Node* child(int index) const;
    std::vector<Node*> children() const;
    int index_in_parent() const;

    // "A/B/C" relative to this node, ".." for the parent; an absolute "/root/..." starts at the tree root.
    Node* get_node(std::string_view path) const;
    template <class T>
    T* get_node_as(std::string_view path) const { return dynamic_cast<T*>(get_node(path)); }
    // Name pattern with '*' and '?' wildcards; depth-first, in child order.
    Node* find_child(std::string_view pattern, bool recursive = true) const;
    template <class T>
    T* find_child_of_type(bool recursive = true) const;
    // Calls fn on this node and every descendant, depth-first, parents before children.
    void walk(const std::function<void(Node*)>& fn);
    bool is_ancestor_of(const Node* node) const;
    std::string path() const;

    // --- tree membership ---
    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }
    bool is_ready() const { return _ready_done; }
    // Frees this node at the end of the frame (immediately freed children go with it).
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_free; }

    // --- groups and metadata ---
    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool is_in_group(const std::string& group) const { return _groups.count(group) != 0; }
    const std::set<std::string>& groups() const { return _groups; }

    void set_meta(const std::string& key, Variant value) { _meta[key] = std::move(value); }
    Variant get_meta(const std::string& key, const Variant& def = Variant()) const;
    bool has_meta(const std::string& key) const { return _meta.count(key) != 0; }
    void remove_meta(const std::string& key) { _meta.erase(key); }

    // --- processing ---
    ProcessMode process_mode() const { return _process_mode; }
    void set_process_mode(ProcessMode mode) { _process_mode = mode; }
    // Whether the mode, resolved through the parents, lets the node run now (pause included).
    bool can_process() const;
    void set_process(bool on) { _process_on = on; }
    void set_physics_process(bool on) { _physics_on = on; }
    void set_process_input(bool on) { _input_on = on; }
    bool is_processing() const { return _process_on; }
    bool is_physics_processing() const { return _physics_on; }
    bool is_processing_input() const { return _input_on; }
    // Lower priorities process first; equal priorities keep tree order.
    int process_priority() const { return _priority; }
    void set_process_priority(int p);

    // --- tasks and tweens (engine/core/task.h, engine/core/tween.h) ---
    // Runs the task at once up to its first wait; the node owns it from then on.
    void start(Task<void> task);
    int task_count() const { return int(_tasks.size()); }
    // A tween bound to this node: it runs when the node may process and dies with it
    // (null only when no scene tree exists at all).
    Tween* create_tween();

    // The NodeKind bits of this node's class and of the classes it derives from.
    virtual uint32_t kinds() const { return 0; }

    // --- overridable calls ---
    virtual void enter_tree() {}
    virtual void ready() {}
    virtual void exit_tree() {}
    // The base ones do nothing, and the tree stops calling a node's once it has met them: most
    // nodes of a planet never process.
    virtual void process(double dt) { _process_empty = true; }
    virtual void physics_process(double dt) { _physics_empty = true; }
    virtual void input(InputEvent& ev) {}
    virtual void unhandled_input(InputEvent& ev) {}

    Signal<> tree_entered;
    Signal<> ready_signal;
    Signal<> tree_exiting;
    Signal<Node*> child_entered_tree;
    Signal<Node*> child_exiting_tree;

private:
    friend class SceneTree;
    friend void detail::run_task(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> frame);
    void _forget_task(TaskState* state);
    void _propagate_enter(SceneTree* tree);
    void _propagate_ready();
    void _propagate_exit();

    std::string _name;
    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    SceneTree* _tree = nullptr;
    bool _ready_done = false;
    bool _queued_free = false;
    std::set<std::string> _groups;
    std::map<std::string, Variant> _meta;
    ProcessMode _process_mode = ProcessMode::Inherit;
    bool _process_on = true;
    bool _physics_on = true;
    bool _process_empty = false;
    bool _physics_empty = false;
    bool _input_on = true;
    int _priority = 0;
    uint64_t _tree_order = 0;  // position in a depth-first walk, numbered by the tree on demand
    std::vector<std::shared_ptr<TaskState>> _tasks;
};

// dynamic_cast for the classes that have a NodeKind (their KIND).
template <class T>
T* node_cast(Node* n) {
    return n && (n->kinds() & T::KIND) ? static_cast<T*>(n) : nullptr;
}
template <class T>
const T* node_cast(const Node* n) {
    return n && (n->kinds() & T::KIND) ? static_cast<const T*>(n) : nullptr;
}

template <class T>
T* Node::find_child_of_type(bool recursive) const {
    for (auto& c : _children) {
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
        if (recursive)
            if (auto* t = c->find_child_of_type<T>(true)) return t;
    }
    return nullptr;
}

}  // namespace eng
