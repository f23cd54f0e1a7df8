/*
 * Moves shortcuts between the SHORTCUTS table, the items of a list widget and the windows they
 * open. Once loaded, the widget's items hold the working copy: rowOf and fillItem translate
 * between an item and a TShortcutRow, and the pop-up commands change items only, so nothing
 * reaches the database until Store runs. Store replaces the table's content with every item,
 * hidden ones included. Opening a row checks its form class and rights first; then its parameter
 * decides between a plain window and a modal record, a prefilled document or a report layout.
 */
#include "Shortcuts.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>
#include <core/ui/Dlgs.h>
#include <framework/recordforms/GenForm.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/ShortCutForm.h>

#include <QListWidget>
#include <QMenu>
#include <QPointer>

namespace {

// Data slots of a list item for the row fields that are not its text. They exist in memory only,
// so their order is free to change, unlike that of DocumentFields.
enum ShortcutRole {
    ClassIdRole = Qt::UserRole,
    ImageIdRole,
    ParamRole,
    TagRole,
};

// Tested before the field's type is looked at, so it also clears text fields, for which an empty
// value means an empty string.
const QString NullValue = QStringLiteral("&N");

// The header fields a document shortcut fills, in the order of its parameter;
// true for the ones stored as text.
const struct
{
    const char *Name;
    bool Text;
} DocumentFields[] = {
    {"DS_ID", false},  {"ACC_CODE", true}, {"CA_POS", false},     {"RC_OPERATOR", false}, {"PA_ID", false},
    {"SL_ID", false},  {"SD_ID", false},   {"RC_COMMENT", true},  {"WH_ID", false},       {"WH_ID2", false},
};

} // namespace

// Runs in the caller's transaction and leaves ending it to the caller. SHR_ID is the list position
// given by StoreShortcutRows, so sorting by it restores the order of the list.
QList<TShortcutRow> LoadShortcutRows(fb::Transaction &transaction)
{
    QList<TShortcutRow> rows;
    fb::Query query(&transaction, QStringLiteral("SELECT * FROM SHORTCUTS ORDER BY SHR_ID"));
    query.execute();
    while (query.next()) {
        TShortcutRow row;
        row.Name = query.value(QStringLiteral("SHR_NAME")).toString();
        row.ClassId = query.value(QStringLiteral("SHR_CLASSID")).toInt();
        row.ImageId = query.value(QStringLiteral("SHR_IMAGEID")).toInt();
        row.Param = query.value(QStringLiteral("SHR_PARAM")).toString();
        row.Tag = query.value(QStringLiteral("SHR_TAG")).toInt();
        rows.append(row);
    }
    return rows;
}

void StoreShortcutRows(fb::Connection &connection, const QList<TShortcutRow> &rows)
{
    fb::Transaction transaction(&connection);
    transaction.setDefaultAction(fb::Transaction::EndAction::Rollback);
    try {
        transaction.start();
        fb::Query erase(&transaction, QStringLiteral("DELETE FROM SHORTCUTS"));
        erase.execute();
        fb::Query insert(&transaction,
                         QStringLiteral("INSERT INTO SHORTCUTS (SHR_ID, SHR_NAME, SHR_CLASSID, SHR_IMAGEID, SHR_PARAM, "
                                        "SHR_TAG) VALUES (:SHR_ID, :SHR_NAME, :SHR_CLASSID, :SHR_IMAGEID, :SHR_PARAM, "
                                        ":SHR_TAG) "));
        // The position becomes SHR_ID: three rows get 0, 1 and 2. If the middle insert fails, 0
        // and 2 remain, and the gap does not disturb the order on loading.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const TShortcutRow &row = rows.at(i);
            // The inner try keeps one failed insert from reaching the outer handler, which would
            // roll back the delete and the other rows too.
            try {
                insert.setParam(QStringLiteral("SHR_ID"), int(i));
                insert.setParam(QStringLiteral("SHR_NAME"), row.Name.left(TShortCutForm::MaxNameLength));
                insert.setParam(QStringLiteral("SHR_CLASSID"), row.ClassId);
                insert.setParam(QStringLiteral("SHR_IMAGEID"), row.ImageId);
                insert.setParam(QStringLiteral("SHR_PARAM"), row.Param);
                insert.setParam(QStringLiteral("SHR_TAG"), row.Tag);
                insert.execute();
            } catch (const std::exception &) {
                // The row is lost; the others are stored.
            }
        }
        transaction.commit();
    } catch (const std::exception &) {
        // The transaction may not be active here, for instance when start() itself failed; then
        // there is nothing to roll back.
        if (transaction.isActive())
            transaction.rollback();
    }
}

