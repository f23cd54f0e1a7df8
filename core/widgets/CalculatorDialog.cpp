/*
 * Builds a modal calculator whose pad comes from a table and whose arithmetic is left to
 * m_calculator. Pad clicks and translated keyboard keys both end in press(), which feeds the
 * calculator and then has refresh() copy its state into the two labels; pasted text goes in
 * through Enter() instead. The child widgets set up here refuse the focus, so keys reach the form
 * through CMChildKey() or keyPressEvent(), and both try handleKey() before the base form.
 */
#include "CalculatorDialog.h"

#include <core/settings/RegionalSettings.h>

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One button of the pad: the caption is UTF-8 text, and row and column are zero-based cells of the
// grid layout.
struct KeyDef
{
    TCalcKey key;
    const char *caption;
    int row;
    int column;
};

// The key pad: clearing keys above, the memory keys down the left, the digits,
// then the operations.
const KeyDef keyDefs[] = {
    { TCalcKey::Back, "←", 0, 3 },
    { TCalcKey::ClearEntry, "CE", 0, 4 },
    { TCalcKey::Clear, "C", 0, 5 },
    { TCalcKey::MemoryClear, "MC", 1, 0 },
    { TCalcKey::Digit7, "7", 1, 1 },
    { TCalcKey::Digit8, "8", 1, 2 },
    { TCalcKey::Digit9, "9", 1, 3 },
    { TCalcKey::Divide, "÷", 1, 4 },
    { TCalcKey::SquareRoot, "√", 1, 5 },
    { TCalcKey::MemoryRecall, "MR", 2, 0 },
    { TCalcKey::Digit4, "4", 2, 1 },
    { TCalcKey::Digit5, "5", 2, 2 },
    { TCalcKey::Digit6, "6", 2, 3 },
    { TCalcKey::Multiply, "×", 2, 4 },
    { TCalcKey::Percent, "%", 2, 5 },
    { TCalcKey::MemoryStore, "MS", 3, 0 },
    { TCalcKey::Digit1, "1", 3, 1 },
    { TCalcKey::Digit2, "2", 3, 2 },
    { TCalcKey::Digit3, "3", 3, 3 },
    { TCalcKey::Subtract, "−", 3, 4 },
    { TCalcKey::Reciprocal, "1/x", 3, 5 },
    { TCalcKey::MemoryAdd, "M+", 4, 0 },
    { TCalcKey::Digit0, "0", 4, 1 },
    { TCalcKey::ChangeSign, "±", 4, 2 },
    { TCalcKey::Decimal, ".", 4, 3 },
    { TCalcKey::Add, "+", 4, 4 },
    { TCalcKey::Equals, "=", 4, 5 },
};

// The calculator key a keyboard key stands for.
std::optional<TCalcKey> keyOfEvent(const QKeyEvent *event)
{
    // Key codes are tried first because Enter and Backspace carry control characters as their
    // text, which the character switch further down does not know.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Equal:
        return TCalcKey::Equals;
    case Qt::Key_Backspace:
        return TCalcKey::Back;
    case Qt::Key_Delete:
        return TCalcKey::ClearEntry;
    default:
        break;
    }
    const QString text = event->text();
    // Keys pressed without producing a character, such as Shift alone or the arrows, have no
    // single-character text and end here.
    if (text.size() != 1)
        return std::nullopt;
    const QChar c = text.at(0);
    // isDigit() also accepts digits of other scripts, so the ASCII limit keeps the offset within 0
    // to 9. The sum needs Digit0 to Digit9 to be consecutive in TCalcKey: "7" gives Digit0 + 7.
    if (c.isDigit() && c.unicode() < 128)
        return TCalcKey(int(TCalcKey::Digit0) + (c.unicode() - u'0'));
    switch (c.unicode()) {
    // Both separators are accepted whatever the regional one is, so the numeric keypad works with
    // any keyboard layout.
    case u'.':
    case u',':
        return TCalcKey::Decimal;
    case u'+':
        return TCalcKey::Add;
    case u'-':
        return TCalcKey::Subtract;
    case u'*':
        return TCalcKey::Multiply;
    case u'/':
        return TCalcKey::Divide;
    case u'%':
        return TCalcKey::Percent;
    case u'=':
        return TCalcKey::Equals;
    case u'c':
    case u'C':
        return TCalcKey::Clear;
    default:
        return std::nullopt;
    }
}

} // namespace

