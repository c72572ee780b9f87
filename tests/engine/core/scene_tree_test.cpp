#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.h"

namespace {

using eng::Node;
using eng::ProcessMode;
using eng::SceneTree;

struct Recorder : Node {
    std::vector<std::string>* log;
    Recorder(std::string name, std::vector<std::string>* l) : Node(std::move(name)), log(l) {}
    void enter_tree() override { log->push_back("enter " + name()); }
    void ready() override { log->push_back("ready " + name()); }
    void exit_tree() override { log->push_back("exit " + name()); }
    void process(double) override { log->push_back("process " + name()); }
};

TEST(SceneTree, EnterTopDownReadyBottomUpExitChildrenFirst) {
    std::vector<std::string> log;
    SceneTree tree;
    auto a = std::make_unique<Recorder>("A", &log);
    a->add_new_child<Recorder>("B", &log);
    Node* raw = tree.root()->add_child(std::move(a));
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "ready B", "ready A"}));
    log.clear();
    tree.root()->remove_child(raw).reset();
    EXPECT_EQ(log, (std::vector<std::string>{"exit B", "exit A"}));
}

TEST(SceneTree, QueueFreeDuringProcessingSkipsTheFreedNode) {
    std::vector<std::string> log;
    SceneTree tree;
    struct Killer : Node {
        eng::Ref<Node> victim;
        void process(double) override {
            if (Node* v = victim.get()) v->queue_free();
        }
    };
    auto* killer = tree.root()->add_new_child<Killer>();
    auto* victim = tree.root()->add_new_child<Recorder>("V", &log);
    killer->victim = victim;
    eng::Ref<Node> watch(victim);
    tree.advance(1.0 / 60);
    EXPECT_FALSE(watch);
    EXPECT_EQ(std::count(log.begin(), log.end(), "process V"), 0);
}

}  // namespace
