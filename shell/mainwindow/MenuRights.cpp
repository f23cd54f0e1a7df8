/*
 * Decides which menu items, tool bars and buttons the operator's group may use. Load or SetRows
 * must supply the rows first; IsAllowed then answers for one right id, and decide records a
 * refusal as DeniedMark in the object's Tag. walk and ApplyToToolBars set the visibility from that
 * answer, and the mark stays behind for later readers such as IsDenied.
 */
#include "MenuRights.h"

#include "MainFrm.h"

#include <framework/recordcycle/UserRights.h>

#include <core/db/fbquery.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

const char TagProperty[] = "Tag";

// A negative tag is returned as it is: its bits belong to the number and are not read as a mark.
int withoutMark(int tag)
{
    return tag < 0 ? tag : (tag & ~DeniedMark);
}

} // namespace

int MenuTag(const QObject *object)
{
    return object ? object->property(TagProperty).toInt() : 0;
}

void SetMenuTag(QObject *object, int tag)
{
    object->setProperty(TagProperty, tag);
}

bool IsDenied(const QObject *object)
{
    const int tag = MenuTag(object);
    return tag >= 0 && (tag & DeniedMark) != 0;
}

TMenuRights::TMenuRights(int userGroupId, int backOfficeKind)
    : m_userGroupId(userGroupId)
    , m_backOfficeKind(backOfficeKind)
{
}

void TMenuRights::Load(fb::Transaction &transaction)
{
    m_rows.clear();
    fb::Query query(&transaction, QStringLiteral("SELECT * FROM USERRIGHT WHERE UG_ID =:UG_ID"));
    query.setParam(QStringLiteral("UG_ID"), m_userGroupId);
    query.execute();
    const int job = query.columnIndex(QStringLiteral("JOB_ID"));
    const int data = query.columnIndex(QStringLiteral("UR_DATA"));
    while (query.next()) {
        if (!query.isNull(job))
            m_rows.insert(int(query.asInt64(job)), query.isNull(data) ? 0 : int(query.asInt64(data)));
    }
}

bool TMenuRights::IsAllowed(int rightId) const
{
    const int t = withoutMark(rightId);
    if (t < 0)
        return false;
    // Tested before the rows, so no stored right can open this id for another partner kind.
    if (t == 993007 && m_backOfficeKind != 4)
        return false;
    const auto row = m_rows.constFind(t);
    const std::optional<int> data = row == m_rows.constEnd() ? std::nullopt : std::optional<int>(row.value());
    // Bit 0 alone decides: an effective value of 2 allows, 3 denies.
    return (EffectiveRightData(t, m_userGroupId, data) & 1) == 0;
}

bool TMenuRights::decide(QObject *object, bool parentAllowed) const
{
    int tag = MenuTag(object);
    // The mark of an earlier pass is cleared first, so the pass can be repeated after a change of
    // user.
    if (tag >= 0) {
        tag &= ~DeniedMark;
        SetMenuTag(object, tag);
    }
    // An item under a denied parent is refused but not marked, so its own Tag does not tell that
    // it is out of reach.
    if (tag < 0 || !parentAllowed)
        return false;
    const bool allowed = IsAllowed(tag);
    if (!allowed)
        SetMenuTag(object, tag | DeniedMark);
    return allowed;
}

void TMenuRights::walk(const QList<QAction *> &items, int depth, bool parentAllowed) const
{
    for (QAction *item : items) {
        if (item->isSeparator())
            continue;
        const bool allowed = decide(item, parentAllowed);
        const int tag = MenuTag(item);
        item->setVisible(allowed && (depth > 1 || tag == 0));
        // Denied menus are walked too, to clear old marks from their items.
        if (QMenu *menu = item->menu())
            walk(menu->actions(), depth + 1, allowed);
        // tag still holds the mark, so this item stays hidden when it is itself denied.
        if (tag == 999000)
            item->setVisible(true);
        // These ids are hidden whatever the rights say, marked or not.
        const int plain = withoutMark(tag);
        if (plain == 991105 || plain == 11003 || plain == 11004 || plain == 110004 || plain == 71003)
            item->setVisible(false);
    }
}

void TMenuRights::ApplyToMenu(const QList<QAction *> &topLevel) const
{
    walk(topLevel, 1, true);
}

void TMenuRights::ApplyToToolBars(const QList<QToolBar *> &toolBars) const
{
    for (QToolBar *bar : toolBars) {
        bar->setVisible(decide(bar, true) && MenuTag(bar) == 0);
        // Buttons are judged apart from their bar: a denied bar does not deny them.
        for (QAction *button : bar->actions())
            button->setVisible(decide(button, true) && MenuTag(button) == 0);
    }
}

