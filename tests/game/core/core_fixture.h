#pragma once
// A scene tree with GameManager and SaveManager under its root, a fresh user data directory per
// test, and a stand-in planet scene that tests load or unload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "tests/support/test_support.h"

namespace tvtest {

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _previous_user_dir = std::getenv("TV_USER_DIR");
        setenv("TV_USER_DIR", make_temp_dir("core").c_str(), 1);
        gm = tree.root()->add_new_child<tv::GameManager>();
        save = tree.root()->add_new_child<tv::SaveManager>();
    }
    void TearDown() override { setenv("TV_USER_DIR", _previous_user_dir.c_str(), 1); }

    // The planet scene that saving needs.
    eng::Node* load_planet() {
        eng::Node* world = tree.set_current_scene(std::make_unique<eng::Node>("World"));
        gm->world = world;
        return world;
    }
    std::string path(const std::string& name) const { return eng::fs::user_path(name); }
    std::string read(const std::string& name) const {
        std::string text;
        eng::fs::read_text(path(name), text);
        return text;
    }
    eng::Variant read_json(const std::string& name) const { return eng::parse_json(read(name)); }
    void write(const std::string& name, const std::string& text) const { eng::fs::write_text(path(name), text); }

    eng::SceneTree tree;
    tv::GameManager* gm = nullptr;
    tv::SaveManager* save = nullptr;

private:
    std::string _previous_user_dir;
};

}  // namespace tvtest
