/*
 * Shows a frameless on-screen keyboard and collects the typed text in m_editText. A character key
 * stores only its number; updateCaptions() turns that number and the shared lock states into a
 * caption through KeyCharacter(), and a click reads the character back from the caption. Each
 * change to the locks must therefore be followed by updateCaptions(), and each change to the text
 * or the password character by showText(). Enter and Esc end the dialog with their modal results,
 * and the text stays readable afterwards.
 */
#include "Keybrd.h"

#include <core/ModalResult.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int FormWidth = 767;
constexpr int FormHeight = 346;
constexpr char TagProperty[] = "Tag";

// Keys 1-12 top row, 13-25 second, 26-36 third, 37-46 fourth, 47 the grave accent.
const QString LatinKeys = QStringLiteral("1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./`");
// The four strings run in parallel, 47 characters each, indexed by key number less one: key 13 is
// index 12, "q" here unshifted and "Q" shifted. A character added to or dropped from one string
// would shift the keys after it.
const QString LatinShifted = QStringLiteral("!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?~");
const QString GreekKeys = QStringLiteral("1234567890-=;ςερτυθιοπ[]\\ασδφγηξκλ΄'ζχψωβνμ,./`");
const QString GreekShifted = QStringLiteral("!@#$%^&*()_+:΅ΕΡΤΥΘΙΟΠ{}|ΑΣΔΦΓΗΞΚΛ¨\"ΖΧΨΩΒΝΜ<>?~");

const QChar Tonos(0x0384);
const QChar Dialytika(0x00A8);
const QChar DialytikaTonos(0x0385);

// Caps inverts the case of the letters; on the Greek layer ς and the accent
// marks are not affected.
bool capsApplies(int index, int language)
{
    // The unshifted character decides, so the answer is the same whether shift is on or off.
    const QChar c = (language == 0 ? GreekKeys : LatinKeys).at(index);
    // 0x03C2 is ς. Its shifted character is the accent mark ΅ and not a capital, so without this
    // exception Caps would turn the key into an accent key.
    return c.isLetter() && c != QChar(0x03C2);
}

// The accented letter of mark on letter; a null character when it carries none.
QChar accented(QChar mark, QChar letter)
{
    struct Accent
    {
        char16_t mark;
        char16_t letter;
        char16_t result;
    };
    // Pairs missing here do not combine. The tonos goes with the seven vowels in both cases, the
    // dialytika with Ι and Υ in both cases, and the double mark with the small ι and υ, since
    // Unicode has no single capital character for it.
    static const Accent accents[] = {
        {0x0384, u'Α', u'Ά'}, {0x0384, u'Ε', u'Έ'}, {0x0384, u'Η', u'Ή'}, {0x0384, u'Ι', u'Ί'},
        {0x0384, u'Ο', u'Ό'}, {0x0384, u'Υ', u'Ύ'}, {0x0384, u'Ω', u'Ώ'}, {0x0384, u'α', u'ά'},
        {0x0384, u'ε', u'έ'}, {0x0384, u'η', u'ή'}, {0x0384, u'ι', u'ί'}, {0x0384, u'ο', u'ό'},
        {0x0384, u'υ', u'ύ'}, {0x0384, u'ω', u'ώ'}, {0x00A8, u'Ι', u'Ϊ'}, {0x00A8, u'Υ', u'Ϋ'},
        {0x00A8, u'ι', u'ϊ'}, {0x00A8, u'υ', u'ϋ'}, {0x0385, u'ι', u'ΐ'}, {0x0385, u'υ', u'ΰ'},
    };
    for (const Accent &accent : accents) {
        if (accent.mark == mark.unicode() && accent.letter == letter.unicode())
            return QChar(accent.result);
    }
    return {};
}

const QString CharacterKeyStyle = QStringLiteral(
    "QPushButton { background-color: silver; color: black; border: 1px solid gray; border-radius: 4px; }"
    "QPushButton:hover { background-color: maroon; color: white; }");
const QString FunctionKeyStyle = QStringLiteral(
    "QPushButton { background-color: gray; color: white; border: 1px solid black; border-radius: 4px; }"
    "QPushButton:hover { background-color: maroon; }");
const QString LockOnStyle = QStringLiteral(
    "QPushButton { background-color: gray; color: red; border: 1px solid black; border-radius: 4px; }"
    "QPushButton:hover { background-color: maroon; }");

} // namespace

// The object is created on the first call and returned by reference, so what one keyboard window
// toggles is what the next one starts with.
TKeyboardLocks &KeyboardLocks()
{
    static TKeyboardLocks locks;
    return locks;
}

