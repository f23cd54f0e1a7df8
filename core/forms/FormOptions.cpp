/*
 * Defines the shared keyboard and touch switches with their start values.
 */
#include "FormOptions.h"

bool KeyboardMap = true;
bool NumSeperator = true;
bool KeyResent = false;
bool TouchMode = false;
