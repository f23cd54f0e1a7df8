/*
 * Holds free functions for forms that edit dated rules and barcode lists: greying rows, moving
 * barcodes in and out, and small pieces of layout. ReadBarcodeFile, TerminalDocumentLines and
 * StoreDocumentLines each fill a list of text lines and return whether to go on.
 * ImportBarcodeLines takes lines of text, checks the barcode in each and hands the known ones to
 * the caller's add function. Failures reach the user as messages or as a list of rejected lines,
 * while the return value tells the caller the outcome.
 */
#include "PromotionControls.h"

#include "PromotionRules.h"

#include <documents/import/TerminalImport.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/MarkedCellDelegate.h>
#include <framework/recordforms/RecTypeChooseForm.h>

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <framework/recordforms/MultiSelect.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace {

QString TrControls(const char *text)
{
    return QCoreApplication::translate("PromotionControls", text);
}

} // namespace

void GreyRulesNotValidToday(TDBGrid &grid, TDataSet &rules, const QString &firstField, const QString &lastField)
{
    // The grid's present delegate is handed to the new one, and the grid becomes its parent, since
    // setItemDelegate takes no ownership. The dataset is captured by reference, so it has to
    // outlive the painting.
    auto *delegate = new TMarkedCellDelegate(
        grid.itemDelegate(),
        [&rules, firstField, lastField](const QModelIndex &index) {
            const TField *first = rules.FindField(firstField);
            const TField *last = rules.FindField(lastField);
            if (!rules.Active() || !first || !last)
                return false;
            // The dates come from the row being painted, not from the current record, and the
            // working date is asked for on each call, so a change of it shows at the next repaint.
            return !IsRuleValidOn(rules.ValueAt(index.row(), *first).toDate(),
                                  rules.ValueAt(index.row(), *last).toDate(), GetWorkingDate().date());
        },
        QColor(Qt::gray), &grid);
    grid.setItemDelegate(delegate);
}

bool IsKnownBarcode(fb::Transaction &transaction, const QString &barcode)
{
    if (barcode.isEmpty())
        return false;
    // Only the first 25 characters are looked up. A row may come back with a null barcode, which
    // counts as unknown too.
    const QVariant found = fb::SelectValue(transaction, QStringLiteral("SELECT IT_BARCODE FROM GETPRICE(:BARCODE, 1, 0)"),
                                           {{QStringLiteral("BARCODE"), barcode.left(25)}});
    return found.isValid() && !found.isNull();
}

int ImportBarcodeLines(fb::Transaction &transaction, const QStringList &lines,
                       const std::function<void(const QString &line, const QString &barcode)> &add, QWidget *parent)
{
    QList<QStringList> errors;
    int added = 0;
    for (const QString &line : lines) {
        const QString barcode = ImportLineBarcode(line);
        if (barcode.isEmpty())
            continue;
        // A failing line is noted and the loop goes on. Of five lines, one without a barcode, one
        // unknown and one whose add throws, two are counted and two reported; the one without a
        // barcode is passed over silently.
        try {
            if (!IsKnownBarcode(transaction, barcode)) {
                errors.append({line + TrControls(" - Άγνωστο barcode")});
                continue;
            }
            add(line, barcode);
            ++added;
        } catch (const std::exception &) {
            errors.append({line + TrControls(" - Μη αναμενόμενο σφάλμα")});
        }
    }
    OfferImportErrors({TrControls("Αιτιολογία")}, errors, TrControls("Εισαγωγή κινήσεων παραστατικού"), parent);
    return added;
}

