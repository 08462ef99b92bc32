// The speed graph: its geometry against worked examples, the inputs that
// once hung it or divided by zero, one drawn bitmap checked by its pixels,
// and showing and hiding with the splitter below it.
#include "ViewTestSupport.h"

#include "views/mGraphLayout.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/splitter.h>

#include <vector>

namespace {

mGraphLayout::Settings Settings(int w, int h, int textArea, int scale, int howMany) {
    mGraphLayout::Settings s;
    s.width = w;
    s.height = h;
    s.textArea = textArea;
    s.scale = scale;
    s.howManyValues = howMany;
    return s;
}

std::vector<float> Ramp(int n) {
    std::vector<float> samples;
    for (int i = 0; i < n; ++i)
        samples.push_back(float(i % 100));
    return samples;
}

wxColour Pixel(const wxImage &image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace

TEST(GraphLayout, GridRowsFollowTheHeight) {
    std::vector<float> none;
    EXPECT_EQ(mGraphLayout::Compute(Settings(400, 48, 80, 200, 300), none).gridRows,
              (std::vector<int>{39, 30, 21, 12, 3}));
    const mGraphLayout layout = mGraphLayout::Compute(Settings(400, 50, 80, 200, 300), none);
    EXPECT_EQ(layout.gridRows, (std::vector<int>{40, 30, 20, 10, 0}));
    EXPECT_EQ(layout.gridLeft, 80);
    EXPECT_EQ(layout.gridRight, 397);
    EXPECT_EQ(layout.axisX, 80);
    EXPECT_EQ(layout.axisBottom, 50);
    EXPECT_FALSE(layout.hasSamples);
    EXPECT_TRUE(layout.segments.empty());
}

TEST(GraphLayout, FewSamplesEndAtTheRightOfTheGrid) {
    std::vector<float> one = {12.5f};
    mGraphLayout layout = mGraphLayout::Compute(Settings(400, 48, 80, 200, 300), one);
    EXPECT_TRUE(layout.segments.empty());
    EXPECT_FLOAT_EQ(layout.shownValue, 12.5f);
    EXPECT_EQ(mGraphLayout::NumberText(layout.shownValue), "12.5");

    std::vector<float> ten(10, 100.0f);
    layout = mGraphLayout::Compute(Settings(400, 48, 80, 200, 300), ten);
    EXPECT_EQ(layout.SampleX(0), 400 - 3 * 10);
    EXPECT_EQ(layout.SampleX(9), 397);
    ASSERT_EQ(layout.segments.size(), 9u);
    EXPECT_EQ(layout.segments.back().x2, 397);
    EXPECT_EQ(layout.segments.back().y2, 48 - 24);
}

TEST(GraphLayout, TheOldestSamplesArePushedOutToTheLeft) {
    std::vector<float> samples = Ramp(300);
    const mGraphLayout layout = mGraphLayout::Compute(Settings(400, 48, 80, 200, 300), samples);
    EXPECT_EQ(layout.skip, 195);
    EXPECT_EQ(layout.x0, 85);
    ASSERT_EQ(layout.segments.size(), 300u - 195u);
    EXPECT_EQ(layout.segments.front().x1, 82);  // sample 194
    EXPECT_EQ(layout.segments.front().x2, 85);  // sample 195
    EXPECT_EQ(layout.segments.back().x2, 397);  // sample 299
    EXPECT_FLOAT_EQ(layout.shownValue, 99.0f);
}

TEST(GraphLayout, ValuesAboveTheScaleTakeTheLastValueInRange) {
    std::vector<float> samples = {50, 250, 120, 300};
    mGraphLayout layout = mGraphLayout::Compute(Settings(400, 48, 80, 200, 300), samples);
    EXPECT_EQ(samples, (std::vector<float>{50, 0, 120, 120}));
    ASSERT_EQ(layout.segments.size(), 3u);
    EXPECT_EQ(layout.segments[0].y2, 48); // drawn at the bottom
    EXPECT_EQ(layout.segments[2].y2, 48 - int(0.24f * 120.0f));
    EXPECT_EQ(mGraphLayout::NumberText(layout.shownValue), "120.0");

    // The scale itself is in range, and a first sample is never replaced.
    samples = {500, 200, 300};
    layout = mGraphLayout::Compute(Settings(400, 48, 80, 200, 300), samples);
    EXPECT_EQ(samples, (std::vector<float>{500, 200, 200}));
    EXPECT_EQ(layout.segments[0].y1, 48 - 120); // above the top edge
    EXPECT_EQ(layout.segments[0].y2, 0);
}

// Inputs the settings dialog does not offer but a hand-edited or older
// configuration, or a lowered sample count, can bring.
TEST(GraphLayout, OddSizesScalesAndCountsDrawSensibly) {
    // Too low for a grid step: no rows instead of an endless loop.
    std::vector<float> samples = Ramp(50);
    mGraphLayout layout = mGraphLayout::Compute(Settings(400, 4, 80, 200, 300), samples);
    EXPECT_TRUE(layout.gridRows.empty());
    EXPECT_EQ(layout.segments.size(), 49u);

    // Narrower than the text area: nothing to plot, but the newest value.
    layout = mGraphLayout::Compute(Settings(30, 48, 80, 200, 300), samples);
    EXPECT_TRUE(layout.segments.empty());
    EXPECT_FLOAT_EQ(layout.shownValue, 49.0f);
    layout = mGraphLayout::Compute(Settings(0, 0, 80, 200, 300), samples);
    EXPECT_TRUE(layout.segments.empty());
    EXPECT_TRUE(layout.gridRows.empty());

    // A scale of 0: no line against it, no sample changed.
    const std::vector<float> before = {5, 300, 7};
    samples = before;
    layout = mGraphLayout::Compute(Settings(400, 48, 80, 0, 300), samples);
    EXPECT_TRUE(layout.segments.empty());
    EXPECT_EQ(samples, before);
    EXPECT_FLOAT_EQ(layout.shownValue, 7.0f);
    layout = mGraphLayout::Compute(Settings(400, 48, 80, -5, 300), samples);
    EXPECT_TRUE(layout.segments.empty());

    // More samples than values to show: the newest ones, ending at w - 3.
    samples = Ramp(300);
    layout = mGraphLayout::Compute(Settings(400, 48, 80, 200, 50), samples);
    EXPECT_EQ(layout.firstShown, 250u);
    ASSERT_EQ(layout.segments.size(), 49u);
    EXPECT_EQ(layout.segments.back().x2, 397);
    EXPECT_EQ(layout.SampleX(0), 400 - 150);
    EXPECT_FLOAT_EQ(layout.shownValue, 99.0f); // sample 299, the newest
}

TEST(GraphPoints, AddingASampleKeepsTheNewestOnes) {
    mGraphPoints points;
    points.DeleteContents(true);
    for (int i = 0; i < 10; ++i)
        mAddGraphSample(points, float(i), 300);
    EXPECT_EQ(points.GetCount(), 10u);
    mAddGraphSample(points, 10.0f, 4); // the count was lowered
    ASSERT_EQ(points.GetCount(), 4u);
    EXPECT_FLOAT_EQ(*points.GetFirst()->GetData(), 7.0f);
    EXPECT_FLOAT_EQ(*points.GetLast()->GetData(), 10.0f);
    mAddGraphSample(points, 11.0f, 0);
    EXPECT_EQ(points.GetCount(), 1u);
}

TEST(Graph, DrawsGridAxisLineAndNumber) {
    TestWindow window;
    window.options.graphShow = true;
    window.options.graphScale = 20;
    window.options.graphTextArea = 80;
    window.options.graphLineWidth = 3;
    window.options.graphBackgroundColor = mColour(0, 0, 0);
    window.options.graphGridColor = mColour(0, 255, 0);
    window.options.graphLineColor = mColour(255, 0, 0);
    window.options.graphFontColor = mColour(255, 255, 255);
    for (int i = 0; i < 20; ++i)
        mAddGraphSample(window.points, 10.0f, 300);
    wxBitmap bitmap(400, 48, 24);
    {
        wxMemoryDC dc(bitmap);
        window.Graph()->Draw(dc, wxSize(400, 48));
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(Pixel(image, 200, 39), wxColour(0, 255, 0)); // a grid row
    EXPECT_EQ(Pixel(image, 200, 12), wxColour(0, 255, 0));
    EXPECT_EQ(Pixel(image, 80, 44), wxColour(0, 255, 0));  // the axis
    EXPECT_EQ(Pixel(image, 370, 24), wxColour(255, 0, 0)); // the line at 10 of 20
    EXPECT_EQ(Pixel(image, 200, 24), wxColour(0, 0, 0));   // left of the history
    EXPECT_EQ(Pixel(image, 200, 44), wxColour(0, 0, 0));
}

TEST(Graph, AnEmptyHistoryShowsZeroInBlue) {
    TestWindow window;
    window.options.graphShow = true;
    window.options.graphBackgroundColor = mColour(0, 0, 0);
    window.options.graphFontColor = mColour(255, 0, 0);
    wxBitmap bitmap(400, 48, 24);
    {
        wxMemoryDC dc(bitmap);
        window.Graph()->Draw(dc, wxSize(400, 48));
    }
    const wxImage image = bitmap.ConvertToImage();
    int blue = 0, red = 0;
    for (int y = 5; y < 48; ++y)
        for (int x = 5; x < 75; ++x) {
            const wxColour c = Pixel(image, x, y);
            blue += c.Blue() > 150 && c.Red() < 60 && c.Green() < 60;
            red += c.Red() > 150;
        }
    EXPECT_GT(blue, 20);
    EXPECT_EQ(red, 0);
}

TEST(Graph, DrawsNothingWhileSwitchedOffOrUnconnected) {
    TestWindow window;
    window.options.graphShow = false;
    mAddGraphSample(window.points, 10.0f, 300);
    for (bool connected : {true, false}) {
        if (!connected) {
            window.options.graphShow = true;
            window.Graph()->SetContext(nullptr);
        }
        wxBitmap bitmap(100, 48, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            window.Graph()->Draw(dc, wxSize(100, 48));
        }
        const wxImage image = bitmap.ConvertToImage();
        EXPECT_EQ(Pixel(image, 50, 24), *wxWHITE);
        EXPECT_EQ(Pixel(image, 5, 5), *wxWHITE);
    }
}

TEST(Graph, PaintCorrectsTheSamplesItShows) {
    TestWindow window;
    window.options.graphShow = true;
    window.options.graphScale = 200;
    for (float v : {50.0f, 250.0f, 120.0f, 300.0f})
        mAddGraphSample(window.points, v, 300);
    wxBitmap bitmap(400, 48, 24);
    {
        wxMemoryDC dc(bitmap);
        window.Graph()->Draw(dc, wxSize(400, 48));
    }
    std::vector<float> stored;
    for (auto node = window.points.GetFirst(); node; node = node->GetNext())
        stored.push_back(*node->GetData());
    EXPECT_EQ(stored, (std::vector<float>{50, 0, 120, 120}));
}

TEST(Graph, ShowAndHideMoveTheSplitterAtOnce) {
    TestWindow window;
    window.options.graphHeight = 48;
    window.ShowAndWait();
    mGraph *graph = window.Graph();
    auto *splitter = window.Find<wxSplitterWindow>("splitter01");
    EXPECT_FALSE(graph->Show(true)); // shown already: only sized
    EXPECT_EQ(graph->GetSize(), wxSize(splitter->GetSize().x, 48));
    const wxRect shown = splitter->GetRect();
    EXPECT_EQ(shown.y, 48 + 5);

    EXPECT_TRUE(graph->Hide());
    EXPECT_FALSE(graph->IsShown());
    EXPECT_EQ(splitter->GetRect().y, shown.y - 53);
    EXPECT_EQ(splitter->GetRect().height, shown.height + 53);
    EXPECT_FALSE(graph->Hide());
    EXPECT_EQ(splitter->GetRect().height, shown.height + 53);

    EXPECT_TRUE(graph->Show(true));
    EXPECT_EQ(splitter->GetRect(), shown);
    EXPECT_EQ(graph->GetSize().y, 48);
    window.frame->Hide();
}