// The values "5", "" and "&N" set DS_ID to 5, set ACC_CODE to an empty string and clear CA_POS;
// the seven fields after them keep what the new document gave them. Values beyond the tenth are
// ignored.
void FillDocumentHeader(TDataSet &header, const QString &param)
{
    const QStringList values = SplitShortcutParam(param);
    for (qsizetype i = 0; i < qsizetype(std::size(DocumentFields)) && i < values.size(); ++i) {
        TField *field = header.FindField(QString::fromLatin1(DocumentFields[i].Name));
        if (!field)
            continue;
        // The trimmed copy serves the tests and the number; a text field receives the value with
        // its spaces.
        const QString value = values.at(i).trimmed();
        if (value == NullValue || (value.isEmpty() && !DocumentFields[i].Text))
            field->Clear();
        else if (DocumentFields[i].Text)
            field->SetAsString(values.at(i));
        else
            field->SetAsInteger(value.toInt());
    }
}

TShortcutList::TShortcutList(QListWidget *listView, TEnvironment environment, QObject *parent)
    : QObject(parent)
    , ListViewPopupMenu1(new QMenu(listView))
    , ListViewPopupMenu2(new QMenu(listView))
    , m_listView(listView)
    , m_env(std::move(environment))
{
    ListViewPopupMenu1->setObjectName(QStringLiteral("ListViewPopupMenu1"));
    ListViewPopupMenu2->setObjectName(QStringLiteral("ListViewPopupMenu2"));
    connect(ListViewPopupMenu1->addAction(tr("Άνοιγμα")), &QAction::triggered, this, &TShortcutList::OpenShortcut);
    // The first menu, for a selected item, ends up as open, add, delete, delete all, rename, edit;
    // the second, for empty space, has only add and delete all.
    for (QMenu *menu : {ListViewPopupMenu1, ListViewPopupMenu2}) {
        connect(menu->addAction(tr("Προσθήκη")), &QAction::triggered, this, &TShortcutList::AddShortcut);
        if (menu == ListViewPopupMenu1)
            connect(menu->addAction(tr("Διαγραφή")), &QAction::triggered, this, &TShortcutList::DeleteShortcut);
        connect(menu->addAction(tr("Διαγραφή όλων")), &QAction::triggered, this, &TShortcutList::DeleteAllShortcuts);
    }
    connect(ListViewPopupMenu1->addAction(tr("Μετονομασία")), &QAction::triggered, this, &TShortcutList::RenameShortcut);
    connect(ListViewPopupMenu1->addAction(tr("Επεξεργασία")), &QAction::triggered, this, &TShortcutList::EditShortcut);

    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without this a double click could start editing the name instead of just opening the
    // shortcut; renaming calls editItem itself.
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_listView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Both tests are needed: the widget can keep a current item after a click on empty space
        // has cleared the selection.
        QMenu *menu = m_listView->currentItem() && m_listView->currentItem()->isSelected() ? ListViewPopupMenu1
                                                                                          : ListViewPopupMenu2;
        menu->popup(m_listView->viewport()->mapToGlobal(pos));
    });
    connect(m_listView, &QListWidget::itemDoubleClicked, this, [this] { OpenShortcut(); });
}

void TShortcutList::Load(fb::Transaction &transaction)
{
    SetRows(LoadShortcutRows(transaction));
    ShowAllowedOnly();
}

// An unknown class is refused even without a rights hook; without the hook every known class is
// allowed. With it, a row with Tag 0 needs only the right of its form, any other row the right in
// Tag as well.
bool TShortcutList::allowed(const TShortcutRow &row) const
{
    const TFormClassRec *rec = FindFormClassRec(row.ClassId);
    if (!rec)
        return false;
    if (!m_env.IsRightAllowed)
        return true;
    // A report shortcut opens the report of the command it was saved from.
    return m_env.IsRightAllowed(rec->RightId) && (row.Tag == 0 || m_env.IsRightAllowed(row.Tag));
}

