/*
 * Edits the ΟΚ Markets settings, which are kept in two places: single values under program setting
 * keys, and code maps in the tables OKREF, PAYMODE and DOCSERIES. The constructor builds the pages
 * and wires the change signals, LoadParams fills them, and SaveParams writes the tables first and
 * the keys after. While code fills the controls m_filling is true, so signals raised by the
 * filling do not mark the form as modified. Each row of the three OKREF grids remembers the code
 * it was read with, which tells a save whether to insert or update it.
 */
#include "OKPrm.h"

#include <partners/ordering/OkMarketsMode.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/db/fberror.h>
#include <core/db/fbtransaction.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace OKPrmFile {

// The flag boxes of "Γενικά" in their order: key, caption, default.
struct FlagBox
{
    // Serves three times: as the settings key, as the box's object name and as its key in Flags.
    const char *key;
    const char *caption;
    // Used when the key has not been stored yet; "T" means ticked.
    const char *defaultValue;
};

// CheckBarcodeCBoxClick looks up three of these boxes in Flags by key, so OK_UPDATE_PRICES,
// OK_UPDATE_INSTORE_PRICES and OK_UPDATE_PROSPECTUS_PRICES have to stay in the list.
constexpr FlagBox GeneralFlags[] = {
    {"OK_CHECK_BARCODE", QT_TRANSLATE_NOOP("TOKParamForm", "Ελεγχος Barcode"), "T"},
    {"OK_REPLACE_2129", QT_TRANSLATE_NOOP("TOKParamForm", "Αντικατάσταση 21 με 29 (ILS1100)"), "F"},
    {"OK_UPDATE_PLU", QT_TRANSLATE_NOOP("TOKParamForm", "Ανανέωση μνήμης"), "F"},
    {"OK_REFRESH_DESC", QT_TRANSLATE_NOOP("TOKParamForm", "Ανανέωση περιγραφών (καρτελάκια ραφιού)"), "F"},
    {"OK_UPDATE_PRICES", QT_TRANSLATE_NOOP("TOKParamForm", "Ανανέωση τιμών"), "T"},
    {"OK_UPDATE_INSTORE_PRICES", QT_TRANSLATE_NOOP("TOKParamForm", "Ανανέωση Instore τιμών"), "T"},
    {"OK_UPDATE_PROSPECTUS_PRICES", QT_TRANSLATE_NOOP("TOKParamForm", "Ανανέωση τιμών Φυλλαδίου"), "T"},
    {"OK_PRINT_ITEM", QT_TRANSLATE_NOOP("TOKParamForm", "Εκτύπωση ειδών που έχουν κινηθεί"), "F"},
    {"OK_PRINT_FILLADIO", QT_TRANSLATE_NOOP("TOKParamForm", "Εκτύπωση φυλλαδίου"), "F"},
    {"OK_PRINT_INSTORE", QT_TRANSLATE_NOOP("TOKParamForm", "Εκτύπωση Instore"), "F"},
    {"OK_AUTOIMPORT", QT_TRANSLATE_NOOP("TOKParamForm", "Αυτόματη αποστολή πωλήσεων"), "T"},
};
// Kept out of the list because its box sits on the company page. It still goes into Flags, so the
// loop in SaveParams stores it with the others.
constexpr FlagBox GlFlag = {"OK_AUTOEXPORTGL", QT_TRANSLATE_NOOP("TOKParamForm", "Αυτόματη αποστολή λογιστικής"), "T"};

QString Tr(const char *text)
{
    // Uses the same context as the macros above, so captions held in the constant tables find
    // their translation when the form is built.
    return QCoreApplication::translate("TOKParamForm", text);
}

QTableWidget *NewGrid(QWidget *parent, const QString &name, const QStringList &titles)
{
    // Starts with no rows; the column count comes from the titles, so adding a title adds a
    // column.
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

QTableWidgetItem *Fixed(const QString &text, const QVariant &id = QVariant())
{
    // A cell the user cannot edit. It can carry a record id out of sight in its user data, which
    // SaveParams reads back to find the row to update.
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setData(Qt::UserRole, id);
    return item;
}

// The pick lists of the three maps: VAT rates, purchase series, stock units.
const char *const RefPickSql[3] = {
    "SELECT VAT_ID, CAST(VAT_DATA AS VARCHAR(20)) FROM VAT ORDER BY VAT_ID",
    "SELECT S.DS_ID, S.DS_CODE FROM DOCSERIES S JOIN DOCKIND K ON K.DK_ID = S.DK_ID WHERE K.DK_TYPE = 1 "
    "ORDER BY S.DS_CODE",
    "SELECT SU_ID, SU_DESC FROM STOCKUNIT ORDER BY SU_DESC",
};

} // namespace OKPrmFile

