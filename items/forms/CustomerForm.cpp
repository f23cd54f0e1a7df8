/*
 * Extends the common account window for customers with a price list, a seller, a deliverer and two
 * text fields. The constructor creates the lookup lists closed and binds the controls to the
 * master record; FormCreate opens the lists after the base class has done its part. The Extra
 * methods supply the customer's share of the select, and FormActionDefaultValues fills in a new
 * customer.
 */
#include "CustomerForm.h"

#include <items/parties/AccountRules.h>
#include <items/parties/AccountSql.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/data/AppInfo.h>

#include <QFormLayout>

TCustomerForm::TCustomerForm(QWidget *parent) : TAccountForm(atCustomer, parent)
{
    setObjectName(QStringLiteral("CustomerForm"));
    setWindowTitle(tr("Πελάτες"));
    const auto list = [this](const QString &name, const QString &sql) {
        auto *dataSet = new TFIBDataSet(this);
        dataSet->setObjectName(name);
        dataSet->SetTag(-1);
        dataSet->SetSelectSQL(sql);
        return dataSet;
    };
    PriceListFDS = list(QStringLiteral("PriceListFDS"), QStringLiteral("SELECT * FROM CUSTOMERPRICE ORDER BY CP_ID"));
    // Only active sellers can be picked, yet ExtraJoins has no such condition, so a customer tied
    // to an inactive seller still brings that seller's code and description.
    SellerFDS = list(QStringLiteral("SellerFDS"), QStringLiteral("SELECT * FROM SELLER SL WHERE SL.SL_ACTIVE = 'T' ORDER BY SL.SL_CODE"));
    DeliverFDS = list(QStringLiteral("DeliverFDS"), QStringLiteral("SELECT * FROM DELIVER ORDER BY DLV_CODE"));

    // The special panel must already have a QFormLayout: with another layout the cast yields null,
    // and the rows below are added through this pointer.
    auto *form = qobject_cast<QFormLayout *>(SpecialPanel()->layout());
    // Links a list to a master field: choosing a seller by SL_DESC stores its SL_ID in the
    // customer.
    const auto combo = [this, form](const QString &label, TFIBDataSet *dataSet, const QString &key, const QString &shown,
                                    const QString &field) {
        auto *control = new TDBLookupComboBox(SpecialPanel());
        auto *source = new TDataSource(this);
        source->SetDataSet(dataSet);
        control->SetListSource(source);
        control->SetKeyField(key);
        control->SetListField(shown);
        control->SetDataSource(&MasterSource());
        control->SetDataField(field);
        form->addRow(label, control);
        return control;
    };
    PriceListCombo = combo(tr("Τιμοκατάλογος"), PriceListFDS, QStringLiteral("CP_ID"), QStringLiteral("CP_DESC"),
                           QStringLiteral("ACC_PRICEID"));
    SellerCombo = combo(tr("Πωλητής"), SellerFDS, QStringLiteral("SL_ID"), QStringLiteral("SL_DESC"), QStringLiteral("SL_ID"));
    DeliverCombo = combo(tr("Διανομέας"), DeliverFDS, QStringLiteral("DLV_ID"), QStringLiteral("DLV_DESC"),
                         QStringLiteral("DLV_ID"));
    const auto edit = [this, form](const QString &label, const QString &field) {
        auto *control = new TDBEdit(SpecialPanel(), &MasterSource(), field, QStringLiteral("Ed") + field);
        form->addRow(label, control);
    };
    edit(tr("Μετ. Μέσο"), QStringLiteral("ACC_VEHICLE"));
    edit(tr("Όροφος/Διαμ."), QStringLiteral("ACC_FLOOR"));
}

TCustomerForm::~TCustomerForm() = default;

void TCustomerForm::FormCreate()
{
    // FormActionDefaultValues uses the prefix, so it is read before the base FormCreate runs.
    m_prefix = GetAppInfoValue(QStringLiteral("CUSTOMER_PREFIX"), QString());
    TAccountForm::FormCreate();
    for (TFIBDataSet *dataSet : {PriceListFDS, SellerFDS, DeliverFDS})
        dataSet->Open();
}

QString TCustomerForm::ExtraSelectItems() const
{
    // The aliases DL and SL are defined in ExtraJoins, so the two texts must change together.
    return QStringLiteral("DL.DLV_CODE, DL.DLV_DESC, SL.SL_CODE, SL.SL_DESC");
}

QString TCustomerForm::ExtraJoins() const
{
    // Left joins keep customers without a deliverer or seller in the result.
    return QStringLiteral(" LEFT JOIN DELIVER DL ON DL.DLV_ID = ACC.DLV_ID LEFT JOIN SELLER SL ON SL.SL_ID = ACC.SL_ID");
}

QStringList TCustomerForm::ExtraColumns() const
{
    return AccountSql::CustomerColumns();
}

void TCustomerForm::FormActionDefaultValues(TDataSet &dataSet)
{
    // The base defaults go in first, so the customer values below replace them.
    TAccountForm::FormActionDefaultValues(dataSet);
    dataSet.FieldByName(QStringLiteral("ACC_GLCODE"))
        .SetAsString(GetAppInfoValue(QStringLiteral("CUSTOMER_GLACCOUNT"), QStringLiteral("30-00-0000")));
    dataSet.FieldByName(QStringLiteral("ACC_PRICEID")).SetAsInteger(0);
    // Prefix C gives the code text C*; with no prefix the code stays as the base class left it.
    if (!m_prefix.isEmpty())
        dataSet.FieldByName(QStringLiteral("ACC_CODE")).SetText(m_prefix + u'*');
}
