#pragma once

#include <items/masstools/VatRateTools.h>

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;

// The up to eight VAT categories of the two re-update windows: a code label and
// two read-only rates each, under two captions; positions without a category are
// hidden.
class TVatRateRows final : public QWidget
{
    Q_OBJECT
public:
    TVatRateRows(const QString &caption1, const QString &caption2, QWidget *parent);

    // Shows the categories with the two rates the function gives.
    void Show(const QList<TVatCategory> &categories, double (*rate1)(const TVatCategory &),
              double (*rate2)(const TVatCategory &));
    // The categories as shown: the codes and the two fields read as numbers (0
    // when a field does not read as one) into Rate and Rate2.
    QList<TVatCategory> Shown() const;
    // Every second field's text equals the first's.
    bool SameTexts() const;

    QList<QLabel *> Codes;
    QList<QLineEdit *> Rates1;
    QList<QLineEdit *> Rates2;

private:
    QList<TVatCategory> m_categories;
};
