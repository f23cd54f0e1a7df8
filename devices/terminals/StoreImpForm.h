#pragma once

#include "StoreItemImport.h"
#include "TerminalTransfer.h"

#include <core/forms/BForm.h>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDataSource;
class TDBGrid;
class TdxMemData;

namespace fb {
class Transaction;
}

// "Ανανέωση Ειδών από Τερματικά Αποθήκης": fetches the items keyed in on a
// portable store terminal into a grid ("Λήψη") and brings them into the item
// master (OK, which fetches again first), listing the failures; afterwards the
// items and prices changed by the run can be shown. While a fetch or a run
// goes on, OK and "Λήψη" do nothing.
class TStoreImpForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TStoreImpForm(QWidget *parent = nullptr);
    ~TStoreImpForm() override;

    // "Λήψη".
    void BtnGETClick();
    // OK: the whole run.
    void BtnOKClick();
    void ErrorBtnClick();
    void btnItemUpdatesClick();
    void BtnUpdatesClick();
    void DBGrid1DblClick();

    // Fetches from the terminal the user chooses; false when nothing was fetched.
    bool Fetch();
    // Imports the rows of the grid and commits them.
    void Import();

    // Picks a terminal among the lines offered: its 0-based position, -1 when
    // the user chose none. By default the single selector.
    std::function<int(const QStringList &lines)> ChooseTerminal;

    bool Busy() const { return m_busy; }
    const TItemVersions &VersionsBefore() const { return m_before; }
    const TItemVersions &VersionsAfter() const { return m_after; }
    fb::Transaction &Transaction() const { return *m_transaction; }

    TdxMemData *ItemMDS;
    TdxMemData *ErrorMDS;
    TDataSource *ItemSource;
    TDBGrid *DBGrid1;
    QPlainTextEdit *Memo;
    QLabel *countLbl;
    QCheckBox *DescCbox;
    QCheckBox *Desc2Cbox;
    QPushButton *BtnGET;
    QPushButton *ErrorBtn;
    QPushButton *btnItemUpdates;
    QPushButton *BtnUpdates;

protected:
    void FormCreate() override;

private:
    bool fetchFrom(const TTransferTerminal &terminal);
    void showMemo(bool on);
    void showProgress(int value);
    void showChanges(const QString &sql, qint64 from, qint64 to, const QString &title, const QStringList &columns);

    std::unique_ptr<fb::Transaction> m_transaction;
    bool m_busy = false;
    bool m_mainDescription = false;
    bool m_shortDescription = true;
    TItemVersions m_before;
    TItemVersions m_after;
};
