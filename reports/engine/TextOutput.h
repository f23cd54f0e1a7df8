#pragma once

#include "ReportPage.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <functional>

// A text in lines of at most width characters, broken between words where it can.
QStringList WrapText(const QString &text, int width);

// The lines of a text page (measured in characters and lines): every cell at its
// column, cut or wrapped to its width and aligned in it; rules as "-".
QStringList TextPageLines(const TReportPage &page);

// The bytes of a text in a text printer's code page: 0 "928" the program's own
// (1253) bytes, 1 "437" the DOS Greek alphabet, 2 "851" the alphabet of 851.
QByteArray TextPrinterBytes(const QString &text, int codePageIndex);

// What a text job is made of besides its pages.
struct TTextJobOptions
{
    std::array<QByteArray, 20> Escapes;
    int CodePageIndex = 0;
    bool Condensed = false;
    bool Elite = false;
    int Copies = 1;
};

// The job: reset, report start, pica or elite, condensed; every page between page
// start and page finish with a form feed; condensed off and report finish; all of
// it copies times.
QByteArray TextJob(const QList<TReportPage> &pages, const TTextJobOptions &options);

// Shows the text of a report in a window with a fixed-pitch font; tests replace it.
using TTextPreview = std::function<void(const QString &text, const QString &title)>;
TTextPreview &TextPreviewShower();
void ShowTextPreview(const QString &text, const QString &title);
