/*
 * Collects the item criteria, opens the matching price lines in a grid and, after a confirmation,
 * hands them to UpdateScales for the chosen scales. FormCreate loads the barcode rules first,
 * because both the filter in SelectItems and the calculated fields in calcFields depend on them.
 * calcFields decides whether a row is valid, TInvalidRowDelegate paints that result and
 * TScaleItemDataSet passes it on to the drivers. The grid and the drivers share one dataset, so a
 * run moves the same cursor that the user sees. Scales are known by their position in Scales, and
 * ScalesText holds those positions as a comma list.
 */
#include "ScaleUpdForm.h"

#include "ScaleModels.h"

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/forms/FormOptions.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/MultiSelect.h>
#include <framework/recordforms/ProjClss.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A field the dataset does not have reads as empty text, so callers need no check of their own.
QString FieldText(const TDataSet &dataSet, const QString &name)
{
    const TField *field = dataSet.FindField(name);
    return field ? field->AsString() : QString();
}

// A missing field and a Null both give 0. The derivation relies on this: an item without a memory
// number arrives as 0 and is refused there, and a Null BT_ID counts as no barcode type.
qint32 FieldInt(const TDataSet &dataSet, const QString &name)
{
    const TField *field = dataSet.FindField(name);
    return field && !field->IsNull() ? field->AsInteger() : 0;
}

// Rows a scale cannot take: red and struck out in every column.
class TInvalidRowDelegate final : public QStyledItemDelegate
{
public:
    TInvalidRowDelegate(TFIBDataSet *dataSet, QObject *parent) : QStyledItemDelegate(parent), m_dataSet(dataSet) {}

protected:
    // The validity is read from the dataset by the view's row number, not from the index, because
    // VALID is a hidden field and has no column in the grid. This works as long as grid rows and
    // dataset rows correspond one to one.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the whole option from the model, so it has to run before the
        // colours and the font are changed, or it would overwrite them.
        QStyledItemDelegate::initStyleOption(option, index);
        const TField *valid = m_dataSet->FindField(u"VALID"_s);
        if (valid && m_dataSet->ValueAt(index.row(), *valid).toString() == u"F"_s) {
            option->palette.setColor(QPalette::Text, QColor(255, 0, 0));
            // A selected row is drawn with HighlightedText instead of Text. Without this second
            // colour an invalid row would lose its red while selected.
            option->palette.setColor(QPalette::HighlightedText, QColor(255, 0, 0));
            option->font.setStrikeOut(true);
        }
    }

private:
    TFIBDataSet *m_dataSet;
};

} // namespace

// ---------------------------------------------------------------- item set

void TScaleItemDataSet::First()
{
    // This rewinds the window's own dataset, not a copy. A second scale or a repeated attempt can
    // therefore read the same rows again without a new query.
    m_dataSet.First();
}

bool TScaleItemDataSet::Eof() const
{
    return m_dataSet.Eof();
}

void TScaleItemDataSet::Next()
{
    m_dataSet.Next();
}

// Copies the current row into a plain item, so the item stays usable after the cursor moves. Rows
// marked invalid are not skipped here: they are returned with VALID false, and the reader of the
// set has to look at that flag.
TScaleItem TScaleItemDataSet::Current() const
{
    TScaleItem item;
    // calcFields stores VALID as the text T or F. Anything else, a missing field included, counts
    // as invalid.
    item.VALID = FieldText(m_dataSet, u"VALID"_s) == u"T"_s;
    item.IT_WGTM = FieldInt(m_dataSet, u"IT_WGTM"_s);
    item.CODE = FieldText(m_dataSet, u"CODE"_s);
    item.PREFIX = FieldText(m_dataSet, u"PREFIX"_s);
    item.IT_CODE = FieldText(m_dataSet, u"IT_CODE"_s);
    item.IT_DESC = FieldText(m_dataSet, u"IT_DESC"_s);
    item.IT_DESC2 = FieldText(m_dataSet, u"IT_DESC2"_s);
    const TField *price = m_dataSet.FindField(u"IP_PRICE"_s);
    // A missing price field gives 0.0. For rows opened through SelectItems the price is above
    // zero, because the filter asks for that.
    item.IP_PRICE = price ? price->AsFloat() : 0.0;
    item.IT_SCALEDAYS = FieldInt(m_dataSet, u"IT_SCALEDAYS"_s);
    item.IT_SCALELABEL = FieldInt(m_dataSet, u"IT_SCALELABEL"_s);
    item.IT_SCALEFLAG = FieldInt(m_dataSet, u"IT_SCALEFLAG"_s);
    item.IF12_CODE = FieldText(m_dataSet, u"IF12_CODE"_s);
    item.BT_ID = FieldInt(m_dataSet, u"BT_ID"_s);
    item.IT_BARCODE = FieldText(m_dataSet, u"IT_BARCODE"_s);
    return item;
}

