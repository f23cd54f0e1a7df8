#pragma once

#include <QHash>
#include <QList>

class QAction;
class QMenuBar;
class QObject;
class QToolBar;

namespace fb {
class Transaction;
}

// The Tag (right id) of a menu item, tool bar or tool button, as stored, with
// its denied mark.
int MenuTag(const QObject *object);
void SetMenuTag(QObject *object, int tag);
// Whether the rights pass marked the object denied.
bool IsDenied(const QObject *object);

// The operator group's rights on the main window's commands: only bit 0 of
// USERRIGHT.UR_DATA counts here (set denies the command; no row allows it), the
// supervisor's commands follow RightHolder (the password, the masked fields and
// the rights tree are group 0's alone; the users', the POS rights' and the
// handheld rights' windows go to another group only by a grant) and one command
// is for one partner kind.
class TMenuRights final
{
public:
    TMenuRights(int userGroupId, int backOfficeKind);

    // Reads the group's USERRIGHT rows once for the whole pass.
    void Load(fb::Transaction &transaction);
    // The rows by JOB_ID (UR_DATA values), as Load would read them.
    void SetRows(const QHash<int, int> &rows) { m_rows = rows; }

    // Whether a right id (denied mark removed) is allowed, its parents aside.
    bool IsAllowed(int rightId) const;

    // The rights pass over the main menu: marks, and shows only what the
    // operator may use; top-level items with a module stay hidden until the
    // module switch shows them.
    void ApplyToMenu(const QList<QAction *> &topLevel) const;
    // The same decision for tool bars and their buttons, all module bars and
    // module buttons starting hidden.
    void ApplyToToolBars(const QList<QToolBar *> &toolBars) const;

private:
    void walk(const QList<QAction *> &items, int depth, bool parentAllowed) const;
    bool decide(QObject *object, bool parentAllowed) const;

    int m_userGroupId;
    int m_backOfficeKind;
    QHash<int, int> m_rows;
};

