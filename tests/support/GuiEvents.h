#ifndef TARNVALE_TESTS_SUPPORT_GUIEVENTS_H
#define TARNVALE_TESTS_SUPPORT_GUIEVENTS_H

#include <functional>
#include <vector>

class wxListCtrl;

// Lets the toolkit run for a while, or until `done` holds. Window tests only.
void RunEventsFor(int milliseconds, const std::function<bool()> &done = nullptr);

// The rows of a list in the selected state, ascending.
std::vector<int> Selected(wxListCtrl *list);

#endif
