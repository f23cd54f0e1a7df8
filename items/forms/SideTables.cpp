/*
 * Holds several small code table windows built on T_AuxForm, and registers them by name. Each
 * constructor gives DataTable its statements and fields, then sets the grid columns. Windows with
 * look-up columns also own list datasets, which they open in FormCreate ahead of the base class.
 * The two weighing windows share one base that keeps them to a single ITEMFEATURE table, and the
 * departments window adds a delegate that paints failing rows.
 */
#include "ItemSideForms.h"
#include <framework/recordforms/MarkedCellDelegate.h>
#include "SideRules.h"
#include <framework/recordforms/TableStatements.h>

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>

#include <QAction>
#include <QCoreApplication>
#include <QToolButton>

namespace {

// The window classes here have no Q_OBJECT, so tr() would look their texts up under a base class's
// name. Passing the context explicitly keeps the translations under each window's own name.
QString Tr(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

// A list dataset of a look-up column, left alone by the window's opening rules.
TFIBDataSet *NewListDataSet(QObject *parent, const QString &name, const QString &sql)
{
    auto *list = new TFIBDataSet(parent);
    list->setObjectName(name);
    // This tag is what exempts the list from the automatic opening, so the owner must call Open
    // itself.
    list->SetTag(-1);
    list->SetSelectSQL(sql);
    return list;
}

// "Τμήματα": the tax departments, each row checked against the item of its
// general-charge barcode and drawn in red where they disagree.
class TDepartMentForm final : public T_AuxForm
{
public:
    TDepartMentForm()
    {
        setObjectName(QStringLiteral("DepartMentForm"));
        setWindowTitle(Tr("TDepartMentForm", "Τμήματα"));
        VatFDS = NewListDataSet(this, QStringLiteral("VatFDS"), QStringLiteral("SELECT * FROM VAT"));
        YesNoFDS = NewListDataSet(this, QStringLiteral("YesNoFDS"), QStringLiteral("SELECT * FROM YESNO"));

        // The left joins keep departments whose DP_CODE matches no price row; VATID and VATCODE
        // are then null, which RowMarked reports as a failure. Both aliases describe the barcode's
        // side, not the department's.
        DataTable->SetSelectSQL(QStringLiteral(
            "SELECT D.*, IT.VAT_ID AS VATID, IP.VAT_CODE AS VATCODE FROM DEPARTMENT D "
            "LEFT JOIN VAT V ON V.VAT_ID = D.VAT_ID LEFT JOIN ITEMPRICE IP ON IP.IT_BARCODE = D.DP_CODE "
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID ORDER BY /*ORD1*/ D.DP_NO"));
        DataTable->SetInsertSQL(QStringLiteral(
            "INSERT INTO DEPARTMENT (DP_ID, DP_DESC, DP_CODE, DP_KEY, DP_NO, VAT_ID, DEP_DEFVAT) "
            "VALUES (:DP_ID, :DP_DESC, :DP_CODE, :DP_KEY, :DP_NO, :VAT_ID, :DEP_DEFVAT)"));
        DataTable->SetModifySQL(QStringLiteral(
            "UPDATE DEPARTMENT SET DP_DESC = :DP_DESC, DP_CODE = :DP_CODE, DP_KEY = :DP_KEY, DP_NO = :DP_NO, "
            "VAT_ID = :VAT_ID, DEP_DEFVAT = :DEP_DEFVAT WHERE DP_ID = :OLD_DP_ID"));
        DataTable->SetDeleteSQL(QStringLiteral("DELETE FROM DEPARTMENT WHERE DP_ID = :OLD_DP_ID"));
        DataTable->SetRefreshSQL(QStringLiteral("SELECT DP_ID, DP_DESC, DP_CODE, DP_KEY, DP_NO, VAT_ID, "
                                                "DEP_DEFVAT FROM DEPARTMENT WHERE DP_ID = :DP_ID"));

        DataTable->SetSequence(QStringLiteral("DEPARTMENT_SEQ"));
        DataTable->SetSequenceField(QStringLiteral("DP_ID"));
        // The key is fetched from the sequence at posting time, not when the new row is started.
        DataTable->SetSequenceMode(TFIBDataSet::OnPost);
        DataTable->AddField(QStringLiteral("DP_ID"), ftInteger).SetVisible(false);
        TField &number = DataTable->AddField(QStringLiteral("DP_NO"), ftInteger);
        number.SetRequired(true);
        DataTable->AddField(QStringLiteral("DP_DESC"), ftString, 19);
        DataTable->AddField(QStringLiteral("VAT_ID"), ftInteger).SetVisible(false);
        // The user sees and picks the VAT code while VAT_ID, hidden, is what gets stored.
        // RowMarked also reads this field as the department's own VAT code.
        DataTable->AddLookupField(QStringLiteral("VAT_CODE"), ftString, 1, QStringLiteral("VAT_ID"), VatFDS,
            QStringLiteral("VAT_ID"), QStringLiteral("VAT_CODE"));
        DataTable->AddField(QStringLiteral("DP_CODE"), ftString, 25);
        // Shows the TEXT of YESNO for the BOOL value kept in the hidden DEP_DEFVAT.
        DataTable->AddLookupField(QStringLiteral("DEP_DEFAULT"), ftString, 3, QStringLiteral("DEP_DEFVAT"),
            YesNoFDS, QStringLiteral("BOOL"), QStringLiteral("TEXT"));
        DataTable->AddField(QStringLiteral("DEP_DEFVAT"), ftString, 1).SetVisible(false);
        DataTable->AddField(QStringLiteral("DP_KEY"), ftInteger).SetVisible(false);
        // One underscore apart from VAT_ID: this is the VAT of the barcode's item, while VAT_ID is
        // the department's. Neither it nor VATCODE is a column of DEPARTMENT, hence read-only and
        // absent from the insert and update.
        DataTable->AddField(QStringLiteral("VATID"), ftInteger).SetReadOnly(true);
        DataTable->AddField(QStringLiteral("VATCODE"), ftString, 1).SetReadOnly(true);
        DataTable->Loaded();

        const char *context = "TDepartMentForm";
        MasterGrid->SetColumns({ { QStringLiteral("DP_NO"), Tr(context, "αα"), 40, true },
            { QStringLiteral("DP_DESC"), Tr(context, "Περιγραφή"), 150, true },
            { QStringLiteral("VAT_CODE"), Tr(context, "Κατ.ΦΠΑ"), 40, true },
            { QStringLiteral("DP_CODE"), Tr(context, "BarCode (Γενική Χρέωση)"), 130, true },
            { QStringLiteral("DEP_DEFAULT"), Tr(context, "Προτειν"), 70, true } });
        // Wraps the delegate the grid already has, so it must be read before being replaced. Qt's
        // setItemDelegate takes no ownership; the grid as parent is what frees the new one.
        MasterGrid->setItemDelegate(new TMarkedCellDelegate(
            MasterGrid->itemDelegate(), [this](const QModelIndex &index) { return CellMarked(index); },
            QColor(Qt::red), MasterGrid));
    }

    // The row of the grid fails the barcode check and the cell is one of the checked columns.
    bool CellMarked(const QModelIndex &index) const
    {
        TField *field = MasterGrid->Model().FieldAt(index.column());
        // Painting can happen before the dataset is opened or for a column without a field;
        // neither may reach RowMarked.
        if (!field || !DataTable->Active())
            return false;
        const QString name = field->FieldName().toUpper();
        // Only description, VAT and barcode can turn red; the number and the default flag keep
        // their normal colour even in a failing row.
        if (name != u"DP_CODE" && name != u"VAT_CODE" && name != u"DP_DESC")
            return false;
        return RowMarked(index.row());
    }

    bool RowMarked(int row) const
    {
        // Reads the row being painted by its index, since painting covers many rows and not just
        // the current record.
        const auto value = [this, row](const char *name) {
            return DataTable->ValueAt(row, DataTable->FieldByName(QLatin1String(name)));
        };
        // The item's value goes before the department's in each pair. With VATID 2 and VAT_ID 1
        // the row is marked at once; with 1 and 1 the codes decide, so "A" against "B" is marked
        // and "A" against "A" is not.
        return DepartmentRowMarked(value("VATID"), value("VAT_ID"), value("VATCODE"), value("VAT_CODE"));
    }

    TFIBDataSet *VatFDS;
    TFIBDataSet *YesNoFDS;

protected:
    void FormCreate() override
    {
        // Both lists are open before the base class starts working with DataTable, so the look-up
        // columns find their rows from the start. The red marking needs this too, as it compares
        // VAT_CODE.
        VatFDS->Open();
        YesNoFDS->Open();
        T_AuxForm::FormCreate();
    }
};

// "Μονάδες Συσχέτισης": the volume-ratio units.
class TItemVolumeRatioForm final : public T_AuxForm
{
public:
    TItemVolumeRatioForm()
    {
        setObjectName(QStringLiteral("ItemVolumeRatioForm"));
        setWindowTitle(Tr("TItemVolumeRatioForm", "Μονάδες Συσχέτισης"));
        UnitFDS = NewListDataSet(
            this, QStringLiteral("UnitFDS"), QStringLiteral("SELECT * FROM STOCKUNIT ORDER BY SU_CODE"));
        DataTable->SetSelectSQL(QStringLiteral(
            "SELECT IVR_ID, IVR_CODE, IVR_DESC, IVR_VOL, IVR_RATIO FROM ITEMVOLUMERATIO /*ORD1*/"));
        // Only stored columns are listed. IVR_VOLUME is left out because it is looked up, and
        // naming it here would put a column the table query does not have into the statements.
        SetTableStatements(*DataTable, QStringLiteral("ITEMVOLUMERATIO"), QStringLiteral("IVR_ID"),
            { QStringLiteral("IVR_CODE"), QStringLiteral("IVR_DESC"), QStringLiteral("IVR_VOL"),
                QStringLiteral("IVR_RATIO") },
            QStringLiteral("ITEMVOLUMERATIO_SEQ"));
        DataTable->AddField(QStringLiteral("IVR_ID"), ftInteger).SetVisible(false);
        DataTable->AddField(QStringLiteral("IVR_CODE"), ftString, 15).SetRequired(true);
        DataTable->AddField(QStringLiteral("IVR_DESC"), ftString, 63);
        DataTable->AddField(QStringLiteral("IVR_VOL"), ftInteger).SetVisible(false);
        // IVR_VOL stores the SU_ID of a stock unit; the grid shows that unit's SU_DESC in its
        // place.
        DataTable->AddLookupField(QStringLiteral("IVR_VOLUME"), ftString, 19, QStringLiteral("IVR_VOL"),
            UnitFDS, QStringLiteral("SU_ID"), QStringLiteral("SU_DESC"));
        DataTable->AddField(QStringLiteral("IVR_RATIO"), ftFloat);
        DataTable->Loaded();

        const char *context = "TItemVolumeRatioForm";
        MasterGrid->SetColumns({ { QStringLiteral("IVR_CODE"), Tr(context, "Κωδ."), 50, true },
            { QStringLiteral("IVR_DESC"), Tr(context, "Περιγραφή"), 220, true },
            { QStringLiteral("IVR_VOLUME"), Tr(context, "Μον. Μέτρησης"), 110, true },
            { QStringLiteral("IVR_RATIO"), Tr(context, "Συντ/στής"), 90, true } });
    }

    TFIBDataSet *UnitFDS;

protected:
    void FormCreate() override
    {
        // Opened by hand because of its tag, and first, so that IVR_VOLUME can be resolved when
        // the rows appear.
        UnitFDS->Open();
        T_AuxForm::FormCreate();
    }
};

// The weighing categories (table 11) and groups (table 12) of ITEMFEATURE.
class TScaleFeatureTable : public T_AuxForm
{
public:
    // The table number drives both the filter of the list and the value given to new rows. Sizes
    // limit the code and description fields, and withDelete decides whether rows may be removed.
    TScaleFeatureTable(int table, const char *context, const char *caption, int codeSize, int descSize,
        const char *descTitle, bool withDelete)
        : m_table(table)
    {
        setWindowTitle(Tr(context, caption));
        DataTable->SetSelectSQL(QStringLiteral("SELECT IF_ID, IF_TBNO, IF_CODE, IF_DESC FROM ITEMFEATURE "
                                               "WHERE IF_TBNO = %1 ORDER BY /*ORD1*/ IF_CODE")
                                    .arg(table));
        SetTableStatements(*DataTable, QStringLiteral("ITEMFEATURE"), QStringLiteral("IF_ID"),
            { QStringLiteral("IF_TBNO"), QStringLiteral("IF_CODE"), QStringLiteral("IF_DESC") },
            QStringLiteral("ITEMFEATURE_SEQ"), withDelete);
        DataTable->AddField(QStringLiteral("IF_ID"), ftInteger).SetVisible(false);
        TField &tableNo = DataTable->AddField(QStringLiteral("IF_TBNO"), ftInteger);
        // Required yet hidden: the user cannot fill it in, so posting depends on
        // DataTableNewRecord having set it.
        tableNo.SetRequired(true);
        tableNo.SetVisible(false);
        DataTable->AddField(QStringLiteral("IF_CODE"), ftString, codeSize).SetRequired(true);
        DataTable->AddField(QStringLiteral("IF_DESC"), ftString, descSize);
        DataTable->Loaded();
        MasterGrid->SetColumns({ { QStringLiteral("IF_CODE"), Tr(context, "Κωδικός"), 90, true },
            { QStringLiteral("IF_DESC"), Tr(context, descTitle), 220, true } });
        if (!withDelete) {
            // Groups are never deleted here: the command is not offered.
            RecDel->setVisible(false);
            ToolDelete->hide();
            MenuDelete->setVisible(false);
            // Hiding the commands does not stop a delete that reaches the form action another way;
            // clearing the result refuses that one as well.
            FormAction().BeforeDelete = [](bool &result) { result = false; };
        }

        TFormAction &action = FormAction();
        // Kept by value so the base defaults still run after the handler is replaced.
        auto inherited = action.OnDefaultValues;
        action.OnDefaultValues = [this, inherited](TDataSet &dataSet) {
            if (inherited)
                inherited(dataSet);
            // Comes after the inherited defaults so that they cannot change the table number.
            DataTableNewRecord(dataSet);
        };
    }

    // A new row belongs to the window's table, with an empty code.
    void DataTableNewRecord(TDataSet &dataSet)
    {
        dataSet.FieldByName(QStringLiteral("IF_TBNO")).SetAsInteger(m_table);
        dataSet.FieldByName(QStringLiteral("IF_CODE")).SetAsString(QString());
    }

private:
    // Same number as in the select's filter. If they differed, a new row would be saved into
    // another table and be missing from this list when it is next read.
    int m_table;
};

// "Κατηγορίες Ζύγισης".
class TItemScaleForm final : public TScaleFeatureTable
{
public:
    TItemScaleForm()
        : TScaleFeatureTable(11, "TItemScaleForm", "Κατηγορίες Ζύγισης", 5, 19, "Περιγραφή", true)
    {
        setObjectName(QStringLiteral("ItemScaleForm"));
    }
};

// "Ομάδες Ζύγισης".
class TScaleFeatureForm final : public TScaleFeatureTable
{
public:
    TScaleFeatureForm()
        : TScaleFeatureTable(12, "TScaleFeatureForm", "Ομάδες Ζύγισης", 11, 51, "Περγραφή", false)
    {
        setObjectName(QStringLiteral("ScaleFeatureForm"));
    }
};

// "Τιμοκατάλογοι": the names of the customer price lists, numbered by the user.
class TCustomerPrice final : public T_AuxForm
{
public:
    TCustomerPrice()
    {
        setObjectName(QStringLiteral("CustomerPrice"));
        setWindowTitle(Tr("TCustomerPrice", "Τιμοκατάλογοι"));
        DataTable->SetSelectSQL(QStringLiteral("SELECT CP_ID, CP_DESC FROM CUSTOMERPRICE /*ORD1*/"));
        DataTable->SetInsertSQL(
            QStringLiteral("INSERT INTO CUSTOMERPRICE (CP_ID, CP_DESC) VALUES (:CP_ID, :CP_DESC)"));
        // The key itself can be edited, so the row is found by its old value: renumbering list 3
        // to 5 runs SET CP_ID = 5 WHERE CP_ID = 3. The refresh below then looks for 5.
        DataTable->SetModifySQL(QStringLiteral(
            "UPDATE CUSTOMERPRICE SET CP_ID = :CP_ID, CP_DESC = :CP_DESC WHERE CP_ID = :OLD_CP_ID"));
        DataTable->SetDeleteSQL(QStringLiteral("DELETE FROM CUSTOMERPRICE WHERE CP_ID = :OLD_CP_ID"));
        DataTable->SetRefreshSQL(
            QStringLiteral("SELECT CP_ID, CP_DESC FROM CUSTOMERPRICE WHERE CP_ID = :CP_ID"));
        // No sequence is set for this table, so the number must be typed; required catches an
        // empty one before posting.
        DataTable->AddField(QStringLiteral("CP_ID"), ftInteger).SetRequired(true);
        DataTable->AddField(QStringLiteral("CP_DESC"), ftString, 25);
        DataTable->Loaded();
        MasterGrid->SetColumns({ { QStringLiteral("CP_ID"), Tr("TCustomerPrice", "ΑΑ"), 40, true },
            { QStringLiteral("CP_DESC"), Tr("TCustomerPrice", "Τιμοκατάλογος"), 200, true } });
    }
};

} // namespace

// The classes are local to this source file, so these factories are the way other code gets at
// them. Every call builds a new window without a parent.
void RegisterSideTableForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TDepartMentForm"), [] { return new TDepartMentForm; });
    registry.Register(QStringLiteral("TItemVolumeRatioForm"), [] { return new TItemVolumeRatioForm; });
    registry.Register(QStringLiteral("TItemScaleForm"), [] { return new TItemScaleForm; });
    registry.Register(QStringLiteral("TScaleFeatureForm"), [] { return new TScaleFeatureForm; });
    registry.Register(QStringLiteral("TCustomerPrice"), [] { return new TCustomerPrice; });
}
