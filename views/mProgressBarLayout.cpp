#include "views/mProgressBarLayout.h"

#include <algorithm>

std::vector<mProgressBarLayout::Block> mProgressBarLayout::Compute(int width, int height, int parts,
                                                                   const int *values) {
    std::vector<Block> blocks;
    const int n = values ? std::max(0, std::min(parts, int(MAX_PARTS))) : 0;
    if (n == 0)
        return blocks;
    const int iw = std::max(0, width - 2);
    const int ih = std::max(0, height - 2);
    const int share = 100 / n;   // percentage points of one part
    const int unit = iw / 100;   // pixels of one point
    const int slot = share * unit;
    for (int i = 0; i < n; ++i) {
        const int x = i * slot + 1;
        long long w;
        if (i < n - 1) {
            w = static_cast<long long>(unit) * values[i];
        } else {
            // The last slot reaches the right inner edge and is full at its
            // own share.
            w = static_cast<long long>(iw - i * slot) * values[i] / (100 - share * i);
        }
        const int room = std::max(0, iw - (x - 1));
        w = std::max(0LL, std::min(w, static_cast<long long>(room)));
        blocks.push_back({x, 1, static_cast<int>(w), ih, i % 3});
    }
    return blocks;
}
