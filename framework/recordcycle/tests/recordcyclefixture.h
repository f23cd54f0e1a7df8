#pragma once

#include <framework/recordcycle/GenBase.h>
#include <framework/recordcycle/GenFormHost.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/forms/FormAction.h>
#include <core/ui/MessageRequest.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QStringList>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The texts of the message boxes shown, in order.
inline QStringList texts(const QList<MessageRequest> &requests)
{
    QStringList list;
    for (const MessageRequest &request : requests)
        list.append(request.text);
    return list;
}

// A record form without a window: the master RCITEM with its lines RCLINE.
class TestRecordForm final : public TGenFormHost
{
public:
    TestRecordForm();

    TDataSource &MasterSource() override { return Source; }
    TFormAction &FormAction() override { return Action; }
    QList<QObject *> Components() override { return {&Master, &Lines, &LinesSource}; }
    bool RunFilterDialog(QString &condition) override;
    void SetDefaultFilter(QString &condition) override { condition = DefaultFilter; }
    void RecordChanged(TRecordState mode) override { Notices.append(mode); }

    TDataSource Source;
    TFormAction Action;
    TFIBDataSet Master;
    TFIBDataSet Lines;
    TDataSource LinesSource;
    // What the filter dialog answers, one condition per showing; empty: Cancel.
    QStringList FilterAnswers;
    QString DefaultFilter;
    QList<TRecordState> Notices;
};

// A site database with the RCITEM and RCLINE tables, DataMod connected to it,
// and every message box answered from a script and logged.
class RecordCycleTest : public DataModTest
{
protected:
    RecordCycleTest();
    ~RecordCycleTest() override;
    void SetUp() override;
    void TearDown() override;

    // The form and its cycle in the record layout (or the given one).
    T_GenBase &open(int layout = fmRec);
    void exec(const QString &sql);
    void setField(const char *name, const QVariant &value);

    std::unique_ptr<TestRecordForm> form;
    std::unique_ptr<T_GenBase> cycle;
    TScriptedAnswers answers{mrOk};
};
