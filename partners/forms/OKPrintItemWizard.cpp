/*
 * Walks the user through four lists of label rows and a last page with printer, form and copies,
 * then prints the marked rows. One number ties it together: Step 0 to 3 is the list index, the
 * page index and the index of its grid and check box, and Step 4 is the print page. OpenLists
 * fills lists and grids, later mark changes go through setMark, and UpdatePage redraws whatever
 * depends on Step. PrintPriceChanges is the entry point: it loads the lists, applies the stored
 * presets and shows the wizard if the user agrees.
 */
#include "OKPrintItemWizard.h"

#include <items/labels/PrintVForm.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace OKPrintItemWizardFile {

// Indexed by Step, the last one for the print page. The macro only marks the texts for
// translation; UpdatePage translates them when it shows them.
const char *const Headings[5] = {
    QT_TRANSLATE_NOOP("TOKPrintItemWizard", "Επιλογή νέων κωδικών προς εκτύπωση."),
    QT_TRANSLATE_NOOP("TOKPrintItemWizard",
                      "Επιλογή κωδικών προς εκτύπωση για τιμές και περιγραφές που έχουν μεταβληθεί."),
    QT_TRANSLATE_NOOP("TOKPrintItemWizard", "Επιλογή κωδικών προς εκτύπωση από Instore ενέργεια."),
    QT_TRANSLATE_NOOP("TOKPrintItemWizard", "Επιλογή κωδικών προς εκτύπωση από το φυλλάδιο."),
    QT_TRANSLATE_NOOP("TOKPrintItemWizard", "Επιλογή εκτυπωτή και φόρμας εκτύπωσης."),
};

QString WizardTr(const char *text)
{
    // The fixed context matches the one in the macros above, so free functions and the form find
    // their texts under the same name.
    return QCoreApplication::translate("TOKPrintItemWizard", text);
}

QString StatusText(int status)
{
    // SelectAllClick relies on the same numbers: status 1 belongs to list 2 and status 2 to list
    // 3.
    switch (status) {
    case 1:
        return QStringLiteral("Instore");
    case 2:
        return WizardTr("Φυλλάδιο");
    default:
        return WizardTr("Ροής");
    }
}

} // namespace OKPrintItemWizardFile

using namespace OKPrintItemWizardFile;

