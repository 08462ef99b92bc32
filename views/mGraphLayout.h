#ifndef TARNVALE_VIEWS_MGRAPHLAYOUT_H
#define TARNVALE_VIEWS_MGRAPHLAYOUT_H

#include <wx/string.h>

#include <cstddef>
#include <vector>

// The geometry of one paint of the speed graph, computed without drawing:
// grid rows, the axis, the segments of the speed line and the number shown.
// Pure; any thread.
//
// Every input draws something sensible: a panel too small for a grid step
// gets no grid rows, a scale of 0 or less no line, and a sample list longer
// than the number of values to show (after that number was lowered) shows
// its newest samples.
class mGraphLayout {
public:
    struct Settings {
        int width = 0;          // panel size in pixels
        int height = 0;
        int textArea = 0;       // the grid and the axis start at this x
        int scale = 0;          // kB/s at the top edge
        int howManyValues = 0;  // at most this many of the newest samples; < 1: all
    };

    struct Segment {
        int x1, y1, x2, y2;
    };

    // `samples` are the speeds in kB/s, oldest first. Samples above the
    // scale are replaced in `samples` by the last in-range value before them
    // (0 when there is none); the first sample shown is never replaced.
    static mGraphLayout Compute(const Settings &settings, std::vector<float> &samples);

    // The speed number: "%0.1f", always with a decimal point.
    static wxString NumberText(float kBs);

    // Horizontal grid lines at these y, from gridLeft to gridRight; the axis
    // runs from (axisX, 0) to (axisX, axisBottom).
    std::vector<int> gridRows;
    int gridLeft = 0;
    int gridRight = 0;
    int axisX = 0;
    int axisBottom = 0;

    std::vector<Segment> segments;
    size_t firstShown = 0;     // index in `samples` of the oldest sample shown
    bool hasSamples = false;   // false: "0.0" in the fixed blue
    float shownValue = 0.0f;   // the newest sample reached, after replacement

    // x of shown sample i (0 = firstShown) and y of a speed, as computed.
    int SampleX(size_t i) const { return x0 + 3 * (static_cast<int>(i) - skip); }
    int skip = 0; // samples pushed out to the left
    int x0 = 0;
};

#endif
