/*
 * Turns stored documents into new ones, in two ways. Transform copies the current document, header
 * and lines, into a new document of a chosen series, with prices set by a chosen rule.
 * AddDocuments instead merges the lines of documents picked in a second window into the document
 * being entered. Both put their lines in through the form's line import and only note the source
 * documents, which are marked when the target is saved. Because Transform reuses the form's own
 * header for the new document, it must read all of the source before it starts the new one.
 */
#include "DocumentConversion.h"

#include "DocumentForm.h"
#include "DocumentLineImport.h"

#include <documents/model/DocumentCalculator.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/RadioSelector.h>

#include <core/data/AppInfo.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/numbers/Rounding.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TDocumentForm", text);
}

// A line of the source as the transformation keeps it (TempMDS).
struct TTempLine
{
    QString Barcode;
    double Quant = 0;
    double DiscP = 0;
    // Kept as a variant so that a line without a seller stays null instead of becoming seller 0.
    QVariant SlId;
    QString Comment;
    // Empty when the price rule finds nothing for the line. Transform then leaves the price that
    // entering the barcode gave.
    std::optional<double> Price;
};

// Returns the DS_ID of the chosen series, or -1 on cancel or when there are no series to choose
// from. The condition on DK_TYPE also drops series without a kind, despite the LEFT JOIN.
int ChooseSeriesFromList(TDocumentConversionFace &form)
{
    TFIBDataSet series(&form.Window());
    series.SetTag(-1);
    series.SetTransaction(&form.Transaction());
    series.SetSelectSQL(QStringLiteral("SELECT DS.DS_ID, DS.DS_CODE, DS.DS_DESC FROM DOCSERIES DS "
                                       "LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID WHERE DK.DK_TYPE = %1 "
                                       "ORDER BY DS.DS_CODE")
                            .arg(form.DocumentType()));
    series.Open();
    // Declared after the dataset it shows, so it is destroyed first and its grid never outlives
    // its data.
    T_ListForm list(&form.Window());
    list.setWindowTitle(tr("Μετασχηματισμός σε"));
    list.SrcList->SetDataSet(&series);
    list.GrdList->SetColumns({{QStringLiteral("DS_CODE"), tr("Κωδικός"), 80, true},
                              {QStringLiteral("DS_DESC"), tr("Περιγραφή"), 250, true}});
    if (list.exec() != QDialog::Accepted || series.IsEmpty())
        return -1;
    return series.FieldByName(QStringLiteral("DS_ID")).AsInteger();
}

// A header without the field gives a null value, the same as an empty field, so the callers need
// no separate test: toInt() yields 0 and toString() an empty text.
QVariant HeaderValue(const TDocumentConversionFace &form, const char *name)
{
    const TField *field = form.Header().FindField(QLatin1String(name));
    return field ? field->Value() : QVariant();
}

// Limits a text to the given number of characters. Shorter texts come back whole and a null value
// comes back empty.
QString Cut(const QVariant &value, int width)
{
    return value.toString().left(width);
}

} // namespace

// The new object becomes a child of the form's window, which deletes it; the caller must not.
TDocumentConversion *AttachConversion(TDocumentConversionFace &form)
{
    return new TDocumentConversion(form);
}

TDocumentConversion::TDocumentConversion(TDocumentConversionFace &form)
    : QObject(&form.Window())
    , m_form(form)
{
    // The steps that ask or show something are kept as callables and get their usual windows here.
    // The flow in the methods below does not depend on how an answer is obtained.
    ChooseSeries = [this] { return ChooseSeriesFromList(m_form); };
    // The position of the chosen text is later cast to TTransformRule, so TransformRuleTexts must
    // list its texts in the order of that enum.
    ChooseRule = [this] { return ChooseRadioOption(TransformRuleTexts(), &m_form.Window()); };
    ShowUnentered = [](const QStringList &lines) {
        ShowMessageKind(tr("Οι παρακάτω γραμμές δεν καταχωρήθηκαν:") + QStringLiteral("\r\n")
                            + lines.join(QStringLiteral("\r\n")),
                        QString(), MessageIcon::Warning);
    };
    StartPicking = [](TDocumentForm &picking) {
        if (picking.Controller()) {
            picking.Controller()->SetDetailsDetached(false);
            picking.Controller()->RunAction(T_GenBase::acSearch, T_GenBase::pgList);
        }
    };
    QMenu &jobs = m_form.JobsMenu();
    jobs.addSeparator();
    MenuTransform = jobs.addAction(tr("Μετασχηματισμός"), this, &TDocumentConversion::MenuTransformClick);
    MTrans = jobs.addAction(tr("Μαζικός Μετασχηματισμός"), this, &TDocumentConversion::MTransClick);
}

