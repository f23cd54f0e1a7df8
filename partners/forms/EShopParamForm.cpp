/*
 * Edits a single ESHOP row through a buffer selected from DUAL. The ShopColumns table drives the
 * buffer's select and fields as well as the load and the save, which keeps their column lists in
 * step. LoadParams copies the row with the lowest ES_ID into the buffer, and SaveParams writes it
 * back or creates it. The VAT grid works apart from this: it is filled in FormCreate and commits
 * each change itself, so its edits do not wait for the form's save.
 */
#include "EShopParamForm.h"

#include <connectors/forms/VatRefRows.h>
#include <framework/recordforms/FormLists.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace EShopParamFormParts {

// The ESHOP columns the window keeps, with their buffer types.
struct TShopColumn
{
    const char *Name;
    const char *SqlType;
    TFieldType Type;
    int Size;
};

// A column added here reaches the select, the load and the save by itself; only its control has to
// be added by hand. SqlType has to agree with Type and Size, and integers carry size 0.
const TShopColumn ShopColumns[] = {
    {"ES_CODE", "VARCHAR(15)", ftString, 15},       {"ES_DESC", "VARCHAR(39)", ftString, 39},
    {"ES_DOMAIN", "VARCHAR(64)", ftString, 64},     {"ES_AUTH", "VARCHAR(400)", ftString, 400},
    {"ES_CUST_PREF", "VARCHAR(15)", ftString, 15},  {"ES_LASTORDER_ID", "INTEGER", ftInteger, 0},
    {"ES_LASTITEM_ID", "INTEGER", ftInteger, 0},    {"ES_ITCODE1", "VARCHAR(25)", ftString, 25},
    {"ES_ITCODE2", "VARCHAR(25)", ftString, 25},    {"DS_ID", "INTEGER", ftInteger, 0},
};

// The column names, each after prefix (":" for parameters).
QString ColumnList(const QString &prefix = QString())
{
    // With ":" the result starts ":ES_CODE, :ES_DESC"; without a prefix it starts "ES_CODE,
    // ES_DESC". Both keep the table's order, so names and parameters line up in the insert.
    QStringList parts;
    for (const TShopColumn &column : ShopColumns)
        parts << prefix + QLatin1String(column.Name);
    return parts.join(QStringLiteral(", "));
}

// The buffer's select: every column empty, of its table type.
QString BufferSelect()
{
    // ES_ID is written separately because it is the key and not part of ShopColumns. Each pass
    // adds a piece such as ", CAST(NULL AS VARCHAR(15)) AS ES_CODE".
    QString select = QStringLiteral("SELECT D, CAST(NULL AS INTEGER) AS ES_ID");
    for (const TShopColumn &column : ShopColumns)
        select += QStringLiteral(", CAST(NULL AS %1) AS %2").arg(QLatin1String(column.SqlType), QLatin1String(column.Name));
    return select + QStringLiteral(" FROM DUAL");
}

} // namespace EShopParamFormParts

