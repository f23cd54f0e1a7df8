/*
 * Shows one customer's production documents between two dates and opens the chosen one. The
 * constructor builds an in-memory dataset and a read-only grid over it, FillList copies the rows
 * of one query into that dataset, and OpenDocument reads the key fields of its current row to open
 * the document. ACCID, RCDATE1 and RCDATE2 must be set before FillList, which takes them as they
 * stand at the call.
 */
#include "ProductList.h"

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <items/parties/AccountFinance.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ProjClss.h>

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Production documents (RC_KIND 180).
constexpr int ProductionKind = 180;
constexpr int ProductionRightId = 50010;

} // namespace

TProductListForm::TProductListForm(QWidget *parent) : T_ModalForm(parent), ProductMDS(new TdxMemData(this))
{
    setObjectName(QStringLiteral("ProductListForm"));
    setWindowTitle(tr("Λοιπά Παραστατικά"));
    ProductMDS->setObjectName(QStringLiteral("ProductMDS"));
    ProductMDS->AddField(QStringLiteral("AA"), ftInteger);
    ProductMDS->AddField(QStringLiteral("RC_DATE"), ftDate);
    ProductMDS->AddField(QStringLiteral("DOC"), ftString, 12);
    ProductMDS->AddField(QStringLiteral("DS_DESC"), ftString, 41);
    ProductMDS->AddField(QStringLiteral("ACC_CODE"), ftString, 15);
    ProductMDS->AddField(QStringLiteral("ACC_NAME"), ftString, 39);
    // DocPos and DocId travel with each row so that OpenDocument can find the document again;
    // being keys, they stay out of view.
    for (const char *name : {"DocPos", "DocId", "DocKind"})
        ProductMDS->AddField(QLatin1String(name), ftInteger).SetVisible(false);
    ProductMDS->Open();
    auto *source = new TDataSource(this);
    source->SetDataSet(ProductMDS);

    auto *layout = new QVBoxLayout(PanClient);
    ProductGrid = new TDBGrid(PanClient);
    ProductGrid->setObjectName(QStringLiteral("ProductGrid"));
    ProductGrid->SetDataSource(source);
    ProductGrid->SetColumns({{QStringLiteral("AA"), tr("Α/Α"), 40, true},
                             {QStringLiteral("RC_DATE"), tr("Ημερ/νία"), 80, true},
                             {QStringLiteral("DOC"), tr("Παραστ/κό"), 90, true},
                             {QStringLiteral("DS_DESC"), tr("Αιτιολογία"), 180, true},
                             {QStringLiteral("ACC_CODE"), tr("Κωδικός"), 90, true},
                             {QStringLiteral("ACC_NAME"), tr("Επωνυμία"), 180, true}});
    ProductGrid->SetReadOnly(true);
    ProductGrid->SetRowSelect(true);
    layout->addWidget(ProductGrid);
    BtnCancel->hide();
    // The result is dropped here because OpenDocument has already told the user when the window
    // could not be opened.
    connect(ProductGrid, &QAbstractItemView::doubleClicked, this, [this] { OpenDocument(); });
}

TProductListForm::~TProductListForm() = default;

void TProductListForm::FormCreate()
{
    T_ModalForm::FormCreate();
    resize(700, 424);
}

void TProductListForm::FillList()
{
    const TCursorGuard hourglass;
    // BETWEEN takes in both end dates. ACCOUNT is joined with LEFT JOIN so that a document without
    // an ACC_ID account still appears, with empty code and name. RC_POS and RC_ID in the ORDER BY
    // settle the order within one day, so the running numbers come out the same on each fill.
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("SELECT R.RC_POS, R.RC_ID, R.RC_KIND, R.RC_DATE, R.RC_NO, DS.DS_CODE, DS.DS_DESC, "
                                   "ACC.ACC_CODE, ACC.ACC_NAME FROM RECEIPT R "
                                   "JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                   "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
                                   "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID "
                                   "WHERE R.ACC3_ID = :ACCID AND R.RC_KIND = :RC_KIND "
                                   "AND R.RC_DATE BETWEEN :RCDATE1 AND :RCDATE2 "
                                   "ORDER BY R.RC_DATE, R.RC_POS, R.RC_ID"));
    query.setParam(QStringLiteral("ACCID"), ACCID);
    query.setParam(QStringLiteral("RC_KIND"), ProductionKind);
    query.setParam(QStringLiteral("RCDATE1"), RCDATE1);
    query.setParam(QStringLiteral("RCDATE2"), RCDATE2);
    query.execute();

    // The query has already run at this point, so an exception from it leaves the earlier list in
    // place. Close and Open then empty the dataset, so a second fill does not add to the first.
    ProductMDS->DisableControls();
    ProductMDS->Close();
    ProductMDS->Open();
    int number = 0;
    const auto set = [this](const char *field, const QVariant &value) {
        ProductMDS->FieldByName(QLatin1String(field)).SetValue(value);
    };
    while (query.next()) {
        ProductMDS->Append();
        set("AA", ++number);
        set("RC_DATE", query.value(QStringLiteral("RC_DATE")));
        // Series code and number are joined without a separator and cut to the 12 characters DOC
        // holds. A 4-character code with a 5-digit number fits with 9; a 10-character code with a
        // 4-digit number loses the last two digits.
        const QString doc = query.value(QStringLiteral("DS_CODE")).toString() + query.value(QStringLiteral("RC_NO")).toString();
        set("DOC", doc.left(12));
        set("DS_DESC", query.value(QStringLiteral("DS_DESC")));
        set("ACC_CODE", query.value(QStringLiteral("ACC_CODE")));
        set("ACC_NAME", query.value(QStringLiteral("ACC_NAME")));
        set("DocPos", query.value(QStringLiteral("RC_POS")));
        set("DocId", query.value(QStringLiteral("RC_ID")));
        set("DocKind", query.value(QStringLiteral("RC_KIND")));
        ProductMDS->Post();
    }
    // Appending leaves the last row current, so the cursor goes back to the top before the grid is
    // switched on again.
    ProductMDS->First();
    ProductMDS->EnableControls();
}

bool TProductListForm::OpenDocument()
{
    // An empty list has no current row to read keys from; a double click then does nothing and
    // shows no message.
    if (!ProductMDS->Active() || ProductMDS->IsEmpty())
        return false;
    const QString condition = DocumentRecordCondition(ProductMDS->FieldByName(QStringLiteral("DocPos")).AsInteger(),
                                                       ProductMDS->FieldByName(QStringLiteral("DocId")).AsInteger());
    // A false result is taken to mean that the production window is not available, and the user is
    // told so.
    if (!OpenRecordWindowModal(QStringLiteral("TProductionDocForm"), condition, ProductionRightId)) {
        ShowMessageKind(tr("Τα παραστατικά παραγωγής δεν είναι ακόμη διαθέσιμα σε αυτή την έκδοση"), QString(), MessageIcon::Warning);
        return false;
    }
    return true;
}
