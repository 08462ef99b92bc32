#include "app/mNotebook.h"

wxIMPLEMENT_DYNAMIC_CLASS(mNotebook, wxNotebook);

mNotebook::mNotebook() {}
