#ifndef TARNVALE_VIEWS_MPROGRESSBARLAYOUT_H
#define TARNVALE_VIEWS_MPROGRESSBARLAYOUT_H

#include "model/mConstants.h"

#include <vector>

// The blocks of the segmented progress bar, computed without drawing. Pure;
// any thread. The part count is clamped to 0..32, sizes below the frame to
// an empty inner area, and every block stays inside the inner area with a
// width of 0 or more, whatever the values.
class mProgressBarLayout {
public:
    struct Block {
        int x, y, width, height;
        int colour; // part index mod 3: 0 light blue, 1 red, 2 yellow
    };

    // Panel size w x h; n parts with their values in percentage points of
    // the whole file (n values are read; null reads none).
    static std::vector<Block> Compute(int width, int height, int parts, const int *values);
};

#endif
