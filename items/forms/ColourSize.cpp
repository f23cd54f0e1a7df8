/*
 * Builds four windows for colours and sizes: the settings, the size groups with their sizes laid
 * out as columns, the barcode parts of the sizes, and the palettes with their colours. The
 * SIZE_NUMBER setting saved by the first decides how many columns the second has when it is next
 * created. In that second window the size columns are not fields of SIZES: subselects read them
 * from SIZEDETAIL, and StoreSizeColumns writes them back. The third window edits the same
 * SIZEDETAIL rows directly.
 */
#include "DetailGridForm.h"
#include "ItemSideForms.h"
#include "PlainParamForm.h"
#include "SizeColumns.h"
#include <framework/recordforms/TableStatements.h>

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

QString Tr(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

// The largest number of size columns.
constexpr int MaxSizeColumns = 48;

// SIZE_NUMBER within 1..48, 48 when outside.
int SizeColumnCount()
{
    const int count = GetAppInfoInt(QStringLiteral("SIZE_NUMBER"), MaxSizeColumns);
    return count >= 1 && count <= MaxSizeColumns ? count : MaxSizeColumns;
}

// Pads the number to two digits: column 7 is SZ_07 and column 12 is SZ_12. The select, the field
// list, the grid and the write-back all take the name from here, so they agree.
QString SizeColumnName(int column)
{
    return QStringLiteral("SZ_%1").arg(column, 2, 10, QLatin1Char('0'));
}

// "Παράμετροι Χρώματος / Μεγέθους".
class TColorPrmForm final : public TPlainParamForm
{
public:
    TColorPrmForm()
    {
        const char *c = "TColorPrmForm";
        setObjectName(QStringLiteral("ColorPrmForm"));
        setWindowTitle(Tr(c, "Παράμετροι Χρώματος / Μεγέθους"));
        PrmFDS->SetSelectSQL(QStringLiteral("SELECT D, CAST(48 AS INTEGER) AS SIZE_NUMBER FROM DUAL"));
        TField &number = PrmFDS->AddField(QStringLiteral("SIZE_NUMBER"), ftInteger);
        // The check is skipped while Loading() is true. Otherwise an empty value, 0 or 49 brings
        // up the error, while 1 and 48 pass.
        number.OnValidate = [this](TField &field) {
            if (Loading())
                return;
            const int value = field.AsInteger();
            if (field.IsNull() || value < 1 || value > MaxSizeColumns)
                ShowErrorAbort(Tr("TColorPrmForm", "Εκτός ορίων"));
        };
        ChkColorEnable = new QCheckBox(Tr(c, "Ενεργοποίηση Χρώματος / Μεγέθους "), PanData);
        ChkColorEnable->setObjectName(QStringLiteral("ChkColorEnable"));
        EdSizeNumber = new TDBEdit(PanData);
        EdSizeNumber->setObjectName(QStringLiteral("EdSizeNumber"));
        EdSizeNumber->SetDataSource(&MasterSource());
        EdSizeNumber->SetDataField(QStringLiteral("SIZE_NUMBER"));
        auto *fields = new QFormLayout;
        fields->addRow(ChkColorEnable);
        fields->addRow(Tr(c, "Μέγιστος αριθμός μεγεθών"), EdSizeNumber);
        Layout()->addLayout(fields);
        Layout()->addStretch(1);
        // The check box is not bound to a field of PrmFDS as the number is, so it is handed to
        // Watch separately.
        Watch(ChkColorEnable);
    }

    void LoadParams() override
    {
        // Only the exact value T ticks the box; a missing setting counts as F.
        ChkColorEnable->setChecked(
            GetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("F")) == u"T");
        PrmFDS->FieldByName(QStringLiteral("SIZE_NUMBER"))
            .SetAsInteger(GetAppInfoInt(QStringLiteral("SIZE_NUMBER"), MaxSizeColumns));
    }

    void SaveParams() override
    {
        SetAppInfoInt(
            QStringLiteral("SIZE_NUMBER"), PrmFDS->FieldByName(QStringLiteral("SIZE_NUMBER")).AsInteger());
        SetAppInfoValue(QStringLiteral("COLOR_ENABLE"),
            ChkColorEnable->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    }

    QCheckBox *ChkColorEnable;
    TDBEdit *EdSizeNumber;
};

// "Μεγεθολόγια": the size groups, each with its sizes in columns 1..SIZE_NUMBER.
// The columns are written back into the group's size list before the save.
class TSizesForm final : public T_AuxForm
{
public:
    // Takes the column count once, so the select, the fields, the grid and the write-back run over
    // the same columns even if the setting changes while the window is open.
    TSizesForm()
        : m_columns(SizeColumnCount())
    {
        const char *c = "TSizesForm";
        setObjectName(QStringLiteral("SizesForm"));
        setWindowTitle(Tr(c, "Μεγεθολόγια"));
        // The i-th size of the group, in SD_ID order, for each column shown.
        QString columns;
        // SKIP counts from 0, so column 3 skips 2 rows and shows the third size. A group with
        // fewer sizes gets null in the columns past its last one.
        for (int i = 1; i <= m_columns; ++i)
            columns += QStringLiteral(
                ", (SELECT FIRST 1 SKIP %1 D.SD_CODE FROM SIZEDETAIL D WHERE D.SZ_ID = S.SZ_ID "
                "ORDER BY D.SD_ID) AS %2")
                           .arg(i - 1)
                           .arg(SizeColumnName(i));
        DataTable->SetSelectSQL(
            QStringLiteral("SELECT S.*%1 FROM SIZES S ORDER BY /*ORD1*/ S.SZ_CODE").arg(columns));
        // The insert and update name just the real fields of SIZES; columns such as SZ_01 exist
        // only in the select and reach the database through StoreSizeColumns.
        DataTable->SetInsertSQL(QStringLiteral(
            "INSERT INTO SIZES (SZ_ID, SZ_CODE, SZ_DESC) VALUES (:SZ_ID, :SZ_CODE, :SZ_DESC)"));
        DataTable->SetModifySQL(QStringLiteral(
            "UPDATE SIZES SET SZ_CODE = :SZ_CODE, SZ_DESC = :SZ_DESC WHERE SZ_ID = :OLD_SZ_ID"));
        DataTable->SetDeleteSQL(QStringLiteral("DELETE FROM SIZES WHERE SZ_ID = :OLD_SZ_ID"));
        DataTable->SetSequence(QStringLiteral("SIZES_SEQ"));
        DataTable->SetSequenceField(QStringLiteral("SZ_ID"));
        DataTable->SetSequenceMode(TFIBDataSet::OnPost);
        DataTable->AddField(QStringLiteral("SZ_ID"), ftInteger).SetVisible(false);
        DataTable->AddField(QStringLiteral("SZ_CODE"), ftString, 5);
        DataTable->AddField(QStringLiteral("SZ_DESC"), ftString, 15);
        QList<TDBGrid::TColumn> grid = { { QStringLiteral("SZ_CODE"), Tr(c, "Κωδικός"), 60, true },
            { QStringLiteral("SZ_DESC"), Tr(c, "Περιγραφή"), 120, true } };
        for (int i = 1; i <= m_columns; ++i) {
            DataTable->AddField(SizeColumnName(i), ftString, 5);
            grid.append({ SizeColumnName(i), QString::number(i), 40, true });
        }
        DataTable->Loaded();
        MasterGrid->SetColumns(grid);
        FormAction().BeforeCacheUpd = [this](int) { StoreSizeColumns(); };
    }

    // The sizes of a group in their order.
    QList<TSizeEntry> GroupSizes(fb::Transaction &transaction, const QVariant &group) const
    {
        // Sorted by SD_ID like the subselects of the list, so entry 0 here belongs to column 1
        // there. The caller passes the transaction in which it then makes its changes.
        QList<TSizeEntry> sizes;
        fb::Query query(&transaction,
            QStringLiteral("SELECT SD_ID, SD_CODE FROM SIZEDETAIL WHERE SZ_ID = :SZ_ID ORDER BY SD_ID"));
        query.setParam(QStringLiteral("SZ_ID"), group);
        query.execute();
        while (query.next())
            sizes.append({ int(query.asInt64(0)), query.asString(1) });
        return sizes;
    }

    // Each group's columns into its size list, group by group in a transaction of
    // their own; a group whose sizes cannot be written keeps its old ones.
    void StoreSizeColumns()
    {
        if (!DataMod)
            return;
        for (int row = 0; row < DataTable->RecordCount(); ++row) {
            const QVariant group = DataTable->ValueAt(row, DataTable->FieldByName(QStringLiteral("SZ_ID")));
            // A row with no key yet has nothing for SIZEDETAIL to refer to, so it is passed over.
            if (group.isNull())
                continue;
            // The list gets m_columns entries: a null column goes in as an empty string, so
            // positions keep matching the column numbers.
            QStringList columns;
            for (int i = 1; i <= m_columns; ++i)
                columns.append(DataTable->ValueAt(row, DataTable->FieldByName(SizeColumnName(i))).toString());
            fb::Transaction transaction(&DataMod->IBase);
            transaction.setParams(
                { QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait") });
            // Leaving the scope without a commit must not keep a half-written group, with its
            // deletes done and its inserts not.
            transaction.setDefaultAction(fb::Transaction::EndAction::Rollback);
            try {
                transaction.start();
                // The merge returns ids to delete and codes to add. A size in neither list is not
                // touched, so it keeps its SD_ID and the SD_CODE2 entered in TSizes2Form; deleting
                // and re-adding all sizes would lose both.
                const TSizeChanges changes = MergeSizeColumns(GroupSizes(transaction, group), columns);
                fb::Query remove(&transaction, QStringLiteral("DELETE FROM SIZEDETAIL WHERE SD_ID = :SD_ID"));
                for (int id : changes.Deleted) {
                    remove.setParam(QStringLiteral("SD_ID"), id);
                    remove.execute();
                }
                // SD_ID decides the order of the sizes, so the codes are inserted one by one in
                // list order, each taking the next number of the sequence. With ids 10 and 11 in
                // place and the sequence at 11, an added code gets 12 and becomes the third
                // column.
                fb::Query add(&transaction,
                    QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) "
                                   "VALUES (GEN_ID(SIZEDETAIL_SEQ, 1), :SZ_ID, :SD_CODE)"));
                for (const QString &code : changes.Added) {
                    add.setParam(QStringLiteral("SZ_ID"), group);
                    add.setParam(QStringLiteral("SD_CODE"), code);
                    add.execute();
                }
                transaction.commit();
            } catch (const std::exception &) {
                // A failed start leaves no active transaction, so the rollback is asked for only
                // when there is one. The loop then goes on with the next group.
                if (transaction.isActive())
                    transaction.rollback();
            }
        }
    }

private:
    int m_columns;
};

// "Αντιστοίχιση Μεγεθολογίου-Barcode": each size's part in composed barcodes.
class TSizes2Form final : public TDetailGridForm
{
public:
    // Groups come from SIZES as the master and their sizes from SIZEDETAIL as the detail. No
    // sequence is named for the master, since RefuseMasterInsertDelete bars new groups here; the
    // detail names one for the ids of new sizes.
    TSizes2Form()
    {
        const char *c = "TSizes2Form";
        setObjectName(QStringLiteral("Sizes2Form"));
        setWindowTitle(Tr(c, "Αντιστοίχιση Μεγεθολογίου-Barcode"));
        Master->SetSelectSQL(QStringLiteral("SELECT * FROM SIZES /*FLT1*/ ORDER BY /*ORD1*/ SZ_CODE"));
        SetTableStatements(*Master, QStringLiteral("SIZES"), QStringLiteral("SZ_ID"),
            { QStringLiteral("SZ_CODE"), QStringLiteral("SZ_DESC") });
        Master->SetNullFilter(QStringLiteral("SZ_ID = -1"));
        Master->AddField(QStringLiteral("SZ_ID"), ftInteger).SetVisible(false);
        Master->AddField(QStringLiteral("SZ_CODE"), ftString, 7);
        Master->AddField(QStringLiteral("SZ_DESC"), ftString, 15);
        Master->Loaded();
        // The parameter carries the name of the master's key and limits the detail to one group.
        // The SD_ID order is the one TSizesForm uses, so the first row here is SZ_01 there.
        Detail->SetSelectSQL(QStringLiteral("SELECT * FROM SIZEDETAIL WHERE SZ_ID = :SZ_ID ORDER BY SD_ID"));
        SetTableStatements(*Detail, QStringLiteral("SIZEDETAIL"), QStringLiteral("SD_ID"),
            { QStringLiteral("SZ_ID"), QStringLiteral("SD_CODE"), QStringLiteral("SD_CODE2") },
            QStringLiteral("SIZEDETAIL_SEQ"));
        Detail->AddField(QStringLiteral("SD_ID"), ftInteger).SetVisible(false);
        Detail->AddField(QStringLiteral("SZ_ID"), ftInteger).SetVisible(false);
        Detail->AddField(QStringLiteral("SD_CODE"), ftString, 7).SetRequired(true);
        Detail->AddField(QStringLiteral("SD_CODE2"), ftString, 3);
        Detail->Loaded();
        MasterGrid->SetColumns({ { QStringLiteral("SZ_CODE"), Tr(c, "Κωδ"), 60, true },
            { QStringLiteral("SZ_DESC"), Tr(c, "Περιγραφή"), 120, true } });
        AddMasterEdit(QStringLiteral("SZ_CODE"), Tr(c, "Κωδ"), 7);
        AddMasterEdit(QStringLiteral("SZ_DESC"), Tr(c, "Περιγραφή"), 15);
        DetailGrid->SetColumns({ { QStringLiteral("SD_CODE"), Tr(c, "Κωδικός"), 70, true },
            { QStringLiteral("SD_CODE2"), Tr(c, "Συνθ.Barcode"), 90, true } });
        RefuseMasterInsertDelete();
    }
};

// "Χρωματολόγιο": the colour palettes with their colours.
class TColorPalForm final : public TDetailGridForm
{
public:
    // Both levels name a sequence, so new palettes as well as new colours can get an id. The
    // colours are the same COLOR rows that TColorForm shows for one palette.
    TColorPalForm()
    {
        const char *c = "TColorPalForm";
        setObjectName(QStringLiteral("ColorPalForm"));
        setWindowTitle(Tr(c, "Χρωματολόγιο"));
        Master->SetSelectSQL(QStringLiteral("SELECT * FROM COLORPAL /*FLT1*/ ORDER BY /*ORD1*/ CP_CODE"));
        SetTableStatements(*Master, QStringLiteral("COLORPAL"), QStringLiteral("CP_ID"),
            { QStringLiteral("CP_CODE"), QStringLiteral("CP_DESC") }, QStringLiteral("COLORPAL_SEQ"));
        Master->SetNullFilter(QStringLiteral("CP_ID = -1"));
        Master->AddField(QStringLiteral("CP_ID"), ftInteger).SetVisible(false);
        Master->AddField(QStringLiteral("CP_CODE"), ftString, 5).SetRequired(true);
        Master->AddField(QStringLiteral("CP_DESC"), ftString, 15);
        Master->Loaded();
        Detail->SetSelectSQL(QStringLiteral("SELECT * FROM COLOR WHERE CP_ID = :CP_ID ORDER BY CL_CODE"));
        // CP_ID is among the saved fields, since the select above finds a colour only by its
        // palette.
        SetTableStatements(*Detail, QStringLiteral("COLOR"), QStringLiteral("CL_ID"),
            { QStringLiteral("CL_CODE"), QStringLiteral("CL_DESC"), QStringLiteral("CL_CODE2"),
                QStringLiteral("CP_ID") },
            QStringLiteral("COLOR_SEQ"));
        Detail->AddField(QStringLiteral("CL_ID"), ftInteger).SetVisible(false);
        Detail->AddField(QStringLiteral("CL_CODE"), ftString, 7).SetRequired(true);
        Detail->AddField(QStringLiteral("CL_DESC"), ftString, 29);
        Detail->AddField(QStringLiteral("CL_CODE2"), ftString, 3);
        Detail->AddField(QStringLiteral("CP_ID"), ftInteger).SetVisible(false);
        Detail->Loaded();
        MasterGrid->SetColumns({ { QStringLiteral("CP_CODE"), Tr(c, "Κωδικός"), 60, true },
            { QStringLiteral("CP_DESC"), Tr(c, "Περιγραφή"), 120, true } });
        AddMasterEdit(QStringLiteral("CP_CODE"), Tr(c, "Κωδικός"), 5);
        AddMasterEdit(QStringLiteral("CP_DESC"), Tr(c, "Περιγραφή"), 15);
        DetailGrid->SetColumns({ { QStringLiteral("CL_CODE"), Tr(c, "Κωδικός"), 70, true },
            { QStringLiteral("CL_DESC"), Tr(c, "Χρώμα"), 180, true },
            { QStringLiteral("CL_CODE2"), Tr(c, "Συνθ-2"), 60, true } });
    }
};

} // namespace

// The window classes sit in the unnamed namespace, so other code creates them through the names
// registered here.
void RegisterColourSizeForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TColorPrmForm"), [] { return new TColorPrmForm; });
    registry.Register(QStringLiteral("TSizesForm"), [] { return new TSizesForm; });
    registry.Register(QStringLiteral("TSizes2Form"), [] { return new TSizes2Form; });
    registry.Register(QStringLiteral("TColorPalForm"), [] { return new TColorPalForm; });
}