// ---------------------------------------------------------------- window

TScaleUpdForm::TScaleUpdForm(QWidget *parent)
    : T_BForm(parent)
    , Barcode1(new QLineEdit(PanMain))
    , Barcode2(new QLineEdit(PanMain))
    , Memory1(new QLineEdit(PanMain))
    , Memory2(new QLineEdit(PanMain))
    , ScaleCategory(new QComboBox(PanMain))
    , DateCheck(new QCheckBox(tr("Αλλαγή τιμής από"), PanMain))
    , Date1(new TDateEdit(PanMain))
    , ScalesText(new QLineEdit(PanMain))
    , FiveDigits(new QCheckBox(tr("BarCode 5 Ψηφίων"), PanMain))
    , BtnShow(new QPushButton(tr("Προβολή"), PanMain))
    , ItemGrid(new TDBGrid(PanMain))
    , CurrPriceFDS(new TFIBDataSet(this))
    , CurrPriceSource(new TDataSource(this))
{
    setObjectName(u"ScaleUpdForm"_s);
    setWindowTitle(tr("Ενημέρωση Ζυγιστικών Μηχανών"));
    for (QComboBox *&combo : Feature)
        combo = new QComboBox(PanMain);

    CurrPriceFDS->setObjectName(u"CurrPriceFDS"_s);
    CurrPriceFDS->SetSelectSQL(ScaleItemSelectSql());
    CurrPriceFDS->SetNullFilter(u"1=0"_s);
    CurrPriceFDS->SetReadOnly(true);
    // Returns the field it was given, so that a format or visibility call can follow in the same
    // statement.
    const auto label = [](TField &field, const QString &text) -> TField & {
        field.SetDisplayLabel(text);
        return field;
    };
    label(CurrPriceFDS->AddField(u"IT_WGTM"_s, ftInteger), tr("Αρ.Μνήμης"));
    label(CurrPriceFDS->AddField(u"IT_BARCODE"_s, ftString, 25), tr("BarCode"));
    label(CurrPriceFDS->AddField(u"IT_DESC2"_s, ftString, 39), tr("Περιγραφή"));
    label(CurrPriceFDS->AddField(u"IP_PRICE"_s, ftFloat), tr("Τιμή")).SetDisplayFormat(u"#,##0.00"_s);
    label(CurrPriceFDS->AddField(u"IP_UPDATETIME"_s, ftDateTime), tr("Ημ/νία Αλλαγής Τιμής"));
    // Adds IF1_CODE to IF4_CODE. The names have to match the column aliases in ScaleItemSelectSql.
    for (int i = 1; i <= 4; ++i)
        label(CurrPriceFDS->AddField(u"IF%1_CODE"_s.arg(i), ftString, 16), tr("Κατ.%1").arg(i));
    label(CurrPriceFDS->AddField(u"IF12_CODE"_s, ftString, 16), tr("Ομάδα"));
    label(CurrPriceFDS->AddField(u"IT_CODE"_s, ftString, 25), tr("Κωδικός "));
    label(CurrPriceFDS->AddField(u"IT_DESC"_s, ftString, 39), tr("Περιγραφή Είδους"));
    label(CurrPriceFDS->AddField(u"IT_SCALEDAYS"_s, ftInteger), tr("Λήξη (Ημέρες)"));
    // PREFIX, CODE, BT_DESC and VALID do not come from the query. They are declared as calculated
    // and get their values in calcFields, so a new calculated column needs both a declaration here
    // and an assignment there.
    label(CurrPriceFDS->AddField(u"PREFIX"_s, ftString, 2, fkCalculated), tr("Prefix"));
    label(CurrPriceFDS->AddField(u"CODE"_s, ftString, 5, fkCalculated), tr("Code"));
    label(CurrPriceFDS->AddField(u"BT_DESC"_s, ftString, 20, fkCalculated), tr("Τύπος"));
    // Hidden from the user but still needed: the delegate and TScaleItemDataSet read VALID by
    // name.
    CurrPriceFDS->AddField(u"VALID"_s, ftString, 1, fkCalculated).SetVisible(false);
    // The key is fetched for openItem, which builds the record condition from it.
    CurrPriceFDS->AddField(u"IT_ID"_s, ftInteger).SetVisible(false);
    CurrPriceFDS->AddField(u"BT_ID"_s, ftInteger).SetVisible(false);
    label(CurrPriceFDS->AddField(u"IT_SCALELABEL"_s, ftInteger), tr("Αρ.Ετικέτας")).SetVisible(false);
    CurrPriceFDS->AddField(u"IF_SCALECODE"_s, ftString, 16).SetVisible(false);
    CurrPriceFDS->AddField(u"IT_SCALEFLAG"_s, ftInteger).SetVisible(false);
    CurrPriceFDS->OnCalcFields = [this](TDataSet &dataSet) { calcFields(dataSet); };
    CurrPriceSource->SetDataSet(CurrPriceFDS);

    ItemGrid->setObjectName(u"ItemGrid"_s);
    ItemGrid->SetDataSource(CurrPriceSource);
    ItemGrid->SetReadOnly(true);
    ItemGrid->SetRowSelect(true);
    ItemGrid->setItemDelegate(new TInvalidRowDelegate(CurrPriceFDS, ItemGrid));
    ItemGrid->setProperty(ClickActionProperty, true);
    ItemGrid->SetColumns({ { u"IT_WGTM"_s, tr("Αρ.Μνήμης"), 70 }, { u"IT_BARCODE"_s, tr("BarCode"), 110 },
        { u"IT_DESC2"_s, tr("Περιγραφή"), 200 }, { u"IP_PRICE"_s, tr("Τιμή"), 70 },
        { u"IP_UPDATETIME"_s, tr("Ημ/νία Αλλαγής Τιμής"), 130 }, { u"IF1_CODE"_s, tr("Κατ.1"), 50 },
        { u"IF2_CODE"_s, tr("Κατ.2"), 50 }, { u"IF3_CODE"_s, tr("Κατ.3"), 50 }, { u"IF4_CODE"_s, tr("Κατ.4"), 50 },
        { u"IF12_CODE"_s, tr("Ομάδα"), 60 }, { u"IT_CODE"_s, tr("Κωδικός "), 100 },
        { u"IT_DESC"_s, tr("Περιγραφή Είδους"), 200 }, { u"IT_SCALEDAYS"_s, tr("Λήξη (Ημέρες)"), 80 },
        { u"PREFIX"_s, tr("Prefix"), 50 }, { u"CODE"_s, tr("Code"), 60 }, { u"BT_DESC"_s, tr("Τύπος"), 140 } });
    connect(ItemGrid, &QAbstractItemView::doubleClicked, this, [this] { openItem(); });

    Barcode1->setObjectName(u"Barcode1"_s);
    Barcode2->setObjectName(u"Barcode2"_s);
    Barcode1->setMaxLength(15);
    Barcode2->setMaxLength(15);
    Memory1->setObjectName(u"Memory1"_s);
    Memory2->setObjectName(u"Memory2"_s);
    // The upper limit of nine digits keeps the number inside a 32-bit integer, whose maximum is
    // 2147483647.
    Memory1->setValidator(new QIntValidator(0, 999999999, Memory1));
    Memory2->setValidator(new QIntValidator(0, 999999999, Memory2));
    ScalesText->setObjectName(u"ScalesText"_s);
    ScalesText->setReadOnly(true);
    ScalesText->setProperty(ClickActionProperty, true);
    // A read-only line edit has no clicked signal, so the mouse release is caught in eventFilter
    // and opens the chooser.
    ScalesText->installEventFilter(this);
    for (QLineEdit *edit : { Barcode1, Barcode2 })
        edit->setMinimumWidth(110);
    for (QLineEdit *edit : { Memory1, Memory2 })
        edit->setMinimumWidth(70);
    for (QComboBox *combo : Feature)
        combo->setMinimumWidth(120);
    Date1->setMinimumWidth(110);
    Date1->setEnabled(false);
    // The date can be edited while its check box is on. SelectItems tests the same box, so a date
    // left behind in the disabled edit has no effect on the selection.
    connect(DateCheck, &QCheckBox::toggled, Date1, &QWidget::setEnabled);

    auto *criteria = new QGroupBox(PanMain);
    auto *grid = new QGridLayout(criteria);
    grid->addWidget(new QLabel(tr("BarCode"), criteria), 0, 0);
    grid->addWidget(Barcode1, 0, 1);
    grid->addWidget(Barcode2, 0, 2);
    grid->addWidget(new QLabel(tr("Αρ.Μνήμης"), criteria), 1, 0);
    grid->addWidget(Memory1, 1, 1);
    grid->addWidget(Memory2, 1, 2);
    grid->addWidget(new QLabel(tr("Κατ. Ζύγισης"), criteria), 2, 0);
    grid->addWidget(ScaleCategory, 2, 1, 1, 2);
    grid->addWidget(DateCheck, 3, 0);
    grid->addWidget(Date1, 3, 1);
    grid->addWidget(new QLabel(tr("Ζυγιστικές"), criteria), 4, 0);
    grid->addWidget(ScalesText, 4, 1, 1, 2);
    for (int i = 0; i < 4; ++i) {
        auto *caption = new QLabel(u"..."_s, criteria);
        // FormCreate finds these labels again by object name to replace the dots with the captions
        // from the database. The numbers run from 1, as the feature codes do.
        caption->setObjectName(u"FeatureLabel%1"_s.arg(i + 1));
        grid->addWidget(caption, i, 3);
        grid->addWidget(Feature[i], i, 4);
        Feature[i]->setObjectName(u"Feature%1"_s.arg(i + 1));
    }
    grid->addWidget(FiveDigits, 4, 3, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    // "Προβολή" sits in the button row, visible however small the window is.
    BtnShow->setParent(PanButton);
    // Puts the button in front of the others when the panel uses a box layout. With another kind
    // of layout the button remains a child of the panel but is not placed by it.
    if (auto *buttons = qobject_cast<QBoxLayout *>(PanButton->layout()))
        buttons->insertWidget(0, BtnShow);
    auto *main = new QVBoxLayout(PanMain);
    main->addWidget(criteria);
    main->addWidget(ItemGrid, 1);
    ItemGrid->setMinimumHeight(160);

    connect(BtnShow, &QPushButton::clicked, this, &TScaleUpdForm::SelectItems);
    // Removes the connections from the OK button to this form, so that a click runs BtnOKClick
    // alone. The order matters: made after the next connect, this call would remove that
    // connection too.
    disconnect(BtnOK, nullptr, this, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, &TScaleUpdForm::BtnOKClick);

    Host.Ask = [](const QString &text, int focused) { return AskQuestion(text, QString(), focused); };
    Host.Warn = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Warning); };
    Host.SetCaption = [this](const QString &caption) { setWindowTitle(caption); };
    // Qt keeps override cursors on a stack, so each call with true needs exactly one with false.
    // TAttemptGuard in the update code makes the closing call, also when an attempt ends by an
    // exception.
    Host.SetBusy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // Scales is read when the chooser runs, not when it is set up, so the list shown is the one
    // loaded last. Its order is that of Scales, because UpdateScales counts positions in the same
    // vector. On cancel the caller's text is left as it was.
    RunScaleChooser = [this](QString &chosen) {
        TMultiSelector selector(this);
        for (const TScaleRow &scale : std::as_const(Scales))
            selector.Items << scale.SC_DESC;
        selector.Selection = chosen;
        if (selector.exec() != mrOk)
            return false;
        chosen = selector.Selection;
        return true;
    };
}

