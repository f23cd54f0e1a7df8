#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <core/ui/MessageRequest.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QPointer>
#include <QStringList>

#include <memory>
#include <ostream>

class TDBEdit;
class TFIBDataSet;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A small bank window over the BANK table: code and name on the record page.
class TBankForm final : public T_GenDbForm
{
public:
    TBankForm(int formMode, int openMode);

    bool RunFilterDialog(QString &condition) override;
    void SetDefaultFilter(QString &condition) override { condition = DefaultFilter; }

    TFIBDataSet *BankFDS;
    TDBEdit *CodeEdit;
    TDBEdit *DescEdit;
    // What the filter dialog answers, one condition per showing; none left: Cancel.
    QStringList FilterAnswers;
    int FilterShown = 0;
    QString DefaultFilter;
};

// A site database with three banks ("01", "02", "03"), DataMod connected to it,
// and every message box answered from a script and logged.
class GenFormTest : public DataModTest
{
protected:
    GenFormTest();
    ~GenFormTest() override;
    void SetUp() override;
    void TearDown() override;

    // The bank window for a layout tag and open mode, created but not shown.
    TBankForm &create(int formMode, int openMode);
    // Shows the window created by create() (or a new one) and lets it settle.
    TBankForm &show();
    TBankForm &open(int formMode, int openMode);
    // Types a key into the focused control of the window.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void setField(const char *name, const QVariant &value);
    void exec(const QString &sql);
    QStringList texts() const;

    QPointer<TBankForm> form;
    TScriptedAnswers answers{mrOk};
};
