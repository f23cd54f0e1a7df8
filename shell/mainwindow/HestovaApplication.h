#pragma once

#include <QApplication>

#include <exception>

// The text the application-wide exception handler shows for a message: a
// validation error of a column becomes "Ανεπαρκή στοιχεία: " and the column, a
// field that "must have a value" the text of server code -625; an empty result
// shows nothing.
QString ApplicationExceptionText(const QString &message);

// The message of an exception as the handler reads it; empty for the silent abort.
QString ExceptionMessage(const std::exception_ptr &error);

// Shows an exception that reached the message loop (a warning box), nothing for
// the silent abort or an empty message.
void HandleApplicationException(const std::exception_ptr &error);

// The program's application object: every exception that leaves an event
// handler reaches HandleApplicationException instead of ending the program.
class THestovaApplication final : public QApplication
{
    Q_OBJECT
public:
    THestovaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