TScaleUpdForm::~TScaleUpdForm() = default;

void TScaleUpdForm::FormCreate()
{
    T_BForm::FormCreate();
    // Without a connection the window still opens, but with no rules, no scales and empty combo
    // boxes.
    if (!DataMod || !DataMod->GetConnected())
        return;
    fb::Transaction &transaction = DataMod->IBTransaction;
    fb::Query captions(&transaction, u"SELECT IF_CODE,IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 0 ORDER BY IF_CODE "_s);
    captions.execute();
    while (captions.next()) {
        // Trimmed so that padding blanks in the stored code do not spoil the comparison with 1 to
        // 4.
        const QString code = captions.value(u"IF_CODE"_s).toString().trimmed();
        for (int i = 1; i <= 4; ++i)
            if (code == QString::number(i))
                if (auto *caption = findChild<QLabel *>(u"FeatureLabel%1"_s.arg(i)))
                    caption->setText(captions.value(u"IF_DESC"_s).toString());
    }
    // Has to come before the first SelectItems, which turns each rule into a filter condition and
    // a parameter.
    BarcodeRules = LoadScaleBarcodeRules(transaction);
    AllScales = true;
    // Fills Scales, whose size the next lines turn into the list of numbers. With three enabled
    // scales the text becomes 1,2,3.
    readScales();
    QStringList numbers;
    // The shown list stops at 255, but the run does not: while AllScales is true the text is not
    // consulted, and later scales are updated too.
    for (size_t n = 1; n <= std::min<size_t>(Scales.size(), 255); ++n)
        numbers << QString::number(n);
    ScalesText->setText(numbers.join(u','));
    fillFeatureCombos();
}

