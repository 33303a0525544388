#pragma once
// The stake projects' files of the profile and cross-section family, as the
// coordinate page reads and writes them:
//   ".dcfx", ".opex"  tagged lines "POLE", "L", "R" and curve lines "T"/"P"
//                     (read and written; tab-separated, so an empty cell
//                     keeps its place);
//   ".dpf", ".ope"    stake count, stake lines, curve count, curve lines;
//   ".dcf"            cross-section heights, by the shapes of its lines;
//   ".ntd"            NOVA sections ("POLE", "TARGETL", "TARGETR").
// The older compressed copies of ".dpf", ".dcf" and ".ope" are recognised by
// their first line and refused with a message (their format cannot be read).
//
// A reader that fails raises platform::Failure "Có lỗi trong khi mở tệp tin:
// "<file>"" (the refusal of a compressed copy keeps its own text) and leaves
// the grids and both lists as they were; a number beyond what its field holds
// (a stake count past any int, a curve angle's degrees outside 0..360, minutes
// outside 0..59, seconds outside 0..60) adds a second line naming the line,
// the field and the text. A reader returns the number of
// curve lines that lacked fields (those fields count as 0 for that line
// alone). A missing file is no error: nothing happens.

#include "coordinates/stake_list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace coordinates {

// ".dcfx" and ".opex". The layout by the kind and the extension (".opex" or
// the both-side kind: 11 columns).
int LoadFileTDTN(TStakeGrids& page, const QString& file);
// Writes the rows with a stake name as "POLE" lines, each cross-section
// stake's entries as "L" and "R" lines after it, and the curve list as "T"
// and "P" lines at the end. Through a temporary file; a failure raises
// "Có lỗi trong khi ghi tệp tin: "<file>"" and keeps the old file.
void SaveFileTDTN(TStakeGrids& page, const QString& file);
// The lines SaveFileTDTN writes.
QStringList StakeFileLines(TStakeGrids& page, const QString& file);
// The bytes SaveFileTDTN writes: the lines, each ended by CR LF, in the
// encoding the page was read in. A failure raises the write message.
QByteArray StakeFileBytes(TStakeGrids& page, const QString& file);

// ".dpf" and ".ope" stake tables.
int LoadFilePDF(TStakeGrids& page, const QString& file);
// A ".dpf" or ".dcf" with its partner of the same base name, when there is one.
int LoadFileTDTold(TStakeGrids& page, const QString& file);
// ".dcf" cross sections into the records of the stakes of the same name.
void LoadFileDCF(TStakeGrids& page, const QString& file);
// NOVA ".ntd".
void LoadFileNTD(TStakeGrids& page, const QString& file);

// Any stake file by its extension (".dcfx", ".opex", ".dpf", ".dcf", ".ope",
// ".ntd"); another extension is refused with the page's text.
int LoadStakeFile(TStakeGrids& page, const QString& file);

// The compressed older copies: false for a plain file; a compressed one is
// refused (platform::Failure naming it). For a ".dcf" the copy is its
// ".dpf" partner.
bool LoadFileNenDPFDCF(TStakeGrids& page, const QString& file);
bool LoadFileNenOPE(TStakeGrids& page, const QString& file);

QString stakeReadFailureText(const QString& file);  // "Có lỗi trong khi mở tệp tin: "…""
QString stakeWriteFailureText(const QString& file); // "Có lỗi trong khi ghi tệp tin: "…""
// "Có n dòng đường cong thiếu số liệu ..." for a read that counted some.
QString missingCurveFieldsText(int lines, const QString& file);

} // namespace coordinates
