#pragma once

#include <framework/recordforms/ShortcutParam.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QMenu;
class TDataSet;
struct TShortcutEntry;

namespace fb {
class Connection;
class Transaction;
}

// One row of SHORTCUTS: a named link to a form of the table of openable forms.
struct TShortcutRow
{
    QString Name;
    int ClassId = 0;
    int ImageId = 0;
    QString Param;
    int Tag = 0;

    bool operator==(const TShortcutRow &) const = default;
};

// "SELECT * FROM SHORTCUTS ORDER BY SHR_ID".
QList<TShortcutRow> LoadShortcutRows(fb::Transaction &transaction);
// Replaces every stored shortcut with rows, in one transaction: the delete and
// the inserts are committed together, or, on an error, none of them. A row
// whose insert fails is skipped; names keep their first 39 characters.
void StoreShortcutRows(fb::Connection &connection, const QList<TShortcutRow> &rows);

// Fills the header of a new document from a document shortcut's parameter:
// DS_ID, ACC_CODE, CA_POS, RC_OPERATOR, PA_ID, SL_ID, SD_ID, RC_COMMENT, WH_ID,
// WH_ID2 in this order ("&N" clears a field, ACC_CODE and RC_COMMENT are text,
// the others integers, an empty number clears); fields the header lacks are skipped.
void FillDocumentHeader(TDataSet &header, const QString &param);

// The shortcut list of the main window's tool panel: loads and stores it, adds,
// renames, edits and deletes entries through its two pop-up menus and opens an
// entry by its kind of form.
class TShortcutList final : public QObject
{
    Q_OBJECT
public:
    // What opening a shortcut needs from the main window.
    struct TEnvironment
    {
        // Whether the operator may open the window of a right id as its menu
        // command would (the command, the menus above it and its module).
        std::function<bool(int rightId)> IsRightAllowed;
        // Makes a created window an MDI child with a right id and shows it.
        std::function<QWidget *(QWidget *form, int rightId)> ShowChildForm;
        QWidget *MainWindow = nullptr;
    };

    TShortcutList(QListWidget *listView, TEnvironment environment, QObject *parent = nullptr);

    void Load(fb::Transaction &transaction);
    void Store(fb::Connection &connection) const;

    QList<TShortcutRow> Rows() const;
    void SetRows(const QList<TShortcutRow> &rows);
    void Append(const TShortcutRow &row);

    // Shows only the shortcuts the operator may open; the others stay in the
    // list (and the table) for the operators who may. Run after every rights pass.
    void ShowAllowedOnly();
    // Opens the selected shortcut (double click, "Άνοιγμα").
    void OpenShortcut();
    // Opens one shortcut; nothing when its right is denied or its form unknown.
    void Open(const TShortcutRow &row);

    // The pop-up items.
    void AddShortcut();
    void DeleteShortcut();
    void DeleteAllShortcuts();
    void RenameShortcut();
    void EditShortcut();

    QMenu *ListViewPopupMenu1;
    QMenu *ListViewPopupMenu2;

private:
    static TShortcutRow rowOf(const QListWidgetItem *item);
    bool allowed(const TShortcutRow &row) const;
    void fillItem(QListWidgetItem *item, const TShortcutRow &row) const;
    void openDocument(const TShortcutRow &row, const QString &className, int rightId);
    void openRecordModal(const TShortcutRow &row, const QString &className, int rightId, int kind);
    QWidget *showChild(QWidget *form, int rightId);

    QListWidget *m_listView;
    TEnvironment m_env;
};
