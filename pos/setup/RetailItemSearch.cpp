/*
 * Runs a look-up dialog driven by a table: m_kind selects the entry of Kinds that supplies the
 * statement, the searched columns, the titles and the returned column. Prepare resets the dialog
 * for a kind, Search adds a condition to the base statement and reopens SearchFDS, and the grid
 * shows the rows. TakeRow copies the current row into m_code and m_name, and ChooseRow closes the
 * dialog after it. Both texts are emptied by Prepare and by each search that has text, so a filled
 * code belongs to a row taken since then.
 */
#include "RetailItemSearch.h"

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fberror.h>
#include <core/text/sqlconditions.h>
#include <core/ModalResult.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A kind's base statement, the columns its edits search and what it returns.
struct TSearchKind
{
    const char *Title;
    const char *CodeLabel;
    // Search appends its condition at the end, so a statement here must not finish with an ORDER
    // BY.
    const char *Sql;
    // Whether the base statement filters already (the condition follows " AND ").
    bool Filtered;
    const char *CodeColumn;
    const char *NameColumn;
    // May differ from CodeColumn: customers are searched by ACC_CODE but return ACC_AFM.
    const char *ResultCode;
    // The grid's column titles in the order of the statement's columns.
    const char *Titles[4];
    // Standard icon of the running style, shown beside the edits.
    QStyle::StandardPixmap Picture;
};

// The position is the kind minus one. A new entry also needs the upper bound 3 raised in KindOf
// and in Prepare. The texts are only marked for translation here; tr() translates them when they
// are used.
const TSearchKind Kinds[] = {
    {QT_TRANSLATE_NOOP("TRetailItemSearch", "Αναζήτηση Είδους"), "BarCode",
     "SELECT IT_BARCODE, IT_DESC, VAT_CODE, IP_PRICE FROM ITEMPRICE", false, "IT_BARCODE", "IT_DESC", "IT_BARCODE",
     {"BarCode", QT_TRANSLATE_NOOP("TRetailItemSearch", "Περιγραφή"), QT_TRANSLATE_NOOP("TRetailItemSearch", "ΦΠΑ"),
      QT_TRANSLATE_NOOP("TRetailItemSearch", "Λ.Τιμή")},
     QStyle::SP_FileDialogContentsView},
    {QT_TRANSLATE_NOOP("TRetailItemSearch", "Αναζήτηση Κάρτας Loyalty"),
     QT_TRANSLATE_NOOP("TRetailItemSearch", "Κωδικός"), "SELECT CD_CODE, CD_NAME FROM CARD WHERE CD_ACTIVE = 'T'",
     true, "CD_CODE", "CD_NAME", "CD_CODE",
     {QT_TRANSLATE_NOOP("TRetailItemSearch", "Κωδικός"), QT_TRANSLATE_NOOP("TRetailItemSearch", "Ονομα"), nullptr, nullptr},
     QStyle::SP_DriveHDIcon},
    {QT_TRANSLATE_NOOP("TRetailItemSearch", "Αναζήτηση Πελάτη"), QT_TRANSLATE_NOOP("TRetailItemSearch", "Κωδικός"),
     "SELECT ACC_CODE, ACC_NAME, ACC_AFM FROM ACCOUNT WHERE ACC_TYPE = 2", true, "ACC_CODE", "ACC_NAME", "ACC_AFM",
     {QT_TRANSLATE_NOOP("TRetailItemSearch", "Κωδικός"), QT_TRANSLATE_NOOP("TRetailItemSearch", "Ονομα"),
      QT_TRANSLATE_NOOP("TRetailItemSearch", "ΑΦΜ"), nullptr},
     QStyle::SP_DirHomeIcon},
};

// Kinds outside the table fall to its nearest end: 0 gives the first entry, 9 the third.
const TSearchKind &KindOf(int kind)
{
    return Kinds[std::clamp(kind, 1, 3) - 1];
}

} // namespace

TRetailItemSearch::TRetailItemSearch(QWidget *parent)
    : T_ModalForm(parent)
    , LblCode(new QLabel(PanClient))
    , LblPicture(new QLabel(PanClient))
    , EdCode(new QLineEdit(PanClient))
    , EdName(new QLineEdit(PanClient))
    , SearchFDS(new TFIBDataSet(this))
    , SearchSource(new TDataSource(this))
    , Grid(new TDBGrid(PanClient))
{
    setObjectName(QStringLiteral("RetailItemSearch"));
    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdName->setObjectName(QStringLiteral("EdName"));
    SearchFDS->setObjectName(QStringLiteral("SearchFDS"));
    Grid->setObjectName(QStringLiteral("Grid"));
    SearchSource->SetDataSet(SearchFDS);
    Grid->SetDataSource(SearchSource);
    Grid->SetReadOnly(true);
    Grid->SetRowSelect(true);
    Grid->setMinimumSize(660, 260);
    // A choice is made through the grid and ChooseRow, so the form's own OK button is hidden and
    // disabled.
    BtnOk->setVisible(false);
    BtnOk->setEnabled(false);

    auto *form = new QFormLayout;
    form->addRow(LblCode, EdCode);
    form->addRow(tr("Περιγραφή"), EdName);
    auto *edits = new QHBoxLayout;
    edits->addLayout(form, 1);
    edits->addWidget(LblPicture, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addLayout(edits);
    layout->addWidget(Grid, 1);

    // editingFinished comes with Enter and also when the focus leaves the edit, so moving away can
    // run a search too.
    connect(EdCode, &QLineEdit::editingFinished, this, [this] { Search(false); });
    connect(EdName, &QLineEdit::editingFinished, this, [this] { Search(true); });
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { ChooseRow(); });
    // The columns depend on the kind and the dataset is reopened by each search, so the titles are
    // set after each opening. A null title ends the list, as for cards after two columns.
    SearchFDS->AfterOpen = [this](TDataSet &) {
        const TSearchKind &search = KindOf(m_kind);
        const QList<TField *> fields = SearchFDS->Fields();
        for (int i = 0; i < 4 && i < fields.size() && search.Titles[i]; ++i)
            fields[i]->SetDisplayLabel(tr(search.Titles[i]));
    };
    // Comes last because it uses the edits, labels and dataset set up above.
    Prepare(1, QString());
}

