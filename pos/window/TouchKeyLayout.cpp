/*
 * Turns a station's touch key rows into grid cells ready to draw, and holds the menu state and
 * picture text that go with them. The rows from LoadTouchKeys are passed by reference to the
 * layout functions, which look places up by level and number, let Merge decide how far a key
 * spreads, then delete or hide the rows it covers. Laying out therefore changes the caller's rows.
 * TTouchMenuState works apart from the rows and only tells which menu and page to lay out.
 */
#include "TouchKeyLayout.h"

#include "TRetailGridRules.h"

#include <core/db/fbquery.h>

#include <algorithm>

std::vector<TTouchKeyRow> LoadTouchKeys(fb::Transaction &transaction, const QDate &date, int *droppedIcons)
{
    if (droppedIcons)
        *droppedIcons = 0;
    // The join on PS_ID limits the keys to the station's own set. A row with a first date but no
    // last date is not selected, because BETWEEN with a NULL bound is not true.
    fb::Query query(&transaction, QStringLiteral(
        "SELECT PTK.PTK_LEVEL, PTK.PK_ID, PTK.PTK_DESC, PTK.PTK_DATA, PTK.PTK_COLOR, PTK.PTK_FONTCOLOR, "
        "PTK.PTK_FONTSIZE, PTK.PTK_ICON FROM POSTOUCHKEY PTK, RETAILCLIENT RC "
        "WHERE (PTK.PS_ID = RC.PS_ID AND :WORKDATE BETWEEN PTK.PTK_DATE1 AND PTK.PTK_DATE2) "
        "OR (PTK.PS_ID = RC.PS_ID AND PTK.PTK_DATE1 IS NULL)"));
    query.setParam(QStringLiteral("WORKDATE"), date);
    query.execute();
    std::vector<TTouchKeyRow> rows;
    while (query.next()) {
        TTouchKeyRow row;
        row.Level = static_cast<qint32>(query.asInt64(0));
        row.No = static_cast<qint16>(query.asInt64(1));
        row.Desc = query.asString(2).left(29);
        row.Data = query.asString(3);
        row.Color = static_cast<qint32>(query.asInt64(4));
        row.FontColor = static_cast<qint32>(query.asInt64(5));
        row.FontSize = static_cast<qint16>(query.asInt64(6));
        const QByteArray icon = query.isNull(7) ? QByteArray() : query.asBytes(7);
        // The encoded text is decoded again at once and compared with the source bytes. On a
        // mismatch only the picture is dropped; the key itself still loads.
        if (!icon.isEmpty()) {
            row.Icon = EncodeTouchIcon(icon);
            QByteArray readBack;
            if (!DecodeTouchIcon(row.Icon, readBack) || readBack != icon) {
                row.Icon.clear();
                if (droppedIcons)
                    ++*droppedIcons;
            }
        }
        rows.push_back(std::move(row));
    }
    // Being stable, the sort leaves rows of the same place in query order, and FindTouchKey
    // returns the first of them.
    std::stable_sort(rows.begin(), rows.end(), [](const TTouchKeyRow &a, const TTouchKeyRow &b) { return a.No > b.No; });
    return rows;
}

// The pointer leads into the vector, so erasing or adding rows can invalidate it. Search again
// after such a change.
TTouchKeyRow *FindTouchKey(std::vector<TTouchKeyRow> &rows, qint32 level, int no)
{
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const TTouchKeyRow &row) { return row.Level == level && row.No == no; });
    return it == rows.end() ? nullptr : &*it;
}

namespace {

// Colour is not looked at, so a neighbour hidden by an earlier layout still matches and the merge
// comes out the same again.
bool HasCommand(std::vector<TTouchKeyRow> &rows, qint32 level, int no, const QString &data)
{
    const TTouchKeyRow *row = FindTouchKey(rows, level, no);
    return row && row->Data == data;
}

void DeleteKey(std::vector<TTouchKeyRow> &rows, qint32 level, int no)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const TTouchKeyRow &row) { return row.Level == level && row.No == no; }),
               rows.end());
}

void HideKey(std::vector<TTouchKeyRow> &rows, qint32 level, int no)
{
    if (TTouchKeyRow *row = FindTouchKey(rows, level, no))
        row->Color = -1;
}

