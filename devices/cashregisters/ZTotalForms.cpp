/*
 * Builds two record windows in code, one for the daily Z reports of the cash desks and one for the
 * fiscal header text. Each constructor describes its dataset (SQL, fields, defaults), ties it to
 * MasterSource and lays out editors on PanData that are bound to that source. In the Z window
 * FormCreate opens the desk list and reads the VAT rates; after that a changed value sets the VAT
 * of its category, and the calculated totals are summed from both. The rates are 0 until they are
 * read.
 */
#include "ZTotalForms.h"

#include "CashDesks.h"

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbquery.h>
#include <core/numbers/VatCode.h>

#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

TZTotalForm::TZTotalForm(QWidget *parent)
    : T_GenDbForm(parent), ZrFDS(new TFIBDataSet(this)), CashFDS(new TFIBDataSet(this))
{
    setObjectName(u"ZTotalForm"_s);
    setWindowTitle(tr("Ημερήσια Σύνολα - Ζ"));
    SetFormMode(2);
    SetFormOpenMode(1);
    CashFDS->setObjectName(u"CashFDS"_s);
    CashFDS->SetSelectSQL(u"SELECT CA_POS, CA_NO, CA_DESC FROM CASH ORDER BY CA_NO"_s);
    CashFDS->AddField(u"CA_POS"_s, ftInteger);
    CashFDS->AddField(u"CA_NO"_s, ftInteger);
    CashFDS->AddField(u"CA_DESC"_s, ftString, 19);

    ZrFDS->setObjectName(u"ZrFDS"_s);
    // The outer join keeps reports whose POS number has no row in CASH; their CA_NO is then null.
    // CA_NO serves display only, as neither the insert nor the update names it.
    ZrFDS->SetSelectSQL(u"SELECT\nZR.*,\nCA.CA_NO\nFROM ZREPORT ZR\nLEFT OUTER JOIN CASH CA ON ZR.ZR_POS = "
                        "CA.CA_POS\n/*FLT1*/\nORDER BY ZR_POS,ZR_DATE"_s);
    // ZR_ID comes from the generator inside the statement, so the window does not have to supply
    // one. Only values and VAT amounts 1 to 5 are written, and the update below likewise leaves 6
    // to 8 as they are stored.
    ZrFDS->SetInsertSQL(u"insert into ZREPORT\n  (ZR_ID, ZR_POS, ZR_DATE,ZR_TIME,  ZR_NO, ZR_TV1, ZR_TV2, ZR_TV3, "
                        "ZR_TV4, \n   ZR_TV5, ZR_FV1, ZR_FV2, ZR_FV3, ZR_FV4, ZR_FV5)\nvalues\n  "
                        "(GEN_ID(ZREPORT_SEQ,1), :ZR_POS, :ZR_DATE,:ZR_TIME, :ZR_NO, :ZR_TV1, :ZR_TV2, :ZR_TV3, \n   "
                        ":ZR_TV4, :ZR_TV5, :ZR_FV1,  :ZR_FV2, :ZR_FV3, :ZR_FV4, :ZR_FV5)"_s);
    ZrFDS->SetModifySQL(u"UPDATE ZREPORT SET ZR_POS = :ZR_POS, ZR_DATE = :ZR_DATE, ZR_TIME = :ZR_TIME, ZR_NO = :ZR_NO, "
                        "ZR_TV1 = :ZR_TV1, ZR_TV2 = :ZR_TV2, ZR_TV3 = :ZR_TV3, ZR_TV4 = :ZR_TV4, ZR_TV5 = :ZR_TV5, "
                        "ZR_FV1 = :ZR_FV1, ZR_FV2 = :ZR_FV2, ZR_FV3 = :ZR_FV3, ZR_FV4 = :ZR_FV4, ZR_FV5 = :ZR_FV5 "
                        "WHERE ZR_ID = :OLD_ZR_ID"_s);
    ZrFDS->SetDeleteSQL(u"DELETE FROM ZREPORT WHERE ZR_ID = :OLD_ZR_ID"_s);
    ZrFDS->SetNullFilter(u"ZR.ZR_ID = -1"_s);
    ZrFDS->AddField(u"ZR_ID"_s, ftInteger).SetVisible(false);
    TField &pos = ZrFDS->AddField(u"ZR_POS"_s, ftInteger);
    pos.SetRequired(true);
    pos.SetVisible(false);
    // The description is not a column of the select: it is looked up in CashFDS by matching ZR_POS
    // with CA_POS. It therefore depends on CashFDS being open, which FormCreate sees to.
    ZrFDS->AddLookupField(u"CA_DESC"_s, ftString, 19, u"ZR_POS"_s, CashFDS, u"CA_POS"_s, u"CA_DESC"_s)
        .SetDisplayLabel(tr("Ταμείο"));
    ZrFDS->AddField(u"CA_NO"_s, ftInteger).SetDisplayLabel(tr("αα"));
    TField &number = ZrFDS->AddField(u"ZR_NO"_s, ftInteger);
    number.SetDisplayLabel(tr("Ζ"));
    number.SetRequired(true);
    ZrFDS->AddField(u"ZR_DATE"_s, ftDate).SetDisplayLabel(tr("Hμ/νία"));
    ZrFDS->AddField(u"ZR_TIME"_s, ftTime).SetDisplayLabel(tr("Ώρα"));
    // Eight values are declared, but only 1 to 5 are visible and recompute their VAT. The lambda
    // must capture k by value, because the loop variable is gone by the time a field changes.
    for (int k = 1; k <= 8; ++k) {
        TField &value = ZrFDS->AddField(u"ZR_TV%1"_s.arg(k), ftBCD, 2);
        value.SetVisible(k <= 5);
        if (k <= 5)
            value.OnChange = [this, k](TField &) { ValueChanged(k); };
    }
    // The VAT fields have no change handler, so an amount typed by hand stands until the value of
    // the same category is changed again.
    for (int k = 1; k <= 8; ++k)
        ZrFDS->AddField(u"ZR_FV%1"_s.arg(k), ftBCD, 2).SetVisible(k <= 5);
    // The three totals are calculated fields: they are missing from the insert and update
    // statements and are filled by ZrFDSCalcFields.
    ZrFDS->AddField(u"ZR_TOTNVAL"_s, ftFloat, 0, fkCalculated).SetDisplayLabel(tr("Καθ.Αξία"));
    ZrFDS->AddField(u"ZR_TOTFVAL"_s, ftFloat, 0, fkCalculated).SetDisplayLabel(tr("Φ.Π.Α."));
    ZrFDS->AddField(u"ZR_TOTVAL"_s, ftFloat, 0, fkCalculated).SetDisplayLabel(tr("Σύνολο"));
    for (const char *name : {"ZR_TOTNVAL", "ZR_TOTFVAL", "ZR_TOTVAL"})
        ZrFDS->FieldByName(QString::fromLatin1(name)).SetDisplayFormat(u"0.00"_s);
    ZrFDS->OnCalcFields = [this](TDataSet &) { ZrFDSCalcFields(); };
    ZrFDS->Loaded();
    MasterSource().SetDataSet(ZrFDS);
    MasterGrid->SetColumns({{u"CA_DESC"_s, tr("Ταμείο"), 120, true},
                            {u"ZR_NO"_s, tr("Ζ"), 50, true},
                            {u"ZR_DATE"_s, tr("Hμ/νία"), 90, true},
                            {u"ZR_TOTVAL"_s, tr("Σύνολο"), 90, true}});

    auto *desk = new TDBLookupComboBox(PanData);
    // The combo edits ZR_POS of the current report but offers the rows of CashFDS, showing CA_DESC
    // and storing CA_POS.
    desk->setObjectName(u"CbDesk"_s);
    auto *deskSource = new TDataSource(this);
    deskSource->SetDataSet(CashFDS);
    desk->SetDataSource(&MasterSource());
    desk->SetDataField(u"ZR_POS"_s);
    desk->SetListSource(deskSource);
    desk->SetKeyField(u"CA_POS"_s);
    desk->SetListField(u"CA_DESC"_s);
    auto *layout = new QGridLayout(PanData);
    layout->addWidget(new QLabel(tr("Ταμείο"), PanData), 0, 0);
    layout->addWidget(desk, 0, 1);
    layout->addWidget(new QLabel(tr("Ζ"), PanData), 0, 2);
    layout->addWidget(new TDBEdit(PanData, &MasterSource(), u"ZR_NO"_s, u"EdZR_NO"_s), 0, 3);
    auto *date = new TDBDateEdit(PanData);
    date->setObjectName(u"EdZR_DATE"_s);
    date->SetDataSource(&MasterSource());
    date->SetDataField(u"ZR_DATE"_s);
    layout->addWidget(new QLabel(tr("Hμ/νία"), PanData), 1, 0);
    layout->addWidget(date, 1, 1);
    layout->addWidget(new QLabel(tr("Ώρα"), PanData), 1, 2);
    layout->addWidget(new TDBEdit(PanData, &MasterSource(), u"ZR_TIME"_s, u"EdZR_TIME"_s), 1, 3);
    // Category k sits on grid row k + 1, so the five take rows 2 to 6 and the totals start on row
    // 7. The object name LbTV plus k is what FormCreate searches for to put the VAT code and rate
    // in the caption; without a VAT row the numbered caption stays.
    for (int k = 1; k <= 5; ++k) {
        auto *valueLabel = new QLabel(PanData);
        valueLabel->setObjectName(u"LbTV%1"_s.arg(k));
        valueLabel->setText(tr("Αξία (%1)").arg(k));
        layout->addWidget(valueLabel, k + 1, 0);
        layout->addWidget(new TDBEdit(PanData, &MasterSource(), u"ZR_TV%1"_s.arg(k), u"EdZR_TV%1"_s.arg(k)),
                          k + 1, 1);
        layout->addWidget(new QLabel(tr("ΦΠΑ"), PanData), k + 1, 2);
        layout->addWidget(new TDBEdit(PanData, &MasterSource(), u"ZR_FV%1"_s.arg(k), u"EdZR_FV%1"_s.arg(k)),
                          k + 1, 3);
    }
    layout->addWidget(new QLabel(tr("Καθ.Αξία"), PanData), 7, 0);
    layout->addWidget(new TDBEdit(PanData, &MasterSource(), u"ZR_TOTNVAL"_s, u"EdZR_TOTNVAL"_s), 7, 1);
    layout->addWidget(new QLabel(tr("Φ.Π.Α."), PanData), 7, 2);
    layout->addWidget(new TDBEdit(PanData, &MasterSource(), u"ZR_TOTFVAL"_s, u"EdZR_TOTFVAL"_s), 7, 3);
    layout->addWidget(new QLabel(tr("Σύνολο"), PanData), 8, 0);
    layout->addWidget(new TDBEdit(PanData, &MasterSource(), u"ZR_TOTVAL"_s, u"EdZR_TOTVAL"_s), 8, 1);

    // A new report starts with the current date and time and with zeros in the five categories the
    // window edits. The desk and the Z number are left to the user, both being required fields.
    FormAction().OnDefaultValues = [](TDataSet &dataSet) {
        dataSet.FieldByName(u"ZR_DATE"_s).SetValue(QDate::currentDate());
        dataSet.FieldByName(u"ZR_TIME"_s).SetValue(QTime::currentTime());
        for (int k = 1; k <= 5; ++k) {
            dataSet.FieldByName(u"ZR_TV%1"_s.arg(k)).SetAsFloat(0.0);
            dataSet.FieldByName(u"ZR_FV%1"_s.arg(k)).SetAsFloat(0.0);
        }
    };
}

