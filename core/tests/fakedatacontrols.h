#pragma once

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/forms/DataControl.h>

#include <QKeyEvent>
#include <QLineEdit>

// Stand-ins for the data-aware controls in tests of the window bases.

// A data-aware edit as the data controls will be: a line edit over a field.
class FakeDbEdit final : public QLineEdit, public TDataControl
{
public:
    FakeDbEdit(QWidget *parent, TField *field, TKind kind = DbEdit) : QLineEdit(parent), m_field(field), m_kind(kind) {}
    TKind DataControlKind() const override { return m_kind; }
    TDataSource *DataControlSource() const override { return nullptr; }
    TField *DataControlField() const override { return m_field; }
    bool DataControlReadOnly() const override { return false; }
    void DataControlCloseUp() override { ++closeUps; }

    int closeUps = 0;

private:
    TField *m_field;
    TKind m_kind;
};

// A data grid that records the keys it receives.
class FakeDbGrid final : public QWidget, public TDataControl
{
public:
    FakeDbGrid(QWidget *parent, TField *field) : QWidget(parent), m_field(field) { setFocusPolicy(Qt::StrongFocus); }
    TKind DataControlKind() const override { return DbGrid; }
    TDataSource *DataControlSource() const override { return nullptr; }
    TField *DataControlField() const override { return m_field; }
    bool DataControlReadOnly() const override { return readOnly; }
    bool DataControlRowSelect() const override { return rowSelect; }

    QList<QKeyCombination> keys;
    bool readOnly = false;
    bool rowSelect = false;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->keyCombination()); }
    // Tab moves between the grid's cells, as a grid with tab navigation does.
    bool focusNextPrevChild(bool) override { return false; }

private:
    TField *m_field;
};

// Items with a price, a quantity and a unit looked up from a second table.
class Records
{
public:
    Records()
    {
        units.AddField(QStringLiteral("MU_ID"), ftInteger);
        units.AddField(QStringLiteral("MU_NAME"), ftString, 20);
        units.Open();
        units.Append();
        units.FieldByName(QStringLiteral("MU_ID")).SetAsInteger(1);
        units.FieldByName(QStringLiteral("MU_NAME")).SetAsString(QStringLiteral("Τεμάχιο"));
        units.Post();
        items.AddField(QStringLiteral("PRICE"), ftFloat);
        items.AddField(QStringLiteral("QUANT"), ftInteger);
        items.AddField(QStringLiteral("MU_ID"), ftInteger);
        items.AddLookupField(QStringLiteral("MU_NAME"), ftString, 20, QStringLiteral("MU_ID"), &units,
                             QStringLiteral("MU_ID"), QStringLiteral("MU_NAME"));
        items.Open();
        items.Append();
        items.FieldByName(QStringLiteral("PRICE")).SetAsFloat(1.5);
        items.FieldByName(QStringLiteral("QUANT")).SetAsInteger(2);
        items.FieldByName(QStringLiteral("MU_ID")).SetAsInteger(1);
        items.Post();
    }

    TField *field(const char *name) { return &items.FieldByName(QLatin1String(name)); }

    TdxMemData units;
    TdxMemData items;
};
