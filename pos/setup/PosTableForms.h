#pragma once

#include <items/forms/DetailGridForm.h>

class TDataSet;

// A group number of the POS code table: a group's code read as a whole number;
// nothing when the code is not one (digits only, blanks around them allowed).
bool PosTableGroupNumber(const QString &code, int &number);

// The POS code table of one type (POSTABLE rows with PL_TYPE type): its groups
// (PL_TBNO 0) beside the entries of the selected group, whose PL_TBNO is the
// group's code read as a number. A group code that is not a whole number is
// refused as it is typed, so every entry can be stored. Groups are not deleted
// here; entries are added and deleted from the grid's pop-up menu.
class TPosTableForm : public TDetailGridForm
{
    Q_OBJECT
public:
    ~TPosTableForm() override;

    int TableType() const { return m_type; }
    // Appends an entry to the current group; a group without a whole-number code
    // (one stored before codes were checked, or a new one not yet given its code)
    // takes none, with the message.
    void MenuNewDetailClick() override;

protected:
    TPosTableForm(int type, const QString &objectName, const QString &caption, QWidget *parent);

    void DefaultValues(TDataSet &dataSet) override;
    void FormCreate() override;

private:
    // The current group's number; false when its code is not a whole number.
    bool GroupNumber(int &number) const;
    // The message of a group code that is not a whole number.
    static QString GroupCodeMessage();

    int m_type;
};

// "Φορείς Πληρωμής": the payment carriers (type 1).
class TPosTable1Form final : public TPosTableForm
{
    Q_OBJECT
public:
    explicit TPosTable1Form(QWidget *parent = nullptr);
};

// "Εκπτώσεις Συνόλων": the kinds of discount on the receipt total (type 2).
class TPosTable2Form final : public TPosTableForm
{
    Q_OBJECT
public:
    explicit TPosTable2Form(QWidget *parent = nullptr);
};
