/*
 * Generates the array's element copying and freeing code, once per program.
 */
#include "views/mListSelection.h"

#include <wx/arrimpl.cpp>

WX_DEFINE_OBJARRAY(mListSelection);
