/*
 * Copies ERP documents of a date range into sales or purchase documents by driving real document
 * windows that stay off screen. FormCreate obtains the document source, BtnOKClick walks its list,
 * and importDocument opens one window per trade code, fills header and lines, and saves. The
 * source is stateful: OpenDocumentList must run before Documents, and OpenDocument before Rows. A
 * failure costs one line or one document, not the run. Saved counts what was written and decides
 * whether the transfer copy follows.
 */
#include "ImpDocImportFrm.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/files/AtlDM.h>
#include <connectors/forms/RefreshItemsBase.h>

#include <documents/forms/Doc2PendTrasform.h>
#include <documents/forms/PurchaseDocForm.h>
#include <documents/forms/SalesDocForm.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/DataMod.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dateedit.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/text/debugtrace.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <exception>
#include <stdexcept>

namespace ImpDocImportParts {

// Day numbers count from this date, so 1 January 1900 is day 2. Both the range sent to the source
// and the RC_DATE written back depend on it.
const QDate DayZero(1899, 12, 30);

int DayNumber(const QDate &date)
{
    return int(DayZero.daysTo(date));
}

// The connector's document views.
class AtlantisSource final : public TErpDocumentSource
{
public:
    // Keeps only a reference, so the connector must outlive each call made through this adapter.
    // The form's destructor releases the connector holder before m_source is destroyed, so a
    // source must not use the connector in its own destructor.
    explicit AtlantisSource(TAtlantisDM &erp) : m_erp(erp) {}
    int OpenDocumentList(int day1, int day2) override { return m_erp.OpenDocumentList(day1, day2); }
    QStringList Documents() const override { return m_erp.DocumentList; }
    int OpenDocument(const QString &tradeCode) override { return m_erp.OpenDocument(tradeCode); }
    QList<QVariantMap> Rows() const override { return m_erp.DocumentRows; }
    int FindDocSeries(const QString &tradeCode) override { return m_erp.FindDocSeries(tradeCode); }
    int GetDocSeriesType(int dsId) override { return m_erp.GetDocSeriesType(dsId); }
    int DateOffset() const override { return m_erp.DateOffset(); }

private:
    TAtlantisDM &m_erp;
};

// Scans the keys ignoring case, because the column names may arrive in either case. A missing
// column gives an invalid QVariant, which callers then read as an empty string or 0.
QVariant Field(const QVariantMap &row, const char *name)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

} // namespace ImpDocImportParts

