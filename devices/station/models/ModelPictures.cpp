/*
 * Keeps the labels that stand for device models in a dialog, and reads and writes single bytes of
 * a configuration string. Labels are added once, hidden, and Show then makes at most one of them
 * visible by model code. The byte functions hold no state and work on the caller's string; Store
 * builds on At and Extend, so a short string reads as if padded with zeros.
 */
#include "ModelPictures.h"

#include <QByteArray>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QWidget>

QLabel *TModelPictures::Add(const QString &name, std::initializer_list<int> codes)
{
    auto *label = new QLabel(m_panel);
    label->setObjectName(name);
    // Without the maker's artwork the picture names its family.
    QString family = name;
    if (family.startsWith(QStringLiteral("Image")) && family.size() > 5)
        family = family.mid(5);
    else if (family.endsWith(QStringLiteral("Img")))
        family.chop(3);
    label->setText(family);
    label->setFrameShape(QFrame::Panel);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(120, 40);
    label->hide();
    if (m_panel->layout())
        m_panel->layout()->addWidget(label);
    m_pictures.append({label, QList<int>(codes)});
    return label;
}

bool TModelPictures::Show(int modelCode)
{
    bool shown = false;
    for (const TPicture &picture : std::as_const(m_pictures)) {
        // The first label whose codes hold modelCode wins. setVisible runs on every label, so one
        // shown by an earlier call is hidden again.
        const bool fits = !shown && picture.Codes.contains(modelCode);
        picture.Label->setVisible(fits);
        shown = shown || fits;
    }
    return shown;
}

QLabel *TModelPictures::Find(const QString &name) const
{
    for (const TPicture &picture : m_pictures) {
        if (picture.Label->objectName() == name)
            return picture.Label;
    }
    return nullptr;
}

namespace ModelBytes {

void Extend(QByteArray &params, int length)
{
    if (params.size() < length)
        params.append(QByteArray(length - params.size(), '\0'));
}

quint8 At(const QByteArray &params, int position)
{
    return position >= 0 && position < params.size() ? quint8(params.at(position)) : 0;
}

bool Store(QByteArray &params, std::initializer_list<TByte> bytes, bool store)
{
    // Compared before the write, so the result is the same with store on or off: {1, 1} against a
    // one-byte string finds 0 at position 1 and differs.
    bool differs = false;
    for (const TByte &byte : bytes)
        differs = differs || At(params, byte.Position) != byte.Value;
    if (store) {
        for (const TByte &byte : bytes) {
            Extend(params, byte.Position + 1);
            params[byte.Position] = char(byte.Value);
        }
    }
    return differs;
}

} // namespace ModelBytes
