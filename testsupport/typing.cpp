/*
 * Builds key press events and delivers them with sendEvent, so the widget has handled each press
 * before the call returns; no release follows.
 */
#include "typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

void PressKey(QWidget *widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}