// Works from its arguments alone and leaves the shared locks untouched; a tag outside 1 to 47
// gives a null character.
QChar TKeyboardForm::KeyCharacter(int tag, bool shift, bool caps, int language)
{
    if (tag < 1 || tag > CharacterKeyCount)
        return {};
    const int index = tag - 1;
    // On letters shift and caps cancel each other out, while other keys follow shift alone. With
    // caps on and shift off, Greek key 15 gives "Ε" and key 1 still gives "1"; with both on, key
    // 15 gives "ε".
    const bool upper = capsApplies(index, language) ? shift != caps : shift;
    if (language == 0)
        return (upper ? GreekShifted : GreekKeys).at(index);
    return (upper ? LatinShifted : LatinKeys).at(index);
}

// makeKey() can be called in the initialiser list because it needs only PanClient, which the base
// form has already provided by then.
TKeyboardForm::TKeyboardForm(QWidget *parent)
    : T_ModalForm(parent)
    , PanelDisplay(new QLabel(PanClient))
    , BtnBkSp(makeKey(QStringLiteral("BkSp"), false))
    , BtnEsc(makeKey(QStringLiteral("Esc"), false))
    , BtnEnter(makeKey(QStringLiteral("Enter"), false))
    , BtnCapsLock(makeKey(QStringLiteral("Caps \nLock"), false))
    , BtnShiftLock(makeKey(QStringLiteral("Shift \nLock"), false))
    , BtnLanguage(makeKey(QString(), false))
    , BtnSpace(makeKey(QString(), false))
{
    setObjectName(QStringLiteral("KeyboardForm"));
    setWindowTitle(tr("Πληκτρολόγιο / Touch Screen"));
    // Without a title bar, and with PanBottom hidden below, the Enter and Esc keys of the keyboard
    // itself are what closes the form.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(FormWidth, FormHeight);
    PanBottom->hide();

    PanelDisplay->setObjectName(QStringLiteral("PanelDisplay"));
    PanelDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PanelDisplay->setFrameShape(QFrame::Panel);
    PanelDisplay->setFrameShadow(QFrame::Sunken);
    // Typed text may contain "<" and ">", which a label left to detect the format could take for
    // markup.
    PanelDisplay->setTextFormat(Qt::PlainText);
    PanelDisplay->setMinimumHeight(48);
    QFont displayFont = PanelDisplay->font();
    displayFont.setPointSize(16);
    PanelDisplay->setFont(displayFont);

    BtnBkSp->setObjectName(QStringLiteral("BtnBkSp"));
    BtnEsc->setObjectName(QStringLiteral("BtnEsc"));
    BtnEnter->setObjectName(QStringLiteral("BtnEnter"));
    BtnCapsLock->setObjectName(QStringLiteral("BtnCapsLock"));
    BtnShiftLock->setObjectName(QStringLiteral("BtnShiftLock"));
    BtnLanguage->setObjectName(QStringLiteral("BtnLanguage"));
    BtnSpace->setObjectName(QStringLiteral("BtnSpace"));
    // Tags start at 1 and keys are appended in tag order, so key n sits at index n - 1; the rows
    // built below rely on this.
    for (int tag = 1; tag <= CharacterKeyCount; ++tag) {
        QPushButton *key = makeKey(QString(), true);
        key->setObjectName(QStringLiteral("Key") + QString::number(tag));
        key->setProperty(TagProperty, tag);
        CharacterKeys.append(key);
        connect(key, &QPushButton::clicked, this, [this, key] { characterKeyClicked(key); });
    }

    connect(BtnSpace, &QPushButton::clicked, this, [this] { addText(QStringLiteral(" ")); });
    // Chopping an empty text does nothing. An accented letter is a single character here and goes
    // in one step.
    connect(BtnBkSp, &QPushButton::clicked, this, [this] {
        m_editText.chop(1);
        showText();
    });
    connect(BtnEnter, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnEsc, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BtnCapsLock, &QPushButton::clicked, this, [this] {
        KeyboardLocks().Caps = !KeyboardLocks().Caps;
        updateCaptions();
    });
    // Shift is a lock like Caps: typing a character does not release it, only another press does.
    connect(BtnShiftLock, &QPushButton::clicked, this, [this] {
        KeyboardLocks().Shift = !KeyboardLocks().Shift;
        updateCaptions();
    });
    connect(BtnLanguage, &QPushButton::clicked, this, [this] {
        KeyboardLocks().Language = KeyboardLocks().Language == 0 ? 1 : 0;
        updateCaptions();
    });

    // Both ends are included: keysOf(13, 25) gives the thirteen keys of the second row.
    const auto keysOf = [this](int first, int last) {
        QList<QWidget *> keys;
        for (int tag = first; tag <= last; ++tag)
            keys.append(CharacterKeys.at(tag - 1));
        return keys;
    };
    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    layout->addWidget(PanelDisplay);
    // Rows: grave accent, digits, BkSp / Esc, Q row / Caps, A row, Enter /
    // Shift, Z row, language / Space.
    const QList<QList<QWidget *>> rows = {
        QList<QWidget *>{CharacterKeys.at(46)} + keysOf(1, 12) + QList<QWidget *>{BtnBkSp},
        QList<QWidget *>{BtnEsc} + keysOf(13, 25),
        QList<QWidget *>{BtnCapsLock} + keysOf(26, 36) + QList<QWidget *>{BtnEnter},
        QList<QWidget *>{BtnShiftLock} + keysOf(37, 46) + QList<QWidget *>{BtnLanguage},
    };
    for (const QList<QWidget *> &keys : rows) {
        auto *keyRow = new QHBoxLayout();
        keyRow->setSpacing(3);
        // Having a Tag marks a character key, which gets stretch 2 against 3 for a function key.
        // The first row has thirteen character keys and BkSp, 13 * 2 + 3 = 29 parts, and the
        // second row comes to the same.
        for (QWidget *key : keys)
            keyRow->addWidget(key, key->property(TagProperty).isValid() ? 2 : 3);
        layout->addLayout(keyRow, 1);
    }
    auto *spaceRow = new QHBoxLayout();
    spaceRow->addStretch(2);
    spaceRow->addWidget(BtnSpace, 6);
    spaceRow->addStretch(2);
    layout->addLayout(spaceRow, 1);

    // The character keys and the language key were created without captions and get them here.
    updateCaptions();
    showText();
}

