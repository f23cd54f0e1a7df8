/*
 * Keeps two drop-downs on the same document series and checks a suggested customer or supplier
 * code against the accounts. The boxes are tied by position, so both must be filled from one list
 * in one order, and that list is needed again to get the id of the choice.
 */
#include "SeriesChoice.h"

#include <core/data/dataseterror.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalBlocker>

void LinkSeriesBoxes(QComboBox *codeBox, QComboBox *nameBox)
{
    QObject::connect(codeBox, &QComboBox::currentIndexChanged, nameBox, [nameBox](int index) {
        // Blocking the other box's signals stops the change from bouncing back through the second
        // connection.
        const QSignalBlocker blocker(nameBox);
        nameBox->setCurrentIndex(index);
    });
    QObject::connect(nameBox, &QComboBox::currentIndexChanged, codeBox, [codeBox](int index) {
        const QSignalBlocker blocker(codeBox);
        codeBox->setCurrentIndex(index);
    });
}

void FillSeriesBoxes(QComboBox *codeBox, QComboBox *nameBox, const QList<TDocSeriesChoice> &choices, int seriesId)
{
    // Clearing and adding items move the current index; with signals blocked, neither the link nor
    // other listeners react to half-filled boxes.
    const QSignalBlocker codeBlocker(codeBox);
    const QSignalBlocker nameBlocker(nameBox);
    codeBox->clear();
    nameBox->clear();
    int chosen = -1;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const TDocSeriesChoice &choice = choices[i];
        codeBox->addItem(choice.id == -1 ? choice.code : choice.code + QStringLiteral(" - ") + choice.description);
        nameBox->addItem(choice.description);
        // With ids -1, 7 and 9, a stored 9 selects position 2, while a stored 5 leaves -1 and so
        // no selection.
        if (choice.id == seriesId)
            chosen = int(i);
    }
    // Set even when it is -1, because adding the first item to an empty combo box selects it.
    codeBox->setCurrentIndex(chosen);
    nameBox->setCurrentIndex(chosen);
}

int ChosenSeries(const QComboBox *codeBox, const QList<TDocSeriesChoice> &choices, int storedId)
{
    const int index = codeBox->currentIndex();
    return index >= 0 && index < choices.size() ? choices[index].id : storedId;
}

void CheckSuggestedParty(QLineEdit *edit, TSuggestedParty kind, const QString &caption)
{
    const QString code = edit->text().trimmed();
    if (code.isEmpty())
        return;
    const QVariant found = fb::SelectValue(DataMod->IBTransaction,
                                           QStringLiteral("SELECT FIRST 1 ACC_ID FROM ACCOUNT "
                                                          "WHERE ACC_TYPE = :ACC_TYPE AND ACC_CODE = :ACC_CODE"),
                                           {{QStringLiteral("ACC_TYPE"), int(kind)}, {QStringLiteral("ACC_CODE"), code}});
    if (found.isValid() && !found.isNull())
        return;
    // Focus and selection are set before the throw, so the user can retype the code at once.
    edit->setFocus();
    edit->selectAll();
    throw DataSetError(QCoreApplication::translate("TSalesPrmForm", "Δεν βρέθηκαν σχετικές εγγραφές") + QStringLiteral("\r\n(")
                       + caption + u')');
}
