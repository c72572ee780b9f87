#pragma once
// A drop-down: a button showing the selected item; a press opens the list over everything,
// and choosing an item selects it and emits item_selected with its index.
#include "engine/ui/button.h"

namespace eng {

class PopupList;

class OptionButton : public Button {
public:
    explicit OptionButton(std::string name = "OptionButton");
    ~OptionButton() override;
    std::vector<std::string> theme_types() const override { return {"OptionButton", "Button"}; }

    // An id of -1 takes the item's index.
    void add_item(std::string text, int id = -1);
    void clear();
    int item_count() const { return int(_items.size()); }
    std::string item_text(int index) const;
    int item_id(int index) const;
    int item_index(int id) const;
    void set_item_text(int index, std::string text);
    void set_item_disabled(int index, bool disabled);
    bool is_item_disabled(int index) const;
    int selected() const { return _selected; }
    int selected_id() const { return item_id(_selected); }
    // Selects without emitting item_selected; -1 selects nothing.
    void select(int index);
    Signal<int> item_selected;

    bool is_open() const;
    void show_popup();
    void close_popup();

    Vec2 get_minimum_size() const override;
    void draw() override;

protected:
    void activate() override;

private:
    friend class PopupList;
    struct Item {
        std::string text;
        int id;
        bool disabled = false;
    };
    void choose(int index);
    std::vector<Item> _items;
    int _selected = -1;
    PopupList* _popup = nullptr;
};

// The open list of a drop-down (drawn in the popup layer).
class PopupList : public Control {
public:
    explicit PopupList(OptionButton* owner);
    std::vector<std::string> theme_types() const override { return {"PopupMenu"}; }
    float item_height() const;
    int item_at(Vec2 local) const;
    Vec2 get_minimum_size() const override;
    void gui_input(InputEvent& ev) override;
    void draw() override;
    void on_mouse_exit() override;

private:
    OptionButton* _owner;
    int _hover = -1;
};

}  // namespace eng