TEShopForm::TEShopForm(QWidget *parent)
    : T_ParamForm(parent)
    , Pages(new QTabWidget(PanData))
    , VatGrid(new TVatRefGrid(VatMapSource, tr("ΦΠΑ E-Shop"), this))
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    using namespace EShopParamFormParts;
    setObjectName(QStringLiteral("EShopForm"));
    setWindowTitle(tr("Παράμετροι E-Shop"));
    PrmFDS->SetSelectSQL(BufferSelect());
    // Hidden, but it carries the row's identity from LoadParams to SaveParams.
    PrmFDS->AddField(QStringLiteral("ES_ID"), ftInteger).SetVisible(false);
    for (const TShopColumn &column : ShopColumns)
        PrmFDS->AddField(QLatin1String(column.Name), column.Type, column.Size);

    // In SQL a null operand makes the whole concatenation null, hence the COALESCE: code "A"
    // without a description still shows as "A - ".
    TDataSet *series = m_lists->Query(QStringLiteral("SeriesFDS"),
        QStringLiteral("SELECT DS_ID, COALESCE(DS_CODE, '') || ' - ' || COALESCE(DS_DESC, '') AS DS_TEXT "
                       "FROM DOCSERIES ORDER BY DS_CODE"));
    auto *seriesSource = new TDataSource(this);
    seriesSource->SetDataSet(series);

    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("TabGeneral"));
    auto *auth = new TDBMemo(general);
    auth->setObjectName(QStringLiteral("AuthMemo"));
    auth->SetDataSource(&MasterSource());
    auth->SetDataField(QStringLiteral("ES_AUTH"));
    auth->setMinimumHeight(70);
    const auto edit = [this, general](const char *field) {
        return BoundEdit(MasterSource(), QLatin1String(field), general);
    };
    auto *form = new QFormLayout(general);
    form->addRow(tr("Περιγραφή"), edit("ES_DESC"));
    form->addRow(tr("Κωδικός"), edit("ES_CODE"));
    form->addRow(tr("Σειρά"), BoundPick(MasterSource(), QStringLiteral("DS_ID"), seriesSource, QStringLiteral("DS_ID"),
                                         QStringLiteral("DS_TEXT"), general));
    form->addRow(tr("Πρόθεμα πελάτη"), edit("ES_CUST_PREF"));
    form->addRow(tr("Τελευταία Παραγγελία"), edit("ES_LASTORDER_ID"));
    form->addRow(tr("Τελευταίο Είδος"), edit("ES_LASTITEM_ID"));
    form->addRow(tr("Κωδικός είδους"), edit("ES_ITCODE1"));
    form->addRow(tr("Κωδικός είδους"), edit("ES_ITCODE2"));
    form->addRow(tr("Εξοδα αποστολής"), new QLabel(general));
    form->addRow(tr("Εξοδα αντικαταβολής"), new QLabel(general));
    form->addRow(tr("Auth"), auth);
    form->addRow(tr("Domain"), edit("ES_DOMAIN"));
    // The scroll area takes ownership of the page and resizes it to its own width, so the long
    // form stays reachable in a low window.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(general);
    Pages->addTab(scroll, tr("Γενικά"));

    auto *vatPage = new QWidget;
    vatPage->setObjectName(QStringLiteral("TabVat"));
    auto *vatLayout = new QVBoxLayout(vatPage);
    vatLayout->addWidget(VatGrid);
    VatGrid->setObjectName(QStringLiteral("VatGrid"));
    VatGrid->setMinimumHeight(120);
    Pages->addTab(vatPage, tr("Αντιστοίχιση ΦΠΑ"));
    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(Pages);
    // Each typed VAT text is stored at once, like the rows of every VAT map.
    VatGrid->Changed = [this] { IBTransaction().commitRetaining(); };
}

TEShopForm::~TEShopForm() = default;

// The series list is opened before the base sets up the form, and the VAT grid is filled after it.
void TEShopForm::FormCreate()
{
    m_lists->OpenAll();
    T_ParamForm::FormCreate();
    VatGrid->Fill(IBTransaction());
    SetClientSize(QSize(600, 580));
}

// With no row in ESHOP every field becomes null, ES_ID included, and that null key tells
// SaveParams to create the shop.
void TEShopForm::LoadParams()
{
    using namespace EShopParamFormParts;
    auto row = fb::SelectRows(*PrmFDS->Transaction(), QStringLiteral("SELECT FIRST 1 ES_ID, ") + ColumnList()
                                                   + QStringLiteral(" FROM ESHOP ORDER BY ES_ID"));
    const bool found = row->next();
    PrmFDS->FieldByName(QStringLiteral("ES_ID")).SetValue(found ? row->value(0) : QVariant());
    // Value 0 is ES_ID, so the columns start at 1. The index is right only because ColumnList()
    // and this loop walk the same table in the same order.
    int index = 1;
    for (const TShopColumn &column : ShopColumns)
        PrmFDS->FieldByName(QLatin1String(column.Name)).SetValue(found ? row->value(index++) : QVariant());
}

void TEShopForm::SaveParams()
{
    using namespace EShopParamFormParts;
    TField &key = PrmFDS->FieldByName(QStringLiteral("ES_ID"));
    // The new key is put into the buffer, so a second save from the same window matches that row
    // instead of inserting another.
    if (key.IsNull())
        key.SetValue(fb::GeneratorValue(*PrmFDS->Transaction(), QStringLiteral("ESHOP_SEQ")));
    // The map's names carry no colon, while the placeholders in the statement do.
    QVariantMap values{{QStringLiteral("ES_ID"), key.Value()}};
    for (const TShopColumn &column : ShopColumns)
        values.insert(QLatin1String(column.Name), PrmFDS->FieldByName(QLatin1String(column.Name)).Value());
    // The row read, or a new one with the generator's key, in the transaction the save commits.
    fb::ExecuteWrite(*PrmFDS->Transaction(),
                   QStringLiteral("UPDATE OR INSERT INTO ESHOP (ES_ID, ") + ColumnList() + QStringLiteral(") VALUES (:ES_ID, ")
                       + ColumnList(QStringLiteral(":")) + QStringLiteral(") MATCHING (ES_ID)"),
                   values);
}
