#pragma once

#include <core/formula/FormulaEvaluator.h>

#include <QByteArray>
#include <QString>

// Text of a transfer file by the code-page id of its import definition (CPID):
// 1 from 737 (DOS Greek), 2 and 3 from 869 (DOS Greek 2), any other value as
// 1253. The import reads each line through it, the definition window its preview.
QString DecodeTransferText(const QByteArray &bytes, int codePageId);

// The data references of an import definition's field formulas on one line of
// a transfer file: the record function and every kind-0 reference read the line
// (cut to a formula text's 255 characters), any other reference an empty text.
FormulaReferenceCallback TransferLineReference(const QString &line);