// Asks everything before it changes anything: Transform runs last, so leaving at any question
// keeps the document as it was. A document without an RC_ID is not stored yet and has nothing to
// copy from.
void TDocumentConversion::MenuTransformClick()
{
    TDataSet &header = m_form.Header();
    if (!header.Active() || header.IsEmpty() || header.FieldByName(QStringLiteral("RC_ID")).IsNull())
        return;
    // A document may be transformed again, but only after a plain yes; any other answer, closing
    // the question included, ends here.
    if (header.FieldByName(QStringLiteral("RC_TRANSD")).AsString() == u"T"
        && AskQuestion(tr("Το παραστατικό έχει μετασχηματιστεί στο ") + header.FieldByName(QStringLiteral("RC_REFDOC")).AsString()
                           + QStringLiteral("\r\n") + tr("Θέλετε να κάνετε νέο μετασχηματισμό;"),
                       QString(), mrNo)
               != mrYes)
        return;
    const int series = ChooseSeries();
    if (series < 0)
        return;
    const int rule = ChooseRule();
    // A negative answer means cancel. The upper bound guards the cast below and relies on
    // LastPurchase being the highest rule, so a rule added after it must be entered here too.
    if (rule < 0 || rule > int(TTransformRule::LastPurchase))
        return;
    Transform(series, TTransformRule(rule));
    if (!Unentered.isEmpty())
        ShowUnentered(Unentered);
}

