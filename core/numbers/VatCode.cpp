#include "VatCode.h"

namespace {

int offsetIn(QChar code, char16_t first)
{
    const int offset = code.unicode() - first;
    return offset >= 0 && offset < 8 ? offset + 1 : 0;
}

} // namespace

int VatCodeToIndex(QChar code)
{
    // Greek Α..Θ and α..θ are the code page 1253 bytes 0xC1..0xC8 and 0xE1..0xE8.
    for (const char16_t first : {u'1', u'A', u'a', u'\u0391', u'\u03B1'}) {
        if (const int index = offsetIn(code, first))
            return index;
    }
    return 0;
}

bool IsAcceptedVatCode(const QString &code)
{
    return code.isEmpty() || VatCodeToIndex(code.at(0)) != 0;
}
