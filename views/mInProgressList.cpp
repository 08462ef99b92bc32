#include "views/mInProgressList.h"

wxIMPLEMENT_DYNAMIC_CLASS(mInProgressList, wxListCtrl);

mInProgressList::mInProgressList() : lastSelection(-1) {}

int mInProgressList::GetCurrentLastSelection() {
    if (lastSelection >= GetItemCount())
        lastSelection = -1;
    return lastSelection;
}