TOKPrintItemWizard::TOKPrintItemWizard(QWidget *parent)
    : T_ModalForm(parent)
    , Heading(new QLabel(PanClient))
    , CountLabel(new QLabel(PanClient))
    , Pages(new QStackedWidget(PanClient))
    , MovedItems(new QCheckBox(WizardTr("Είδη που έχουν κινηθεί"), PanClient))
    , PrinterCombo(new QComboBox)
    , FormCombo(new QComboBox)
    , Copies(new QSpinBox)
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    setObjectName(QStringLiteral("OKPrintItemWizard"));
    setWindowTitle(WizardTr("Εκτύπωση ετικετών ΟΚ Markets"));
    QFont bold = Heading->font();
    bold.setBold(true);
    Heading->setFont(bold);
    auto *boxes = new QHBoxLayout;
    // Pages are added in list order, so a page's index equals its list and its Step; the print
    // page, added after the loop, becomes index 4.
    for (int list = 0; list < 4; ++list) {
        QTableWidget *grid = new QTableWidget(Pages);
        grid->setObjectName(QStringLiteral("Grid%1").arg(list));
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setMinimumSize(560, 260);
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, list, grid](int row, int column) {
            // The column count is read at click time because fillGrid sets it later: the mark
            // column is 6 in list 0 and 7 in the others.
            if (column == grid->columnCount() - 1)
                ToggleMark(list, row);
        });
        Grids[list] = grid;
        Pages->addWidget(grid);
        SelectAll[list] = new QCheckBox(WizardTr("Επιλογή όλων"), PanClient);
        SelectAll[list]->setObjectName(QStringLiteral("SelectAll%1").arg(list));
        connect(SelectAll[list], &QCheckBox::clicked, this, [this, list] { SelectAllClick(list); });
        boxes->addWidget(SelectAll[list]);
    }
    // setChecked does not emit clicked, so no marks change here; they come from the lists as read.
    SelectAll[0]->setChecked(true);
    SelectAll[1]->setChecked(true);
    connect(MovedItems, &QCheckBox::clicked, this, [this] { MovedItemsClick(); });
    boxes->addWidget(MovedItems);
    boxes->addStretch();

    auto *last = new QWidget(Pages);
    auto *form = new QFormLayout(last);
    PrinterCombo->setObjectName(QStringLiteral("PrinterCombo"));
    FormCombo->setObjectName(QStringLiteral("FormCombo"));
    Copies->setObjectName(QStringLiteral("Copies"));
    Copies->setRange(1, 10);
    Copies->setValue(1);
    form->addRow(WizardTr("Εκτυπωτής"), PrinterCombo);
    form->addRow(WizardTr("Φόρμα"), FormCombo);
    form->addRow(WizardTr("Αριθμός ετικεττών"), Copies);
    Pages->addWidget(last);

    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(Heading);
    layout->addWidget(CountLabel);
    layout->addWidget(Pages, 1);
    layout->addLayout(boxes);

    BtnYes->setText(WizardTr("Πίσω"));
    BtnNo->setText(WizardTr("Επόμενο"));
    BtnOk->setText(WizardTr("Εκτύπωση"));
    // Drops the connections from these buttons to this form that exist so far, or those handlers
    // would run beside the ones below. It has to come before the new connects, which it would
    // otherwise remove as well.
    for (QPushButton *button : {BtnYes, BtnNo, BtnOk})
        disconnect(button, &QPushButton::clicked, this, nullptr);
    BtnYes->show();
    BtnNo->show();
    connect(BtnYes, &QPushButton::clicked, this, [this] { BtnYesClick(); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { BtnNoClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // Step 0 has no page before it, and printing opens only on the last page.
    BtnYes->setEnabled(false);
    BtnOk->setEnabled(false);

    // Without the data module both combos stay empty, and BtnOkClick then reads 0 and stops at its
    // printer warning before it uses DataMod.
    if (DataMod) {
        // The blank first entry carries 0, which BtnOkClick refuses, so the user has to pick a
        // printer; the form combo works the same way.
        PrinterCombo->addItem(QString(), 0);
        auto printers = fb::SelectRows(*m_transaction, QStringLiteral("SELECT PR_ID, PR_DESC FROM PRINTER ORDER BY PR_DESC"));
        while (printers->next())
            PrinterCombo->addItem(printers->asString(1).trimmed(), static_cast<int>(printers->asInt64(0)));
        FormCombo->addItem(QString(), 0);
        // The 2 in the filter is the same number that BtnOkClick sends as the request's kind, so
        // the two must change together.
        auto forms = fb::SelectRows(*m_transaction,
                                    QStringLiteral("SELECT VF_ID, VF_DESC FROM VFORM WHERE DK_ID = 2 ORDER BY VF_DESC"));
        while (forms->next())
            FormCombo->addItem(forms->asString(1).trimmed(), static_cast<int>(forms->asInt64(0)));
    }
    UpdatePage();
}

TOKPrintItemWizard::~TOKPrintItemWizard() = default;

void TOKPrintItemWizard::OpenLists()
{
    TCursorGuard cursor;
    // Each read replaces a whole list together with its marks, so presets and user marks have to
    // be applied after this call, as PrintPriceChanges does.
    for (int list = 0; list < 4; ++list) {
        Lists[list] = OkLabelLists::Read(*m_transaction, list);
        fillGrid(list);
    }
    UpdatePage();
}

void TOKPrintItemWizard::fillGrid(int list)
{
    QTableWidget *grid = Grids[list];
    QStringList titles{WizardTr("Κωδικός"), QStringLiteral("Barcode"), WizardTr("Περιγραφή"), WizardTr("Τιμή"),
                       OkLabelLists::FeatureName(*m_transaction, 1), OkLabelLists::FeatureName(*m_transaction, 2)};
    // The new-items list has no status column: it gets 7 columns, the others 8. The cells below
    // follow the same condition, or they would slip under the wrong titles.
    if (list > 0)
        titles << WizardTr("Κατάσταση");
    titles << WizardTr("Εκτύπωση");
    // clear() removes the header texts along with the cells, so the titles are set again
    // afterwards.
    grid->clear();
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setRowCount(int(Lists[list].size()));
    for (int row = 0; row < Lists[list].size(); ++row) {
        const OkLabelLists::TRow &r = Lists[list].at(row);
        // A price of 3.5 shows as 3,50.
        QStringList cells{r.SupCode, r.Barcode, r.Desc, QString::number(r.Price, 'f', 2).replace(u'.', u','),
                          r.Feature1, r.Feature2};
        if (list > 0)
            cells << StatusText(r.Status);
        for (int column = 0; column < cells.size(); ++column)
            grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        // The mark cell comes right after the data, at index 6 in list 0 and 7 in the others. It
        // must exist before setMark runs, since setMark writes its text there.
        grid->setItem(row, int(cells.size()), new QTableWidgetItem);
        setMark(list, row, r.Mark);
    }
    grid->resizeColumnsToContents();
}

void TOKPrintItemWizard::setMark(int list, int row, int mark)
{
    // List and grid row are changed together, so what is shown is what gets counted and printed.
    // Only 1 means marked; any other value shows as struck out with "Όχι".
    Lists[list][row].Mark = mark;
    QTableWidget *grid = Grids[list];
    for (int column = 0; column < grid->columnCount(); ++column) {
        QTableWidgetItem *item = grid->item(row, column);
        if (!item)
            continue;
        QFont font = item->font();
        font.setStrikeOut(mark != 1);
        font.setBold(column == grid->columnCount() - 1);
        item->setFont(font);
        // 9737927: the grey of an unmarked row.
        item->setForeground(mark == 1 ? QColor(Qt::black) : QColor(0xc7, 0x96, 0x94));
    }
    grid->item(row, grid->columnCount() - 1)->setText(mark == 1 ? WizardTr("Ναι") : WizardTr("Όχι"));
}

void TOKPrintItemWizard::ToggleMark(int list, int row)
{
    setMark(list, row, Lists[list].at(row).Mark == 1 ? 0 : 1);
}

void TOKPrintItemWizard::SelectAllClick(int list)
{
    // The new and changed lists follow their box only while their step is shown.
    if ((list == 0 && Step != 0) || (list == 1 && Step != 1))
        return;
    TCursorGuard cursor;
    const int mark = SelectAll[list]->isChecked() ? 1 : 0;
    // In the new and changed lists every row follows the box. In-store and leaflet rows do so only
    // when their status fits the list, status 1 in list 2 and status 2 in list 3; the rest keep
    // their mark.
    for (int row = 0; row < Lists[list].size(); ++row)
        if (list < 2 || Lists[list].at(row).Status == list - 1)
            setMark(list, row, mark);
}

void TOKPrintItemWizard::MovedItemsClick()
{
    TCursorGuard cursor;
    // The mark runs opposite to the box: ticking it unmarks the changed items that NotSoldWithin
    // reports for 365, and clearing it marks those same rows again, including any the user had
    // unmarked by hand. Other rows are left alone.
    const int mark = MovedItems->isChecked() ? 0 : 1;
    for (int row = 0; row < Lists[1].size(); ++row)
        if (OkLabelLists::NotSoldWithin(*m_transaction, Lists[1].at(row).SupCode, 365))
            setMark(1, row, mark);
}

void TOKPrintItemWizard::UpdatePage()
{
    Heading->setText(WizardTr(Headings[Step]));
    Pages->setCurrentIndex(Step);
    if (Step == 4) {
        // Counted anew on each visit, as marks may change between visits: 12 rows with 5 unmarked
        // give 7.
        int counts[4];
        for (int list = 0; list < 4; ++list) {
            int unmarked = 0;
            for (const OkLabelLists::TRow &row : std::as_const(Lists[list]))
                unmarked += row.Mark == 1 ? 0 : 1;
            counts[list] = RowCount(list) - unmarked;
        }
        CountLabel->setText(WizardTr("Νέα καρτελάκια %1, μεταβολή %2, Instore %3, Φυλλάδιο %4")
                                .arg(counts[0])
                                .arg(counts[1])
                                .arg(counts[2])
                                .arg(counts[3]));
    } else {
        const int n = RowCount(Step);
        CountLabel->setText(n == 0 ? WizardTr("Δεν βρέθηκαν καρτελάκια για εκτύπωση.")
                                   : (Step == 0 ? WizardTr("Βρέθηκαν %1 νέα καρτελάκια για εκτύπωση.")
                                                : WizardTr("Βρέθηκαν %1 καρτελάκια για εκτύπωση."))
                                         .arg(n));
    }
    // On the print page no list index equals Step, so all four boxes are hidden.
    for (int list = 0; list < 4; ++list)
        SelectAll[list]->setVisible(list == Step);
    MovedItems->setVisible(Step == 1);
    repaint();
}

void TOKPrintItemWizard::BtnNoClick()
{
    BtnYes->setEnabled(true);
    if (Step < 4)
        ++Step;
    // Step never passes 4. Reaching it swaps the buttons: no further page, but printing becomes
    // possible.
    if (Step == 4) {
        BtnNo->setEnabled(false);
        BtnOk->setEnabled(true);
        PrinterCombo->setFocus();
    }
    UpdatePage();
}

void TOKPrintItemWizard::BtnYesClick()
{
    if (Step > 0)
        --Step;
    if (Step == 0)
        BtnYes->setEnabled(false);
    // Going back reaches step 3 only from the print page, so this undoes the swap made in
    // BtnNoClick.
    if (Step == 3) {
        BtnNo->setEnabled(true);
        BtnOk->setEnabled(false);
    }
    UpdatePage();
}

void TOKPrintItemWizard::BtnOkClick()
{
    const int printer = PrinterCombo->currentData().toInt();
    const int form = FormCombo->currentData().toInt();
    // Both checks return without closing, so the user can choose and press again. An empty combo
    // gives 0 as well and ends here.
    if (printer <= 0) {
        ShowMessageKind(WizardTr("Δεν έχει ορισθεί εκτυπωτής"), QString(), MessageIcon::Warning);
        return;
    }
    if (form <= 0) {
        ShowMessageKind(WizardTr("Δεν έχει ορισθεί φόρμα εκτύπωσης"), QString(), MessageIcon::Warning);
        return;
    }
    const int copies = Copies->value();
    for (const QList<OkLabelLists::TRow> &list : Lists)
        for (const OkLabelLists::TRow &row : list)
            if (row.Mark == 1)
                for (int copy = 0; copy < copies; ++copy) {
                    // One request per copy: 2 marked rows with 3 copies make 6 calls, and the
                    // copies of a row follow one another.
                    TPrintVFormRequest request;
                    // Printing uses the program's main transaction, not the wizard's own, which
                    // serves the lists and combos.
                    request.Transaction = &DataMod->IBTransaction;
                    request.Kind = 2;
                    request.RecordId = row.PriceId;
                    request.Title = WizardTr("Ετικέτα είδους");
                    request.FormId = form;
                    request.PrinterId = printer;
                    PrintVForm(request);
                }
    // Also reached when no row is marked: nothing prints and the wizard closes with mrOk.
    done(mrOk);
}

void PrintPriceChanges(QWidget *parent)
{
    TOKPrintItemWizard wizard(parent);
    wizard.OpenLists();
    if (wizard.RowCount(0) + wizard.RowCount(1) + wizard.RowCount(2) + wizard.RowCount(3) == 0)
        return;
    const auto flag = [](const char *key) { return GetAppInfoValue(QString::fromLatin1(key), QStringLiteral("F")) == u"T"; };
    // setChecked does not emit clicked, so the handlers are called by hand below to bring the
    // marks in line with the presets.
    wizard.SelectAll[3]->setChecked(flag("OK_PRINT_FILLADIO"));
    wizard.SelectAll[2]->setChecked(flag("OK_PRINT_INSTORE"));
    wizard.MovedItems->setChecked(flag("OK_PRINT_ITEM"));
    // The wizard still stands at step 0 here; SelectAllClick's step test concerns only lists 0 and
    // 1, so these two calls take effect.
    wizard.SelectAllClick(3);
    wizard.SelectAllClick(2);
    wizard.MovedItemsClick();
    if (AskQuestion(WizardTr("Εκτύπωση αλλαγών τιμών;"), QString(), mrNo) == mrYes)
        wizard.exec();
}