void TScaleUpdForm::FormShow()
{
    SetClientSize(QSize(700, 424));
    T_BForm::FormShow();
}

void TScaleUpdForm::fillFeatureCombos()
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    const auto fill = [&](QComboBox *combo, int table) {
        combo->clear();
        // The blank first entry carries 0, which BuildScaleItemFilter takes as no condition. It is
        // also the entry selected at first, so an untouched combo box does not narrow the
        // selection.
        combo->addItem(QString(), 0);
        fb::Query query(&transaction,
                        u"SELECT IF_ID, IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = :TBNO ORDER BY IF_CODE"_s);
        query.setParam(u"TBNO"_s, table);
        query.execute();
        while (query.next())
            combo->addItem(query.value(u"IF_CODE"_s).toString() + u" - "_s + query.value(u"IF_DESC"_s).toString(),
                           query.value(u"IF_ID"_s));
    };
    // Feature combo i shows table i + 1, matching the columns IF1_ID to IF4_ID used in the filter.
    for (int i = 0; i < 4; ++i)
        fill(Feature[i], i + 1);
    fill(ScaleCategory, 11);
}

void TScaleUpdForm::readScales()
{
    Scales.clear();
    // The sort order gives the scales their numbers: the first by description is 1. Disabled
    // scales are left out and take no number, so enabling or renaming a scale can shift the
    // numbers of others the next time the list is read.
    fb::Query query(&DataMod->IBTransaction, u"SELECT * FROM SCALE WHERE SC_ENABLE = 'T' ORDER BY SC_DESC"_s);
    query.execute();
    while (query.next()) {
        TScaleRow row;
        row.SC_ID = query.value(u"SC_ID"_s).toInt();
        row.SCT_ID = query.value(u"SCT_ID"_s).toInt();
        row.SC_DESC = query.value(u"SC_DESC"_s).toString();
        row.SC_ENABLE = query.value(u"SC_ENABLE"_s).toString();
        // The port settings stay variants, so a Null remains distinguishable from a stored 0.
        row.SC_PORTNO = query.value(u"SC_PORTNO"_s);
        row.SC_BAUD = query.value(u"SC_BAUD"_s);
        row.SC_STOPBIT = query.value(u"SC_STOPBIT"_s);
        row.SC_PARITY = query.value(u"SC_PARITY"_s);
        row.SC_DATA = query.value(u"SC_DATA"_s);
        row.SC_TABLE = query.value(u"SC_TABLE"_s).toByteArray();
        Scales.push_back(row);
    }
}

