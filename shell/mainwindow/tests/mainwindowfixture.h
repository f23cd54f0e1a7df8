#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

class QWidget;

// Keeps the user's settings file of a test in a temporary folder.
class ScopedUserSettings
{
public:
    ScopedUserSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

// Answers modal dialogs while it lives: every time a new modal window is in
// front, handler receives it (and must close it).
class ModalDialogAnswerer
{
public:
    explicit ModalDialogAnswerer(std::function<void(QWidget *)> handler);
    ~ModalDialogAnswerer();

    // Class names of the dialogs answered, in order.
    QStringList Answered;

private:
    void poll();

    std::function<void(QWidget *)> m_handler;
    QTimer m_timer;
    QWidget *m_last = nullptr;
};
