#pragma once
// CodexMosaic: lays the codex cards on a grid of one to four equal columns. Each child declares
// its spans with the metadata "sx" (columns) and "sy" (rows), default 1; with a single column
// every card is 1 x 1. Cards go, in child order, to the first free place searched row by row from
// the top, so later small cards fill the holes left by earlier large ones.
#include "engine/ui/container.h"

namespace tv {

class CodexMosaic : public eng::Container {
public:
    CodexMosaic();

    int min_col = 200;  // narrowest column that still counts; also the mosaic's minimum width
    int gap = 12;       // between columns and between rows
    int row_h = 232;    // row height with two columns or more (one column: row_h + 40)

    int columns_for(float width) const;

    eng::Vec2 get_minimum_size() const override { return {float(min_col), _min_h}; }

protected:
    void sort_children() override;

private:
    friend struct AccessKey;
    // Places the children in the current width; the minimum height follows (written only when it
    // changes, so that writing it starts no further layout).
    void _layout();

    float _min_h = 0;
};

}  // namespace tv
