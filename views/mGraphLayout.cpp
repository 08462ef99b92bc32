#include "views/mGraphLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// y of a speed: the product in single precision, truncated toward zero. A
// first sample far above the scale lies above the panel; the clamp only
// keeps the conversion defined.
int SpeedY(int height, float yscale, float value) {
    float product = yscale * value;
    product = std::max(-1.0e7f, std::min(1.0e7f, product));
    return height - static_cast<int>(std::trunc(product));
}

} // namespace

mGraphLayout mGraphLayout::Compute(const Settings &settings, std::vector<float> &samples) {
    mGraphLayout layout;
    const int w = settings.width;
    const int h = settings.height;

    layout.gridLeft = settings.textArea;
    layout.gridRight = w - 3;
    const int step = h / 5;
    if (step > 0) // below 5 pixels there is no step: no rows instead of endless ones
        for (int k = 1; k * step <= h; ++k)
            layout.gridRows.push_back(h - k * step);
    layout.axisX = settings.textArea;
    layout.axisBottom = h;

    if (samples.empty())
        return layout;
    layout.hasSamples = true;

    const size_t total = samples.size();
    const size_t count = settings.howManyValues > 0 ? std::min(total, size_t(settings.howManyValues)) : total;
    layout.firstShown = total - count;

    // Each sample takes 3 pixels; the newest lands at w - 3 when all fit,
    // otherwise the oldest are pushed out to the left of the text area.
    const int need = static_cast<int>(count) * 3;
    const int plot = w - settings.textArea - 5;
    if (plot > need) {
        layout.skip = 0;
        layout.x0 = w - need;
    } else {
        layout.skip = (need - plot) / 3;
        layout.x0 = settings.textArea + 5;
    }

    float *shown = &samples[layout.firstShown];
    if (settings.scale <= 0) { // no vertical scale: nothing to plot against
        layout.shownValue = shown[count - 1];
        return layout;
    }

    const float yscale = static_cast<float>(h) / static_cast<float>(settings.scale);
    int prevX = layout.SampleX(0);
    int prevY = SpeedY(h, yscale, shown[0]);
    float lastInRange = 0.0f;
    size_t reached = 0;
    for (size_t i = 1; i < count; ++i) {
        if (static_cast<double>(shown[i]) > static_cast<double>(settings.scale))
            shown[i] = lastInRange;
        else
            lastInRange = shown[i];
        const int x = layout.SampleX(i);
        const int y = SpeedY(h, yscale, shown[i]);
        if (static_cast<int>(i) >= layout.skip)
            layout.segments.push_back({prevX, prevY, x, y});
        prevX = x;
        prevY = y;
        reached = i;
        if (x >= w)
            break;
    }
    layout.shownValue = shown[reached];
    return layout;
}

wxString mGraphLayout::NumberText(float kBs) {
    wxString text = wxString::Format("%0.1f", kBs);
    text.Replace(",", ".");
    return text;
}
