/*
 * Shows the progress of a cash payment in a modeless dialog that stays on top: four amounts, a
 * coloured status and a moving waiting text. The owner pushes values in through the Show methods.
 * Cancelling only sets the flag Cancelled, which the owner has to read, and the dialog stays up
 * until the owner hides it. The waiting text runs on its own timer and moves only while events are
 * processed.
 */
#include "CashTerminalFrm.h"

#include "WaitingText.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace cashterminalfrm {

QString Money(double value)
{
    // Always a decimal point, whatever the locale: 12.5 gives "12.50".
    return QString::asprintf("%2.2f", value);
}

} // namespace cashterminalfrm

TCashTerminalForm::TCashTerminalForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ProcessLbl(new QLabel(WaitingText(0), this)),
      Label1(new QLabel(tr("Για να πραγματοποιηθεί η συναλλαγή με το αυτόματο τερματικό  είσαγετε χρήματα στην "
                           "υποδοχή."),
                        this)),
      Label4(new QLabel(tr("Αξία συναλλαγής :"), this)),
      requestedLbl(new QLabel(this)),
      inserted(new QLabel(tr("Εισαγωγή χρημάτων :"), this)),
      insertedlbl(new QLabel(this)),
      Label5(new QLabel(tr("Ρέστα :"), this)),
      dispensedLbl(new QLabel(this)),
      Label6(new QLabel(tr("Δεν δόθηκαν :"), this)),
      notDispensedLbl(new QLabel(this)),
      Label2(new QLabel(tr("Κατάσταση :"), this)),
      StatusLbl(new QLabel(this)),
      BitBtn1(new QPushButton(tr("Ακύρωση"), this)),
      Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("CashTerminalForm"));
    setWindowTitle(tr("Σύνδεση με τερματικό αυτόματης  πληρωμής μετρητών"));
    setModal(false);

    QFont bold = font();
    bold.setBold(true);
    ProcessLbl->setFont(bold);
    Label1->setWordWrap(true);
    QFont large = bold;
    large.setPointSizeF(bold.pointSizeF() * 1.3);
    // Room for six digits and two decimals plus a fifth, so the columns do not shift as the
    // amounts grow.
    const int amountWidth = QFontMetrics(large).horizontalAdvance(QStringLiteral("000000.00")) * 12 / 10;

    auto *grid = new QGridLayout;
    const struct
    {
        QLabel *caption;
        QLabel *value;
    } rows[] = {{Label4, requestedLbl}, {inserted, insertedlbl}, {Label5, dispensedLbl}, {Label6, notDispensedLbl}};
    // Counts on after the loop, so the status lands in the row below the amounts.
    int row = 0;
    for (const auto &r : rows) {
        r.value->setFont(large);
        r.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r.value->setMinimumWidth(amountWidth);
        auto *euro = new QLabel(QStringLiteral("€"), this);
        euro->setFont(large);
        grid->addWidget(r.caption, row, 0);
        grid->addWidget(r.value, row, 1);
        grid->addWidget(euro, row, 2);
        ++row;
    }
    StatusLbl->setFont(large);
    StatusLbl->setWordWrap(true);
    grid->addWidget(Label2, row, 0);
    // Spans the value, the euro sign and the empty stretching column 3, which gives long texts the
    // spare width.
    grid->addWidget(StatusLbl, row, 1, 1, 3);
    grid->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    // Keeps the Enter key from pressing the cancel button as the dialog's automatic default.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Cancelled = true; });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ProcessLbl);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Four steps of 300 ms make a full cycle of the text last 1.2 seconds.
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &TCashTerminalForm::AdvanceProcessText);
    Timer1->start();
    resize(sizeHint().expandedTo(QSize(560, 300)));
}

TCashTerminalForm::~TCashTerminalForm() = default;

QColor TCashTerminalForm::StatusColour(TCashStatusColour colour)
{
    switch (colour) {
    case TCashStatusColour::Red:
        return QColor(182, 24, 20);
    case TCashStatusColour::Teal:
        return QColor(0, 128, 128);
    case TCashStatusColour::Blue:
        return QColor(0, 128, 255);
    case TCashStatusColour::Plain:
        break;
    }
    // Plain takes the application's own text colour and so follows its theme.
    return QPalette().color(QPalette::WindowText);
}

void TCashTerminalForm::ShowRequested(double amount)
{
    requestedLbl->setText(cashterminalfrm::Money(amount));
}

// The parameter inserted hides the caption label of the same name, so here it is the amount.
void TCashTerminalForm::ShowAmounts(double requested, double inserted, double dispensed, double notDispensed)
{
    requestedLbl->setText(cashterminalfrm::Money(requested));
    insertedlbl->setText(cashterminalfrm::Money(inserted));
    dispensedLbl->setText(cashterminalfrm::Money(dispensed));
    notDispensedLbl->setText(cashterminalfrm::Money(notDispensed));
}

void TCashTerminalForm::ShowStatus(const QString &text, TCashStatusColour colour)
{
    QPalette palette = StatusLbl->palette();
    palette.setColor(QPalette::WindowText, StatusColour(colour));
    StatusLbl->setPalette(palette);
    StatusLbl->setText(text);
    // Painted at once, so the status shows even if the caller stays busy before events are
    // processed again.
    StatusLbl->repaint();
}

// Escape and the window's close request end up here. QDialog::reject is not called, since it would
// hide the dialog while the payment may still be running.
void TCashTerminalForm::reject()
{
    Cancelled = true;
}

void TCashTerminalForm::AdvanceProcessText()
{
    // The step runs 0, 1, 2, 3 and back to 0.
    m_processStep = (m_processStep + 1) % 4;
    ProcessLbl->setText(WaitingText(m_processStep));
}
