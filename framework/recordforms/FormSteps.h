#pragma once

#include <functional>

class T_GenForm;

// Runs action (the record form's OK or Escape), then closes form when its
// record cycle is browsing again: the save succeeded or nothing was pending. A
// save refused (action false) keeps the window open with what was typed, for the
// user to look at what the refusal names; so does a close the action asked and the user
// refused (Ακύρωση to its save question), which is not asked again.
void CloseWhenBrowsing(T_GenForm *form, const std::function<bool()> &action);

// Runs work with the form's controls disabled, then puts the previous setting
// back (also when work throws).
void WithControlsDisabled(T_GenForm &form, const std::function<void()> &work);