// Derives the values of one row. The five-digit check box is read at the moment of calculation,
// whereas the filter does not know it. With the box on, longer barcodes therefore still appear in
// the list, but as invalid rows.
void TScaleUpdForm::calcFields(TDataSet &dataSet)
{
    const TScaleItemFields fields
        = DeriveScaleItemFields(FieldText(dataSet, u"IT_BARCODE"_s).trimmed(), FieldInt(dataSet, u"IT_WGTM"_s),
                                FieldInt(dataSet, u"BT_ID"_s), BarcodeRules, FiveDigits->isChecked());
    dataSet.FieldByName(u"VALID"_s).SetAsString(fields.Valid ? u"T"_s : u"F"_s);
    TField &prefix = dataSet.FieldByName(u"PREFIX"_s);
    TField &code = dataSet.FieldByName(u"CODE"_s);
    if (fields.Valid) {
        prefix.SetAsString(fields.Prefix);
        code.SetAsString(fields.Code);
    } else {
        // An invalid row shows no prefix or code, so nothing from a partial match can be taken for
        // usable data.
        prefix.Clear();
        code.Clear();
    }
    const int type = FieldInt(dataSet, u"BT_ID"_s);
    TField &typeText = dataSet.FieldByName(u"BT_DESC"_s);
    if (type == 1)
        typeText.SetAsString(tr("Μεταβλητού Βάρους"));
    else if (type == 2)
        typeText.SetAsString(tr("Μεταβλητής τιμής"));
    else
        typeText.Clear();
}

