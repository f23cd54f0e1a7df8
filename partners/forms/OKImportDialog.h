#pragma once

#include <core/forms/ModlFrm.h>

#include <functional>

class QLabel;
class QPlainTextEdit;

// The common frame of the OK Markets import dialogs: a heading, the read-only
// log Memo1, "Ανανέωση" (BtnYes: from the chain's FTP server) and "Εισαγωγή από
// Αρχείο" (BtnNo: a file the user picks), each asking its question first with
// No focused, and "Κλείσιμο".
class TOKImportDialog : public T_ModalForm
{
    Q_OBJECT
public:
    TOKImportDialog(const QString &caption, const QString &heading, const QString &question, QWidget *parent = nullptr);

    // Appends a line to the log and lets the window repaint.
    void AddLog(const QString &text);
    QStringList LogLines() const;

    void FtpButtonClick();
    void FileButtonClick();

    // The file dialog (filter in Qt's form); tests answer it.
    std::function<QString(const QString &filter)> ChooseOpenFile;

    QLabel *Heading;
    QPlainTextEdit *Memo1;
    // Under the log: the area's own panels.
    QWidget *ExtraPanel;

protected:
    virtual void ImportFromFtp() = 0;
    virtual void ImportFromFile() = 0;
    // A file chosen with the filter, logged "Εισαγωγή αρχείου: " + name; empty when cancelled.
    QString ChooseImportFile(const QString &filter);

private:
    bool confirmed();
    QString m_question;
};
