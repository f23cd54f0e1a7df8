/*
 * Sorts a QVariant by the type it stores, not by what it could convert to, so the text "12" is no
 * number.
 */
#include "variantkind.h"

#include <QVariant>

bool IsIntegerVariant(const QVariant &value)
{
    // Bool and Char are not listed and give false.
    switch (value.typeId()) {
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool IsNumberVariant(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Float || IsIntegerVariant(value);
}
