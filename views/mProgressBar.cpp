#include "views/mProgressBar.h"

wxIMPLEMENT_DYNAMIC_CLASS(mProgressBar, wxPanel);

mProgressBar::mProgressBar() {}
