// node_cast answers as dynamic_cast does for every class that has a kind, through derived
// classes too: a class that forgot to add its base's kinds would drop out of the world's or the
// interface's walks without a word.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/sub_viewport.h"
#include "engine/scene/world_environment.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/container.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"

namespace eng {
namespace {

// Compares the pointers themselves, not just whether the cast succeeded, so a wrong address fails
// like a wrong null. The mutable and the const form must both agree with dynamic_cast.
template <class T>
bool same_answer(Node* n) {
    const Node* c = n;
    return node_cast<T>(n) == dynamic_cast<T*>(n) && node_cast<T>(c) == dynamic_cast<const T*>(c);
}

// Puts one node to ten target classes, so a sample must be refused by the classes it is not as
// well as accepted by its own bases. The chain stops at the first disagreement: a failure names
// the sample, not the target.
bool all_answers_agree(Node* n) {
    return same_answer<Node3D>(n) && same_answer<VisualInstance3D>(n) && same_answer<Camera3D>(n) &&
           same_answer<WorldEnvironment>(n) && same_answer<SubViewport>(n) && same_answer<CanvasItem>(n) &&
           same_answer<Control>(n) && same_answer<Container>(n) && same_answer<CanvasLayer>(n) &&
           same_answer<GuiView>(n);
}

TEST(NodeKind, NodeCastAgreesWithDynamicCast) {
    struct Case {
        std::string name;
        // A factory, because the vector copies its elements out of the initializer list and a
        // unique_ptr cannot be copied.
        std::function<std::unique_ptr<Node>()> make;
    };
    const std::vector<Case> cases = {
        {"Node", [] { return std::make_unique<Node>(); }},
        {"Node3D", [] { return std::make_unique<Node3D>(); }},
        {"MeshInstance3D", [] { return std::make_unique<MeshInstance3D>(); }},
        {"Camera3D", [] { return std::make_unique<Camera3D>(); }},
        {"WorldEnvironment", [] { return std::make_unique<WorldEnvironment>(); }},
        {"SubViewport", [] { return std::make_unique<SubViewport>(); }},
        {"CanvasLayer", [] { return std::make_unique<CanvasLayer>(); }},
        {"Label", [] { return std::make_unique<Label>(); }},
        {"VBoxContainer", [] { return std::make_unique<VBoxContainer>(); }},
        {"ColorRect", [] { return std::make_unique<ColorRect>(); }},
        {"GuiView", [] { return std::make_unique<GuiView>(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Node> n = c.make();
        EXPECT_TRUE(all_answers_agree(n.get())) << c.name;
    }
    // The cast gives the null pointer a node type for node_cast to take. Null in must give null
    // out, as with dynamic_cast.
    EXPECT_EQ(node_cast<Control>(static_cast<Node*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace eng
