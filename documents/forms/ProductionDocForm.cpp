/*
 * Turns the common document window into one for production: the constructor joins a second
 * customer into the header query, adds the customer, till and seller controls and takes out the
 * VAT and payment dialogs. The overrides let the base act first and then hide the two analysis
 * buttons again. A driver runs the same window off screen for mass production. Its Prepare has to
 * come first, because it creates the form that the header, line, comment and save calls work on.
 */
#include "ProductionDocForm.h"

#include "PurchaseDocForm.h"

#include <items/forms/ProductionDocumentDriver.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

TProductionDocForm::TProductionDocForm(QWidget *parent)
    : TDocumentForm(static_cast<int>(TDocType::Production), parent)
{
    setObjectName(QStringLiteral("ProductionDocForm"));
    setWindowTitle(tr("Παραγωγή"));
    // The customer the production is made for, searchable by code and name.
    const QString customer = QStringLiteral(", C3.ACC_CODE AS ACC3_CODE, C3.ACC_NAME AS ACC3_NAME FROM RECEIPT DOC ");
    const QString join = QStringLiteral("LEFT JOIN ACCOUNT C3 ON C3.ACC_ID = DOC.ACC3_ID ");
    // Both statements get the same change, so that a row refreshed alone brings the customer
    // columns just as the full select does.
    for (auto [get, set] : {std::pair{&TFIBDataSet::SelectSQL, &TFIBDataSet::SetSelectSQL},
                            std::pair{&TFIBDataSet::RefreshSQL, &TFIBDataSet::SetRefreshSQL}}) {
        QString sql = (DocumentFDS->*get)();
        sql.replace(QStringLiteral(" FROM RECEIPT DOC "), customer);
        // The new join goes in front of the ACC join; its text ends in a space to keep the two
        // apart.
        const qsizetype at = sql.indexOf(QStringLiteral("LEFT JOIN ACCOUNT ACC "));
        if (at >= 0)
            sql.insert(at, join);
        (DocumentFDS->*set)(sql);
    }
    // Aliased as the header's join, so that one condition serves the look-up and the search.
    Account3FDS = FormDataSet("Account3FDS", QStringLiteral("SELECT C3.ACC_ID AS ACC3_ID, C3.ACC_CODE AS ACC3_CODE, "
                                             "C3.ACC_NAME AS ACC3_NAME FROM ACCOUNT C3 WHERE /*FLT1*/ 1=1 "
                                             "ORDER BY C3.ACC_CODE"));
    Account3FDS->AddField(QStringLiteral("ACC3_ID"), ftInteger);
    Account3FDS->AddField(QStringLiteral("ACC3_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
    Account3FDS->AddField(QStringLiteral("ACC3_NAME"), ftString, 39).SetDisplayLabel(tr("Πελάτης"));
    DocumentFDS->AddField(QStringLiteral("ACC3_ID"), ftInteger);
    for (const auto &[name, origin, size] :
         {std::tuple{"ACC3_CODE", "C3.ACC_CODE", 15}, std::tuple{"ACC3_NAME", "C3.ACC_NAME", 39}}) {
        TField &lookup = DocumentFDS->AddField(QLatin1String(name), ftString, size, fkInternalCalc);
        lookup.SetOrigin(QLatin1String(origin));
        lookup.SetLookupDataSet(Account3FDS);
    }
    // The filter installed on each edit is what brings its double-clicks to eventFilter.
    const auto edit = [this](const char *name, const char *fieldName) {
        auto *control = new TDBEdit(PanHeader, &MasterSource(), QLatin1String(fieldName), QLatin1String(name));
        control->installEventFilter(this);
        return control;
    };
    EdCustomerCode = edit("EdCustomerCode", "ACC3_CODE");
    EdCustomerName = edit("EdCustomerName", "ACC3_NAME");
    auto *row = new QHBoxLayout;
    CashBox = HeaderLookupBox(PanHeader, "CashBox", "CA_POS", "CashFDS", "CA_POS", "CA_DESC");
    SellerBox = HeaderLookupBox(PanHeader, "SellerBox", "SL_ID", "SellerFDS", "SL_ID", "SL_DESC");
    row->addWidget(new QLabel(tr("Ταμείο"), PanHeader));
    row->addWidget(CashBox);
    row->addWidget(new QLabel(tr("Πωλητής"), PanHeader));
    row->addWidget(SellerBox);
    row->addWidget(new QLabel(tr("Κωδ. Πελάτη"), PanHeader));
    row->addWidget(EdCustomerCode);
    row->addWidget(new QLabel(tr("Πελάτης"), PanHeader));
    row->addWidget(EdCustomerName, 1);
    // The cast is unchecked, so the base must have given PanHeader a QGridLayout. The controls
    // take grid row 6 from column 0, one row high and six columns wide.
    static_cast<QGridLayout *>(PanHeader->layout())->addLayout(row, 6, 0, 1, 6);
    // A production document has no VAT or payment analysis: its save opens neither dialog.
    TDialogs dialogs = Dialogs();
    // Only these two entries of the copied set are emptied; the other dialogs go back as the base
    // had them.
    dialogs.RunPaymentDialog = nullptr;
    dialogs.RunVatDialog = nullptr;
    SetDialogs(std::move(dialogs));
    // The handler already attached is kept and called first. Hiding has to follow it, or a button
    // it shows would stay visible.
    const TFormAction::TFormPEvent editModeChange = FormAction().OnEditModeChange;
    FormAction().OnEditModeChange = [this, editModeChange] {
        if (editModeChange)
            editModeChange();
        HideAnalysisButtons();
    };
}

TProductionDocForm::~TProductionDocForm() = default;

// A series set by the caller before this runs wins, as the parameter is read only while
// DefaultSeries is negative. The barcode handler is wrapped after the base call, so that one
// attached by then is kept inside the wrapper.
void TProductionDocForm::FormCreate()
{
    // A new document starts in the series of the production parameters (-1: none).
    if (DefaultSeries < 0)
        DefaultSeries = GetAppInfoInt(QStringLiteral("PRODUCE_DOCSERIES"), -1);
    TDocumentForm::FormCreate();
    // An empty barcode typed on a line is refused silently: the line keeps its barcode.
    RefuseEmptyBarcodeText(StrnFDS->FieldByName(QStringLiteral("IT_BARCODE")));
}

void TProductionDocForm::FormShow()
{
    TDocumentForm::FormShow();
    HideAnalysisButtons();
}

void TProductionDocForm::DocumentChanged()
{
    TDocumentForm::DocumentChanged();
    HideAnalysisButtons();
}

void TProductionDocForm::ShowView(int page)
{
    TDocumentForm::ShowView(page);
    HideAnalysisButtons();
}

// Called after each base step that could bring the buttons back: showing the window, changing the
// view or the document, and changing the edit mode.
void TProductionDocForm::HideAnalysisButtons()
{
    VatBtn->hide();
    PayBtn->hide();
}

// Decides by the place of the focus. Without a focused widget, or with one outside the header,
// lines, OK button and footer, Escape does nothing.
void TProductionDocForm::DoEscape()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return;
    if (PanHeader->isAncestorOf(focused)) {
        TDocumentForm::DoEscape();
        return;
    }
    // An open cell editor is a child of the grid and has the focus itself, hence the ancestor
    // test.
    if (focused == DetailGrid || DetailGrid->isAncestorOf(focused)) {
        if (!StrnFDS->Active())
            return;
        if (StrnFDS->IsEmpty() && !IsModified()) {
            CloseWindow();
            return;
        }
        // A line without an item ends the entry: the focus goes to OK and the line is left
        // unposted.
        if (StrnFDS->FieldByName(QStringLiteral("IT_ID")).IsNull()) {
            BtnOK->setFocus();
            return;
        }
        // An inserted line is posted and followed by an empty one. Escape pressed again there
        // finds no IT_ID and goes to OK, so two presses lead from the last typed line to the
        // button.
        switch (StrnFDS->State()) {
        case dsEdit:
            StrnFDS->Post();
            break;
        case dsInsert:
            StrnFDS->Post();
            StrnFDS->Append();
            DetailGrid->setCurrentIndex(DetailGrid->model()->index(DetailGrid->currentIndex().row(), 0));
            break;
        default: {
            const int before = StrnFDS->RecNo();
            StrnFDS->Last();
            if (StrnFDS->RecNo() == before)
                BtnOK->setFocus();
            break;
        }
        }
        return;
    }
    if (focused == BtnOK) {
        CloseWindow();
        return;
    }
    if (PanFooter->isAncestorOf(focused))
        BtnOK->setFocus();
}

// Returning true keeps the double-click from the edit itself; other events go on to the base.
bool TProductionDocForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == EdCustomerCode || watched == EdCustomerName)) {
        Acc3DblClick();
        return true;
    }
    return TDocumentForm::eventFilter(watched, event);
}

