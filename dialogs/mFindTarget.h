#ifndef TARNVALE_DIALOGS_MFINDTARGET_H
#define TARNVALE_DIALOGS_MFINDTARGET_H

class wxListCtrl;

// What the find dialog needs of the main window: which notebook page shows,
// the download list of a page and that list's last selected row. The main
// window fills it in; any of its windows may be missing (not built, or
// being torn down), which the answers say instead of failing. Called on the
// GUI thread, inside the find dialog's handlers.
class mFindTarget {
public:
    virtual ~mFindTarget() = default;

    // Index of the page the notebook shows; -1 when there is no notebook.
    virtual int GetCurrentPage() = 0;
    // The list of page 0 (downloads in progress) or 1 (finished downloads);
    // null when it is missing.
    virtual wxListCtrl *GetList(int page) = 0;
    // The last selected row of that page's list as the list records it,
    // -1 for none.
    virtual int GetLastSelection(int page) = 0;
};

#endif
