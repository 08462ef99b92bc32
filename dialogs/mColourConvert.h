#ifndef TARNVALE_DIALOGS_MCOLOURCONVERT_H
#define TARNVALE_DIALOGS_MCOLOURCONVERT_H

#include "model/mConstants.h"

#include <wx/colour.h>

// The settings keep their colours as the model's mColour, which knows no
// GUI; the windows draw with wxColour. An unset colour maps to an invalid
// one and back. Any thread (pure values).
inline wxColour ToWxColour(const mColour &colour) {
    return colour.ok ? wxColour(colour.red, colour.green, colour.blue) : wxColour();
}

inline mColour FromWxColour(const wxColour &colour) {
    return colour.IsOk() ? mColour(colour.Red(), colour.Green(), colour.Blue()) : mColour();
}

#endif