// Works in the order source, new header, lines, totals, link to the source. True means that the
// new document was started and filled, even if some lines failed; those are named in Unentered.
// False means there was no stored source or no new record could be started.
bool TDocumentConversion::Transform(int seriesId, TTransformRule rule)
{
    TDataSet &header = m_form.Header();
    if (!header.Active() || header.IsEmpty() || header.FieldByName(QStringLiteral("RC_ID")).IsNull())
        return false;
    Unentered.clear();
    fb::Transaction &transaction = m_form.Transaction();
    const int rcId = header.FieldByName(QStringLiteral("RC_ID")).AsInteger();
    const int rcPos = header.FieldByName(QStringLiteral("RC_POS")).AsInteger();
    const QString refDoc = header.FieldByName(QStringLiteral("RC_REFDOC")).AsString();

    // The source's header values and lines, as stored.
    const auto value = [this](const char *name) { return HeaderValue(m_form, name); };
    // These must be copies. The header dataset moves on to the new document at StartNewDocument,
    // after which the same fields hold the new values.
    const QVariant operatorId = value("RC_OPERATOR");
    // Joins the series code and the number: "INV " and 125 give "INV125". This goes into the new
    // document's RC_REFDOC.
    const QString reference = Cut(value("DS_CODE"), 7).trimmed() + Cut(value("RC_NO"), 9);
    const QString mark = Cut(value("MY_MARK"), 39);
    const QString comment = Cut(value("RC_COMMENT"), 39);
    const QVariant warehouse = value("WH_ID");
    const QVariant till = value("CA_POS");
    const QVariant payType = value("PA_ID");
    const QVariant sendType = value("SD_ID");
    const QVariant seller = value("SL_ID");
    const QVariant deliverer = value("ACC2_ID");
    const QString accountCode = Cut(value("ACC_CODE"), 15);
    const QString aaht = Cut(value("RC_AAHT"), 20);
    const std::pair<const char *, QVariant> contract[] = {
        {"RC_AAHT", aaht},
        {"RC_ADAM", Cut(value("RC_ADAM"), 20)},
        {"RC_BUDGET_ID", Cut(value("RC_BUDGET_ID"), 20)},
        {"RC_BUDGET_TYPE", value("RC_BUDGET_TYPE")},
        {"RC_ORGUNIT_CODE", Cut(value("RC_ORGUNIT_CODE"), 20)},
        {"RC_ORGUNIT_NAME", Cut(value("RC_ORGUNIT_NAME"), 50)}};
    TTransformPriceContext context;
    context.AccPriceId = value("ACC_PRICEID").toInt();
    context.CostMode = GetAppInfoInt(QStringLiteral("COST_MODE"), 0);
    context.FiscalYearId = MainState().FiscalYearId;
    std::vector<TTempLine> temp;
    {
        // The LEFT JOIN keeps lines without an item price row, so they too are tried and reported
        // if they fail. The order by IS_ID keeps the lines in their stored order, which the line
        // numbers in Unentered rely on.
        fb::Query lines(&transaction, QStringLiteral("SELECT I.IT_BARCODE, IP.IT_ID, I.IS_QUANT, I.IS_DISCP, I.SL_ID, "
                                                     "I.IS_COMMENT, I.IS_PRICE FROM ITEMSALE I "
                                                     "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID "
                                                     "WHERE I.RC_ID = :RC_ID AND I.IS_POS = :RC_POS ORDER BY I.IS_ID"));
        lines.setParam(QStringLiteral("RC_ID"), rcId);
        lines.setParam(QStringLiteral("RC_POS"), rcPos);
        lines.execute();
        // Runs in step with temp: the entry at an index describes the same line in both. A line
        // must be added to both or to neither.
        std::vector<TTransformSourceLine> priced;
        while (lines.next()) {
            TTempLine line;
            line.Barcode = lines.asString(0).trimmed();
            line.Quant = lines.asDouble(2);
            line.DiscP = lines.asDouble(3);
            line.SlId = lines.value(4);
            line.Comment = lines.asString(5).left(39);
            temp.push_back(line);
            // Columns are read by position: 1 is IT_ID and 6 is IS_PRICE. A column added in the
            // middle of the select shifts these numbers.
            priced.push_back({line.Barcode, int(lines.asInt64(1)), lines.asDouble(6)});
        }
        // Prices are worked out once all lines have been read, and still before the new document
        // starts, so each rule sees the source's own price and customer values.
        for (size_t i = 0; i < temp.size(); ++i)
            temp[i].Price = TransformLinePrice(transaction, rule, priced[i], context);
    }

    // The new document.
    m_form.StartNewDocument();
    // If the new record did not start, the header could still stand on the source, and the
    // assignments below would overwrite it.
    if (m_form.RecordState() != T_GenBase::fsInsert)
        return false;
    m_form.SilenceLookup(true);
    m_form.Window().setWindowTitle(m_form.Window().windowTitle() + tr(" - Μετασχηματισμός"));
    // Fields the header lacks are skipped, as in HeaderValue. An empty mark is written as null, so
    // that RC_REFMARK does not hold an empty text.
    const auto set = [&header](const char *name, const QVariant &fieldValue) {
        if (TField *field = header.FindField(QLatin1String(name)))
            field->SetValue(fieldValue);
    };
    set("RC_OPERATOR", operatorId);
    set("RC_REFDOC", reference);
    set("RC_REFMARK", mark.isEmpty() ? QVariant() : QVariant(mark));
    set("RC_COMMENT", comment);
    set("WH_ID", warehouse);
    set("CA_POS", till);
    set("PA_ID", payType);
    set("SD_ID", sendType);
    // The series is set after the copied values, and the events are run at once, so that whatever
    // the form has queued for this change is finished before the contract, seller and party are
    // filled in.
    header.FieldByName(QStringLiteral("DS_ID")).SetValue(seriesId);
    QApplication::processEvents();
    // The contract fields travel as a group: without an RC_AAHT in the source none of them is
    // copied, even if others are filled.
    if (!aaht.trimmed().isEmpty())
        for (const auto &[name, contractValue] : contract)
            set(name, contractValue);
    // With a null or zero seller in the source, the new document keeps the seller it already has.
    if (seller.toInt() > 0)
        set("SL_ID", seller);
    if (!accountCode.trimmed().isEmpty()) {
        try {
            // Entered as text, like typing the code, so that the field's look-up finds the party.
            // An error here must not stop the transformation, since the lines can still be copied.
            header.FieldByName(QStringLiteral("ACC_CODE")).SetText(accountCode);
            QApplication::processEvents();
        } catch (const std::exception &) {
            // The look-up keeps the party empty for the user to fill.
        }
    }
    set("ACC2_ID", deliverer);

    TDocumentLineImport *lines = m_form.LineImport();
    TFIBDataSet &strn = m_form.LinesDataSet();
    // Both switches stay on for the whole loop, so the totals are worked out once at the end and
    // not after every line. Errors of a line are caught inside the loop, which lets it reach the
    // lines that switch them off again.
    m_form.SetImportingLines(true);
    m_form.SetRecalculationSuspended(true);
    int number = 0;
    for (const TTempLine &line : temp) {
        ++number;
        const TCursorGuard hourglass;
        bool entered = false;
        try {
            // An unknown barcode is turned away before EnterBarcode is tried.
            entered = m_form.KnownBarcode(line.Barcode) && lines->EnterBarcode(line.Barcode);
            if (entered) {
                lines->SetQuantity(line.Quant);
                // A price of zero, within the rounding tolerance, is treated like no price: the
                // line keeps what EnterBarcode gave it.
                if (line.Price && SignWithTolerance(*line.Price) != 0)
                    lines->SetPrice(*line.Price);
                lines->SetDiscount(line.DiscP);
                strn.FieldByName(QStringLiteral("SL_ID")).SetValue(line.SlId);
                strn.FieldByName(QStringLiteral("IS_COMMENT")).SetAsString(line.Comment);
                strn.Post();
            }
        } catch (const std::exception &) {
            entered = false;
        }
        if (!entered) {
            lines->CancelLine();
            Unentered << tr("Γραμμή %1: %2").arg(number).arg(line.Barcode);
        }
    }
    m_form.SetImportingLines(false);
    m_form.SetRecalculationSuspended(false);
    m_form.SilenceLookup(false);
    // Must follow the end of the suspension above, as this is the one calculation for all the
    // lines just entered.
    m_form.RecalcTotals(1, true);
    // The source is marked by the save of this document, in its transaction; never by a cancel.
    m_form.SetPending(true);
    // Carries the source's key together with the RC_REFDOC it had before the transformation, read
    // at the start of this method.
    m_form.SetSource({rcId, rcPos, refDoc});
    return true;
}

