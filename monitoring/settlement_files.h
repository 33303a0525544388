#pragma once
// The settlement data files and the cycle folders.
//
// Benchmark kind (".dca" as entered, ".lun" as settlements in mm, ".sl"):
//   line 1 the project name; optionally a line of two whole numbers (skipped);
//   the date line (a tab and "dd/mm/yyyy" per cycle); then one line per
//   benchmark: the name and a value per cycle (heights in m of cycles 1..n,
//   or settlements in mm of cycles 2..n). 99999999 stands for no value.
// Axis kind: blocks opened by an axis title line ("Trục 1"), each point a
//   line of name, settlement (mm) and distance (m).
// Written as UTF-8 with a byte-order mark and CR LF.
//
// A cycle folder holds the "CK_n.hh" files the levelling adjustment writes:
// line 1 the project, line 2 the date, then "name<TAB>height" lines (or
// number, name, height; after a "SỐ..." heading line the data start at line 4).

#include "monitoring/settlement_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace monitoring {

// What a reading met that the user should see: the date error texts.
struct ReadNotes {
    QStringList dateErrors;
};

// Fills the document from the text of a settlement file (the grids are
// emptied first). Never fails: what cannot be read is left out.
void ReadSettlementText(SettlementDocument& d, const QString& text, ReadNotes* notes = nullptr);
// Reads the file; false with the reason when it cannot be read.
bool ReadSettlementFile(SettlementDocument& d, const QString& path, ReadNotes* notes = nullptr,
                        QString* error = nullptr);

// The lines Save writes for `fileName` (its extension chooses the layout:
// ".lun" settlements, anything else the ".dca" layout). Raises
// platform::Failure (and marks the cell) on a height that is not a number.
QStringList SettlementSaveLines(SettlementDocument& d, const QString& fileName);
// The bytes Save writes: those lines in UTF-8 with a byte-order mark, each
// ended by CR LF. Raises platform::Failure as SettlementSaveLines does.
QByteArray SettlementSaveBytes(SettlementDocument& d, const QString& fileName);
// Writes the document to `fileName`; false with the reason on failure.
bool WriteSettlementFile(SettlementDocument& d, const QString& fileName, QString* error = nullptr);

// One cycle height file as read.
struct CycleFile {
    QString path;
    QString project;
    QString dateText;
    double date = kNoDate;
    QStringList names;     // upper-cased (ASCII letters)
    QStringList heights;   // as written
};
CycleFile ParseCycleFile(const QString& text);
// Reads every "*.hh" under `folder` (subfolders too) into the grids, in date
// order; the document name becomes folder + "/DocaoLun". False when no file
// was found (the document is then untouched).
bool ReadCycleFolder(SettlementDocument& d, const QString& folder, ReadNotes* notes = nullptr);

} // namespace monitoring
