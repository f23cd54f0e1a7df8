/*
 * Imports items from a file the user picks, then shows the counts, the error lines and the price
 * rows the run changed. The base window's accept button leads to run(), which hands the file name
 * to TItemFileRefresh, copies its counters to the grid while it works, and afterwards keeps the
 * version range and the error lines. BtnUpdatesClick() and BtnErrorClick() read what run() left
 * behind, so their buttons stay hidden until there is something to list. Closing the window calls
 * both release methods of the shared holder.
 */
#include "RefreshItem2Frm.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/files/ItemFileRefresh.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/ui/Dlgs.h>
#include <framework/maintenance/PrintDestination.h>

#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

TRefreshItem2Form::TRefreshItem2Form(QWidget *parent)
    : TRefreshItemsWindow(parent), ErrorMDS(new TdxMemData(this))
{
    setObjectName(QStringLiteral("RefreshItem2Form"));
    setWindowTitle(tr("Ανανέωση Ειδών Αποθήκης"));
    ErrorMDS->AddField(QStringLiteral("BarCode"), ftString, 25);
    ErrorMDS->AddField(QStringLiteral("Αιτιολογία"), ftString, 250);
    // A public function member, so the dialog can be swapped for another source of a file name
    // without touching Button1Click().
    ChooseFile = [](QWidget *parent, const QString &shown) {
        return QFileDialog::getOpenFileName(parent, QString(), shown,
                                            QStringLiteral("CarreFour  Item Files (*.iim)"));
    };
    connect(FileBtn, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(BtnUpdates, &QPushButton::clicked, this, [this] { BtnUpdatesClick(); });
    connect(BtnErrors, &QPushButton::clicked, this, [this] { BtnErrorClick(); });
}

TRefreshItem2Form::~TRefreshItem2Form() = default;

void TRefreshItem2Form::FormCreate()
{
    TRefreshItemsWindow::FormCreate();
    // run() appends to this table, so it has to be open before the accept button can be used.
    ErrorMDS->Open();
    // The connection is tried first, even when a file name is already there. The proposed name is
    // today's year, month and day as eight digits.
    if (ConnectedErp() && FileEdit->text().isEmpty())
        FileEdit->setText(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".IIM"));
}

void TRefreshItem2Form::Button1Click()
{
    const QString chosen = ChooseFile(this, FileEdit->text());
    if (!chosen.isEmpty())
        FileEdit->setText(chosen);
}

void TRefreshItem2Form::run()
{
    // Zeroed before the connection check, so an early return leaves zeros and not blank boxes.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            setCounter(row, column, 0);
    TErpConnectorHolder *holder = ErpConnectors();
    TRemoteDbaseDM *reader = holder ? holder->Smile() : nullptr;
    if (!ConnectedErp() || !reader)
        return;
    TItemFileRefresh refresh(DataMod->IBase, *reader);
    // Holds refresh by reference, so it may be called only while this run() is active. The row
    // index is the same in the grid and in the three count arrays.
    const auto show = [this, &refresh] {
        for (int row = 0; row < 3; ++row) {
            setCounter(row, Added, refresh.Count.Added[row]);
            setCounter(row, Updated, refresh.Count.Updated[row]);
            setCounter(row, Total, refresh.Count.Read[row]);
        }
        repaintNow();
    };
    refresh.Progress = show;
    refresh.Run(FileEdit->text());
    // A last call after Run() puts the final counts on the screen, whatever was counted since the
    // last progress report.
    show();
    VersionBefore = refresh.VersionBefore;
    VersionAfter = refresh.VersionAfter;
    // The const view keeps the loop from detaching a shared Qt container.
    for (const TItemFileRefresh::ErrorLine &line : std::as_const(refresh.Errors)) {
        ErrorMDS->Append();
        ErrorMDS->FieldByName(QStringLiteral("BarCode")).SetValue(line.Barcode);
        // Cut to the 250 characters the field was declared with in the constructor.
        ErrorMDS->FieldByName(QStringLiteral("Αιτιολογία")).SetValue(line.Reason.left(250));
        ErrorMDS->Post();
    }
    setErrors(refresh.Count.Errors);
    // Equal versions mean that no version was raised, so there would be no changes to list.
    BtnUpdates->setVisible(VersionAfter > VersionBefore);
    BtnErrors->setVisible(refresh.Count.Errors > 0 && !refresh.Errors.isEmpty());
}

void TRefreshItem2Form::BtnUpdatesClick()
{
    TFIBDataSet changes(this);
    changes.SetSelectSQL(TItemFileRefresh::ChangesSql());
    // Starts one above the version noted before the run: with 41 before and 44 after, the
    // parameters are 42 and 44.
    changes.ParamByName(QStringLiteral("FROM_VERSION")).SetValue(VersionBefore + 1);
    changes.ParamByName(QStringLiteral("TO_VERSION")).SetValue(VersionAfter);
    changes.Open();
    // The macro only marks the titles for translation; tr() below looks them up when the list is
    // opened.
    const char *titles[][2] = {{"IT_BARCODE", QT_TR_NOOP("BarCode")},
                               {"IT_DESC", QT_TR_NOOP("Περιγραφή")},
                               {"VAT_CODE", QT_TR_NOOP("ΦΠΑ")},
                               {"IP_PRICE", QT_TR_NOOP("Τιμή")},
                               {"ACC_PRICEID", QT_TR_NOOP("Τ")}};
    for (const auto &[field, title] : titles)
        changes.FieldByName(QString::fromLatin1(field)).SetDisplayLabel(tr(title));
    ShowPrintDestination(changes, tr("Ανανέωση τιμών - Τελευταίες αλλαγές"), this);
}

void TRefreshItem2Form::BtnErrorClick()
{
    ShowPrintDestination(*ErrorMDS, tr("Ανανέωση τιμών - Κατάσταση λαθών"), this);
}

void TRefreshItem2Form::closeEvent(QCloseEvent *event)
{
    if (TErpConnectorHolder *holder = ErpConnectors()) {
        holder->Release();
        holder->ReleaseSmile();
    }
    TRefreshItemsWindow::closeEvent(event);
}