TZTotalForm::~TZTotalForm() = default;

void TZTotalForm::FormCreate()
{
    T_GenDbForm::FormCreate();
    // The steps run in order of need, and a failure leaves the later ones undone: if the desk list
    // cannot be opened, the rates are not read either. The window still opens in that case.
    try {
        CashFDS->Open();
        if (DataMod) {
            Rates = CategoryVatRates(DataMod->IBTransaction);
            fb::Query vats(&DataMod->IBTransaction, u"SELECT VAT_CODE, VAT_DATA FROM VAT\nORDER BY VAT_CODE"_s);
            vats.execute();
            while (vats.next()) {
                const QString code = vats.isNull(0) ? QString() : vats.asString(0);
                // A missing or empty code becomes index 0, which the range check below drops
                // together with categories above 5, since those have no label.
                const int k = code.isEmpty() ? 0 : VatCodeToIndex(code.at(0));
                if (k < 1 || k > 5)
                    continue;
                // A row with code B and rate 13 gives the caption "B-13%"; a null rate is shown as
                // 0.
                if (auto *label = PanData->findChild<QLabel *>(u"LbTV%1"_s.arg(k)))
                    label->setText(code.left(1) + u'-' + QString::number(vats.isNull(1) ? 0.0 : vats.asDouble(1))
                                   + u'%');
            }
        }
    } catch (const std::exception &) {
        // Without VAT rows the VAT of a value stays 0.
    }
}