bool ExportBarcodeList(TDataSet &list, const QString &field, const QString &fileName)
{
    QFile file(fileName);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written && list.Active()) {
        const TField &barcode = list.FieldByName(field);
        // The loop runs over fetched rows only, so those not fetched yet would be missing from the
        // file.
        list.FetchAll();
        for (int row = 0; row < list.FetchedCount(); ++row) {
            const QByteArray line = list.ValueAt(row, barcode).toString().trimmed().toLatin1() + "\r\n";
            if (file.write(line) != line.size()) {
                written = false;
                break;
            }
        }
    }
    // Written data may still sit in QFile's buffer, so a full disk can show up only at the flush.
    if (written)
        written = file.flush();
    file.close();
    if (!written)
        ShowMessageKind(TrControls("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
    return written;
}

QString ChooseExportFile(QWidget *parent, const QString &proposed)
{
    QFileDialog dialog(parent, QString(), proposed, ImportFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets one: "list" becomes "list.asc".
    dialog.setDefaultSuffix(QStringLiteral("asc"));
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool ReadBarcodeFile(const QString &fileName, QStringList &lines)
{
    lines.clear();
    // An empty name ends quietly, without the message a failed read gets.
    if (fileName.isEmpty())
        return false;
    if (ReadImportLines(fileName, lines))
        return true;
    ShowMessageKind(TrControls("Σφάλμα κατά την ανάγνωση του αρχείου"), QString(), MessageIcon::Error);
    return false;
}

bool TerminalDocumentLines(QWidget *parent,
                           const std::function<QString(const TTerminalOrderLine &line, int recordType)> &format,
                           QStringList &lines)
{
    lines.clear();
    int recordType = 0;
    {
        // The outcome is read from Result, where 0 ends the import. The block destroys the dialog
        // before the next step.
        TRecTypeChooseForm chooser(parent);
        chooser.exec();
        recordType = chooser.Result();
    }
    if (recordType == 0)
        return false;
    QList<TTerminalOrder> orders;
    QString error;
    // The first call tests whether a receiver is set, the second runs it. A failure without an
    // error text ends quietly.
    if (!ReceiveTerminalOrders() || !ReceiveTerminalOrders()(orders, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Error);
        return false;
    }
    const TTerminalChoice choice = TerminalDocumentChoice(orders, recordType);
    if (choice.Texts.isEmpty())
        return false;
    TMultiSelector selector(parent);
    selector.Items = choice.Texts;
    if (selector.exec() != mrOk)
        return false;
    // The comma in front lets the first number be sought between two commas like the rest, so 1 is
    // not found inside 12: a Selection of "2,12," becomes ",2,12," and matches 2 and 12 alone.
    const QString chosen = u',' + selector.Selection;
    for (int number = 1; number <= choice.Positions.size(); ++number) {
        if (!chosen.contains(u',' + QString::number(number) + u','))
            continue;
        // Both the ticked numbers and the stored positions count from 1, hence the two
        // subtractions: ticking 2 where Positions holds 1 and 4 takes orders.at(3).
        for (const TTerminalOrderLine &line : orders.at(choice.Positions.at(number - 1) - 1).Lines) {
            if (line.Barcode.trimmed().isEmpty())
                continue;
            const QString text = format(line, recordType);
            if (!text.isEmpty())
                lines.append(text);
        }
    }
    return !lines.isEmpty();
}

bool StoreDocumentLines(QWidget *parent, QStringList &lines)
{
    Q_UNUSED(parent);
    lines.clear();
    QString text;
    QString error;
    if (!SelectStoreDocumentLines() || !SelectStoreDocumentLines()({6}, QLatin1Char(' '), text, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Error);
        return false;
    }
    // Empty lines are dropped, so a text of nothing but line breaks returns false.
    lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return !lines.isEmpty();
}

void GridMenu(TDBGrid &grid, QWidget &owner, const QList<std::pair<QString, std::function<void()>>> &entries)
{
    auto *menu = new QMenu(&owner);
    // The entries are tied to owner and the popup to menu, so the connections end with those
    // objects. A scroll area reports the position in viewport coordinates, hence the mapping
    // through the viewport.
    for (const auto &entry : entries)
        QObject::connect(menu->addAction(entry.first), &QAction::triggered, &owner, entry.second);
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&grid, &QWidget::customContextMenuRequested, menu,
                     [menu, &grid](const QPoint &at) { menu->popup(grid.viewport()->mapToGlobal(at)); });
}

void SummaryLabel(QLabel &label)
{
    QFont italic = label.font();
    italic.setItalic(true);
    label.setFont(italic);
    label.setObjectName(QStringLiteral("LblSummary"));
    label.setWordWrap(true);
    // Measured after the italic font is set. Room for two lines limits the shifting of the form
    // when the text wraps: a line height of 16 gives 16 * 2 + 4 = 36.
    label.setMinimumHeight(label.fontMetrics().height() * 2 + 4);
}

QHBoxLayout *DateRangeRow(TDataSource &source, const QString &first, const QString &last, QWidget *parent)
{
    // The row is returned without a parent layout, so the caller has to add it to one, as
    // TPresentForm does.
    auto *row = new QHBoxLayout;
    row->addWidget(BoundControl<TDBDateEdit>(source, first, parent));
    row->addWidget(new QLabel(TrControls("έως"), parent));
    row->addWidget(BoundControl<TDBDateEdit>(source, last, parent));
    row->addStretch(1);
    return row;
}
