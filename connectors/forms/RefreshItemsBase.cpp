/*
 * Builds the window that the item runs share and takes one run from start to finish. BtnOKCLick()
 * is the driver: it blocks a second start, times the derived class's run(), and then makes the
 * same button close the window. Meanwhile run() writes its figures through setCounter() and
 * setErrors() and calls repaintNow() to bring them to the screen. ConnectedErp() gives the derived
 * windows a connector whose link has just been tested.
 */
#include "RefreshItemsBase.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

TRefreshItemsWindow::TRefreshItemsWindow(QWidget *parent)
    : T_BForm(parent)
    , FileRow(new QWidget(PanMain))
    , FileEdit(new QLineEdit(FileRow))
    , FileBtn(new QPushButton(QStringLiteral("..."), FileRow))
    , Pages(new QTabWidget(PanMain))
    , CountersPage(new QWidget(Pages))
    , ErrorLabel(new QLabel(tr("Σφάλματα"), CountersPage))
    , ErrorBox(new QLineEdit(CountersPage))
    , DurationLabel(new QLabel(PanMain))
    , BtnClose(new QPushButton(tr("Κλείσιμο"), PanButton))
    , BtnUpdates(new QPushButton(tr("Αλλαγές"), PanButton))
    , BtnErrors(new QPushButton(tr("Σφάλματα"), PanButton))
{
    auto *fileLayout = new QHBoxLayout(FileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(new QLabel(tr("Αρχείο"), FileRow));
    fileLayout->addWidget(FileEdit, 1);
    fileLayout->addWidget(FileBtn);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setMinimumWidth(260);
    FileBtn->setMaximumWidth(40);

    auto *grid = new QGridLayout(CountersPage);
    const QString columns[] = {tr("Προσθήκη"), tr("Ανανέωση"), tr("Σύνολο")};
    const QString rows[] = {tr("Είδη"), QStringLiteral("BarCode"), tr("Τιμές")};
    const auto box = [this] {
        auto *edit = new QLineEdit(CountersPage);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setMinimumWidth(90);
        return edit;
    };
    // Layout row 0 and column 0 hold the headings, so counter [r][c] sits in cell r+1, c+1; the
    // total of the price row is in row 3, column 3.
    for (int column = 0; column < 3; ++column) {
        ColumnLabels[column] = new QLabel(columns[column], CountersPage);
        ColumnLabels[column]->setAlignment(Qt::AlignCenter);
        grid->addWidget(ColumnLabels[column], 0, column + 1);
    }
    for (int row = 0; row < 3; ++row) {
        RowLabels[row] = new QLabel(rows[row], CountersPage);
        grid->addWidget(RowLabels[row], row + 1, 0);
        for (int column = 0; column < 3; ++column) {
            Counters[row][column] = box();
            grid->addWidget(Counters[row][column], row + 1, column + 1);
        }
    }
    // The box is created and then hidden, so setCounter() can write to every row and column
    // without a special case.
    Counters[2][Added]->hide();
    ErrorBox->setReadOnly(true);
    ErrorBox->setAlignment(Qt::AlignRight);
    ErrorBox->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(ErrorLabel, 4, 0);
    grid->addWidget(ErrorBox, 4, 1);
    // Stays hidden until setErrors() receives a number above zero.
    ErrorLabel->hide();
    ErrorBox->hide();
    // The empty row 5 takes the spare height and keeps the counters together at the top.
    grid->setRowStretch(5, 1);
    Pages->addTab(CountersPage, tr("Επιλογές"));

    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(FileRow);
    layout->addWidget(Pages, 1);
    layout->addWidget(DurationLabel);

    BtnOK->setText(tr("Αποδοχή"));
    BtnCancel->hide();
    if (auto *buttons = qobject_cast<QBoxLayout *>(PanButton->layout())) {
        buttons->addWidget(BtnUpdates);
        buttons->addWidget(BtnErrors);
        buttons->addWidget(BtnClose);
    }
    BtnUpdates->hide();
    BtnErrors->hide();
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKCLick(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { CloseWindow(); });
    resize(560, 320);
}

TRefreshItemsWindow::~TRefreshItemsWindow() = default;

// Tests the current connector, then makes one attempt through Recreate and tests that result as
// well. Callers must handle nullptr.
TRemoteDbaseDM *TRefreshItemsWindow::ConnectedErp()
{
    TErpConnectorHolder *holder = ErpConnectors();
    if (!holder)
        return nullptr;
    const auto connected = [](TRemoteDbaseDM *connector) {
        // Starts as false, so a null connector counts as not connected.
        bool ok = false;
        if (connector)
            connector->IsConnected(ok);
        return ok;
    };
    if (connected(holder->Current()))
        return holder->Current();
    // Recreate is an optional function of the holder, and calling an empty one would throw.
    TRemoteDbaseDM *again = holder->Recreate ? holder->Recreate() : nullptr;
    return connected(again) ? again : nullptr;
}

QString TRefreshItemsWindow::CounterText(int row, int column) const
{
    // The text keeps the padding added by setCounter(): 42 is returned as six spaces followed by
    // 42.
    return Counters[row][column]->text();
}

void TRefreshItemsWindow::setCounter(int row, int column, int value)
{
    Counters[row][column]->setText(QString::asprintf("%8d", value));
}

void TRefreshItemsWindow::setErrors(int value)
{
    ErrorBox->setText(QString::asprintf("%8d", value));
    // Only ever shows the box: a later zero changes the number but does not hide it again.
    if (value > 0) {
        ErrorLabel->show();
        ErrorBox->show();
    }
}

void TRefreshItemsWindow::repaintNow()
{
    // Handles all waiting events, not only painting, so clicks can arrive in the middle of run().
    // The m_running test and the disabled buttons in BtnOKCLick() rely on this being expected.
    QCoreApplication::processEvents();
}

void TRefreshItemsWindow::BtnOKCLick()
{
    if (m_running)
        return;
    if (m_done) {
        CloseWindow();
        return;
    }
    {
        // Goes back to false when the block ends, also when run() throws.
        const QScopedValueRollback<bool> running(m_running, true);
        BtnOK->hide();
        BtnClose->setEnabled(false);
        m_started.start();
        run();
    }
    // The milliseconds are added to midnight to use the time format: 65250 ms is shown as
    // (01:05:250).
    const QTime elapsed = QTime(0, 0).addMSecs(int(m_started.elapsed()));
    DurationLabel->setText(elapsed.toString(QStringLiteral("(mm:ss:zzz)")));
    // Set whenever run() returns, also when it stopped early for want of a link, so one window
    // makes one run.
    m_done = true;
    BtnClose->setEnabled(true);
    BtnOK->show();
}
