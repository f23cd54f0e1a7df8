#pragma once

#include <Qt>

class QString;
class QWidget;

// Key presses as the user types them: each character of text goes to widget as a
// key press carrying that character.
void TypeText(QWidget *widget, const QString &text);
// One key press without text (Tab, Return, ...).
void PressKey(QWidget *widget, Qt::Key key);
