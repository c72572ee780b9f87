/*
 * Keeps a tree of owned nodes and carries entry, readiness and exit through it. Adding a child to
 * a node inside a tree runs two passes over the new subtree: entry goes parents first, then
 * readiness goes children first. Removal runs exit children first and only then detaches the node.
 * The signals and virtual calls on the way may change or destroy nodes, so the passes hold a Ref
 * to the current node and ask it before going on.
 */
#include "engine/core/node.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"

namespace eng {

namespace {
// Matches greedily and remembers only the last star; on a mismatch that star swallows one more
// character and matching resumes behind it. With "a*c" and "abcc" the star first takes nothing,
// then "b", then "bc", after which the final "c" ends both strings.
bool wildcard_match(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
}  // namespace

Node::Node() : _name("Node") {}
Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() {
    // From here on the node counts as gone: its Refs are null and its connections are dead, so
    // nothing torn down below (task frames, children) can call back into it.
    expire_life();
    // Moved to a local first, so code that runs while the task frames are destroyed finds _tasks
    // already empty.
    auto tasks = std::move(_tasks);
    tasks.clear();
    // Children go last to first, like a tree being taken down.
    while (!_children.empty()) _children.pop_back();
}

Node* Node::add_child(std::unique_ptr<Node> child, int index) {
    if (!child) return nullptr;
    if (child->_parent) {
        log_error("add_child: the node already has a parent");
        return nullptr;
    }
    Node* raw = child.get();
    raw->_parent = this;
    if (index < 0 || index >= int(_children.size()))
        _children.push_back(std::move(child));
    else
        _children.insert(_children.begin() + index, std::move(child));
    if (_tree) {
        // Handlers run during entry may destroy the child, so the guard is asked before each later
        // step. Readiness starts only once the whole subtree has entered.
        Ref<Node> guard(raw);
        raw->_propagate_enter(_tree);
        if (guard) child_entered_tree.emit(raw);
        if (guard) raw->_propagate_ready();
    }
    return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(), [&](auto& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    if (_tree) {
        // The exit calls come before the child is unlinked, so its handlers can still use their
        // parent and path.
        child_exiting_tree.emit(child);
        child->_propagate_exit();
    }
    // Exit handlers may have reordered the children: find it again.
    it = std::find_if(_children.begin(), _children.end(), [&](auto& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    owned->_parent = nullptr;
    return owned;
}

void Node::move_child(Node* child, int index) {
    auto it = std::find_if(_children.begin(), _children.end(), [&](auto& c) { return c.get() == child; });
    if (it == _children.end()) return;
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    // The size is already one smaller here: with four children, index 9 becomes 3, the last place.
    // A negative index means the front, unlike in add_child, where it appends.
    index = std::clamp(index, 0, int(_children.size()));
    _children.insert(_children.begin() + index, std::move(owned));
    if (_tree) _tree->_structure_changed();
}

void Node::reparent(Node* new_parent) {
    if (!_parent || !new_parent || new_parent == _parent) return;
    if (new_parent == this || is_ancestor_of(new_parent)) {
        log_error("reparent: a node cannot go under itself or one of its descendants");
        return;
    }
    // Within a tree this is a full exit and entry, but ready() does not run again because
    // _ready_done stays set. If exit handlers have already taken the node away, remove_child gives
    // null and add_child ignores it.
    auto self = _parent->remove_child(this);
    new_parent->add_child(std::move(self));
}

Node* Node::child(int index) const {
    // Negative indices count from the end: with three children, -1 becomes 2, while -4 becomes -1
    // and gives null.
    if (index < 0) index += int(_children.size());
    if (index < 0 || index >= int(_children.size())) return nullptr;
    return _children[index].get();
}

std::vector<Node*> Node::children() const {
    std::vector<Node*> out;
    out.reserve(_children.size());
    for (auto& c : _children) out.push_back(c.get());
    return out;
}

int Node::index_in_parent() const {
    if (!_parent) return -1;
    for (size_t i = 0; i < _parent->_children.size(); ++i)
        if (_parent->_children[i].get() == this) return int(i);
    return -1;
}

// Walks the path one part at a time; an empty path gives the node itself, and ".." above the
// topmost node gives null. Among siblings with the same name the first one wins.
Node* Node::get_node(std::string_view path) const {
    const Node* at = this;
    if (!path.empty() && path[0] == '/') {
        if (!_tree) return nullptr;
        at = nullptr;
        path.remove_prefix(1);
        // "/root" names the tree root itself.
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        if (first != _tree->root()->name()) return nullptr;
        at = _tree->root();
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Skipping empty parts makes "A//B" and "A/B/" mean the same as "A/B".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at->_parent;
            continue;
        }
        const Node* next = nullptr;
        for (auto& c : at->_children)
            if (c->_name == part) {
                next = c.get();
                break;
            }
        at = next;
    }
    return const_cast<Node*>(at);
}

Node* Node::find_child(std::string_view pattern, bool recursive) const {
    for (auto& c : _children) {
        if (wildcard_match(pattern, c->_name)) return c.get();
        if (recursive)
            if (Node* found = c->find_child(pattern, true)) return found;
    }
    return nullptr;
}

void Node::walk(const std::function<void(Node*)>& fn) {
    fn(this);
    // The size is read again at each step, so children that fn appends are visited too.
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->walk(fn);
}

// A node does not count as its own ancestor, which is why reparent tests for itself separately.
bool Node::is_ancestor_of(const Node* node) const {
    for (const Node* p = node ? node->_parent : nullptr; p; p = p->_parent)
        if (p == this) return true;
    return false;
}

// Built from the topmost parent down, so a detached subtree also yields a path with a leading
// slash, starting at its own top node.
std::string Node::path() const {
    if (!_parent) return "/" + _name;
    return _parent->path() + "/" + _name;
}

void Node::queue_free() {
    if (_queued_free) return;
    _queued_free = true;
    if (_tree) {
        _tree->_queue_free(this);
    } else if (_parent) {
        // The deferred call may run after the node has been destroyed or detached, hence the weak
        // handle and the second look at the parent.
        Ref<Node> self(this);
        call_deferred([self] {
            if (Node* n = self.get(); n && n->_parent) n->_parent->remove_child(n).reset();
        });
    }
    // A node without a parent belongs to whoever holds it; it is only marked.
}

void Node::add_to_group(const std::string& group) {
    // Outside a tree the group is only remembered; _propagate_enter registers it later. A repeated
    // add inserts nothing, so the tree is not told twice.
    if (_groups.insert(group).second && _tree) _tree->_group_add(group, this);
}

void Node::remove_from_group(const std::string& group) {
    if (_groups.erase(group) && _tree) _tree->_group_remove(group, this);
}

void Node::set_process_priority(int p) {
    if (p == _priority) return;
    _priority = p;
    if (_tree) _tree->_structure_changed();
}

Variant Node::get_meta(const std::string& key, const Variant& def) const {
    auto it = _meta.find(key);
    return it == _meta.end() ? def : it->second;
}

// The nearest mode other than Inherit, starting at the node itself, decides: an Always node under
// a Disabled parent still runs. If the whole chain inherits, the node behaves as Pausable.
bool Node::can_process() const {
    if (!_tree) return false;
    const Node* n = this;
    ProcessMode mode = ProcessMode::Inherit;
    while (n) {
        if (n->_process_mode != ProcessMode::Inherit) {
            mode = n->_process_mode;
            break;
        }
        n = n->_parent;
    }
    switch (mode) {
        case ProcessMode::Disabled: return false;
        case ProcessMode::Always: return true;
        case ProcessMode::WhenPaused: return _tree->paused();
        case ProcessMode::Inherit:
        case ProcessMode::Pausable: return !_tree->paused();
    }
    return true;
}

void Node::_propagate_enter(SceneTree* tree) {
    Ref<Node> self(this);
    _tree = tree;
    tree->_structure_changed();
    for (const auto& g : _groups) tree->_group_add(g, this);
    enter_tree();
    if (!self) return;
    tree_entered.emit();
    if (!self) return;
    tree->node_added.emit(this);
    for (size_t i = 0; self && i < _children.size(); ++i) {
        Node* c = _children[i].get();
        // A child that a handler added during this entry has already entered through add_child,
        // since _tree was set before the handlers ran; it must not enter twice.
        if (!c->_tree) c->_propagate_enter(tree);
    }
}

void Node::_propagate_ready() {
    Ref<Node> self(this);
    for (size_t i = 0; self && i < _children.size(); ++i) _children[i]->_propagate_ready();
    if (!self || _ready_done || !_tree) return;
    // Set before the call, so a pass started from within ready() cannot run it a second time. It
    // also lets this pass skip children that add_child has already made ready.
    _ready_done = true;
    ready();
    if (self) ready_signal.emit();
}

// Goes last child to first, checking the index again because handlers may shrink the list. _tree
// is cleared at the very end, so exit_tree() and the signals can still reach the tree.
void Node::_propagate_exit() {
    Ref<Node> self(this);
    for (size_t i = _children.size(); self && i-- > 0;) {
        if (i < _children.size()) _children[i]->_propagate_exit();
    }
    if (!self || !_tree) return;
    tree_exiting.emit();
    if (!self) return;
    exit_tree();
    if (!self) return;
    _tree->node_removing.emit(this);
    if (!self || !_tree) return;
    for (const auto& g : _groups) _tree->_group_remove(g, this);
    _tree->_structure_changed();
    _tree = nullptr;
}

}  // namespace eng
