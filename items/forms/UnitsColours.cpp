/*
 * Defines the stock unit window and registers it together with the colour window. Each unit
 * carries the code of a MyData measurement unit, chosen by name through a look-up list that
 * FormCreate opens before the base class runs.
 */
#include "ColorForm.h"
#include "ItemSideForms.h"
#include <framework/recordforms/TableStatements.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>

#include <QCoreApplication>

namespace {

// "Μονάδες Μέτρησης": the stock units with the tax platform's unit of each.
class TStockUnitsForm final : public T_AuxForm
{
public:
    TStockUnitsForm()
    {
        // Translation context passed by hand, since the class has no Q_OBJECT and tr() would use a
        // base class's name.
        const char *c = "TStockUnitsForm";
        setObjectName(QStringLiteral("StockUnitsForm"));
        setWindowTitle(QCoreApplication::translate(c, "Μονάδες Μέτρησης"));
        UnitFDS = new TFIBDataSet(this);
        UnitFDS->setObjectName(QStringLiteral("MyDataUnitFDS"));
        // Leaves the list out of the automatic opening; FormCreate opens it.
        UnitFDS->SetTag(-1);
        UnitFDS->SetSelectSQL(
            QStringLiteral("SELECT MSU_CODE, MSU_NAME FROM MYDATA_MEASUREMENTUNIT ORDER BY MSU_CODE"));

        DataTable->SetSelectSQL(QStringLiteral("SELECT * FROM STOCKUNIT ORDER BY /*ORD1*/ SU_CODE"));
        // MSU_NAME is not listed because it belongs to the look-up list; the table stores
        // MSU_CODE.
        SetTableStatements(*DataTable, QStringLiteral("STOCKUNIT"), QStringLiteral("SU_ID"),
            { QStringLiteral("SU_CODE"), QStringLiteral("SU_DESC"), QStringLiteral("MSU_CODE") },
            QStringLiteral("STOCKUNIT_SEQ"));
        DataTable->AddField(QStringLiteral("SU_ID"), ftInteger).SetVisible(false);
        DataTable->AddField(QStringLiteral("SU_CODE"), ftString, 3).SetRequired(true);
        DataTable->AddField(QStringLiteral("SU_DESC"), ftString, 19);
        DataTable->AddField(QStringLiteral("MSU_CODE"), ftString, 5).SetVisible(false);
        // Choosing a name writes its code to the hidden MSU_CODE field.
        DataTable->AddLookupField(QStringLiteral("MSU_NAME"), ftString, 100, QStringLiteral("MSU_CODE"),
            UnitFDS, QStringLiteral("MSU_CODE"), QStringLiteral("MSU_NAME"));
        DataTable->Loaded();
        MasterGrid->SetColumns(
            { { QStringLiteral("SU_CODE"), QCoreApplication::translate(c, "Κωδικός"), 50, true },
                { QStringLiteral("SU_DESC"), QCoreApplication::translate(c, "Περιγραφή"), 150, true },
                { QStringLiteral("MSU_NAME"), QCoreApplication::translate(c, "MyData"), 200, true } });
    }

    TFIBDataSet *UnitFDS;

protected:
    void FormCreate() override
    {
        // Opened first so that MSU_NAME can be resolved as soon as the units are shown.
        UnitFDS->Open();
        T_AuxForm::FormCreate();
    }
};

} // namespace

void RegisterUnitColourForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TStockUnitsForm"), [] { return new TStockUnitsForm; });
    // Unlike the units window, this class is declared in ColorForm.h and is only registered here.
    registry.Register(QStringLiteral("TColorForm"), [] { return new TColorForm; });
}