// Runs on a change of ZR_TV1 to ZR_TV5 and overwrites the VAT amount of the same category. Rates
// is indexed by the category itself, with element 0 unused. A value of 100 at rate 13 gives 100 *
// 13 / 100 = 13; no rounding is done here.
void TZTotalForm::ValueChanged(int category)
{
    const double value = ZrFDS->FieldByName(u"ZR_TV%1"_s.arg(category)).AsFloat();
    ZrFDS->FieldByName(u"ZR_FV%1"_s.arg(category)).SetAsFloat(value * Rates[size_t(category)] / 100.0);
}

// Sums the five visible categories only. Values of 100 and 50 with VAT of 13 and 0 give net 150,
// VAT 13 and total 163.
void TZTotalForm::ZrFDSCalcFields()
{
    double net = 0.0;
    double vat = 0.0;
    for (int k = 1; k <= 5; ++k) {
        net += ZrFDS->FieldByName(u"ZR_TV%1"_s.arg(k)).AsFloat();
        vat += ZrFDS->FieldByName(u"ZR_FV%1"_s.arg(k)).AsFloat();
    }
    ZrFDS->FieldByName(u"ZR_TOTNVAL"_s).SetAsFloat(net);
    ZrFDS->FieldByName(u"ZR_TOTFVAL"_s).SetAsFloat(vat);
    ZrFDS->FieldByName(u"ZR_TOTVAL"_s).SetAsFloat(net + vat);
}

