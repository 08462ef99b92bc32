#include "views/mFinishedList.h"

wxIMPLEMENT_DYNAMIC_CLASS(mFinishedList, wxListCtrl);

mFinishedList::mFinishedList() : lastSelection(-1) {}

int mFinishedList::GetCurrentLastSelection() {
    if (lastSelection >= GetItemCount())
        lastSelection = -1;
    return lastSelection;
}
