#pragma once

#include "PosHelpList.h"

#include <core/forms/ModlFrm.h>

class QLabel;
class TDataSource;
class TDBEdit;
class TDBMemo;

// "Virtual Key": one programmable key of the POS keyboard, on the data source
// its caller gives (the key table positioned on the key). The caller posts and
// commits after OK, or cancels and rolls back, itself. In the macro memo F2 and
// F3 open the help lists and put the chosen name in at the caret.
//
// Registered in FormRegistry() as "TPosSetVKeyForm"; a caller that cannot
// include this header sets the property "dataSource" (a TDataSource) before exec().
class TPosSetVKeyForm final : public T_ModalForm
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ DataSourceObject WRITE SetDataSourceObject)
public:
    explicit TPosSetVKeyForm(QWidget *parent = nullptr);
    ~TPosSetVKeyForm() override;

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source);

    // Opens the help list of kind and inserts the chosen name into the memo at
    // the caret; false when the list was cancelled (the memo is left alone).
    bool InsertHelp(TPosHelpKind kind);

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;

    TDBEdit *EdId;
    TDBEdit *EdKey;
    TDBEdit *EdDesc;
    TDBMemo *MemoData;
    QLabel *LblHint;
    TPosHelpList HelpList;

private:
    QObject *DataSourceObject() const;
    void SetDataSourceObject(QObject *source);

    TDataSource *m_source = nullptr;
};