void TProductionDocForm::Acc3DblClick()
{
    const TField &customer = DocumentFDS->FieldByName(QStringLiteral("ACC3_ID"));
    const int id = DocumentFDS->Active() && !customer.IsNull() ? customer.AsInteger() : 0;
    if (OpenPartyWindow)
        OpenPartyWindow(QStringLiteral("TCustomerForm"), QStringLiteral("ACC_ID = %1").arg(id), 20001);
}

namespace {

// A production document as mass production drives it: a hidden, unattended
// production window with silent look-ups, filled line by line and saved.
class TProductionDocumentDriver final : public TProductionDocument
{
public:
    void Prepare() override
    {
        m_form = std::make_unique<TProductionDocForm>();
        // The unique_ptr owns the window; if closing deleted it as well, it would be freed twice.
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
        m_form->setAttribute(Qt::WA_DontShowOnScreen);
        // The window has to go through its show events to open its data, even though the attribute
        // above keeps it off the screen.
        m_form->show();
        QCoreApplication::processEvents();
        // Without a controller there is no document to fill, so mass production gets an exception
        // here instead of failing later on a field.
        if (!m_form->Controller())
            throw DataSetError(QCoreApplication::translate("TProductionDocForm", "Το παραστατικό παραγωγής δεν άνοιξε"));
        if (m_form->GetState() != T_GenBase::fsInsert)
            m_form->GoInsert();
        m_form->SkipPaymentDialog = true;
        m_form->NoBalanceNotice = true;
        m_form->SetUnattended(true);
        m_form->SetSilentLookup(true);
    }

