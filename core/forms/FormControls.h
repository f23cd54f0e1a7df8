#pragma once

class QObject;
class QEvent;
class QWidget;

// What both window bases do to their controls when the window is created: the
// hand cursor on buttons and on edits and grids that have a click action of
// their own; in touch mode the on-screen keyboard on double-clicking the other
// edits, memos and grids (doubleClickFilter receives their double-clicks and
// passes them to TouchKeyboardDoubleClick); the grid header colour.
void PrepareFormControls(QWidget *form, QObject *doubleClickFilter);

// For the double-click filter: opens the keyboard when event is a double-click
// on a control prepared for it; true when it did.
bool TouchKeyboardDoubleClick(QObject *watched, QEvent *event);

// The on-screen keyboard for control: a writable edit gets the typed text; a
// data-aware edit, grid cell or memo puts its dataset into edit and gets it in
// its field (a memo's selected text is replaced). Failures while writing are
// ignored.
void ShowTouchKeyboard(QWidget *control);