// Edits the rows of FISCALDATA, each an id and a memo text. The memo is created in the initialiser
// list, which works because PanData belongs to the base class and that is constructed first.
TFiscalHeaderForm::TFiscalHeaderForm(QWidget *parent)
    : T_GenDbForm(parent), HeaderFDS(new TFIBDataSet(this)), Memo(new TDBMemo(PanData))
{
    setObjectName(u"FiscalHeaderForm"_s);
    setWindowTitle(tr("Φορολογικά Στοιχεία Ταμειακού Συστήματος"));
    SetFormMode(0);
    SetFormOpenMode(1);
    HeaderFDS->setObjectName(u"HeaderFDS"_s);
    HeaderFDS->SetSelectSQL(u"select * from FISCALDATA /*FLT1*/"_s);
    HeaderFDS->SetInsertSQL(u"insert into FISCALDATA\n  (FD_ID, FD_HEADER)\nvalues\n  (:FD_ID, :FD_HEADER)"_s);
    HeaderFDS->SetModifySQL(u"update FISCALDATA set FD_HEADER = :FD_HEADER where FD_ID = :OLD_FD_ID"_s);
    HeaderFDS->SetDeleteSQL(u"delete from FISCALDATA where FD_ID = :OLD_FD_ID"_s);
    HeaderFDS->SetNullFilter(u"FD_ID = -1"_s);
    HeaderFDS->AddField(u"FD_ID"_s, ftInteger).SetVisible(false);
    HeaderFDS->AddField(u"FD_HEADER"_s, ftMemo).SetDisplayLabel(tr("Φορολογικά Στοιχεία"));
    MasterSource().SetDataSet(HeaderFDS);
    FormAction().OnDefaultValues = [this](TDataSet &dataSet) {
        QVariant highest;
        if (DataMod)
            highest = fb::SelectValue(DataMod->IBTransaction, u"SELECT MAX(FD_ID) FROM FISCALDATA"_s);
        // The insert takes FD_ID as a parameter, so the number has to be set here: the highest id
        // plus one, 5 after 4. An empty table gives a null maximum and so 1, and the same happens
        // when there is no DataMod.
        dataSet.FieldByName(u"FD_ID"_s).SetAsInteger(highest.isNull() ? 1 : highest.toInt() + 1);
    };
    auto *layout = new QVBoxLayout(PanData);
    // The warning is one text split over five labels, stacked in this order above the memo.
    for (const QString &line : {tr("Προσοχή. Κάθε αλλαγή των φορολογικών στοιχείων των "),
                                tr("ταμειακών συστημάτων πρέπει να ενημερώνεται και στο  "),
                                tr("εγχειρίδιο συντήρησης του συστήματος. Οι δυνατές αλλαγές "),
                                tr("στοιχείων είναι περιορισμένες και καταγράφονται στη"), tr("φορολογική μνήμη.")})
        layout->addWidget(new QLabel(line, PanData));
    Memo->setObjectName(u"Memo"_s);
    Memo->SetDataSource(&MasterSource());
    Memo->SetDataField(u"FD_HEADER"_s);
    // A fixed-width font without wrapping keeps each line of the header on a line of its own, with
    // its characters aligned in columns.
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setMinimumHeight(160);
    layout->addWidget(Memo, 1);
}

TFiscalHeaderForm::~TFiscalHeaderForm() = default;
