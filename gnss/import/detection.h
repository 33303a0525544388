#pragma once
// Which GNSS office package wrote the reports of a folder, from the heading
// lines each package writes, and what the compiler form shows for it. The
// detection only reads; the form applies the result.

#include "gnss/import/report_files.h"

#include <QString>
#include <QStringList>

namespace gnss_import {

struct TDetection {
    QString tag;          // PMBientap: "TBC" ... "SOUTH"; empty when none
    QString Efolder;      // the report folder
    QString EFileKQ;      // the report to write
    QString FileName;     // the one report of GPSV, COMPS and SOUTH
    QStringList combo;    // files for FnameCbB, in order; the last is selected
    bool showCombo = false;  // FnameCbB in place of Efolder
    bool shiftBoxes = false; // CheckBoxCado and CheckBoxSXcado shown
    QString hint;         // title item 0
    QString caption;      // title item 1
    QString folderLabel() const; // sLabel3
};

// The tag a trimmed line identifies, tests 1 to 9 in order; `lineCount` is
// the file's line count (the Hi-Target title counts only in a file of more
// than 50 lines). Empty when the line identifies nothing.
QString IdentifyLine(const QString& trimmed, int lineCount);

// DetectReportPackage: scans the tree of `folder` (files taken from `files`,
// which is over that folder).
TDetection DetectReportPackage(const QString& folder, TReportFiles& files);
TDetection DetectReportPackage(const QString& folder);

// GetLoaiPMFile: the package of one opened or dropped file; `ext` is its
// upper-cased extension with the dot (".TXT", ".HTM", ".HTML").
TDetection GetLoaiPMFile(const QString& fileName, const QString& ext);

// True when some line of the file identifies a package (what may be deleted
// as a package report).
bool IsPackageReport(const QString& path);

// The caption the form shows when nothing was recognised.
inline const QString kNoPackageCaption = QStringLiteral("BIÊN TẬP BÌNH SAI GNSS");

} // namespace gnss_import