// Rebuilds the selection from the controls. The dataset is closed first because its filter text
// and its parameters are both about to change.
void TScaleUpdForm::SelectItems()
{
    CurrPriceFDS->Close();
    TScaleItemCriteria criteria;
    criteria.Barcode1 = Barcode1->text().trimmed();
    criteria.Barcode2 = Barcode2->text().trimmed();
    criteria.Memory1 = Memory1->text().trimmed();
    criteria.Memory2 = Memory2->text().trimmed();
    for (int i = 0; i < 4; ++i)
        criteria.Feature[i] = Feature[i]->currentData().toInt();
    criteria.ScaleCategory = ScaleCategory->currentData().toInt();
    if (DateCheck->isChecked())
        criteria.PriceChangedFrom = Date1->date();
    const TScaleItemFilter filter = BuildScaleItemFilter(criteria, BarcodeRules);
    CurrPriceFDS->SetFilter(filter.Condition);
    CurrPriceFDS->SetFiltersOn(true);
    // The parameter names, BR_CODE1 and so on, occur in the filter text alone. The values can
    // therefore be set only after the filter is in place, and must be set before Open.
    for (auto it = filter.Params.cbegin(); it != filter.Params.cend(); ++it)
        CurrPriceFDS->ParamByName(it.key()).SetValue(it.value());
    CurrPriceFDS->Open();
}

bool TScaleUpdForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScalesText && event->type() == QEvent::MouseButtonRelease) {
        ChooseScales();
        // The release counts as handled, so the line edit does not process it after the chooser
        // has closed.
        return true;
    }
    return T_BForm::eventFilter(watched, event);
}

void TScaleUpdForm::ChooseScales()
{
    QString chosen = ScalesText->text();
    if (RunScaleChooser && RunScaleChooser(chosen)) {
        ScalesText->setText(chosen);
        // From here on the text decides which scales run, even if the user picked all of them. A
        // cancelled chooser leaves both the text and this flag unchanged.
        AllScales = false;
    }
}

// Repeats the selection before sending, so the run works on the criteria as they stand now, not on
// what was last shown. A refusal of the question sends nothing, and an exception is shown as a
// message. In both cases the window closes afterwards, which is why the buttons are not enabled
// again.
void TScaleUpdForm::BtnOKClick()
{
    // processEvents and the dialogs below let further events in, so a second click could enter
    // this method while a run is under way.
    if (Running)
        return;
    Running = true;
    BtnOK->setEnabled(false);
    BtnShow->setEnabled(false);
    try {
        SelectItems();
        // Lets the grid paint the fresh selection before the question covers it, so the user can
        // see what is about to be sent.
        QCoreApplication::processEvents();
        if (Host.Ask && Host.Ask(tr("Επιβεβαίωση ενημέρωσης"), mrYes) == mrYes) {
            TScaleItemDataSet items(*CurrPriceFDS);
            UpdateScales(Scales, AllScales, ScalesText->text(), items, Host);
        }
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromStdString(error.what()), QString(), MessageIcon::Error);
    }
    Running = false;
    CloseWindow();
}

void TScaleUpdForm::openItem()
{
    const TField *id = CurrPriceFDS->FindField(u"IT_ID"_s);
    // A double click can arrive before the first selection or on an empty one. There is no item to
    // open then.
    if (!CurrPriceFDS->Active() || CurrPriceFDS->IsEmpty() || !id || id->IsNull())
        return;
    OpenRecordWindowModal(u"TItemForm"_s, u"IT.IT_ID = "_s + QString::number(id->AsInteger()), 10001);
}

void RegisterScaleUpdForm(TFormRegistry &registry)
{
    registry.Register(u"TScaleUpdForm"_s, [] { return new TScaleUpdForm; });
}