TCalculatorDialog::TCalculatorDialog(QWidget *parent)
    : T_ModalForm(parent)
    , Display(new QLabel(PanClient))
    , MemoryMark(new QLabel(PanClient))
    , m_calculator(RegionalDecimalSeparator())
{
    setObjectName(QStringLiteral("CalculatorDialog"));
    setWindowTitle(tr("Υπολογιστής"));

    Display->setObjectName(QStringLiteral("Display"));
    Display->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Display->setBackgroundRole(QPalette::Base);
    Display->setAutoFillBackground(true);
    Display->setMargin(4);
    QFont displayFont = Display->font();
    displayFont.setPointSizeF(displayFont.pointSizeF() * 1.25);
    displayFont.setBold(true);
    Display->setFont(displayFont);
    // Wide enough for the longest number it shows, and no wider as numbers come and go.
    Display->setMinimumWidth(
        QFontMetrics(displayFont).horizontalAdvance(QStringLiteral("-1,23456789012345E-300"))
        + 2 * Display->margin() + 2 * Display->frameWidth() + 8);
    // Ignored makes the layout disregard the label's size hint, which changes with the text; the
    // minimum width above and the stretch factor in the top row decide the width.
    Display->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    MemoryMark->setObjectName(QStringLiteral("MemoryMark"));
    // The width is reserved even while the mark is empty, so the display does not shift when "M"
    // appears.
    MemoryMark->setFixedWidth(MemoryMark->fontMetrics().horizontalAdvance(QStringLiteral("MM")));

    auto *top = new QHBoxLayout;
    top->addWidget(MemoryMark);
    top->addWidget(Display, 1);
    auto *pad = new QGridLayout;
    pad->setSpacing(4);
    for (const KeyDef &def : keyDefs) {
        QString caption = QString::fromUtf8(def.caption);
        // The "." of the table only holds the place; the button shows the same separator the
        // calculator was constructed with.
        if (def.key == TCalcKey::Decimal)
            caption = RegionalDecimalSeparator();
        auto *button = new QToolButton(PanClient);
        button->setText(caption);
        // A click must not pull the focus away from the dialog, or later key presses would go to
        // the button.
        button->setFocusPolicy(Qt::NoFocus);
        // Keys of one size, as a calculator's.
        button->setMinimumSize(52, 34);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const TCalcKey key = def.key;
        connect(button, &QToolButton::clicked, this, [this, key] { press(key); });
        pad->addWidget(button, def.row, def.column);
        m_buttons.append({ key, button });
    }
    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addLayout(pad);

    // The calculator is left with its close key; Enter belongs to "=".
    BtnCancel->hide();
    BtnOk->setText(tr("Έξοδος"));
    // QDialog clicks a default or auto-default button when Enter is pressed, so both flags have to
    // be off for this button.
    BtnOk->setAutoDefault(false);
    BtnOk->setDefault(false);
    BtnOk->setFocusPolicy(Qt::NoFocus);
    // The keys come to the dialog itself: nothing else in it takes the focus.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    refresh();
    adjustSize();
}

TCalculatorDialog::~TCalculatorDialog() = default;

// Searches the pairs stored while the pad was built; a key without a button gives nullptr.
QAbstractButton *TCalculatorDialog::KeyButton(TCalcKey key) const
{
    for (const auto &[buttonKey, button] : m_buttons) {
        if (buttonKey == key)
            return button;
    }
    return nullptr;
}

bool TCalculatorDialog::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    // A key the calculator consumes stops here; the base form sees only what handleKey() refuses.
    return handleKey(event) || T_ModalForm::CMChildKey(event, focused);
}

void TCalculatorDialog::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        T_ModalForm::keyPressEvent(event);
}

// Returns true when the key was consumed. The clipboard shortcuts are tested before the modifier
// check, which would otherwise turn Ctrl+C and Ctrl+V away.
bool TCalculatorDialog::handleKey(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(m_calculator.Display());
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        // The labels change only if Enter() returns true, but the shortcut counts as handled in
        // either case.
        if (m_calculator.Enter(QApplication::clipboard()->text()))
            refresh();
        return true;
    }
    // Other Ctrl and Alt combinations are left to the base form; without this test Alt+7 could
    // type a digit.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const std::optional<TCalcKey> key = keyOfEvent(event);
    // Keys without a calculator meaning, Escape among them, go on to the base form.
    if (!key)
        return false;
    press(*key);
    return true;
}

void TCalculatorDialog::press(TCalcKey key)
{
    m_calculator.Press(key);
    refresh();
}

// The labels hold no state of their own, so this has to follow each change made to m_calculator.
void TCalculatorDialog::refresh()
{
    Display->setText(m_calculator.Display());
    MemoryMark->setText(m_calculator.HasMemory() ? QStringLiteral("M") : QString());
}
