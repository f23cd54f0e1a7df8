/*
 * Shows the cards with their point totals in a read-only list and returns the one the user settles
 * on. PickCard creates the window and runs it modally, KeepCurrent copies the current row into
 * Chosen and closes, and PickCard reads Chosen before it deletes the window. Chosen stays empty
 * unless OK found a row, which is how the caller recognises a cancelled choice.
 */
#include "SelectCardFrm.h"

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

TSelectCardFrm::TSelectCardFrm(QWidget *parent)
    : T_GenDbForm(parent)
    , CardFDS(new TFIBDataSet(this))
{
    setObjectName(QStringLiteral("SelectCardFrm"));
    setWindowTitle(tr("Επιλογή κάρτας"));
    SetFormMode(3);
    SetFormOpenMode(1);
    CardFDS->setObjectName(QStringLiteral("CardFDS"));
    CardFDS->SetTransaction(&IBTransaction());
    // The left join keeps a card in the list even when GETPOINTS returns no row for it; its six
    // point columns are then null.
    CardFDS->SetSelectSQL(QStringLiteral(
        "SELECT C.CD_CODE, C.CD_NAME, GP.CD_DEBIT1, GP.CD_CREDIT1, GP.CD_TPOINT1, GP.CD_DEBIT2, "
        "GP.CD_CREDIT2, "
        "GP.CD_TPOINT2 FROM CARD C LEFT JOIN GETPOINTS(C.CD_CODE, 0) GP ON GP.CD_CODE = C.CD_CODE "
        "/*FLT1*/ ORDER BY /*ORD1*/ C.CD_CODE"));
    CardFDS->AddField(QStringLiteral("CD_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
    CardFDS->AddField(QStringLiteral("CD_NAME"), ftString, 39).SetDisplayLabel(tr("Ονοματεπώνυμο"));
    for (const char *name :
        { "CD_DEBIT1", "CD_CREDIT1", "CD_TPOINT1", "CD_DEBIT2", "CD_CREDIT2", "CD_TPOINT2" })
        CardFDS->AddField(QLatin1String(name), ftFloat);
    for (TField *field : CardFDS->Fields())
        field->SetReadOnly(true);
    // The commands hidden below are not the only way to a new row, since a data set can also be
    // asked to insert by its grid, so the insert itself is refused here.
    CardFDS->BeforeInsert = [](TDataSet &) { Abort(); };
    CardFDS->Loaded();
    MasterSource().SetDataSet(CardFDS);
    MasterGrid->SetColumns({ { QStringLiteral("CD_CODE"), tr("Κωδικός"), 90, true },
        { QStringLiteral("CD_NAME"), tr("Ονοματεπώνυμο"), 180, true },
        { QStringLiteral("CD_DEBIT1"), tr("Σύν. Αγορών"), 95, true },
        { QStringLiteral("CD_CREDIT1"), tr("Σύν. Δώρων"), 95, true },
        { QStringLiteral("CD_TPOINT1"), tr("ΥΠΟΛΟΙΠΟ"), 95, true },
        { QStringLiteral("CD_DEBIT2"), tr("Σύν. Αγορών"), 95, true },
        { QStringLiteral("CD_CREDIT2"), tr("Σύν. Δώρων"), 95, true },
        { QStringLiteral("CD_TPOINT2"), tr("ΥΠΟΛΟΙΠΟ"), 95, true } });
    // A list to choose from: no new, edited or deleted card.
    for (QAction *command : { RecNew, RecEdit, RecDel })
        command->setVisible(false);
    for (QToolButton *tool : { ToolNew, ToolEdit, ToolDelete })
        tool->hide();
    // After the inherited OK step; cancelling closes with nothing kept.
    connect(BtnOK, &QPushButton::clicked, this, &TSelectCardFrm::KeepCurrent);
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
}

TSelectCardFrm::~TSelectCardFrm() = default;

void TSelectCardFrm::FormShow()
{
    // Every column readable at once.
    SetClientSize(QSize(900, 400));
    T_GenDbForm::FormShow();
}

void TSelectCardFrm::KeepCurrent()
{
    // With the list closed or without rows there is no current card, so Chosen stays empty and
    // this step does not close the window.
    if (!CardFDS->Active() || CardFDS->IsEmpty())
        return;
    const auto value
        = [this](const char *name) { return CardFDS->FieldByName(QLatin1String(name)).AsFloat(); };
    TPickedCard card;
    card.Code = CardFDS->FieldByName(QStringLiteral("CD_CODE")).AsString();
    // The braces fill TCardTotals by position: earned and spent of the first collection, then
    // earned and spent of the second. A change in the order of its members would mix up the
    // figures without a compile error.
    card.Totals = { value("CD_DEBIT1"), value("CD_CREDIT1"), value("CD_DEBIT2"), value("CD_CREDIT2") };
    card.Balance1 = value("CD_TPOINT1");
    card.Balance2 = value("CD_TPOINT2");
    Chosen = card;
    close();
}

std::optional<TPickedCard> PickCard(QWidget *owner)
{
    auto *picker = new TSelectCardFrm(owner);
    std::optional<TPickedCard> chosen;
    // Kept past its closing for its choice.
    picker->setAttribute(Qt::WA_DeleteOnClose, false);
    // The window can be destroyed during the modal loop, for instance together with its owner. The
    // guarded pointer then turns null and the result is empty, instead of Chosen being read from a
    // deleted object.
    QPointer<TSelectCardFrm> alive(picker);
    picker->ShowModalDialog();
    if (alive) {
        chosen = alive->Chosen;
        delete alive.data();
    }
    return chosen;
}
