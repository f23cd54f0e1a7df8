/*
 * Shows VAT categories as rows of a code and two rates, and gives them back as numbers. The
 * constructor creates eight fixed rows; Show fills and reveals as many as there are categories,
 * and Shown and SameTexts work from the texts then on display. Show has to run first for either to
 * have anything to report.
 */
#include "VatRateRows.h"

#include <core/numbers/NumberText.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TVatRateRows::TVatRateRows(const QString &caption1, const QString &caption2, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption1, this), 0, 1);
    layout->addWidget(new QLabel(caption2, this), 0, 2);
    for (int n = 0; n < 8; ++n) {
        Codes.append(new QLabel(this));
        Rates1.append(new QLineEdit(this));
        Rates2.append(new QLineEdit(this));
        Rates1.last()->setReadOnly(true);
        Rates2.last()->setReadOnly(true);
        layout->addWidget(Codes.last(), n + 1, 0);
        layout->addWidget(Rates1.last(), n + 1, 1);
        layout->addWidget(Rates2.last(), n + 1, 2);
    }
}

void TVatRateRows::Show(const QList<TVatCategory> &categories, double (*rate1)(const TVatCategory &),
                        double (*rate2)(const TVatCategory &))
{
    // Kept so that Shown can return whole categories and replace only their two rates.
    m_categories = categories;
    for (int n = 0; n < 8; ++n) {
        const bool shown = n < categories.size();
        Codes[n]->setVisible(shown);
        Rates1[n]->setVisible(shown);
        Rates2[n]->setVisible(shown);
        if (!shown)
            continue;
        Codes[n]->setText(categories[n].Code);
        Rates1[n]->setText(FloatToStrWithSeparator(rate1(categories[n]), QLatin1Char(',')));
        Rates2[n]->setText(FloatToStrWithSeparator(rate2(categories[n]), QLatin1Char(',')));
    }
}

QList<TVatCategory> TVatRateRows::Shown() const
{
    QList<TVatCategory> shown = m_categories;
    // A ninth or later category has no row and goes back with the rates it came with.
    for (int n = 0; n < shown.size() && n < 8; ++n) {
        // Read from the text, so the caller works with exactly the figure the user saw.
        shown[n].Rate = TextToFloat(Rates1[n]->text());
        shown[n].Rate2 = TextToFloat(Rates2[n]->text());
    }
    return shown;
}

bool TVatRateRows::SameTexts() const
{
    // With no categories the loop does not run and the answer is true.
    for (int n = 0; n < m_categories.size() && n < 8; ++n)
        if (Rates1[n]->text() != Rates2[n]->text())
            return false;
    return true;
}