// The places a key grows over in a grid where the next place is `along` away
// to the right and `down` away below: right only when canWiden, down only when
// canGrow, and a wide key grows down only when the place diagonally below has
// the command too.
struct TMerge
{
    int Width = 1;
    int Height = 1;
    std::vector<int> Absorbed;
};

// Requires that (level, no) exists, since the row is used unchecked. It only reads the rows; the
// caller removes or hides the absorbed places. On the keypad, key 1 with the same command at 2, 5
// and 6 becomes 2 by 2 and absorbs 2, 6 and 5; if 6 differs, it absorbs 2 alone and 5 stays a key
// of its own.
TMerge Merge(std::vector<TTouchKeyRow> &rows, qint32 level, int no, bool canWiden, bool canGrow, int right, int down)
{
    const TTouchKeyRow *key = FindTouchKey(rows, level, no);
    const QString data = key->Data;
    TMerge merge;
    if (canWiden && HasCommand(rows, level, no + right, data)) {
        merge.Width = 2;
        merge.Absorbed.push_back(no + right);
    }
    if (canGrow && HasCommand(rows, level, no + down, data)) {
        if (merge.Width == 1) {
            merge.Height = 2;
            merge.Absorbed.push_back(no + down);
        } else if (HasCommand(rows, level, no + down + right, data)) {
            merge.Height = 2;
            merge.Absorbed.push_back(no + down + right);
            merge.Absorbed.push_back(no + down);
        }
    }
    return merge;
}

TTouchKeyCell Cell(const TTouchKeyRow &key, int row, int column, const TMerge &merge)
{
    return TTouchKeyCell{key, row, column, merge.Height, merge.Width};
}

} // namespace

std::vector<TTouchKeyCell> LayoutKeypad(std::vector<TTouchKeyRow> &rows)
{
    std::vector<TTouchKeyCell> cells;
    for (int no = 1; no <= 16; ++no) {
        if (!FindTouchKey(rows, 0, no))
            continue;
        // Places run along the rows: 7 gives row 1, column 2, counted from 0. The right neighbour
        // is thus 1 away and the lower one 4.
        const int row = (no - 1) / 4;
        const int column = (no - 1) % 4;
        const TMerge merge = Merge(rows, 0, no, column < 3, no <= 12, 1, 4);
        for (const int absorbed : merge.Absorbed)
            DeleteKey(rows, 0, absorbed);
        // The row is searched anew because DeleteKey may have moved the rows within the vector.
        cells.push_back(Cell(*FindTouchKey(rows, 0, no), row, column, merge));
    }
    return cells;
}

std::vector<TTouchKeyCell> LayoutControlPage(std::vector<TTouchKeyRow> &rows, qint32 page)
{
    std::vector<TTouchKeyCell> cells;
    for (int no = 31; no <= 60; ++no) {
        const TTouchKeyRow *key = FindTouchKey(rows, page, no);
        if (!key || key->Color == -1)
            continue;
        // Places run down the columns here: 38 gives column 1, row 1. So the right neighbour is 6
        // away and the one below 1.
        const int column = (no - 31) / 6;
        const int row = (no - 31) % 6;
        const TMerge merge = Merge(rows, page, no, column < 4, row != 5, 6, 1);
        for (const int absorbed : merge.Absorbed)
            HideKey(rows, page, absorbed);
        cells.push_back(Cell(*FindTouchKey(rows, page, no), row, column, merge));
    }
    return cells;
}

std::vector<TTouchKeyCell> LayoutItemMenu(std::vector<TTouchKeyRow> &rows, qint32 menu)
{
    std::vector<int> places;
    for (const TTouchKeyRow &row : rows)
        if (row.Level == menu && row.No > 200)
            places.push_back(row.No);
    // Ascending order lets the upper left key of a group come first and absorb the others; loaded
    // rows arrive in descending order.
    std::sort(places.begin(), places.end());
    std::vector<TTouchKeyCell> cells;
    for (const int no : places) {
        const TTouchKeyRow *key = FindTouchKey(rows, menu, no);
        // The colour is read at this point, not when places are collected, because an earlier key
        // of this loop may have hidden the row.
        if (!key || key->Color == -1)
            continue;
        const int row = (no - 201) / 4;
        const int column = (no - 201) % 4;
        const TMerge merge = Merge(rows, menu, no, column <= 2, no - 201 <= 31, 1, 4);
        for (const int absorbed : merge.Absorbed)
            HideKey(rows, menu, absorbed);
        cells.push_back(Cell(*FindTouchKey(rows, menu, no), row, column, merge));
    }
    return cells;
}