using namespace OKPrmFile;

// The two code grids take Pages as their parent in the initialiser list. Members are initialised
// in the order the class declares them, so Pages has to be declared ahead of the grids.
TOKParamForm::TOKParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , Pages(new QTabWidget(PanData))
    , ShopNoEdit(new QLineEdit)
    , FtpCombo(new QComboBox)
    , FolderEdit(new QLineEdit)
    , SupplierEdit(new QLineEdit)
    , GroupCombo(new QComboBox)
    , OrderCombo(new QComboBox)
    , MarketsModeBox(new QCheckBox(Tr("Κατάστημα του δικτύου ΟΚ Markets")))
    , PayModeGrid(NewGrid(Pages, QStringLiteral("PayModeGrid"), {Tr("Κωδ"), Tr("Περιγραφή"), Tr("T"), Tr("Κωδικός ΟΚ")}))
    , SeriesGrid(NewGrid(Pages, QStringLiteral("SeriesGrid"),
                         {Tr("Σειρά"), Tr("Περιγραφή"), QStringLiteral("DK_TYPE"), Tr("Κωδικός ΟΚ")}))
    , GlFolderEdit(new QLineEdit)
    , CompanyEdit(new QLineEdit)
{
    setObjectName(QStringLiteral("OKParamForm"));
    setWindowTitle(Tr("Παράμετροι ΟΚ Markets"));
    // The base's dataset gets a constant to read: the values shown here do not pass through it but
    // through LoadParams and SaveParams.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(0 AS INTEGER) AS OK_ID FROM DUAL"));
    Pages->setObjectName(QStringLiteral("Pages"));
    // The limits hold for text set by code too: a stored shop number of 7 characters would show
    // its first 5, and a save writes back what is shown.
    ShopNoEdit->setMaxLength(5);
    FolderEdit->setMaxLength(64);
    SupplierEdit->setMaxLength(20);
    GlFolderEdit->setMaxLength(64);
    CompanyEdit->setMaxLength(20);

    auto *general = new QWidget;
    auto *form = new QFormLayout(general);
    form->addRow(Tr("Αρ. Καταστήματος"), ShopNoEdit);
    form->addRow(Tr("Επιλογή FTP"), FtpCombo);
    form->addRow(Tr("Φάκελος FTP"), FolderEdit);
    form->addRow(Tr("Προτ. Προμηθευτής Αποθήκης"), SupplierEdit);
    form->addRow(Tr("Προτ. Λογιστική Ομάδα"), GroupCombo);
    form->addRow(Tr("Παραγγελιοδοσία εξ."), OrderCombo);
    form->addRow(MarketsModeBox);
    // toggled also fires when LoadParams sets the box, hence the m_filling test. The flag boxes
    // use clicked, which setChecked does not emit, and need no test.
    connect(MarketsModeBox, &QCheckBox::toggled, this, [this] {
        if (!m_filling)
            SetModified(true);
    });
    for (const FlagBox &flag : GeneralFlags) {
        auto *box = new QCheckBox(Tr(flag.caption));
        box->setObjectName(QString::fromLatin1(flag.key));
        Flags.insert(QString::fromLatin1(flag.key), box);
        form->addRow(box);
        // All general flags share this handler, so the rule between the price boxes is applied
        // again whichever of them is clicked.
        connect(box, &QCheckBox::clicked, this, [this] { CheckBarcodeCBoxClick(); });
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(general);
    scroll->setWidgetResizable(true);
    Pages->addTab(scroll, Tr("Γενικά"));

    const QStringList refTitles[3] = {
        {Tr("Κωδ.ΦΠΑ BackOffice"), Tr("Περιγαφή BackOffice"), Tr("Φ.Π.Α. %")},
        {Tr("Κωδ.Σειράς BackOffice"), Tr("Περιγαφή BackOffice"), Tr("Σειρά")},
        {Tr("Κωδ.Μ. Μέτρησης BackOffice"), Tr("Περιγαφή BackOffice"), Tr("Μ. Μέτρησης")},
    };
    const QString refPages[3] = {Tr("Αντιστοίχιση ΦΠΑ"), Tr("Αντιστοίχιση Σειρών"), Tr("Αντιστοίχιση Μονάδων Μέτρησης")};
    // The map type runs from 1 to 3 and is stored as such in REF_TYPE; titles, page captions, pick
    // lists, grids and read codes sit at type - 1. A new map needs an entry in each of them, in
    // the same order.
    for (int type = 1; type <= 3; ++type) {
        QTableWidget *grid = NewGrid(Pages, QStringLiteral("RefGrid%1").arg(type), refTitles[type - 1]);
        RefGrids[type - 1] = grid;
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, type](const QPoint &at) {
            // exec blocks until the menu closes, so a local menu lives long enough for its
            // actions.
            QMenu menu;
            menu.addAction(Tr("Νέα εγγραφή"), this, [this, type] { NewRefRow(type); });
            menu.addAction(Tr("Διαγραφή εγγραφής"), this, [this, type] { DeleteRefRow(type); });
            menu.exec(grid->viewport()->mapToGlobal(at));
        });
        // itemChanged fires for changes made by code as well as by typing; m_filling tells them
        // apart.
        connect(grid, &QTableWidget::itemChanged, this, [this] {
            if (!m_filling)
                SetModified(true);
        });
        Pages->addTab(grid, refPages[type - 1]);
    }
    for (QTableWidget *grid : {PayModeGrid, SeriesGrid})
        connect(grid, &QTableWidget::itemChanged, this, [this] {
            if (!m_filling)
                SetModified(true);
        });
    Pages->addTab(PayModeGrid, Tr("Τρόποι Είσπραξης Λ."));
    Pages->addTab(SeriesGrid, Tr("Σειρές Παραστατικών Λ."));

    auto *company = new QWidget;
    auto *companyForm = new QFormLayout(company);
    companyForm->addRow(Tr("Φάκελος FTP"), GlFolderEdit);
    auto *glBox = new QCheckBox(Tr(GlFlag.caption));
    glBox->setObjectName(QString::fromLatin1(GlFlag.key));
    Flags.insert(QString::fromLatin1(GlFlag.key), glBox);
    // Connected straight to SetModified, as this flag takes no part in the rule between the price
    // boxes.
    connect(glBox, &QCheckBox::clicked, this, [this] { SetModified(true); });
    companyForm->addRow(glBox);
    companyForm->addRow(Tr("Κωδικός Εταιρείας"), CompanyEdit);
    Pages->addTab(company, Tr("Παράμετροι Εταιρικών"));

    // textEdited, and activated for the combos below, come from user action and not from setText
    // or setCurrentIndex, so loading needs no m_filling test here.
    for (QLineEdit *edit : {ShopNoEdit, FolderEdit, SupplierEdit, GlFolderEdit, CompanyEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    for (QComboBox *combo : {FtpCombo, GroupCombo, OrderCombo})
        connect(combo, &QComboBox::activated, this, [this] { SetModified(true); });

    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(Pages);
    resize(720, 600);
}

TOKParamForm::~TOKParamForm() = default;

void TOKParamForm::fillCombo(QComboBox *combo, const QString &sql, int current, bool dash)
{
    combo->clear();
    // The first entry stands for no choice and carries 0, which is also what a save stores for it.
    combo->addItem(dash ? QStringLiteral("-") : QString(), 0);
    auto rows = fb::SelectRows(IBTransaction(), sql);
    while (rows->next())
        combo->addItem(rows->asString(1).trimmed(), static_cast<int>(rows->asInt64(0)));
    // An id that is not among the rows falls back to that first entry. Example: a key never stored
    // is passed as -1, shows the first entry, is saved as 0 and then found again at index 0.
    const int at = combo->findData(current);
    combo->setCurrentIndex(at < 0 ? 0 : at);
}

void TOKParamForm::fillRefGrid(int type)
{
    QTableWidget *grid = RefGrids[type - 1];
    grid->setRowCount(0);
    // The codes read in this pass replace the earlier ones, so that they match the rows shown.
    m_readCodes[type - 1].clear();
    auto rows = fb::SelectRows(IBTransaction(),
                               QStringLiteral("SELECT OK_RDATA, OK_RDESC, REF_ID FROM OKREF WHERE REF_TYPE = :T "
                                              "ORDER BY OK_RDATA"),
                               {{QStringLiteral("T"), type}});
    while (rows->next()) {
        // Adds the empty row with its pick list, which the lines below then fill; the new row is
        // the last one.
        NewRefRow(type);
        const int row = grid->rowCount() - 1;
        const QString code = rows->asString(0).trimmed();
        grid->item(row, 0)->setText(code);
        // The code as read stays in the user data while the user may change the visible text.
        // saveRefGrid needs it to find the stored row after a rename.
        grid->item(row, 0)->setData(Qt::UserRole, code);
        grid->item(row, 1)->setText(rows->asString(1).trimmed());
        auto *pick = static_cast<QComboBox *>(grid->cellWidget(row, 2));
        // No reference, or an id the pick list no longer has, shows the blank entry; a later save
        // writes NULL for it.
        const int at = rows->isNull(2) ? 0 : pick->findData(static_cast<int>(rows->asInt64(2)));
        pick->setCurrentIndex(at < 0 ? 0 : at);
        m_readCodes[type - 1] << code;
    }
    grid->resizeColumnsToContents();
}

void TOKParamForm::NewRefRow(int type)
{
    QTableWidget *grid = RefGrids[type - 1];
    // Creating the cells raises itemChanged, which must not count as an edit. The rollback
    // restores the previous value, not false, so when LoadParams is filling the grid the flag
    // stays true after this call. A row added from the menu marks the form as modified once
    // something is typed or picked in it.
    const QScopedValueRollback<bool> filling(m_filling, true);
    const int row = grid->rowCount();
    grid->insertRow(row);
    grid->setItem(row, 0, new QTableWidgetItem);
    grid->setItem(row, 1, new QTableWidgetItem);
    auto *pick = new QComboBox(grid);
    // Each row has a combo of its own, so the pick list is queried once per row.
    fillCombo(pick, QString::fromLatin1(RefPickSql[type - 1]), 0, false);
    connect(pick, &QComboBox::activated, this, [this] { SetModified(true); });
    // fillRefGrid and saveRefGrid cast the widget in column 2 to QComboBox without a test, so
    // nothing else may be placed there.
    grid->setCellWidget(row, 2, pick);
}

void TOKParamForm::DeleteRefRow(int type)
{
    QTableWidget *grid = RefGrids[type - 1];
    // currentRow is -1 when no cell is current; then nothing happens. Only the grid row goes here,
    // and the table stays untouched until a save.
    if (grid->currentRow() >= 0) {
        grid->removeRow(grid->currentRow());
        SetModified(true);
    }
}

void TOKParamForm::LoadParams()
{
    // Held for the whole load, because the grids and the mode box raise their change signals while
    // they are filled.
    const QScopedValueRollback<bool> filling(m_filling, true);
    ShopNoEdit->setText(GetAppInfoValue(QStringLiteral("OK_SHOPNO"), QString()));
    FolderEdit->setText(GetAppInfoValue(QStringLiteral("OK_ITEM_FTPFOLDER"), QString()));
    SupplierEdit->setText(GetAppInfoValue(QStringLiteral("OK_SUPP_CODE"), QString()));
    GlFolderEdit->setText(GetAppInfoValue(QStringLiteral("OK_ITEM_FTP_GL_FOLDER"), QString()));
    CompanyEdit->setText(GetAppInfoValue(QStringLiteral("OK_COMPANY_CODE"), QStringLiteral("3")));
    fillCombo(FtpCombo, QStringLiteral("SELECT FTP_ID, FTP_DESC FROM FTP ORDER BY FTP_DESC"),
              GetAppInfoInt(QStringLiteral("OK_FTPID"), -1), true);
    fillCombo(GroupCombo, QStringLiteral("SELECT IGG_ID, IGG_DESC FROM ITEMGLGROUP ORDER BY IGG_ID"),
              GetAppInfoInt(QStringLiteral("OK_GLID"), -1), false);
    fillCombo(OrderCombo, QStringLiteral("SELECT ORP_ID, ORP_DESC FROM ORDERPARAM ORDER BY ORP_DESC"),
              GetAppInfoInt(QStringLiteral("OK_ORDER_PID"), -1), false);
    MarketsModeBox->setChecked(OkMarketsMode());
    // Only a stored "T" ticks a box. A missing key takes the default from the table, so a flag
    // with default "T" stays on until a save stores "F". The rule between the price boxes is not
    // applied here, only on a click.
    for (const FlagBox &flag : GeneralFlags)
        Flags.value(QString::fromLatin1(flag.key))
            ->setChecked(GetAppInfoValue(QString::fromLatin1(flag.key), QString::fromLatin1(flag.defaultValue)) == u"T");
    Flags.value(QString::fromLatin1(GlFlag.key))
        ->setChecked(GetAppInfoValue(QString::fromLatin1(GlFlag.key), QString::fromLatin1(GlFlag.defaultValue)) == u"T");

    for (int type = 1; type <= 3; ++type)
        fillRefGrid(type);
    PayModeGrid->setRowCount(0);
    auto modes = fb::SelectRows(IBTransaction(),
                                QStringLiteral("SELECT M.PM_ID, M.PM_CODE, M.PM_DESC, K.PK_TYPE, M.PM_OK_CODE FROM PAYMODE M "
                                               "LEFT JOIN PAYKIND K ON K.PK_ID = M.PK_ID ORDER BY K.PK_TYPE, M.PM_CODE"));
    while (modes->next()) {
        const int row = PayModeGrid->rowCount();
        PayModeGrid->insertRow(row);
        // Column 0 shows the code but carries PM_ID, the key SaveParams updates by. Only column 3,
        // the chain's code, can be edited.
        PayModeGrid->setItem(row, 0, Fixed(modes->asString(1), modes->value(0)));
        PayModeGrid->setItem(row, 1, Fixed(modes->asString(2).trimmed()));
        PayModeGrid->setItem(row, 2, Fixed(modes->asString(3)));
        PayModeGrid->setItem(row, 3, new QTableWidgetItem(modes->asString(4).trimmed()));
    }
    SeriesGrid->setRowCount(0);
    auto series = fb::SelectRows(IBTransaction(),
                                 QStringLiteral("SELECT S.DS_ID, S.DS_CODE, S.DS_DESC, K.DK_TYPE, S.DS_OK_CODE FROM DOCSERIES S "
                                                "LEFT JOIN DOCKIND K ON K.DK_ID = S.DK_ID ORDER BY K.DK_TYPE, S.DS_CODE"));
    while (series->next()) {
        const int row = SeriesGrid->rowCount();
        SeriesGrid->insertRow(row);
        // Same scheme as above: the series code is shown, DS_ID travels with the cell. The left
        // join keeps series without a document kind in the list.
        SeriesGrid->setItem(row, 0, Fixed(series->asString(1).trimmed(), series->value(0)));
        SeriesGrid->setItem(row, 1, Fixed(series->asString(2).trimmed()));
        SeriesGrid->setItem(row, 2, Fixed(series->asString(3)));
        SeriesGrid->setItem(row, 3, new QTableWidgetItem(series->asString(4).trimmed()));
    }
    PayModeGrid->resizeColumnsToContents();
    SeriesGrid->resizeColumnsToContents();
}

void TOKParamForm::CheckBarcodeCBoxClick()
{
    // In-store and leaflet prices cannot stay ticked while price updating is off. Ticking one of
    // them then clears it at once, since that click runs this handler too.
    if (!Flags.value(QStringLiteral("OK_UPDATE_PRICES"))->isChecked()) {
        Flags.value(QStringLiteral("OK_UPDATE_INSTORE_PRICES"))->setChecked(false);
        Flags.value(QStringLiteral("OK_UPDATE_PROSPECTUS_PRICES"))->setChecked(false);
    }
    SetModified(true);
}

void TOKParamForm::saveRefGrid(int type)
{
    QTableWidget *grid = RefGrids[type - 1];
    QList<QString> kept;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QString code = grid->item(row, 0)->text().trimmed();
        if (code.isEmpty())
            throw DataSetError(Tr("Ο κωδικός της γραμμής %1 δεν μπορεί να μείνει κενός").arg(row + 1));
        // Empty for a row added since the last load or save; otherwise the code its stored row has
        // now.
        const QString read = grid->item(row, 0)->data(Qt::UserRole).toString();
        const int refId = static_cast<QComboBox *>(grid->cellWidget(row, 2))->currentData().toInt();
        // One set of values serves both statements. The blank pick entry carries 0 and is written
        // as NULL, so the table holds no reference to an id 0.
        const QVariantMap values{{QStringLiteral("CODE"), code},
                                 {QStringLiteral("DESCR"), grid->item(row, 1)->text().trimmed()},
                                 {QStringLiteral("REF"), refId > 0 ? QVariant(refId) : QVariant()},
                                 {QStringLiteral("T"), type},
                                 {QStringLiteral("READ"), read}};
        // Example: a row read as 13 and retyped as 14 updates the stored row 13 to 14, while a row
        // added with 14 has no read code and is inserted.
        if (read.isEmpty()) {
            fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("INSERT INTO OKREF (OK_RDATA, OK_RDESC, REF_ID, REF_TYPE) "
                                                           "VALUES (:CODE, :DESCR, :REF, :T)"),
                           values);
        } else {
            // The search uses the code as read, not the typed one, which the table does not know
            // yet after a rename. The type belongs to the search because the three maps share one
            // table.
            fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("UPDATE OKREF SET OK_RDATA = :CODE, OK_RDESC = :DESCR, "
                                                           "REF_ID = :REF WHERE OK_RDATA = :READ AND REF_TYPE = :T"),
                           values);
            kept << read;
        }
    }
    for (const QString &code : std::as_const(m_readCodes[type - 1]))
        if (!kept.contains(code))
            fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("DELETE FROM OKREF WHERE OK_RDATA = :CODE AND REF_TYPE = :T"),
                           {{QStringLiteral("CODE"), code}, {QStringLiteral("T"), type}});
}

