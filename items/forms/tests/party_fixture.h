#pragma once

#include <items/forms/AccountForm.h>

#include <core/ui/MessageRequest.h>
#include <core/ModalResult.h>
#include <framework/recordcycle/GenBase.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

// DataMod on a private copy of the upgraded schema, a trading-party window driven
// offscreen through its record cycle, the operator group of the log-in set per
// test, and every message box answered from a queue (Yes when empty) and logged.
class PartyFormTest : public DataModTest
{
protected:
    PartyFormTest();
    ~PartyFormTest() override;
    void SetUp() override;
    void TearDown() override;

    // Shows window (taking it over) in the record layout with openMode (0 new, 1 browse).
    TAccountForm &open(TAccountForm *window, int openMode);
    // Browses the account with this id.
    void browse(int accId);
    bool run(T_GenBase::TAction action);
    bool save();
    void set(const char *field, const QVariant &value);
    QVariant get(const char *field) const;

    static void exec(const QString &sql);
    static QVariant value(const QString &sql);
    static void addAccount(int id, int type, const QString &code, const QString &columns = QString(),
                           const QString &values = QString());

    QStringList texts() const;

    QPointer<TAccountForm> form;
    TScriptedAnswers answers{mrYes};

private:
    int m_savedGroup = 0;
};
