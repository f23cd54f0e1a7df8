/*
 * Shows the restaurant tables page by page as coloured buttons and, on a click, one table's bills
 * as formatted text. The waiter module is the source of all table data: each refresh and each bill
 * asks it for the open tables anew, and the order lines arrive as raw bytes that are decoded on
 * the spot. The price ids found in them are then looked up in the database, so that tables and
 * lines with an id it does not hold can be marked. Refreshes come from the timer, from the
 * module's change notice and from turning a page, and they paint whichever buttons the current
 * page has. Without a module the form still pages through green buttons, but refreshes and clicks
 * end at once.
 */
#include "TableStatusForm.h"

#include <core/data/displayformat.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtEndian>

#include <exception>

namespace {

constexpr int TablesPerPage = 25;
// Pages count from 0, so the last one holds tables 1 + 25 * 3 = 76 to 100.
constexpr int LastPage = 3;
constexpr int Green = 0x008000;
constexpr int Purple = 0x800080;
// The ids of one statement: the server takes at most 1,500 in a list.
constexpr int IdsPerQuery = 500;

void SetButtonColor(QPushButton *button, const QColor &color)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, color);
    button->setPalette(palette);
    button->setAutoFillBackground(true);
}

QString Separator()
{
    return QString(64, u'-');
}

} // namespace

// Returns a reference so that the module's side can assign the function and this form can test and
// call it. The static lives inside the function and so exists at the first call, whatever the
// start-up order of other globals.
std::function<TWaiterTableSource *()> &RunningWaiterModule()
{
    static std::function<TWaiterTableSource *()> module;
    return module;
}

TWaiterOrderLine ReadWaiterOrderLine(const QByteArray &line)
{
    TWaiterOrderLine order;
    // The three numbers fill bytes 0 to 11. A shorter line gives the default order with price id 0
    // instead of reading past the end.
    if (line.size() < 12)
        return order;
    const auto *bytes = reinterpret_cast<const uchar *>(line.constData());
    order.PriceId = qFromLittleEndian<qint32>(bytes);
    order.Price = qFromLittleEndian<qint32>(bytes + 4);
    order.Quantity = qFromLittleEndian<qint32>(bytes + 8);
    // The text has a fixed place of 20 bytes at offset 100 and ends at the first zero byte, if
    // there is one. A line that stops before offset 100 gives an empty description, as mid()
    // returns nothing there.
    QByteArray text = line.mid(100, 20);
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    order.Description = ConvertCodePage(text, CodePageWindowsGreek);
    return order;
}

TWTableStatuslFrm::TWTableStatuslFrm(QWidget *parent)
    : T_BForm(parent)
    , BtnNext(new QPushButton(tr("Επόμενο       ")))
    , BtnPrev(new QPushButton(tr("Προηγούμενο")))
    , Timer(new QTimer(this))
    , ExecBillDialog([](QWidget &dialog) { static_cast<QDialog &>(dialog).exec(); })
    , m_area(new QWidget)
{
    setObjectName(QStringLiteral("WTableStatuslFrm"));
    setWindowTitle(tr("Κατάσταση Τραπεζιών"));
    // The module is asked for once, here; one registered later is not seen by this form. The form
    // does not own the pointer, and since the destructor still calls it, the module must outlive
    // the form.
    if (RunningWaiterModule())
        m_module = RunningWaiterModule()();
    m_area->setObjectName(QStringLiteral("TableArea"));
    m_area->setMinimumSize(8 + 64 * 5, 8 + 64 * 5);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(m_area);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnPrev);
    buttons->addWidget(BtnNext);
    layout->addLayout(buttons);
    BtnPrev->setEnabled(false);
    connect(BtnNext, &QPushButton::clicked, this, &TWTableStatuslFrm::NextClick);
    connect(BtnPrev, &QPushButton::clicked, this, &TWTableStatuslFrm::PrevClick);
    Timer->setInterval(5000);
    // The timer can only fire during a refresh if something inside that refresh runs the event
    // loop; m_busy then keeps a second one from starting within the first.
    connect(Timer, &QTimer::timeout, this, [this] {
        if (!m_busy)
            RefreshTableStatus();
    });
    Timer->start();
    // Has to follow the layout calls: they give m_area its parent, and buildPage() ends by showing
    // m_area, which without a parent would open as a window of its own.
    buildPage();
}

