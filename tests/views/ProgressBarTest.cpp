// The segmented progress bar: its blocks against worked examples, the part
// counts and values it clamps, one drawn bitmap checked by its pixels, and
// showing and hiding with the splitter above it.
#include "ViewTestSupport.h"

#include "views/mProgressBarLayout.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/splitter.h>

#include <vector>

namespace {

using Block = mProgressBarLayout::Block;

struct Expected {
    int x, width, colour;
};

void ExpectBlocks(const std::vector<Block> &blocks, const std::vector<Expected> &expected, int height) {
    ASSERT_EQ(blocks.size(), expected.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i].x, expected[i].x);
        EXPECT_EQ(blocks[i].width, expected[i].width);
        EXPECT_EQ(blocks[i].colour, expected[i].colour);
        EXPECT_EQ(blocks[i].y, 1);
        EXPECT_EQ(blocks[i].height, height);
    }
}

wxColour Pixel(const wxImage &image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace

TEST(ProgressBarLayout, BlocksFollowTheWorkedExamples) {
    // Inner width 400, three parts: share 33, unit 4, slot 132.
    int values[32] = {20, 33, 34};
    ExpectBlocks(mProgressBarLayout::Compute(402, 30, 3, values), {{1, 80, 0}, {133, 132, 1}, {265, 136, 2}}, 28);
    values[2] = 17;
    EXPECT_EQ(mProgressBarLayout::Compute(402, 30, 3, values)[2].width, 68);

    // One part: the last-part rule over the whole inner width.
    values[0] = 100;
    ExpectBlocks(mProgressBarLayout::Compute(402, 30, 1, values), {{1, 400, 0}}, 28);
    values[0] = 50;
    ExpectBlocks(mProgressBarLayout::Compute(402, 30, 1, values), {{1, 200, 0}}, 28);

    // Thirty-two parts: slots of 12, the last spans 28 pixels for 7 points.
    for (int i = 0; i < 32; ++i)
        values[i] = i < 31 ? 3 : 7;
    const std::vector<Block> many = mProgressBarLayout::Compute(402, 30, 32, values);
    ASSERT_EQ(many.size(), 32u);
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(many[i].x, 12 * i + 1);
        EXPECT_EQ(many[i].width, 12);
        EXPECT_EQ(many[i].colour, i % 3);
    }
    EXPECT_EQ(many[31].x, 373);
    EXPECT_EQ(many[31].width, 28);

    // Below 100 pixels a point has no width: only the last part shows.
    values[0] = 30;
    values[1] = 30;
    values[2] = 34;
    ExpectBlocks(mProgressBarLayout::Compute(82, 30, 3, values), {{1, 0, 0}, {1, 0, 1}, {1, 80, 2}}, 28);
    EXPECT_TRUE(mProgressBarLayout::Compute(402, 30, 0, values).empty());
}

TEST(ProgressBarLayout, PartCountsAndValuesAreClamped) {
    int values[40];
    for (int &v : values)
        v = 3;
    // More parts than a record has: the first 32.
    EXPECT_EQ(mProgressBarLayout::Compute(402, 30, 40, values).size(), 32u);
    EXPECT_TRUE(mProgressBarLayout::Compute(402, 30, -3, values).empty());
    EXPECT_TRUE(mProgressBarLayout::Compute(402, 30, 3, nullptr).empty());

    // Negative values, values past the share, panels smaller than the frame:
    // no negative width and nothing past the inner right edge.
    int odd[3] = {-20, 500, 1000};
    for (const wxSize &size : {wxSize(402, 30), wxSize(82, 30), wxSize(1, 1), wxSize(0, 0), wxSize(-5, -5)}) {
        SCOPED_TRACE(size.x);
        const int inner = std::max(0, size.x - 2);
        for (const Block &block : mProgressBarLayout::Compute(size.x, size.y, 3, odd)) {
            EXPECT_GE(block.width, 0);
            EXPECT_GE(block.height, 0);
            EXPECT_LE(block.x - 1 + block.width, inner);
        }
    }
}

TEST(ProgressBar, SetParamsClampsTheCount) {
    TestWindow window;
    mProgressBar *bar = window.Bar();
    EXPECT_EQ(bar->GetNumberOfParts(), 0);
    int values[40] = {};
    bar->SetParams(40, values);
    EXPECT_EQ(bar->GetNumberOfParts(), 32);
    bar->SetParams(-1, values);
    EXPECT_EQ(bar->GetNumberOfParts(), 0);
    bar->SetParams(3, static_cast<const int *>(nullptr));
    EXPECT_EQ(bar->GetNumberOfParts(), 0);
    mDownloadFile *record = window.AddRecord("http://h/a");
    record->partProgress[0] = 20;
    bar->SetParams(2, record->partProgress);
    EXPECT_EQ(bar->GetNumberOfParts(), 2);
}

TEST(ProgressBar, DrawsFrameAndColouredBlocks) {
    TestWindow window;
    mProgressBar *bar = window.Bar();
    const int values[3] = {20, 33, 17};
    bar->SetParams(3, values);
    wxBitmap bitmap(402, 30, 24);
    {
        wxMemoryDC dc(bitmap);
        bar->Draw(dc, wxSize(402, 30));
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(Pixel(image, 0, 0), *wxBLACK);          // the surround
    EXPECT_EQ(Pixel(image, 200, 1), *wxBLACK);        // the frame's outline
    EXPECT_EQ(Pixel(image, 40, 15), wxColour(0, 0, 200));
    EXPECT_EQ(Pixel(image, 120, 15), *wxWHITE);       // the rest of part 1's slot
    EXPECT_EQ(Pixel(image, 199, 15), wxColour(255, 0, 30));
    EXPECT_EQ(Pixel(image, 299, 15), wxColour(250, 230, 24));
    EXPECT_EQ(Pixel(image, 380, 15), *wxWHITE);

    bar->SetParams(0, static_cast<const int *>(nullptr));
    {
        wxMemoryDC dc(bitmap);
        bar->Draw(dc, wxSize(402, 30));
    }
    const wxImage empty = bitmap.ConvertToImage();
    EXPECT_EQ(Pixel(empty, 40, 15), *wxWHITE);
    EXPECT_EQ(Pixel(empty, 200, 28), *wxBLACK);
}

TEST(ProgressBar, ShowAndHideResizeTheSplitterAtOnce) {
    TestWindow window;
    window.ShowAndWait();
    mProgressBar *bar = window.Bar();
    auto *splitter = window.Find<wxSplitterWindow>("splitter01");
    EXPECT_FALSE(bar->Show(true)); // shown already: only sized
    EXPECT_EQ(bar->GetSize(), wxSize(splitter->GetSize().x, 30));
    const wxRect shown = splitter->GetRect();

    EXPECT_TRUE(bar->Hide());
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(splitter->GetRect().y, shown.y);
    EXPECT_EQ(splitter->GetRect().height, shown.height + 35);
    EXPECT_FALSE(bar->Hide());
    EXPECT_EQ(splitter->GetRect().height, shown.height + 35);

    EXPECT_TRUE(bar->Show(true));
    EXPECT_EQ(splitter->GetRect(), shown);
    EXPECT_EQ(bar->GetRect().y, shown.GetBottom() + 1 + 5);
    window.frame->Hide();
}
