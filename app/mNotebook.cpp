#include "app/mNotebook.h"

#include <wx/intl.h>

wxIMPLEMENT_DYNAMIC_CLASS(mNotebook, wxNotebook);

mNotebook::mNotebook() {}

void mNotebook::ReSetPagesLabel() {
    if (GetPageCount() > 0)
        SetPageText(0, _("Downloads in Progress"));
    if (GetPageCount() > 1)
        SetPageText(1, _("Finished Downloads"));
}
