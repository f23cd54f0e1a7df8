/*
 * Looks for an active modal widget on every timer tick, so dialogs are answered only while an
 * event loop runs.
 */
#include "modaldialoganswerer.h"

#include <QApplication>
#include <QWidget>

ModalDialogAnswerer::ModalDialogAnswerer(std::function<void(QWidget *)> handler)
    : m_handler(std::move(handler))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalDialogAnswerer::~ModalDialogAnswerer() = default;

void ModalDialogAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == m_last || !modal->isVisible())
        return;
    // Remembered before the handler runs, so a tick inside a nested event loop doesn't answer the
    // same dialog again.
    m_last = modal;
    Answered.append(QString::fromLatin1(modal->metaObject()->className()));
    m_handler(modal);
}
