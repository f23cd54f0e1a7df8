#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// One journal article line of the export (the memory table dstGlMDS). An amount
// that was never set stays empty, and the text files write it as an empty text.
struct TGlArticleLine
{
    QString GTM_TRCODE;
    QString GTM_GLCODE;
    QString GTM_COMMENT;
    QDate GTM_DATE;
    QString GTM_DOC;
    QString GTM_TYPE;
    QString GTM_KEPYO;
    std::optional<double> DEBIT;
    std::optional<double> CREDIT;
    QString GTM_GGLCODE;
    std::optional<double> NETVAULE;
    std::optional<double> VATVALUE;
    std::optional<double> ALLALUE;
    std::optional<qint64> id;
    std::optional<double> ISVALUE;
    QString CRD_FLAG;
    QString CASH_FISC_NO;
    QString ACC_CODE;
};

// One trading party of the export (the memory table CustomerMDS).
struct TGlCustomer
{
    QString CODE, NAME, AFM, CODE2, KEPYO, YPOXR, ADDRESS, CITY, ZIP, PHONE, FAX;
};

// The export's file types, numbered as the window's combo box item index + 1.
enum class TGlFileType : int {
    Kef = 1,
    Atlantis = 2,
    Ascii = 3,
    EpsilonB = 4,
    EpsilonC = 5,
    EpsilonXml = 6,
};

// True for the types whose articles follow category C' (5 and 6).
inline bool IsCategoryC(TGlFileType type)
{
    return type == TGlFileType::EpsilonC || type == TGlFileType::EpsilonXml;
}

// True for the types that collect the trading parties (4, 5 and 6).
inline bool CollectsParties(TGlFileType type)
{
    return static_cast<int>(type) >= 4;
}

// True when a transaction code is what the files take: an integer, blanks around it
// allowed.
inline bool IsGlTransactionCode(const QString &code)
{
    bool ok = false;
    code.trimmed().toInt(&ok);
    return ok;
}

// A query row of the builder: column values by name (upper case). A missing
// column reads as Null.
class TGlRow
{
public:
    TGlRow() = default;
    explicit TGlRow(QVariantHash values) : m_values(std::move(values)) {}
    QVariant value(const QString &name) const { return m_values.value(name); }
    QString text(const QString &name) const { return m_values.value(name).toString().trimmed(); }
    double number(const QString &name) const { return m_values.value(name).toDouble(); }
    qint64 integer(const QString &name) const { return m_values.value(name).toLongLong(); }
    void set(const QString &name, const QVariant &value) { m_values.insert(name, value); }
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QVariantHash m_values;
};

using TGlRows = std::vector<TGlRow>;
