#pragma once

#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers modal dialogs while it lives: every time a new modal window is in
// front, handler receives it (and must close it).
class ModalDialogAnswerer final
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
