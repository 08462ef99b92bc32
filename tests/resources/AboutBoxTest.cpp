// The about box description, loaded into a plain dialog as the about command
// does.
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

// Loads the "boxabout" description into an empty dialog, then checks it from the outside in: title
// and window styles, the logo's pixels, the text control's state and font, and last that both
// controls sit in that order in the sizer tree.
TEST(AboutBox, LoadsWithLogoAndEmptyReadOnlyText) {
    // The default constructor makes just the C++ object; LoadDialog creates the window in it. It
    // lives on the heap because Destroy() deletes it.
    wxDialog *dialog = new wxDialog;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(dialog, nullptr, "boxabout"));
    EXPECT_EQ(dialog->GetTitle(), "About...");
    EXPECT_TRUE(dialog->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(dialog->HasFlag(wxCAPTION) && dialog->HasFlag(wxCLOSE_BOX));

    auto *logo = wxDynamicCast(dialog->FindWindow(XRCID("tarnvalelogo")), wxStaticBitmap);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->GetBitmap().GetSize(), wxSize(350, 98));
    EXPECT_TRUE(SamePixels(logo->GetBitmap().ConvertToImage(),
                           EmbeddedImage("Mossgrain_logo_about.png")));

    auto *text = wxDynamicCast(dialog->FindWindow(XRCID("tarnvaleabouttext")), wxTextCtrl);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->GetValue().empty());
    EXPECT_FALSE(text->IsEditable());
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_TRUE(text->HasFlag(wxTE_CENTRE));
    EXPECT_TRUE(text->HasFlag(wxTE_AUTO_URL));
    EXPECT_EQ(text->GetSize(), wxSize(350, 170));
    EXPECT_EQ(text->GetFont().GetPointSize(), 10);
    EXPECT_EQ(text->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(text->GetFont().GetUnderlined());

    // One column of two rows inside a vertical box.
    auto *box = wxDynamicCast(dialog->GetSizer(), wxBoxSizer);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetOrientation(), wxVERTICAL);
    ASSERT_EQ(box->GetItemCount(), 1u);
    // The cast on 0 picks the index overload of GetItem; a bare 0 could also be a null window or
    // sizer pointer.
    auto *grid = wxDynamicCast(box->GetItem(size_t(0))->GetSizer(), wxFlexGridSizer);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetCols(), 1);
    ASSERT_EQ(grid->GetItemCount(), 2u);
    EXPECT_EQ(grid->GetItem(size_t(0))->GetWindow(), logo);
    EXPECT_EQ(grid->GetItem(size_t(1))->GetWindow(), text);
    // Top-level windows go through Destroy(), which puts off the deletion until pending events are
    // done.
    dialog->Destroy();
}