void TShortcutList::ShowAllowedOnly()
{
    for (int i = 0; i < m_listView->count(); ++i) {
        QListWidgetItem *item = m_listView->item(i);
        item->setHidden(!allowed(rowOf(item)));
    }
}

void TShortcutList::Store(fb::Connection &connection) const
{
    StoreShortcutRows(connection, Rows());
}

// The inverse of fillItem; a field added to TShortcutRow must go into both, or it is lost at the
// next Store. The name is read from the item's text, so a rename in place needs no further code.
TShortcutRow TShortcutList::rowOf(const QListWidgetItem *item)
{
    TShortcutRow row;
    row.Name = item->text();
    row.ClassId = item->data(ClassIdRole).toInt();
    row.ImageId = item->data(ImageIdRole).toInt();
    row.Param = item->data(ParamRole).toString();
    row.Tag = item->data(TagRole).toInt();
    return row;
}

void TShortcutList::fillItem(QListWidgetItem *item, const TShortcutRow &row) const
{
    item->setText(row.Name);
    item->setData(ClassIdRole, row.ClassId);
    item->setData(ImageIdRole, row.ImageId);
    item->setData(ParamRole, row.Param);
    item->setData(TagRole, row.Tag);
    const QList<QPixmap> &images = ShortcutList();
    // An image id outside the list gives an empty icon, but the id stays in the item's data and is
    // stored again unchanged.
    item->setIcon(row.ImageId >= 0 && row.ImageId < images.size() ? QIcon(images.at(row.ImageId)) : QIcon());
    // editItem, used by RenameShortcut, works only on an item with this flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

QList<TShortcutRow> TShortcutList::Rows() const
{
    QList<TShortcutRow> rows;
    for (int i = 0; i < m_listView->count(); ++i)
        rows.append(rowOf(m_listView->item(i)));
    return rows;
}

void TShortcutList::SetRows(const QList<TShortcutRow> &rows)
{
    m_listView->clear();
    for (const TShortcutRow &row : rows)
        Append(row);
}

void TShortcutList::Append(const TShortcutRow &row)
{
    // Constructing the item with the widget as parent appends it. It must belong to the list
    // before setHidden below can take effect.
    auto *item = new QListWidgetItem(m_listView);
    fillItem(item, row);
    item->setHidden(!allowed(row));
}

void TShortcutList::OpenShortcut()
{
    if (const QListWidgetItem *item = m_listView->currentItem())
        Open(rowOf(item));
}

// Takes over the form: it goes to the hook or, without one, is deleted. Callers must go on with
// the returned pointer, which may be null, and not with the one they passed.
QWidget *TShortcutList::showChild(QWidget *form, int rightId)
{
    if (!form)
        return nullptr;
    if (!m_env.ShowChildForm) {
        delete form;
        return nullptr;
    }
    return m_env.ShowChildForm(form, rightId);
}

void TShortcutList::Open(const TShortcutRow &row)
{
    const TFormClassRec *rec = FindFormClassRec(row.ClassId);
    // Rights are checked again here because Open is public and its row need not come from a
    // visible item.
    if (!rec || !allowed(row))
        return;
    const int rightId = rec->RightId;
    const QString className = QString::fromLatin1(rec->ClassName);
    if (!FormRegistry().IsRegistered(className))
        return;
    const QString param = row.Param.trimmed();
    if (param.isEmpty() || param == u"0") {
        // The window carries its command's right id, so its own rights apply.
        showChild(FormRegistry().Create(className), rightId);
        return;
    }
    switch (rec->Kind) {
    case fckItem:
    case fckAccount:
    case fckLoyaltyCard:
        openRecordModal(row, className, rightId, rec->Kind);
        return;
    case fckDocument:
        openDocument(row, className, rightId);
        return;
    case fckReport:
        if (QWidget *form = FormRegistry().Create(className)) {
            // Set before the window is shown, so the form can already find the layout id when it
            // appears.
            form->setProperty("ReportLayoutId", param.toInt());
            // A shortcut stored without its report type opens the report of its command.
            showChild(form, row.Tag != 0 ? row.Tag : rightId);
        }
        return;
    default:
        return;
    }
}

// Shows one existing record, picked by an SQL condition. A card is found by its code, quoted as
// text; items and accounts by a numeric id, so "12" gives "IT.IT_ID = 12" for an item, while "12a"
// opens nothing.
void TShortcutList::openRecordModal(const TShortcutRow &row, const QString &className, int rightId, int kind)
{
    const QString param = row.Param.trimmed();
    QString condition;
    if (kind == fckLoyaltyCard) {
        condition = QStringLiteral("C.CD_CODE = ") + SqlQuoted(param);
    } else {
        // Key ids only: the stored text never becomes SQL of its own.
        bool isNumber = false;
        const qint64 id = param.toLongLong(&isNumber);
        if (!isNumber)
            return;
        condition = (kind == fckItem ? QStringLiteral("IT.IT_ID = ") : QStringLiteral("ACC.ACC_ID = ")) + QString::number(id);
    }
    // The guarded pointer turns null if the form is destroyed during the modal run, and deleting
    // null does nothing. A form that is no T_GenForm is deleted without being shown.
    QPointer<QWidget> form(FormRegistry().Create(className));
    auto *recordForm = qobject_cast<T_GenForm *>(form.data());
    if (recordForm) {
        recordForm->SetTag(rightId);
        recordForm->setProperty("HelpContext", rightId);
        recordForm->ShowRecordModal(condition);
    }
    delete form.data();
}

void TShortcutList::openDocument(const TShortcutRow &row, const QString &className, int rightId)
{
    // The cast also accepts null, so a form that could not be created or shown ends here. A window
    // of another type stays open, without a new document.
    auto *form = qobject_cast<T_GenForm *>(showChild(FormRegistry().Create(className), rightId));
    if (!form)
        return;
    form->GoInsert();
    TDataSet *header = form->MasterSource().DataSet();
    // Filled only if the insert really began; otherwise the values would go into a data set that
    // is not on a new record.
    if (header && header->State() == dsInsert)
        FillDocumentHeader(*header, row.Param);
}

void TShortcutList::AddShortcut()
{
    TShortCutForm dialog(m_env.MainWindow);
    dialog.SetFormListEnabled(true);
    dialog.SetFormId(1);
    dialog.SetImageIndex(GetFormClassImageIndex(1));
    if (dialog.exec() != mrOk)
        return;
    // With an empty parameter and Tag 0, Open shows the plain window of the chosen form.
    Append({dialog.ShortcutName(), dialog.FormId(), dialog.ImageIndex(), QString(), 0});
}

void TShortcutList::DeleteShortcut()
{
    QListWidgetItem *item = m_listView->currentItem();
    if (!item)
        return;
    // Deleting a QListWidgetItem also takes it out of its list.
    if (AskQuestion(tr("Να διαγραφεί η συντόμευση;"), QString(), mrCancel) == mrYes)
        delete item;
}

void TShortcutList::DeleteAllShortcuts()
{
    if (AskQuestion(tr("Να διαγραφούν οι συντομεύσεις;"), QString(), mrCancel) != mrYes)
        return;
    // The list is every operator's: the shortcuts this one is not shown stay.
    for (int i = m_listView->count() - 1; i >= 0; --i) {
        // Counting down keeps the positions still to visit valid: of items 0 to 3 with 1 hidden,
        // 3, 2 and 0 go. takeItem passes ownership to the caller, hence the delete.
        if (!m_listView->item(i)->isHidden())
            delete m_listView->takeItem(i);
    }
}

// Only starts the editor in the list; a name that is too long is cut later, when the rows are
// stored.
void TShortcutList::RenameShortcut()
{
    if (QListWidgetItem *item = m_listView->currentItem())
        m_listView->editItem(item);
}

void TShortcutList::EditShortcut()
{
    QListWidgetItem *item = m_listView->currentItem();
    if (!item)
        return;
    TShortcutRow row = rowOf(item);
    TShortCutForm dialog(m_env.MainWindow);
    dialog.SetShortcutName(row.Name);
    dialog.SetFormId(row.ClassId);
    dialog.SetImageIndex(row.ImageId);
    if (dialog.exec() != mrOk)
        return;
    // Only the name and the image are taken from the dialog. ClassId, Param and Tag stay as read
    // from the item, so the shortcut keeps its target and its visibility.
    row.Name = dialog.ShortcutName();
    row.ImageId = dialog.ImageIndex();
    fillItem(item, row);
}
