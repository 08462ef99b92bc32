// The details area of the main window: the selected download's file type,
// the tree of its pieces, its progress bar and the message log of the
// chosen piece, refreshed by the timer.
#include "app/mMainFrame.h"

#include "model/MyUtilFunctions.h"
#include "model/mDownloadFile.h"
#include "views/mProgressBar.h"
#include "views/mViewTools.h"

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

void mMainFrame::ClearDetails() {
    if (auto *messages = mViewTools::FindChild<wxHtmlWindow>(this, "messages")) {
        if (!shownMessages.empty() || !messages->ToText().empty())
            messages->SetPage(wxEmptyString);
        shownMessages.clear();
    }
    if (auto *tree = mViewTools::FindChild<wxTreeCtrl>(this, "treemessages"))
        if (tree->GetCount() > 0)
            tree->DeleteAllItems();
    if (options.progressBarShow)
        progressBar->SetParams(0, static_cast<const int *>(nullptr));
}

void mMainFrame::UpdateDetails(mDownloadFile *record, int pieces) {
    if (auto *label = mViewTools::FindChild<wxStaticText>(this, "lblpreview")) {
        // The content type can be any length: cut to the pane, with an ellipsis.
        const wxWindow *pane = mViewTools::FindChild(this, "panelmessages02");
        const wxString text =
            _("File type") + ":\n" +
            mViewTools::FitText(label, record->GetContentType(), pane ? pane->GetClientSize().x : -1);
        if (label->GetLabel() != text)
            label->SetLabel(text);
    }
    if (record->IsZip())
        if (auto *button = mViewTools::FindChild<wxButton>(this, "btnpreview"))
            button->Enable(true);

    int piece = 0;
    if (auto *tree = mViewTools::FindChild<wxTreeCtrl>(this, "treemessages")) {
        // The hidden root is not counted: one item per piece.
        const int items = static_cast<int>(tree->GetCount()) - (tree->GetRootItem().IsOk() ? 1 : 0);
        if (items == pieces && pieces > 0) {
            const wxTreeItemId selected = tree->GetSelection();
            if (selected.IsOk() && selected != tree->GetRootItem()) {
                long number = 0;
                tree->GetItemText(selected).AfterLast(' ').ToLong(&number);
                piece = static_cast<int>(number) - 1;
                if (piece < 0 || piece >= pieces)
                    piece = 0;
            }
        } else {
            tree->DeleteAllItems();
            const wxTreeItemId root = tree->AddRoot(wxEmptyString);
            for (int i = 0; i < pieces; ++i)
                tree->AppendItem(root, _("Piece ") + MyUtilFunctions::int2wxstr(i + 1, 2));
            tree->Refresh();
        }
    }

    if (options.progressBarShow) {
        const int parts = record->GetNumberofParts();
        const int count = !record->IsSplitted() && record->GetStatus() == STATUS_ACTIVE ? 1 : parts;
        progressBar->SetParams(count, record->partProgress);
    }

    // Replaced only when the log changed, so the user can scroll it.
    if (auto *messages = mViewTools::FindChild<wxHtmlWindow>(this, "messages")) {
        const wxString log = record->GetPartMessage(piece);
        if (log != shownMessages) {
            messages->SetPage(wxEmptyString);
            messages->AppendToPage(log);
            int unitX = 0, unitY = 0;
            messages->GetScrollPixelsPerUnit(&unitX, &unitY);
            if (unitY > 0)
                messages->Scroll(-1, messages->GetVirtualSize().y / unitY);
            shownMessages = log;
        }
    }
}
