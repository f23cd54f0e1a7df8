#include "SeriesChoice.h"

#include <QComboBox>
#include <QSignalBlocker>

void LinkSeriesBoxes(QComboBox *codeBox, QComboBox *nameBox)
{
    QObject::connect(codeBox, &QComboBox::currentIndexChanged, nameBox, [nameBox](int index) {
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
    const QSignalBlocker codeBlocker(codeBox);
    const QSignalBlocker nameBlocker(nameBox);
    codeBox->clear();
    nameBox->clear();
    int chosen = -1;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const TDocSeriesChoice &choice = choices[i];
        codeBox->addItem(choice.id == -1 ? choice.code : choice.code + QStringLiteral(" - ") + choice.description);
        nameBox->addItem(choice.description);
        if (choice.id == seriesId)
            chosen = int(i);
    }
    codeBox->setCurrentIndex(chosen);
    nameBox->setCurrentIndex(chosen);
}

int ChosenSeries(const QComboBox *codeBox, const QList<TDocSeriesChoice> &choices, int storedId)
{
    const int index = codeBox->currentIndex();
    return index >= 0 && index < choices.size() ? choices[index].id : storedId;
}