// Returns true when a document is being entered, and shows the message and returns false
// otherwise, so callers stop on false. It is asked when the picking window opens and again at each
// addition, as the document may be saved or cancelled in between.
bool TDocumentConversion::RefuseWithoutEnteredDocument()
{
    if (m_form.RecordState() == T_GenBase::fsInsert || m_form.RecordState() == T_GenBase::fsEdit)
        return true;
    ShowMessageKind(tr("Δεν καταχωρείται παραστατικό.\r\nΞεκινήστε νέο παραστατικό ή τη διόρθωση ενός "
                       "παραστατικού και επαναλάβετε τον μαζικό μετασχηματισμό."),
                    QString(), MessageIcon::Warning);
    return false;
}

void TDocumentConversion::MTransClick()
{
    // One picking window at a time: a second click brings the open one to the front.
    if (m_picking) {
        m_picking->raise();
        return;
    }
    // The documents are added to the document being entered (new or edited).
    if (!RefuseWithoutEnteredDocument())
        return;
    auto *picking = new TDocumentForm(m_form.DocumentType());
    m_picking = picking;
    // The window deletes itself when closed, so nothing here may delete it. The connection below
    // also closes it when the first window goes.
    picking->setAttribute(Qt::WA_DeleteOnClose);
    QWidget &window = m_form.Window();
    connect(&window, &QObject::destroyed, picking, &QWidget::close);
    picking->setWindowTitle(window.windowTitle());
    // An MDI child of the main window beside the first window; alone (tests), a window of its own.
    if (!FormRegistry().ShowChild(picking, window.property("Tag").toInt()))
        picking->show();
    QApplication::processEvents();
    // What remains is a window for finding documents: its own buttons, printing and the record
    // actions are hidden. The copy button is shown with a new hint and adds the picked document.
    picking->PanButton->hide();
    picking->ToolBar1->hide();
    picking->ToolPrintButton->hide();
    for (QAction *action : {picking->RecNew, picking->RecEdit, picking->RecDel})
        action->setVisible(false);
    picking->ToolCopy->show();
    picking->ToolCopy->setToolTip(tr("Προσθήκη στη λίστα"));
    // Having this object as the context ends the connection when the conversion is destroyed, so a
    // late click cannot reach it.
    connect(picking->ToolCopy, &QToolButton::clicked, this, [this, picking] { MenuEditCopyClick(*picking); });
    StartPicking(*picking);
}

