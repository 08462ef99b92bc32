// The program's entry: the toolkit creates the one mApplication and runs it.
#include "app/mApplication.h"

wxIMPLEMENT_APP(mApplication);