TWTableStatuslFrm::~TWTableStatuslFrm()
{
    // The notice given to the module captures this form, so it must be withdrawn before the form
    // is gone.
    if (m_module)
        m_module->SetTablesChanged({});
}

// Replaces the 25 buttons with those of m_page, all green; callers refresh afterwards to get the
// real colours. The old buttons are deleted outright, so this must not run from a table button's
// own click.
void TWTableStatuslFrm::buildPage()
{
    for (QPushButton *button : m_area->findChildren<QPushButton *>())
        delete button;
    // Children added to a visible widget stay hidden until shown. Hiding the area first lets the
    // single show() at the end bring up all the new buttons together.
    m_area->hide();
    QFont font = m_area->font();
    font.setBold(true);
    font.setPointSize(10);
    for (int i = 1; i <= TablesPerPage; ++i) {
        const int number = i + TablesPerPage * m_page;
        auto *button = new QPushButton(QString::number(number), m_area);
        // TableButton() finds buttons by this name, so the two patterns must stay alike.
        button->setObjectName(QStringLiteral("B%1").arg(number));
        // Five buttons to a row in steps of 64 pixels: i = 7 gives column 1 and row 1, so its
        // corner is at 72, 72.
        button->setGeometry(8 + 64 * ((i - 1) % 5), 8 + 64 * ((i - 1) / 5), 60, 60);
        button->setFont(font);
        SetButtonColor(button, ColorFromNumber(Green));
        connect(button, &QPushButton::clicked, this, [this, number] { ShowTableBill(number); });
    }
    m_area->show();
}

QPushButton *TWTableStatuslFrm::TableButton(int number) const
{
    return m_area->findChild<QPushButton *>(QStringLiteral("B%1").arg(number));
}

void TWTableStatuslFrm::FormShow()
{
    T_BForm::FormShow();
    if (m_module) {
        m_module->SetTablesChanged([this] { RefreshTableStatus(); });
        RefreshTableStatus();
    }
}

void TWTableStatuslFrm::closeEvent(QCloseEvent *event)
{
    if (m_module)
        m_module->SetTablesChanged({});
    Timer->stop();
    T_BForm::closeEvent(event);
}

void TWTableStatuslFrm::NextClick()
{
    // The button is disabled on the last page, but the method is public and can be called
    // directly, so the limit is checked here too.
    if (m_page >= LastPage)
        return;
    ++m_page;
    BtnNext->setEnabled(m_page != LastPage);
    BtnPrev->setEnabled(m_page > 0);
    buildPage();
    RefreshTableStatus();
}

void TWTableStatuslFrm::PrevClick()
{
    if (m_page <= 0)
        return;
    --m_page;
    BtnNext->setEnabled(m_page != LastPage);
    BtnPrev->setEnabled(m_page > 0);
    buildPage();
    RefreshTableStatus();
}