// On the list page the user chooses: yes adds all the listed documents, no only the current one,
// cancel nothing. On any other page the document shown is added without a question.
void TDocumentConversion::MenuEditCopyClick(TDocumentForm &picking)
{
    bool all = false;
    if (picking.GetView() == T_GenBase::pgList) {
        const int answer = AskQuestion(tr("Μετασχηματισμός όλων;"), QString(), mrYes);
        if (answer == mrCancel)
            return;
        all = answer == mrYes;
    }
    if (!AddDocuments(picking, all))
        return;
    if (all) {
        ShowMessageKind(tr("Τα παραστατικά μεταφέρθηκαν επιτυχώς"), QString(), MessageIcon::Information);
        // After all documents the window has done its work and closes; after a single one it stays
        // open for the next pick.
        picking.close();
    } else {
        ShowMessageKind(tr("Το παραστατικό μεταφέρθηκε επιτυχώς"), QString(), MessageIcon::Information);
    }
}

// Handles each document in the same order: merge its lines, add its reference to the header, note
// it as a source. False means nothing was added, because the list is empty or no document is being
// entered.
bool TDocumentConversion::AddDocuments(TDocumentForm &picking, bool all)
{
    TFIBDataSet &documents = *picking.DocumentFDS;
    if (!documents.Active() || documents.IsEmpty())
        return false;
    if (!RefuseWithoutEnteredDocument())
        return false;
    TDocumentLineImport *merge = m_form.LineImport();
    // Events are processed inside the loop below. Disabling the window keeps the user from
    // starting a second addition or moving to another row meanwhile.
    picking.setEnabled(false);
    // For a single document the loop starts at the current row and leaves after one pass; only for
    // all does it go back to the first.
    if (all)
        documents.First();
    while (!documents.Eof()) {
        const int rcId = documents.FieldByName(QStringLiteral("RC_ID")).AsInteger();
        const int rcPos = documents.FieldByName(QStringLiteral("RC_POS")).AsInteger();
        const QString reference = documents.FieldByName(QStringLiteral("DS_CODE")).AsString().trimmed()
                                  + documents.FieldByName(QStringLiteral("RC_NO")).AsString();
        // The stored lines of the document; the line value is what price, quantity and discount give.
        QStringList lines;
        fb::Query stored(&m_form.Transaction(), QStringLiteral("SELECT IT_BARCODE, IS_QUANT, IS_PRICE, IS_DISCP "
                                                                 "FROM ITEMSALE WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS "
                                                                 "AND IP_ID IS NOT NULL ORDER BY IS_ID"));
        stored.setParam(QStringLiteral("RC_ID"), rcId);
        stored.setParam(QStringLiteral("RC_POS"), rcPos);
        stored.execute();
        const int currency = ProgramCalcDecimals().Currency;
        while (stored.next()) {
            const double quantity = stored.asDouble(1);
            // The discount is a percentage: 3 pieces at 2.50 with 10 give 7.50 * 0.90 = 6.75,
            // rounded to the decimals of the currency.
            const double value = RoundDecimals(currency, quantity * stored.asDouble(2) * (1 - stored.asDouble(3) / 100));
            lines << MassTransformLine(stored.asString(0).trimmed(), quantity, value, reference);
        }
        merge->MergeLines(lines, QStringLiteral("NoShow"));
        TDataSet &header = m_form.Header();
        // Edit is called only when the header is not already open for changes, so entries not yet
        // posted stay as they are.
        if (header.State() != dsEdit && header.State() != dsInsert)
            header.Edit();
        TField &refDoc = header.FieldByName(QStringLiteral("RC_REFDOC"));
        const QString current = refDoc.AsString();
        // References are collected with commas: "INV12" followed by INV15 gives "INV12,INV15". A
        // blank field takes the first one without a leading comma.
        refDoc.SetAsString((current.trimmed().isEmpty() ? QString() : current + u',') + reference);
        // RC_ID and RC_POS together identify a document, so both must match. One that is already
        // noted is not listed a second time.
        bool known = false;
        for (const TConversionSource &source : m_form.SourcesAdded())
            known = known || (source.RcId == rcId && source.RcPos == rcPos);
        // Marked by the save of the document, with its final number.
        if (!known)
            m_form.AddSource({rcId, rcPos, QString()});
        QApplication::processEvents();
        if (!all)
            break;
        documents.Next();
    }
    picking.setEnabled(true);
    return true;
}