void TOKParamForm::SaveParams()
{
    // The maps and codes are stored on the main transaction, committed with the settings.
    fb::Transaction &main = DataMod->IBTransaction;
    try {
        for (int type = 1; type <= 3; ++type)
            saveRefGrid(type);
        // The chain's code is trimmed and cut to 5 characters, so "1234567" is stored as "12345".
        // All rows are written, changed or not, and a cleared cell stores an empty text.
        for (int row = 0; row < PayModeGrid->rowCount(); ++row)
            fb::ExecuteWrite(main, QStringLiteral("UPDATE PAYMODE SET PM_OK_CODE = :CODE WHERE PM_ID = :ID"),
                           {{QStringLiteral("CODE"), PayModeGrid->item(row, 3)->text().trimmed().left(5)},
                            {QStringLiteral("ID"), PayModeGrid->item(row, 0)->data(Qt::UserRole)}});
        for (int row = 0; row < SeriesGrid->rowCount(); ++row)
            fb::ExecuteWrite(main, QStringLiteral("UPDATE DOCSERIES SET DS_OK_CODE = :CODE WHERE DS_ID = :ID"),
                           {{QStringLiteral("CODE"), SeriesGrid->item(row, 3)->text().trimmed().left(5)},
                            {QStringLiteral("ID"), SeriesGrid->item(row, 0)->data(Qt::UserRole)}});
        // Retaining keeps the main transaction open for the rest of the program, which goes on
        // using it.
        main.commitRetaining();
    } catch (const fb::DatabaseError &error) {
        // A database error in one of the writes takes back the ones before it. It is passed on as
        // a DataSetError, and the throw also skips the settings below.
        main.rollbackRetaining();
        throw DataSetError(error.message());
    }
    // Reached only once the maps and codes are committed, so a failed map write leaves these keys
    // as they were.
    SetAppInfoValue(QStringLiteral("OK_SHOPNO"), ShopNoEdit->text());
    SetAppInfoValue(QStringLiteral("OK_SUPP_CODE"), SupplierEdit->text());
    SetAppInfoValue(QStringLiteral("OK_ITEM_FTPFOLDER"), FolderEdit->text());
    SetAppInfoValue(QStringLiteral("OK_ITEM_FTP_GL_FOLDER"), GlFolderEdit->text());
    SetAppInfoValue(QStringLiteral("OK_COMPANY_CODE"), CompanyEdit->text());
    // The combos store the id of the chosen row, not its text; the first entry stores 0.
    SetAppInfoInt(QStringLiteral("OK_FTPID"), FtpCombo->currentData().toInt());
    SetAppInfoInt(QStringLiteral("OK_GLID"), GroupCombo->currentData().toInt());
    SetAppInfoInt(QStringLiteral("OK_ORDER_PID"), OrderCombo->currentData().toInt());
    // Flags holds the general boxes and the accounting one, so a flag added to the table and built
    // in the constructor is saved without a change here.
    for (auto flag = Flags.cbegin(); flag != Flags.cend(); ++flag)
        SetAppInfoValue(flag.key(), flag.value()->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    SetOkMarketsMode(MarketsModeBox->isChecked());
    // The rows as stored are the ones a later save renames or deletes.
    for (int type = 1; type <= 3; ++type) {
        m_readCodes[type - 1].clear();
        for (int row = 0; row < RefGrids[type - 1]->rowCount(); ++row) {
            QTableWidgetItem *code = RefGrids[type - 1]->item(row, 0);
            // The form may be saved again without a reload. A row just inserted still has an empty
            // read code, and without this step the next save would insert it a second time instead
            // of updating it.
            code->setData(Qt::UserRole, code->text().trimmed());
            m_readCodes[type - 1] << code->text().trimmed();
        }
    }
}
