/*
 * Builds the small parts from which the set-up form's pages are put together: named input
 * controls, serial port panels, button rows and picker callbacks. The controls are mostly created
 * without a parent, so the page that receives one must put it in a layout or give it a parent to
 * own it. Lists start with no choice, and the form's code later selects entries by position, which
 * makes the order of entries part of the contract. Pickers are returned as functions bound to a
 * parent widget, so a page can open a dialog without knowing which one.
 */
#pragma once

// The small builders of the station set-up form's pages, shared by its layout files.
#include "StationPages.h"

#include "StationSettings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace Cash2FormWidgets {

// A text of the station set-up form, translated in the form's own context.
inline QString Tr(const char *text)
{
    return QCoreApplication::translate("T_Cash2Form", text);
}

// The colour, font and folder pickers a set-up page opens.
inline std::function<QColor(const QColor &initial)> ColorChooser(QWidget *parent)
{
    // A cancelled dialog returns an invalid colour, so the caller has to test isValid before using
    // it.
    return [parent](const QColor &initial) { return QColorDialog::getColor(initial, parent); };
}

inline std::function<bool(QFont &font)> FontChooser(QWidget *parent)
{
    // The font is both the starting choice and the result; it is overwritten only after OK, and
    // the returned flag tells the caller which happened.
    return [parent](QFont &font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        if (ok)
            font = chosen;
        return ok;
    };
}

inline std::function<QString(const QString &current)> FolderChooser(QWidget *parent, const QString &title)
{
    // The result is empty when the user cancels.
    return [parent, title](const QString &current) { return QFileDialog::getExistingDirectory(parent, title, current); };
}

// A group box whose heading is bold while its controls keep the dialog's font.
inline void BoldHeading(QGroupBox *box)
{
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
}

inline QStringList PortNames()
{
    QStringList names;
    // COM n sits at position n - 1, so position 2 is COM3, the port ScaleDefaults selects.
    for (int n = 1; n <= 16; ++n)
        names << QStringLiteral("COM%1").arg(n);
    return names;
}

inline QStringList BaudRates(bool withEmpty)
{
    QStringList rates{QStringLiteral("150"),   QStringLiteral("300"),   QStringLiteral("600"),
                      QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                      QStringLiteral("9600"),  QStringLiteral("19200"), QStringLiteral("38400"),
                      QStringLiteral("57600"), QStringLiteral("115200")};
    // The empty entry goes last so that the rates keep their positions with or without it: 9600 is
    // at 6 either way.
    if (withEmpty)
        rates << QString();
    return rates;
}

inline QComboBox *List(const QStringList &items, const QString &name, QWidget *parent = nullptr)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    // Adding items to an empty combo box selects the first one; -1 undoes that, so an unset list
    // shows nothing instead of a false choice.
    list->setCurrentIndex(-1);
    return list;
}

// The peripheral kinds differ in their parity and stop-bit lists.
enum class TPortStyle { Device, Peripheral };

// A port panel with the five lists named by names (port, baud, parity, data, stop).
inline TPortControls MakePort(const QString &heading, const QStringList &names, TPortStyle style, bool emptyBaud)
{
    // names must hold at least five entries in the order given above, since each is read with
    // at(). The first also names the panel: a port list called X sits in XPanel.
    TPortControls port;
    auto *panel = new QGroupBox(heading);
    panel->setObjectName(names.at(0) + QStringLiteral("Panel"));
    BoldHeading(panel);
    port.Panel = panel;
    const bool device = style == TPortStyle::Device;
    port.Port = List(PortNames(), names.at(0));
    port.Baud = List(BaudRates(emptyBaud), names.at(1));
    QStringList parity{QStringLiteral("No Parity"), QStringLiteral("Odd Parity"), QStringLiteral("Even Parity")};
    // Mark and Space are added after the three common entries, so No, Odd and Even keep positions
    // 0 to 2 in both styles.
    if (device)
        parity << QStringLiteral("Mark Parity") << QStringLiteral("Space Parity");
    port.Parity = List(parity, names.at(2));
    port.Data = List({QStringLiteral("7 bits"), QStringLiteral("8 bits")}, names.at(3));
    // In both styles the position equals the number of stop bits, so 1 selects one stop bit; the
    // peripheral style has an extra empty entry at 3.
    port.Stop = List(device ? QStringList{QStringLiteral("0 Stop Bit"), QStringLiteral("1 Stop Bit"),
                                          QStringLiteral("2 Stop Bits")}
                            : QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QString()},
                     names.at(4));
    auto *layout = new QFormLayout(panel);
    // The macro only marks the texts for translation; they are translated in the loop below.
    // Labels and lists are paired by position, so both must keep the same order.
    const QStringList labels{QT_TRANSLATE_NOOP("T_Cash2Form", "Θύρα"), QT_TRANSLATE_NOOP("T_Cash2Form", "Baud Rate"),
                             QT_TRANSLATE_NOOP("T_Cash2Form", "Parity"), QT_TRANSLATE_NOOP("T_Cash2Form", "Data Bits"),
                             QT_TRANSLATE_NOOP("T_Cash2Form", "Stop Bits")};
    const QList<QComboBox *> lists{port.Port, port.Baud, port.Parity, port.Data, port.Stop};
    for (int i = 0; i < lists.size(); ++i) {
        auto *label = new QLabel(QCoreApplication::translate("T_Cash2Form", labels.at(i).toUtf8().constData()));
        layout->addRow(label, lists.at(i));
    }
    return port;
}

inline QSpinBox *Spin(const QString &name, int minimum, int maximum, int value = 0)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(name);
    // The range comes first because setValue clamps to it: under the default 0 to 99 a value of
    // 800 would become 99.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

inline QLineEdit *Edit(const QString &name, bool secret = false)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

inline QCheckBox *Check(const QString &caption, const QString &name)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

inline QPushButton *Button(const QString &caption, const QString &name)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

// A row of buttons at the foot of a page, left-aligned.
inline void ButtonRow(QVBoxLayout *layout, std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    for (QWidget *button : buttons)
        row->addWidget(button);
    // The stretch takes up the spare width; without it the buttons would spread across the page.
    row->addStretch(1);
    layout->addLayout(row);
}

// The size of a monitor of this computer by its place; the last when there are fewer.
inline QSize MonitorSize(int place)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QSize();
    // place counts from 0 and must not be negative. With two monitors, place 5 gives min(5, 1) =
    // 1, the second one; with none, the size returned above is invalid.
    return screens.at(qMin(place, int(screens.size()) - 1))->geometry().size();
}

} // namespace Cash2FormWidgets