// Returns those price ids of the given tables that the database holds. Ids may repeat in the
// statements; the set removes the duplicates. Without a data module the result is empty, which
// makes every order line count as unknown.
QSet<qint32> TWTableStatuslFrm::knownPriceIds(const QList<TWaiterTable> &tables) const
{
    QList<qint32> ids;
    for (const TWaiterTable &table : tables)
        for (const TWaiterBill &bill : table.Bills)
            for (const QList<QByteArray> &order : bill.Orders)
                for (const QByteArray &line : order)
                    ids.append(ReadWaiterOrderLine(line).PriceId);
    QSet<qint32> known;
    if (ids.isEmpty() || !DataMod)
        return known;
    // All the lines of a refresh in a few statements, the ids as parameters.
    for (qsizetype from = 0; from < ids.size(); from += IdsPerQuery) {
        // With 1,200 ids the statements take 500, 500 and 200; mid() shortens the last part by
        // itself. The parameter names start again at P0 in each statement.
        const QList<qint32> part = ids.mid(from, IdsPerQuery);
        QStringList marks;
        for (qsizetype i = 0; i < part.size(); ++i)
            marks << QStringLiteral(":P%1").arg(i);
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("SELECT IP.IP_ID FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                                       "WHERE IP.IP_ID IN (")
                            + marks.join(u',') + u')');
        for (qsizetype i = 0; i < part.size(); ++i)
            query.setParam(QStringLiteral("P%1").arg(i), part.at(i));
        query.execute();
        while (query.next())
            known.insert(qint32(query.asInt64(0)));
    }
    return known;
}

void TWTableStatuslFrm::RefreshTableStatus()
{
    if (!m_module)
        return;
    // Everything goes back to green first, because a table the module does not list, or one with a
    // status not handled below, gets no other colour in this pass.
    for (int i = 1; i <= TablesPerPage; ++i) {
        if (QPushButton *button = TableButton(i + TablesPerPage * m_page))
            SetButtonColor(button, ColorFromNumber(Green));
    }
    m_busy = true;
    try {
        const QList<TWaiterTable> tables = m_module->OpenTables();
        const QSet<qint32> known = knownPriceIds(tables);
        for (const TWaiterTable &table : tables) {
            // Status 5 on the first bill overrides the table's own status; the later bills are not
            // looked at.
            const int status = !table.Bills.isEmpty() && table.Bills.first().Status == 5 ? 5 : table.Status;
            QPushButton *button = TableButton(table.Number);
            if (!button)
                continue;
            bool unknown = false;
            for (const TWaiterBill &bill : table.Bills)
                for (const QList<QByteArray> &order : bill.Orders)
                    for (const QByteArray &line : order)
                        unknown = unknown || !known.contains(ReadWaiterOrderLine(line).PriceId);
            // One unknown item is enough to turn the table purple, whatever its status.
            if (unknown) {
                SetButtonColor(button, ColorFromNumber(Purple));
                continue;
            }
            switch (status) {
            case 1:
                SetButtonColor(button, ColorFromNumber(Green));
                break;
            case 2:
                SetButtonColor(button, QApplication::palette().color(QPalette::Button));
                break;
            case 4:
                SetButtonColor(button, ColorFromNumber(0x00FF00));
                break;
            case 5:
                SetButtonColor(button, ColorFromNumber(0xFF8266));
                break;
            case 8:
                SetButtonColor(button, ColorFromNumber(0x0000FF));
                break;
            default:
                break;
            }
        }
    } catch (const std::exception &) {
        // The next refresh tries again.
    }
    m_busy = false;
}

QList<QPair<QString, int>> TWTableStatuslFrm::TableBillLines(int number, bool &unknownItem)
{
    // Each entry pairs a text with its style: 1 plain, 2 total, 3 order heading, 4 unknown item.
    // An empty list means there is nothing to show, and ShowTableBill() then opens no dialog.
    QList<QPair<QString, int>> lines;
    unknownItem = false;
    if (!m_module)
        return lines;
    const QList<TWaiterTable> tables = m_module->OpenTables();
    // Points into the local list, so it is valid only as long as that list is. If a number occurs
    // twice, the last table wins.
    const TWaiterTable *table = nullptr;
    for (const TWaiterTable &candidate : tables) {
        if (candidate.Number == number)
            table = &candidate;
    }
    if (!table || table->Status == 4)
        return lines;
    const QSet<qint32> known = knownPriceIds({*table});
    double grandTotal = 0;
    double lastBillTotal = 0;
    for (qsizetype b = 0; b < table->Bills.size(); ++b) {
        const TWaiterBill &bill = table->Bills.at(b);
        double billTotal = 0;
        for (qsizetype o = 0; o < bill.Orders.size(); ++o) {
            lines.append({QStringLiteral("ΛΟΓΑΡΙΑΣΜΟΣ %1 - ΠΑΡΑΓΓΕΛΙΑ %2").arg(b + 1).arg(o + 1), 3});
            lines.append({Separator(), 1});
            const QList<QByteArray> &order = bill.Orders.at(o);
            for (qsizetype l = 0; l < order.size(); ++l) {
                const TWaiterOrderLine line = ReadWaiterOrderLine(order.at(l));
                // A stored price of 250 and quantity of 1500 become 2.50 and 1.500, giving a value
                // of 3.75.
                const double price = line.Price / 100.0;
                const double quantity = line.Quantity / 1000.0;
                const double value = price * quantity;
                // The columns add up to 2 + 3 + 20 + 1 + 12 + 1 + 12 + 1 + 12 = 64 characters, the
                // length of the separator. Changing a width means changing Separator() as well.
                const QString text = QStringLiteral("%1.  %2 %3 %4 %5")
                                         .arg(l + 1, 2)
                                         .arg(line.Description, 20)
                                         .arg(FormatFloat(QStringLiteral("0.000"), quantity), 12)
                                         .arg(FormatFloat(QStringLiteral("0.00"), price), 12)
                                         .arg(FormatFloat(QStringLiteral("0.00"), value), 12);
                const bool knownItem = known.contains(line.PriceId);
                lines.append({text, knownItem ? 1 : 4});
                unknownItem = unknownItem || !knownItem;
                billTotal += value;
            }
        }
        lines.append({Separator(), 1});
        lines.append({QStringLiteral("ΣΥΝΟΛΟ  : ") + QString(29, u' ') + FormatFloat(QStringLiteral("0.00"), billTotal).rightJustified(12), 2});
        lines.append({Separator(), 1});
        grandTotal += billTotal;
        lastBillTotal = billTotal;
    }
    // The grand total is left out when it equals the last bill's total, as it does with a single
    // bill. The comparison has a tolerance because the sums are doubles.
    if (qAbs(grandTotal - lastBillTotal) > 0.0001)
        lines.append({QStringLiteral("ΣΥΝΟΛΟ  : ") + QString(29, u' ') + FormatFloat(QStringLiteral("0.00"), grandTotal).rightJustified(12), 2});
    return lines;
}

void TWTableStatuslFrm::ShowTableBill(int number)
{
    if (!m_module)
        return;
    bool unknown = false;
    const QList<QPair<QString, int>> lines = TableBillLines(number, unknown);
    if (lines.isEmpty())
        return;
    if (unknown)
        ShowMessageKind(tr("Ύπάρχουν άγνωστα είδη"), QString(), MessageIcon::Warning);
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("WTableItemsFrm"));
    dialog.setWindowTitle(tr("ΤΡΑΠΕΖΙ ") + QString::number(number));
    dialog.resize(560, 400);
    auto *text = new QTextEdit(&dialog);
    text->setReadOnly(true);
    const auto style = [](int kind) {
        QTextCharFormat format;
        format.setFontFamilies({QStringLiteral("Courier New")});
        format.setFontPointSize(kind == 2 ? 12 : 10);
        format.setFontWeight(kind == 2 || kind == 3 ? QFont::Bold : QFont::Normal);
        format.setFontItalic(kind == 4);
        format.setForeground(kind == 3 ? QColor(Qt::blue) : kind == 4 ? QColor(Qt::red) : QColor(Qt::black));
        return format;
    };
    QTextCursor cursor(text->document());
    // Each line below starts a new block before its text, so the document opens with this blank
    // line.
    cursor.insertText(QStringLiteral(" "), style(1));
    for (const auto &[line, kind] : lines) {
        cursor.insertBlock();
        cursor.insertText(line, style(kind));
    }
    auto *close = new QPushButton(tr("Κλείσιμο"), &dialog);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The dialog lives on the stack, so a replacement for ExecBillDialog must not keep a reference
    // to it after returning.
    ExecBillDialog(dialog);
}
