#pragma once

#include <QString>

class QPlainTextEdit;
class QStatusBar;
class QWidget;

// The pieces the platform's windows share to show an XML text: an editor with
// highlighting and the caret's position in a status bar.

// A plain-text editor with XML highlighting, read-only unless asked, no wrapping.
QPlainTextEdit *CreateXmlEditor(QWidget *parent, bool readOnly = true);
// " Σειρά:%4d  Στήλη:%4d" for the caret (1-based), shown in the status bar's first panel.
QString CaretPositionText(int line, int column);
// Keeps the status bar's position text in step with the editor's caret.
void FollowCaret(QPlainTextEdit *editor, QStatusBar *status);
// Asks for a file name (the filter and the proposed name) and writes the bytes; false when cancelled or failed.
bool SaveBytesAs(QWidget *parent, const QString &proposedName, const QString &filter, const QByteArray &bytes);
// "Επιβεβαίωση": opens the platform's QR address of a document in the browser when
// it is an http(s) address; anything else is reported as not a web address.
void OpenConfirmationAddress(const QString &qrUrl);
