#pragma once

#include <QChar>
#include <QList>
#include <QString>

class QWidget;

// Whether the logged-in operator belongs to group 0, read on the main connection.
bool IsGroupZeroOperator();

// The pick list of the store documents of the types ("Επιλογή Εγγραφής"): every
// user's for operators of group 0, else the operator's own, newest first. On OK
// text holds the lines of the chosen document (StoreDocumentLinesText) and the
// answer is true; a cancel answers false with an empty error. Database errors go
// on to the caller.
bool PickStoreDocumentLines(const QList<int> &types, QChar separator, QString &text, QString &error,
                            QWidget *parent = nullptr);