TKeyboardForm::~TKeyboardForm() = default;

// The keys take no focus and are not auto-default, so a tap leaves the focus where it is and a
// hardware Enter does not click one of them.
QPushButton *TKeyboardForm::makeKey(const QString &caption, bool characterKey)
{
    auto *key = new QPushButton(caption, PanClient);
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoDefault(false);
    key->setStyleSheet(characterKey ? CharacterKeyStyle : FunctionKeyStyle);
    key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return key;
}

void TKeyboardForm::SetEditText(const QString &text)
{
    m_editText = text;
    showText();
}

void TKeyboardForm::SetPasswordChar(QChar passwordChar)
{
    // A space is turned into the null character, so both ways of saying "no mask" compare equal
    // and showText() has one case to test.
    const QChar none = passwordChar == u' ' ? QChar() : passwordChar;
    if (none == m_passwordChar)
        return;
    m_passwordChar = none;
    showText();
}

void TKeyboardForm::characterKeyClicked(const QPushButton *key)
{
    QString caption = key->text().trimmed();
    // Undoes the doubling made by updateCaptions(), so the "&" key adds one ampersand.
    caption.replace(QLatin1String("&&"), QLatin1String("&"));
    if (caption.isEmpty())
        caption = QStringLiteral(" ");
    // Accents are typed before their letter: with "΄" at the end of the text, "α" replaces it with
    // "ά" and the length stays the same. With "β", which carries no accent, the mark stays and the
    // letter is appended after it. The test for an empty text has to come first, as back() needs a
    // character.
    if (!m_editText.isEmpty() && caption.size() == 1) {
        const QChar letter = accented(m_editText.back(), caption.front());
        if (!letter.isNull()) {
            m_editText.back() = letter;
            showText();
            return;
        }
    }
    addText(caption);
}

void TKeyboardForm::addText(const QString &text)
{
    m_editText += text;
    showText();
}

void TKeyboardForm::updateCaptions()
{
    const TKeyboardLocks &locks = KeyboardLocks();
    for (QPushButton *key : std::as_const(CharacterKeys)) {
        const QChar c = KeyCharacter(key->property(TagProperty).toInt(), locks.Shift, locks.Caps, locks.Language);
        // A single "&" in a button's text marks a shortcut letter and would not be drawn.
        key->setText(c == u'&' ? QStringLiteral("&&") : QString(c));
    }
    BtnCapsLock->setStyleSheet(locks.Caps ? LockOnStyle : FunctionKeyStyle);
    BtnShiftLock->setStyleSheet(locks.Shift ? LockOnStyle : FunctionKeyStyle);
    BtnLanguage->setText(locks.Language == 0 ? QStringLiteral("ΕΛ") : QStringLiteral("EN"));
}

void TKeyboardForm::showText()
{
    // The mask has one character for each character of the text; m_editText keeps the real one.
    PanelDisplay->setText(m_passwordChar.isNull() ? m_editText : QString(m_editText.size(), m_passwordChar));
}
