#pragma once

#include <framework/recordforms/ProjClss.h>

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <stdexcept>
#include <string>

// Windows a test opens through a form registry, as the menu opens them (or
// builds itself): shown, their first events processed, and deleted with their
// posted deletions when the test ends (or at CloseAll).
class TRegistryWindows final
{
public:
    TRegistryWindows() = default;
    ~TRegistryWindows() { CloseAll(); }
    TRegistryWindows(const TRegistryWindows &) = delete;
    TRegistryWindows &operator=(const TRegistryWindows &) = delete;

    // The window of the class name, which must be a T.
    template <typename T>
    T &Open(const char *className)
    {
        QWidget *window = Registry.Create(QLatin1String(className));
        auto *typed = qobject_cast<T *>(window);
        if (!typed) {
            delete window;
            throw std::runtime_error(std::string("not the window expected: ") + className);
        }
        keep(window);
        return *typed;
    }

    // A window of the class built directly rather than through the registry.
    template <typename T>
    T &Open()
    {
        auto *window = new T;
        keep(window);
        return *window;
    }

    // A window the test built and shows itself, deleted with the others.
    void Adopt(QWidget *window) { m_windows.append(window); }

    void CloseAll()
    {
        for (QWidget *window : std::as_const(m_windows))
            delete window;
        m_windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TFormRegistry Registry;

private:
    void keep(QWidget *window)
    {
        m_windows.append(window);
        window->show();
        QApplication::processEvents();
    }

    QList<QPointer<QWidget>> m_windows;
};
