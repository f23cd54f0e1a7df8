/*
 * Builds three parameter windows, for stock, customers and suppliers, that edit application
 * settings stored under text keys. LoadParams copies the settings into the widgets and SaveParams
 * writes them back under the same keys, so the two must stay in step. The stock window also fills
 * its choice lists from database tables. The customer and supplier windows share one class and
 * differ in the keys, captions and defaults they hand it. The registration function at the end
 * offers the windows by class name.
 */
#include "ItemSideForms.h"
#include "PlainParamForm.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Takes the context explicitly because the window classes here have no Q_OBJECT, so a plain tr()
// would look their texts up under a base class's context.
QString Tr(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

QString FlagText(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

// Only an exact "T" counts as set; "t", "1" or "F" read as off. The default is compared the same
// way, so a switch that starts on must pass "T".
bool IsFlagSet(const QString &key, const QString &defaultValue)
{
    return GetAppInfoValue(key, defaultValue) == u"T";
}

// Fills a combo box with the rows of a two-column statement: key (item data) and text.
void FillChoices(QComboBox *box, const QString &sql)
{
    // Clearing first keeps a repeated load from doubling the rows. Without DataMod the box stays
    // empty and later selections find nothing.
    box->clear();
    if (!DataMod)
        return;
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    while (query.next())
        box->addItem(query.asString(1), query.value(0));
}

// findData gives -1 for a key that is not in the list, and setCurrentIndex(-1) leaves the box
// without a choice. The box must therefore be filled before this call.
void SelectChoice(QComboBox *box, const QVariant &key)
{
    box->setCurrentIndex(box->findData(key));
}

// "Ειδικές Παράμετροι Αποθήκης".
class TStockPrmForm final : public TPlainParamForm
{
public:
    TStockPrmForm()
    {
        const char *c = "TStockPrmForm";
        setObjectName(QStringLiteral("StockPrmForm"));
        setWindowTitle(Tr(c, "Ειδικές Παράμετροι Αποθήκης"));
        auto *fields = new QFormLayout;
        CostMode = new QComboBox(PanData);
        CostMode->setObjectName(QStringLiteral("CostMode"));
        // The position in this list is what COST_MODE stores: 0 average purchase price, 1 last
        // purchase price, 2 standard cost. Reordering the entries would change the meaning of
        // saved settings.
        CostMode->addItems(
            { Tr(c, "Μέση Τιμή Αγοράς"), Tr(c, "Τελευταία Τιμή Αγοράς"), Tr(c, "Προτυπη τιμή κόστους") });
        fields->addRow(Tr(c, "Μέθοδος Αποτίμησης"), CostMode);
        for (int i = 0; i < 3; ++i) {
            Captions[i] = new QLineEdit(PanData);
            Captions[i]->setObjectName(QStringLiteral("ItemCaption%1").arg(i + 1));
            Captions[i]->setMaxLength(25);
            fields->addRow(Tr(c, "Ελ. Κείμενο-%1").arg(i + 1), Captions[i]);
            Watch(Captions[i]);
        }
        Layout()->addLayout(fields);

        auto *proposals = new QGroupBox(Tr(c, "Προτεινόμενες Τιμές "), PanData);
        auto *grid = new QFormLayout(proposals);
        ChkVat = new QCheckBox(Tr(c, "ΦΠΑ"), proposals);
        ChkVat->setObjectName(QStringLiteral("ChkVat"));
        VatCode = new QComboBox(proposals);
        VatCode->setObjectName(QStringLiteral("VatCode"));
        grid->addRow(ChkVat, VatCode);
        ChkGlGroup = new QCheckBox(Tr(c, "Λογιστική Ομάδα"), proposals);
        ChkGlGroup->setObjectName(QStringLiteral("ChkGlGroup"));
        GlGroup = new QComboBox(proposals);
        GlGroup->setObjectName(QStringLiteral("GlGroup"));
        grid->addRow(ChkGlGroup, GlGroup);
        StockUnit = new QComboBox(proposals);
        StockUnit->setObjectName(QStringLiteral("StockUnit"));
        grid->addRow(Tr(c, "Μονάδα Μέτρησης"), StockUnit);
        Layout()->addWidget(proposals);

        BarcodePerVat = new QCheckBox(Tr(c, "Διαχείριση ΦΠΑ ανά Barcode "), PanData);
        BarcodePerVat->setObjectName(QStringLiteral("BarcodePerVat"));
        PrintLabel
            = new QCheckBox(Tr(c, "Εκτύπωση ετικέτας μετά από κατραχώρηση ή μεταβολή είδους"), PanData);
        PrintLabel->setObjectName(QStringLiteral("PrintLabel"));
        Layout()->addWidget(BarcodePerVat);
        Layout()->addWidget(PrintLabel);
        Layout()->addStretch(1);
        for (QCheckBox *box : { ChkVat, ChkGlGroup, BarcodePerVat, PrintLabel })
            Watch(box);
        for (QComboBox *box : { CostMode, VatCode, GlGroup, StockUnit })
            Watch(box);
    }

    void LoadParams() override
    {
        // COALESCE matters because joining text with NULL gives NULL: a code A without VAT_DATA
        // shows as "A;0" instead of a blank entry.
        FillChoices(VatCode,
            QStringLiteral("SELECT VAT_CODE, VAT_CODE || ';' || COALESCE(VAT_DATA, 0) FROM VAT "
                           "ORDER BY VAT_CODE"));
        FillChoices(GlGroup, QStringLiteral("SELECT IGG_ID, IGG_DESC FROM ITEMGLGROUP ORDER BY IGG_ID"));
        FillChoices(StockUnit, QStringLiteral("SELECT SU_ID, SU_DESC FROM STOCKUNIT ORDER BY SU_CODE"));
        CostMode->setCurrentIndex(GetAppInfoInt(QStringLiteral("COST_MODE"), 0));
        for (int i = 0; i < 3; ++i)
            Captions[i]->setText(GetAppInfoValue(QStringLiteral("ITEM_CAPTION%1").arg(i + 1), QString()));
        // The checkbox has no key of its own; its state is derived from whether a default code is
        // stored. For the group below, 0 plays the part of the empty text.
        const QString vat = GetAppInfoValue(QStringLiteral("DEFAULT_VATCODE"), QString());
        ChkVat->setChecked(!vat.isEmpty());
        SelectChoice(VatCode, vat);
        const int glGroup = GetAppInfoInt(QStringLiteral("DEFAULT_GLCODE"), 0);
        ChkGlGroup->setChecked(glGroup != 0);
        SelectChoice(GlGroup, glGroup);
        SelectChoice(StockUnit, GetAppInfoInt(QStringLiteral("STOCK_UNIT_ID"), 0));
        BarcodePerVat->setChecked(IsFlagSet(QStringLiteral("BARCODE_PER_FPA"), QStringLiteral("F")));
        PrintLabel->setChecked(IsFlagSet(QStringLiteral("PRINT_LABEL_QUESTION"), QStringLiteral("F")));
    }

    void SaveParams() override
    {
        // A stored COST_MODE outside the list, say 7, leaves the box at index -1 on load; qMax
        // then saves 0 rather than -1.
        SetAppInfoInt(QStringLiteral("COST_MODE"), qMax(0, CostMode->currentIndex()));
        for (int i = 0; i < 3; ++i)
            SetAppInfoValue(QStringLiteral("ITEM_CAPTION%1").arg(i + 1), Captions[i]->text());
        // Unticking saves an empty code, or 0 for the group below, whatever the combo box still
        // shows. A ticked box without a choice saves the same, because an invalid QVariant
        // converts to empty text or 0, and so it comes back unticked.
        SetAppInfoValue(QStringLiteral("DEFAULT_VATCODE"),
            ChkVat->isChecked() ? VatCode->currentData().toString() : QString());
        SetAppInfoInt(
            QStringLiteral("DEFAULT_GLCODE"), ChkGlGroup->isChecked() ? GlGroup->currentData().toInt() : 0);
        SetAppInfoInt(QStringLiteral("STOCK_UNIT_ID"), StockUnit->currentData().toInt());
        SetAppInfoValue(QStringLiteral("BARCODE_PER_FPA"), FlagText(BarcodePerVat->isChecked()));
        SetAppInfoValue(QStringLiteral("PRINT_LABEL_QUESTION"), FlagText(PrintLabel->isChecked()));
        // Runs last, after the keys above are written, so that the reload comes after the new
        // values.
        LoadAppSettings();
    }

    QComboBox *CostMode;
    QLineEdit *Captions[3];
    QCheckBox *ChkVat;
    QComboBox *VatCode;
    QCheckBox *ChkGlGroup;
    QComboBox *GlGroup;
    QComboBox *StockUnit;
    QCheckBox *BarcodePerVat;
    QCheckBox *PrintLabel;
};

// The customer and supplier parameter windows: one switch of the discount in
// the document total, one of the window's own, and the digits of numbered codes.
class TPartyPrmForm : public TPlainParamForm
{
public:
    // The texts are held as bare pointers and the keys are read again in LoadParams and
    // SaveParams, so they must outlive the window; string literals do. OwnIsText decides how
    // OwnKey is edited: as free text or as a T/F switch.
    struct TKeys
    {
        const char *Context;
        const char *Caption;
        const char *OwnKey;
        const char *OwnCaption;
        const char *OwnDefault;
        bool OwnIsText;
        const char *DiscountKey;
        const char *DiscountCaption;
        const char *DigitsKey;
    };

    explicit TPartyPrmForm(const TKeys &keys)
        : m_keys(keys)
    {
        setWindowTitle(Tr(keys.Context, keys.Caption));
        auto *fields = new QFormLayout;
        // Both editors are created whatever OwnIsText says and the unused one is hidden, so both
        // pointers are valid for the Watch calls below.
        OwnText = new QLineEdit(PanData);
        OwnText->setObjectName(QStringLiteral("OwnText"));
        OwnText->setMaxLength(9);
        OwnSwitch = new QCheckBox(Tr(keys.Context, keys.OwnCaption), PanData);
        OwnSwitch->setObjectName(QStringLiteral("OwnSwitch"));
        if (keys.OwnIsText) {
            fields->addRow(Tr(keys.Context, keys.OwnCaption), OwnText);
            OwnSwitch->hide();
        } else {
            fields->addRow(OwnSwitch);
            OwnText->hide();
        }
        DiscountInTotal = new QCheckBox(Tr(keys.Context, keys.DiscountCaption), PanData);
        DiscountInTotal->setObjectName(QStringLiteral("DiscountInTotal"));
        fields->addRow(DiscountInTotal);
        MaxDigits = new QSpinBox(PanData);
        MaxDigits->setObjectName(QStringLiteral("MaxDigits"));
        MaxDigits->setRange(1, 15);
        // This is also the fallback of the first LoadParams, which passes the box's current value
        // as the default: with no stored number the window shows 15.
        MaxDigits->setValue(15);
        fields->addRow(Tr(keys.Context, "Μέγιστος Αριθμός Ψηφίων Κωδικού"), MaxDigits);
        Layout()->addLayout(fields);
        Layout()->addStretch(1);
        Watch(OwnText);
        Watch(OwnSwitch);
        Watch(DiscountInTotal);
        Watch(MaxDigits);
    }

    void LoadParams() override
    {
        const QString own = QLatin1String(m_keys.OwnKey);
        if (m_keys.OwnIsText)
            OwnText->setText(GetAppInfoValue(own, QLatin1String(m_keys.OwnDefault)));
        else
            OwnSwitch->setChecked(IsFlagSet(own, QLatin1String(m_keys.OwnDefault)));
        DiscountInTotal->setChecked(IsFlagSet(QLatin1String(m_keys.DiscountKey), QStringLiteral("T")));
        // The spin box holds the number to 1..15, so a stored 40 shows as 15 and a stored 0 as 1.
        MaxDigits->setValue(GetAppInfoInt(QLatin1String(m_keys.DigitsKey), MaxDigits->value()));
    }

    void SaveParams() override
    {
        const QString own = QLatin1String(m_keys.OwnKey);
        SetAppInfoValue(own, m_keys.OwnIsText ? OwnText->text() : FlagText(OwnSwitch->isChecked()));
        SetAppInfoValue(QLatin1String(m_keys.DiscountKey), FlagText(DiscountInTotal->isChecked()));
        SetAppInfoInt(QLatin1String(m_keys.DigitsKey), MaxDigits->value());
    }

    QLineEdit *OwnText;
    QCheckBox *OwnSwitch;
    QCheckBox *DiscountInTotal;
    QSpinBox *MaxDigits;

private:
    TKeys m_keys;
};

// "Ειδικές Παράμετροι Πελατών".
class TCustomerPrmForm final : public TPartyPrmForm
{
public:
    // QT_TRANSLATE_NOOP only marks the texts for extraction; the translation happens in the base
    // constructor through Tr, under the context given as the first key.
    TCustomerPrmForm()
        : TPartyPrmForm({ "TCustomerPrmForm",
            QT_TRANSLATE_NOOP("TCustomerPrmForm", "Ειδικές Παράμετροι Πελατών"), "CUSTOMER_PREFIX",
            QT_TRANSLATE_NOOP("TCustomerPrmForm", "Πρόθεμα νέων πελατών"), "", true, "ACCOUNTDISC_INTOTAL",
            QT_TRANSLATE_NOOP("TCustomerPrmForm", "Αυτόματη έκπτωση του πελάτη στο Σύνολο"),
            "CUSTOMERCODE_MAXDIGITS" })
    {
        setObjectName(QStringLiteral("CustomerPrmForm"));
    }
};

// "Ειδικές Παράμετροι Προμηθευτών".
class TSupplierPrmForm final : public TPartyPrmForm
{
public:
    TSupplierPrmForm()
        : TPartyPrmForm({ "TSupplierPrmForm",
            QT_TRANSLATE_NOOP("TSupplierPrmForm", "Ειδικές Παράμετροι Προμηθευτών"), "SUPPLIER_REMAIN",
            QT_TRANSLATE_NOOP(
                "TSupplierPrmForm", "Εμφάνιση σε καρτέλες, των πιστωτικών υπολοίπων με θετικό πρόσημο"),
            "F", false, "SUPPLIERDISC_INTOTAL",
            QT_TRANSLATE_NOOP("TSupplierPrmForm", "Αυτόματη έκπτωση του προμηθευτή στο Σύνολο"),
            "SUPPLIERCODE_MAXDIGITS" })
    {
        setObjectName(QStringLiteral("SupplierPrmForm"));
    }
};

} // namespace

// The lambdas build a window only when they are called, so registering creates no widgets and
// reads no settings.
void RegisterFeatureParamForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TStockPrmForm"), [] { return new TStockPrmForm; });
    registry.Register(QStringLiteral("TCustomerPrmForm"), [] { return new TCustomerPrmForm; });
    registry.Register(QStringLiteral("TSupplierPrmForm"), [] { return new TSupplierPrmForm; });
}
