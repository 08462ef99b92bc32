#include "views/mGraph.h"

wxIMPLEMENT_DYNAMIC_CLASS(mGraph, wxPanel);

mGraph::mGraph() {}
