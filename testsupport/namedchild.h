#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>

// A window's control found by its object name, as the window names it: tests
// reach a window's controls this way rather than through its members. A name
// the window does not hold (or a control of another class) ends the test with
// the name.
template <typename Control>
Control *NamedChild(const QObject &window, const QString &name)
{
    auto *control = window.findChild<Control *>(name);
    if (!control)
        throw std::runtime_error("no control named " + name.toStdString() + " in "
                                 + window.objectName().toStdString());
    return control;
}