    void SetHeader(const TProductionHeader &header) override
    {
        // An absent value leaves the field as the new document has it; neither null nor 0 is
        // written.
        const auto set = [this](const char *name, const std::optional<int> &value) {
            if (value)
                m_form->DocField(QLatin1String(name)).SetAsInteger(*value);
        };
        set("ACC3_ID", header.CustomerId);
        set("SL_ID", header.SellerId);
        set("RC_OPERATOR", header.OperatorId);
    }

    // Enters one line in the order a user would: the barcode first, so that its look-up finds the
    // item, then the amounts, so that what the look-up brings does not replace them.
    void AppendLine(const TProductionLine &values) override
    {
        TDataSet &line = m_form->LinesDataSet();
        line.Append();
        try {
            if (values.Comment)
                line.FieldByName(QStringLiteral("IS_COMMENT")).SetAsString(values.Comment->left(39));
            // SetText goes through the field's text handler, as typing does. An empty barcode is
            // ignored there, so IT_ID stays null and the line is refused below.
            line.FieldByName(QStringLiteral("IT_BARCODE")).SetText(values.Barcode);
            QCoreApplication::processEvents();
            if (line.FieldByName(QStringLiteral("IT_ID")).IsNull())
                throw DataSetError(
                    QCoreApplication::translate("TProductionDocForm", "Δεν βρέθηκε το barcode %1").arg(values.Barcode));
            line.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(values.Quantity);
            if (values.DiscountPercent)
                line.FieldByName(QStringLiteral("IS_DISCP")).SetAsFloat(*values.DiscountPercent);
            if (values.Price)
                line.FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(*values.Price);
            // Comes after quantity, discount and price. The text is written in the default locale
            // because it is read as typed input: 12.5 becomes 12,500000 under Greek settings.
            if (values.LineValue)
                // Typed as the user types it: the value becomes the line's discount.
                line.FieldByName(QStringLiteral("LINEVAL")).SetText(QLocale().toString(*values.LineValue, 'f', 6));
            if (values.SellerId)
                line.FieldByName(QStringLiteral("SL_ID")).SetAsInteger(*values.SellerId);
            line.Post();
        } catch (...) {
            // A half-filled line is dropped so that it cannot be saved with the document. The
            // exception still reaches the caller, who decides what becomes of the lines already
            // posted.
            if (line.State() != dsBrowse)
                line.Cancel();
            throw;
        }
    }

    double DocumentValue() override { return m_form->DocField(QStringLiteral("DOC_VALUE")).AsFloat(); }

    void SetComment(const QString &comment) override
    {
        m_form->DocField(QStringLiteral("DOC_COMMENT")).SetAsString(comment.left(39));
    }

    // A refused save comes back as false, not as an exception, so the caller has to test the
    // result.
    bool Save() override { return m_form->SaveRecord(); }

private:
    // Null until Prepare has run; the other methods use it without a test.
    std::unique_ptr<TProductionDocForm> m_form;
};

} // namespace

void InstallProductionDocuments()
{
    // Each call of the factory gives a new driver, which builds its own window in Prepare.
    ProductionDocumentFactory() = [] { return std::make_unique<TProductionDocumentDriver>(); };
}

void RegisterProductionDocForm(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TProductionDocForm"), [] { return new TProductionDocForm; });
}