namespace {

// Surrounding blanks are ignored. Empty or non-numeric text returns false, and each caller picks
// its own fallback.
bool MenuNumber(const QString &text, qint32 &number)
{
    bool ok = false;
    number = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// The history stays as it is; a Back right after this finds the default menu and empties it.
void TTouchMenuState::Reset()
{
    m_menu = m_default;
    m_page = 0;
}

void TTouchMenuState::MenuCommand(const QString &text)
{
    // Pushed before m_menu is overwritten. From default 0, the commands "5" and "7" leave 0 and 5
    // on the history, so Back shows 5 and then 0.
    Push(m_menu);
    qint32 menu = 0;
    m_menu = MenuNumber(text, menu) ? menu : m_default;
}

void TTouchMenuState::ControlCommand(const QString &text)
{
    qint32 page = 0;
    m_page = MenuNumber(text, page) ? page : 0;
}

void TTouchMenuState::Back()
{
    if (m_menu == m_default)
        m_history.clear();
    else
        m_menu = Pop();
}

void TTouchMenuState::Push(qint32 menu)
{
    // A full history gives up its oldest menu, so its size stays within MaxHistory.
    if (static_cast<int>(m_history.size()) >= MaxHistory)
        m_history.erase(m_history.begin());
    m_history.push_back(menu);
}

qint32 TTouchMenuState::Pop()
{
    if (m_history.empty())
        return m_default;
    const qint32 menu = m_history.back();
    m_history.pop_back();
    return menu;
}

QString EncodeTouchIcon(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, bytes above 127 would be negative and take the wrong branch
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 31) {
            text += QLatin1Char('1');
            text += QChar(byte);
        } else {
            // The shift keeps control characters out of the text: byte 10 becomes "0*", while byte
            // 65 is written "1A".
            text += QLatin1Char('0');
            text += QChar(byte + 32);
        }
    }
    return text;
}

bool DecodeTouchIcon(const QString &text, QByteArray &bytes)
{
    bytes.clear();
    if (text.size() % 2 != 0)
        return false;
    // Collected separately so that a bad pair halfway through leaves the caller's bytes empty, not
    // partly filled.
    QByteArray out;
    out.reserve(text.size() / 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const QChar kind = text.at(i);
        const char16_t second = text.at(i + 1).unicode();
        if (kind == u'0' && second >= 32 && second <= 63)
            out += static_cast<char>(second - 32);
        else if (kind == u'1' && second > 31 && second <= 255)
            out += static_cast<char>(second);
        else
            return false;
    }
    bytes = out;
    return true;
}

QImage TouchIconImage(const QString &text)
{
    QByteArray bytes;
    if (!DecodeTouchIcon(text, bytes) || bytes.isEmpty())
        return {};
    return QImage::fromData(bytes);
}

TTouchFontSize TouchFontSize(int height, int keyGroupHeight)
{
    switch (height) {
    case 480: return {6, 0};
    case 600: return {7, 1};
    case 768: return {8, 2};
    case 1024: return {10, 4};
    case 1050: return {11, 5};
    case 1080: return {12, 6};
    // Reached by any height without an exact match above, and the one case using keyGroupHeight. A
    // height of 900 with a group of 132 gives 14 * 768 / 768 = 14.
    default: return {RoundHalfEven(14.0 * (height - keyGroupHeight) / 768.0), 6};
    }
}

int TouchPanelFontSize(const TTouchFontSize &size, int userSetting)
{
    if (userSetting <= 0)
        return size.Base;
    // With the sizes for height 768, a setting of 5 is capped at 2 and gives 8 + 2 = 10.
    return size.Base + std::min(userSetting, size.MaxIncrease);
}
