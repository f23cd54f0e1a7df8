/*
 * Rebuilds the current fiscal year's stock or party totals from the documents, behind a small
 * OK/Cancel dialog. The base form holds the layout, the transaction and the error handling, while
 * a subclass supplies the caption, the posting note and RunRebuild. OK goes through BtnOkClick to
 * Rebuild, which starts the transaction, lets RunRebuild work in it and commits, or rolls back on
 * an exception.
 */
#include "ReUpdateForms.h"

#include <documents/model/DocumentPosting.h>
#include <documents/model/DocumentTotals.h>

#include <items/parties/PostingNotes.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TReUpdateForm::TReUpdateForm(QWidget *parent, const QString &caption, const QString &postingNote)
    : T_ModalForm(parent)
    , LblInfo(new QLabel(PanClient))
    , LblPostingOff(new QLabel(postingNote, PanClient))
    , Gauge(new QProgressBar(PanClient))
{
    setWindowTitle(caption);
    LblInfo->setText(tr("Οι κινήσεις της τρέχουσας χρήσης θα υπολογιστούν ξανά από τα παραστατικά."));
    LblInfo->setWordWrap(true);
    LblPostingOff->setWordWrap(true);
    LblPostingOff->setVisible(!postingNote.isEmpty());
    Gauge->setRange(0, 1);
    Gauge->setValue(0);
    Gauge->hide();
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(LblInfo);
    layout->addWidget(LblPostingOff);
    layout->addWidget(Gauge);
    layout->addStretch(1);
    // Earlier connections from OK to this form are dropped first, so that a click runs BtnOkClick
    // alone and a failed rebuild can leave the dialog open.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TReUpdateForm::BtnOkClick);
    resize(460, 190);
}

bool TReUpdateForm::Rebuild()
{
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    Gauge->setValue(0);
    Gauge->show();
    // The rebuild runs on this thread and blocks the event loop, so the bar and the greyed buttons
    // are painted now. The buttons are disabled beforehand, so a click handled here cannot start a
    // second rebuild.
    QCoreApplication::processEvents();
    fb::Transaction transaction(&DataMod->IBase);
    // The rebuild reads the latest committed version of a row, and waits for another transaction's
    // lock instead of failing at once.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    bool done = false;
    LastError.clear();
    try {
        const TCursorGuard hourglass;
        transaction.start();
        RunRebuild(transaction, MainState().FiscalYearId);
        transaction.commit();
        done = true;
    } catch (const std::exception &error) {
        // The exception may come from start() itself, and then there is no transaction to roll
        // back.
        if (transaction.isActive())
            transaction.rollback();
        LastError = QString::fromUtf8(error.what());
        if (ShowErrors)
            ShowMessageKind(LastError, QString(), MessageIcon::Error);
    }
    Gauge->setValue(done ? 1 : 0);
    BtnOk->setEnabled(true);
    BtnCancel->setEnabled(true);
    return done;
}

void TReUpdateForm::BtnOkClick()
{
    if (!Rebuild())
        return;
    // Asked from the dialog, the rebuild says it has finished; the scheduler's run does not.
    ShowReUpdateDone();
    done(mrOk);
}

void ShowReUpdateDone()
{
    ShowMessageKind(QCoreApplication::translate("TReUpdateForm", "Η επανενημέρωση ολοκληρώθηκε."), QString(),
        MessageIcon::Information);
}

TReUpdateItemForm::TReUpdateItemForm(QWidget *parent)
    : TReUpdateForm(parent, tr("Re-Update Αποθήκης"), StockPostingNote())
{
    setObjectName(QStringLiteral("ReUpdateItemForm"));
}

void TReUpdateItemForm::RunRebuild(fb::Transaction &transaction, int fyId)
{
    // A line of a header without warehouse counts for the one the posting gives it.
    RebuildYearItemTotals(transaction, fyId, LocalWarehouse());
}

TReUpdateAccountForm::TReUpdateAccountForm(QWidget *parent)
    : TReUpdateForm(parent, tr("Re-Update Πελατών / Προμηθευτών"), PartyPostingNote())
{
    setObjectName(QStringLiteral("ReUpdateAccountForm"));
}

void TReUpdateAccountForm::RunRebuild(fb::Transaction &transaction, int fyId)
{
    // Empty document amounts are stored as 0 before the totals are summed.
    for (const QString &column : {QStringLiteral("RC_VALUE"), QStringLiteral("RC_TOTNV1"), QStringLiteral("RC_TOTNV2"),
                                  QStringLiteral("RC_TOTNV3"), QStringLiteral("RC_TOTNV4"), QStringLiteral("RC_TOTNV5"),
                                  QStringLiteral("RC_TOTNV6"), QStringLiteral("RC_TOTNV7"), QStringLiteral("RC_TOTNV8")}) {
        // The repair shares the rebuild's transaction, so a later failure takes it back together
        // with the totals. It has no year condition: receipts of other years are repaired too.
        fb::Query repair(&transaction,
                         QStringLiteral("UPDATE RECEIPT SET %1=0 WHERE %1 IS NULL").arg(column));
        repair.execute();
    }
    RebuildYearAccountTotals(transaction, fyId);
}

void RegisterReUpdateForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReUpdateItemForm"), [] { return new TReUpdateItemForm; });
    registry.Register(QStringLiteral("TReUpdateAccountForm"), [] { return new TReUpdateAccountForm; });
}
