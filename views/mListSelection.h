#ifndef TARNVALE_VIEWS_MLISTSELECTION_H
#define TARNVALE_VIEWS_MLISTSELECTION_H

#include <wx/dynarray.h>

// The row indices of the selected rows of one list, ascending; returned by
// value by both lists' GetCurrentSelection. Copies copy the elements.
WX_DECLARE_OBJARRAY(int, mListSelection);

#endif