TRetailItemSearch::~TRetailItemSearch() = default;

// The base statement is set without being opened, so the grid stays empty until a search has text.
void TRetailItemSearch::Prepare(int kind, const QString &text)
{
    m_kind = std::clamp(kind, 1, 3);
    const TSearchKind &search = KindOf(m_kind);
    setWindowTitle(tr(search.Title));
    LblCode->setText(tr(search.CodeLabel));
    LblPicture->setPixmap(style()->standardIcon(search.Picture).pixmap(48, 48));
    SearchFDS->Close();
    SearchFDS->SetSelectSQL(QLatin1String(search.Sql));
    m_code.clear();
    m_name.clear();
    QString initial = text;
    // "520" becomes "520*", a search by beginning; "5*0" is kept as typed.
    if (!initial.isEmpty() && !initial.contains(u'*'))
        initial += u'*';
    EdCode->setText(initial);
    EdName->clear();
    // setText does not emit editingFinished, so the search is started here.
    if (!initial.isEmpty())
        Search(false);
}

int TRetailItemSearch::Open(int kind, const QString &text)
{
    Prepare(kind, text);
    // Search moves the focus to the grid when it finds rows; this later call puts it back in the
    // code edit.
    EdCode->setFocus();
    return exec();
}

// Blank text returns before anything is cleared, so the rows and the choice stay as they were.
// Otherwise the old choice is dropped first, so it cannot outlive a search that fails.
void TRetailItemSearch::Search(bool byName)
{
    const QString text = (byName ? EdName : EdCode)->text().trimmed();
    if (text.isEmpty())
        return;
    const TSearchKind &search = KindOf(m_kind);
    m_code.clear();
    m_name.clear();
    SearchFDS->Close();
    QString condition;
    try {
        BuildLikeCondition(condition, QLatin1String(byName ? search.NameColumn : search.CodeColumn),
                           QStringLiteral("="), text);
        SearchFDS->SetSelectSQL(QLatin1String(search.Sql) + (search.Filtered ? u" AND " : u" WHERE ") + condition);
        SearchFDS->Open();
    } catch (const DataSetError &) {
        // Text the database cannot hold finds nothing.
        SearchFDS->Close();
        return;
    } catch (const fb::DatabaseError &) {
        // Closing the dataset makes TakeRow return false after a failed search.
        SearchFDS->Close();
        return;
    }
    // With the focus in the grid, Enter or Tab takes a row at once; without rows it stays put, so
    // the text can be corrected.
    if (!SearchFDS->IsEmpty())
        Grid->setFocus();
}

// m_code and m_name keep their values when there is no row. Trimming removes blank padding before
// the caller sees the texts.
bool TRetailItemSearch::TakeRow()
{
    if (!SearchFDS->Active() || SearchFDS->IsEmpty())
        return false;
    const TSearchKind &search = KindOf(m_kind);
    m_code = SearchFDS->FieldByName(QLatin1String(search.ResultCode)).AsString().trimmed();
    m_name = SearchFDS->FieldByName(QLatin1String(search.NameColumn)).AsString().trimmed();
    return true;
}

// With no row to take, the dialog stays open.
void TRetailItemSearch::ChooseRow()
{
    if (TakeRow())
        done(mrOk);
}

// Handles keys of the grid and leaves those of other controls to the base form. True is returned
// even when ChooseRow found no row, so the key goes no further.
bool TRetailItemSearch::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    if (focused == Grid && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        ChooseRow();
        return true;
    }
    // Tab leaves the grid towards the hidden OK button: the row is taken.
    if (focused == Grid && event->key() == Qt::Key_Tab) {
        ChooseRow();
        return true;
    }
    if (focused == Grid && event->key() == Qt::Key_Escape) {
        // TakeRow may have filled these without closing; a cancelled dialog must not report a
        // choice.
        m_code.clear();
        m_name.clear();
        done(mrCancel);
        return true;
    }
    return T_ModalForm::CMChildKey(event, focused);
}