TDocImport::TDocImport(QWidget *parent)
    : T_BForm(parent)
    , DateFrom(new TDateEdit(PanMain))
    , DateTo(new TDateEdit(PanMain))
    , CountLbl(new QLabel(QStringLiteral("0"), PanMain))
    , MaxDocsLbl(new QLabel(QStringLiteral("0"), PanMain))
    , DetailLbl(new QLabel(PanMain))
    , Progress(new QProgressBar(PanMain))
    , StatusLbl(new QLabel(PanMain))
{
    setObjectName(QStringLiteral("DocImport"));
    setWindowTitle(tr("Εισαγωγή Παραστατικών"));
    for (QDateEdit *edit : {DateFrom, DateTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // Called from FormCreate, not here, so another source can be set between construction and
    // creation. The cast also yields nullptr when no connector is connected at all.
    MakeSource = []() -> std::unique_ptr<TErpDocumentSource> {
        auto *erp = dynamic_cast<TAtlantisDM *>(TRefreshItemsWindow::ConnectedErp());
        if (!erp)
            return nullptr;
        return std::make_unique<ImpDocImportParts::AtlantisSource>(*erp);
    };
    TransferCopy = [](QWidget *parent) { RunTransferCopy(parent); };
    auto *counts = new QHBoxLayout;
    counts->addWidget(new QLabel(tr("Παραστατικά"), PanMain));
    counts->addWidget(CountLbl);
    counts->addWidget(new QLabel(tr("από"), PanMain));
    counts->addWidget(MaxDocsLbl);
    counts->addStretch(1);
    auto *layout = new QFormLayout(PanMain);
    layout->addRow(tr("Ημερομηνία Απο"), DateFrom);
    layout->addRow(tr("Εως"), DateTo);
    layout->addRow(counts);
    layout->addRow(DetailLbl);
    layout->addRow(Progress);
    layout->addRow(StatusLbl);
    Progress->setMinimumWidth(320);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(460, 240);
}

TDocImport::~TDocImport()
{
    // Runs on every way out of the window, including when no source could be made; the holder
    // itself may be absent.
    if (TErpConnectorHolder *holder = ErpConnectors())
        holder->Release();
}

void TDocImport::FormCreate()
{
    T_BForm::FormCreate();
    DateFrom->setDate(GetWorkingDate().date());
    DateTo->setDate(GetWorkingDate().date());
    // Without a source the window still opens, but only to show the failure: the button is
    // disabled here and BtnOKClick checks the source again.
    m_source = MakeSource ? MakeSource() : nullptr;
    if (!m_source) {
        BtnOK->setEnabled(false);
        StatusLbl->setText(tr("Αποτυχία σύνδεσης με το κεντρικό σύστημα"));
    }
}

void TDocImport::BtnOKClick()
{
    if (!m_source)
        return;
    // The loop below pumps events, so a second click could otherwise start another import inside
    // this one. The button stays disabled because the window closes at the end.
    BtnOK->setEnabled(false);
    {
        // The inner block ends this guard before the transfer copy or the warning is shown.
        TCursorGuard hourglass;
        StatusLbl->setText(tr("Προσπάθεια σύνδεσης με το κεντρικό σύστημα"));
        // This call fills the list that Documents returns below, and its count sets the scale of
        // the progress bar.
        const int count = m_source->OpenDocumentList(ImpDocImportParts::DayNumber(DateFrom->date()),
                                                     ImpDocImportParts::DayNumber(DateTo->date()));
        Progress->setMaximum(count);
        MaxDocsLbl->setText(QString::asprintf("%d", count));
        StatusLbl->setText(tr("Εισαγωγή παραστατικών απο το κεντρικό σύστημα"));
        int done = 0;
        // Documents returns its list by value, so opening single documents in the loop cannot
        // disturb the iteration.
        for (const QString &tradeCode : m_source->Documents()) {
            try {
                if (importDocument(tradeCode))
                    ++Saved;
            } catch (const std::exception &error) {
                // A document that cannot be written is skipped; the trace keeps why.
                AddDebugTrace(QStringLiteral("TDocImport"), tradeCode + QStringLiteral(": ") + QString::fromUtf8(error.what()));
            } catch (...) {
                // Something other than a std::exception carries no message to read, so only the
                // trade code is traced.
                AddDebugTrace(QStringLiteral("TDocImport"), tradeCode);
            }
            // Progress counts documents handled, not written. With three documents of which one is
            // refused, the label ends at 3 while Saved is 2.
            Progress->setValue(++done);
            CountLbl->setText(QString::number(done));
            QCoreApplication::processEvents();
        }
    }
    // One saved document is enough to run the transfer copy. An empty list and a list where
    // nothing could be saved both end in the warning.
    if (Saved > 0)
        TransferCopy(this);
    else
        ShowMessageKind(tr("Η ανάγνωση απέτυχε"), QString(), MessageIcon::Warning);
    CloseWindow();
}

// Returns true only when SaveRecord accepted the document. Exceptions pass through to BtnOKClick,
// and the unique_ptr destroys the hidden window on each path, early returns included.
bool TDocImport::importDocument(const QString &tradeCode)
{
    using ImpDocImportParts::Field;
    const int series = m_source->FindDocSeries(tradeCode);
    // A trade code without a series (-1) becomes type 0 and falls through to the refusal below, as
    // does any type other than 1 (purchase) or 2 (sales).
    const int type = series < 0 ? 0 : m_source->GetDocSeriesType(series);
    std::unique_ptr<TDocumentForm> form;
    if (type == 1) {
        auto purchase = std::make_unique<TPurchaseDocForm>(this);
        TPurchaseDocForm::TPurchaseDialogs dialogs = purchase->PurchaseDialogs();
        // Replaced with an empty function so that this dialog cannot halt a purchase window that
        // nobody sees.
        dialogs.RunRecalcPrices = [](TPurchaseDocForm &) {};
        purchase->SetPurchaseDialogs(std::move(dialogs));
        form = std::move(purchase);
    } else if (type == 2) {
        form = std::make_unique<TSalesDocForm>(this);
    } else {
        return false;
    }
    form->setWindowFlag(Qt::Window);
    // The unique_ptr owns the window. If close() also deleted it, it would be destroyed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Lets show() run the normal opening of the window without putting it on the screen.
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->DefaultSeries = series;
    form->show();
    QCoreApplication::processEvents();
    if (!form->Controller())
        return false;
    if (form->GetState() != T_GenBase::fsInsert)
        form->GoInsert();
    // These switches are set before the first field is filled, since nobody can answer a question
    // asked by a hidden window.
    form->SkipPaymentDialog = true;
    form->NoBalanceNotice = true;
    form->SetUnattended(true);
    form->SetSilentLookup(true);

    // OpenDocument must come first, as Rows returns the lines of the document opened last.
    const int lineCount = m_source->OpenDocument(tradeCode);
    const QList<QVariantMap> rows = m_source->Rows();
    if (rows.isEmpty())
        return false;
    // The account, number and date are read from the first line only, so the lines of one document
    // are taken to agree on them.
    const QVariantMap &first = rows.first();
    const QString account = Field(first, "CUSCODE").toString().trimmed();
    TDataSet &header = *form->DocumentFDS;
    // The series is settled before the other header fields, and events are pumped so that anything
    // the change queued runs before they are filled. It is left alone when DefaultSeries already
    // put it there.
    if (header.FieldByName(QStringLiteral("DS_ID")).AsInteger() != series) {
        header.FieldByName(QStringLiteral("DS_ID")).SetValue(series);
        QCoreApplication::processEvents();
    }
    header.FieldByName(QStringLiteral("ACC_CODE")).SetText(account);
    header.FieldByName(QStringLiteral("RC_NO")).SetValue(Field(first, "DSRNUMBER").toString().trimmed());
    header.FieldByName(QStringLiteral("RC_COMMENT")).SetValue(tradeCode);
    // Converts the ERP's day number to this system's by taking the offset off. With an offset of
    // 10, an FTRDATE of 45010 becomes day 45000, which is 15 March 2023.
    header.FieldByName(QStringLiteral("RC_DATE"))
        .SetValue(ImpDocImportParts::DayZero.addDays(Field(first, "FTRDATE").toInt() - m_source->DateOffset()));
    header.FieldByName(QStringLiteral("RC_STATE")).SetValue(5);
    // The warehouse of the branch tied to the account; the series' own.
    const QVariant branchWarehouse = fb::SelectValue(
        DataMod->IBTransaction,
        QStringLiteral("SELECT FIRST 1 WH_ID FROM WHOUSE WH JOIN BRANCH  BR  ON BR.BR_ID  = WH.BR_ID JOIN ACCOUNT ACC "
                       "ON ACC.ACC_ID = %1 WHERE ACC.ACC_CODE = :ACC_CODE")
            .arg(type == 1 ? QStringLiteral("BR.ACC_ID") : QStringLiteral("BR.ACC_ID2")),
        {{QStringLiteral("ACC_CODE"), account}});
    // A purchase finds the branch through BR.ACC_ID, a sale through BR.ACC_ID2. FIRST 1 keeps the
    // result to a single warehouse when the branch has several.
    header.FieldByName(QStringLiteral("WH_ID2")).SetValue(branchWarehouse);
    header.FieldByName(QStringLiteral("WH_ID"))
        .SetValue(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT WH_ID FROM DOCSERIES WHERE DS_ID = :DS_ID"),
                                  {{QStringLiteral("DS_ID"), series}}));
    DetailLbl->setText(tr("Παρ/κο :") + tradeCode + tr(" , γραμμές : ") + QString::number(lineCount));
    QCoreApplication::processEvents();

    TDataSet &lines = form->LinesDataSet();
    for (const QVariantMap &row : rows) {
        try {
            lines.Append();
            lines.FieldByName(QStringLiteral("IT_BARCODE")).SetText(Field(row, "EANBARCODE").toString().trimmed());
            QCoreApplication::processEvents();
            // Setting the barcode is expected to fill IT_ID. Throwing here sends an unresolved
            // item down the same path as a refused look-up, so the line is cancelled and the next
            // one is tried.
            if (lines.FieldByName(QStringLiteral("IT_ID")).IsNull())
                throw std::runtime_error("unknown barcode");
            // Quantity, price and discount follow the item, so the ERP's figures replace anything
            // the item look-up filled in.
            lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(Field(row, "QTY").toDouble());
            lines.FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(Field(row, "PRICE").toDouble());
            lines.FieldByName(QStringLiteral("IS_DISCP")).SetAsFloat(Field(row, "DISCL").toDouble());
            lines.Post();
        } catch (...) {
            // A line that cannot be entered (a silent look-up that finds nothing) is cancelled and skipped.
            lines.Cancel();
        }
    }
    // The ERP's number, whatever the series counts.
    header.FieldByName(QStringLiteral("RC_NO")).SetValue(Field(first, "DSRNUMBER").toString().trimmed());
    form->CounterSeries = -1;
    const bool saved = form->SaveRecord();
    if (!saved)
        AddDebugTrace(QStringLiteral("TDocImport"), tradeCode + QStringLiteral(": ") + form->LastRefusal());
    // A refused record is still in insert state, so it is cancelled before the window closes over
    // it.
    if (form->GetState() == T_GenBase::fsInsert)
        form->GoCancel();
    form->close();
    return saved;
}
