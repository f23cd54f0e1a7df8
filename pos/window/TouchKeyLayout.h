#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>

#include <vector>

namespace fb {
class Transaction;
}

// The touch window's keys without widgets: the station's POSTOUCHKEY rows, how
// neighbouring places with one command merge into one larger key, the page and
// menu switching with its history, and the escaped text the key pictures are
// kept in.

// One key row of the station. Level is 0 for the keypad, the page number of a
// control key and the menu number of an item key; No is the key's place.
struct TTouchKeyRow
{
    qint32 Level = 0;
    qint16 No = 0;
    QString Desc;
    QString Data;
    qint32 Color = 0; // a Windows colour number; -1 hides a control or item key
    qint32 FontColor = 0;
    qint16 FontSize = 0;
    QString Icon; // the picture bytes in the escaped text form
};

// The three key areas and their places: the keypad (1-16, 4 by 4, level 0), the
// control keys (31-60, 5 columns of 6, the current page) and the item keys
// (above 200, 4 wide, the current menu). Other places are never shown.
enum class TTouchArea { Keypad, Control, Items };

// The station's key rows valid on date (rows without a first date always),
// sorted by place descending. A picture whose escaped text does not read back
// as its bytes is left out and counted in droppedIcons.
std::vector<TTouchKeyRow> LoadTouchKeys(fb::Transaction &transaction, const QDate &date, int *droppedIcons = nullptr);

// The row of (level, no); nullptr when there is none.
TTouchKeyRow *FindTouchKey(std::vector<TTouchKeyRow> &rows, qint32 level, int no);

// A key to draw: its row, its cell in the area's grid and the cells it covers.
struct TTouchKeyCell
{
    TTouchKeyRow Key;
    int Row = 0;
    int Column = 0;
    int RowSpan = 1;
    int ColumnSpan = 1;
};

// The keys of the keypad, places 1 to 16 in order. A place whose right or lower
// neighbour has the same command grows over it and the neighbour's row is
// deleted from rows; a key two wide grows downwards only when both places below
// share the command. The last column never widens, the last row never grows.
std::vector<TTouchKeyCell> LayoutKeypad(std::vector<TTouchKeyRow> &rows);
// The keys of a control page (31 to 60) or an item menu (above 200) in place
// order, hidden keys (colour -1) skipped. Absorbed neighbours are not deleted:
// they get colour -1, so that the next build of the page finds the same merge.
// Item keys grow downwards only up to place 232.
std::vector<TTouchKeyCell> LayoutControlPage(std::vector<TTouchKeyRow> &rows, qint32 page);
std::vector<TTouchKeyCell> LayoutItemMenu(std::vector<TTouchKeyRow> &rows, qint32 menu);

// The item menu and control page shown, with the history of earlier menus the
// BACK command returns to (the last 19).
class TTouchMenuState
{
public:
    static constexpr int MaxHistory = 19;

    explicit TTouchMenuState(qint32 defaultMenu = 0)
        : m_default(defaultMenu), m_menu(defaultMenu)
    {
    }

    qint32 DefaultMenu() const { return m_default; }
    qint32 Menu() const { return m_menu; }
    qint32 Page() const { return m_page; }
    const std::vector<qint32> &History() const { return m_history; }

    void SelectMenu(qint32 menu) { m_menu = menu; }
    void SelectPage(qint32 page) { m_page = page; }
    // The default menu and page 0 (a new receipt, Escape).
    void Reset();
    // MENU: the current menu goes on the history, then the typed menu is shown
    // (the default menu when the text is not a number).
    void MenuCommand(const QString &text);
    // CONTROL: the typed page (page 0 when the text is not a number).
    void ControlCommand(const QString &text);
    // BACK: on the default menu the history is emptied, else the last menu of
    // the history is shown (the default menu when it is empty).
    void Back();

private:
    void Push(qint32 menu);
    qint32 Pop();

    qint32 m_default = 0;
    qint32 m_menu = 0;
    qint32 m_page = 0;
    std::vector<qint32> m_history;
};

// The escaped text of picture bytes: two characters a byte, a byte above 31 as
// "1" and the byte, a byte of 31 or less as "0" and the byte plus 32.
QString EncodeTouchIcon(const QByteArray &bytes);
// The bytes of an escaped text; false (bytes cleared) for a text of odd length
// or with a pair the encoding never writes.
bool DecodeTouchIcon(const QString &text, QByteArray &bytes);
// The picture of an escaped text; a null image when the text or the picture
// cannot be read.
QImage TouchIconImage(const QString &text);

// The touch window's base font size by the window height (480, 600, 768, 1024,
// 1050 and 1080 have their own; any other height scales 14 over the height
// without the key group) and how much the user's font setting may add to it.
struct TTouchFontSize
{
    int Base = 8;
    int MaxIncrease = 2;
};
TTouchFontSize TouchFontSize(int height, int keyGroupHeight);
// The sales panel's font size: the base, plus the user's setting when it is
// above 0, at most the allowed increase.
int TouchPanelFontSize(const TTouchFontSize &size, int userSetting);
