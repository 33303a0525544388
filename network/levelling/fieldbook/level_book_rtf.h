#pragma once
// The levelling field book as RTF: the full book (a heading block and a
// table of four rows per set-up for every section, A4 portrait, page breaks
// counted in lines) and the two short books (one table of three rows per
// set-up for the whole network).

#include "network/levelling/fieldbook/level_book.h"
#include "platform/report/rtf_document.h"

namespace fieldbook {

// A section of a short book.
struct Ttrido {
    QString ten1, ten2;
    int tongdh = 0;
    SectionSetups setups; // empty (n of 0) for a section too short to simulate
};

extern const QString kTooShortSection;

void DauSodoRTF(platform::report::ReportDocument& sl);
// The heading block of section i (from 1); `ndong` the line count that
// decides the page breaks (a break when it reaches 70 past section 1, then 0).
void DaudoanRTF(platform::report::ReportDocument& sl, int i, const QString& from, const QString& to, int& ndong);
// One section's table and totals. `sec` is taken by value: the odd-total
// fix stays in the book.
void BangdoanRTF(platform::report::ReportDocument& sl, SectionSetups sec, const LevelBookSettings& s);
void BangchigiuaRTF(platform::report::ReportDocument& sl, const std::vector<Ttrido>& list, const LevelBookSettings& s);
void BangKCchigiuaRTF(platform::report::ReportDocument& sl, const std::vector<Ttrido>& list);
void DuoiSodoRTF(platform::report::ReportDocument& sl);

// The staff label of a row carrying constant K ("K1", "K2" or nothing).
QString staffLabel(int K, bool back, const LevelBookSettings& s);
// The mean height difference as the full book writes it.
QString meanText(int value, int page);

// The whole book of the sections, simulated in order with a fresh state.
platform::report::ReportDocument levelBook(const std::vector<LevelSection>& sections, const LevelBookSettings& s,
                                           BookRandom& random);

} // namespace fieldbook
