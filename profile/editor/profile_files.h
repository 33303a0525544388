#pragma once
// The profile page's own file family, read into and written from a
// ProfileDocument:
//   ".dcfx"          heights: "POLE" stake lines, "L"/"R" section points,
//                    "T"/"P" curve lines, and the line "KIEUKC" with the
//                    distance kind of the section points (0 individual, 1
//                    cumulative), which older readers pass over
//   ".dcx1".."dcx6"  measured data in layout 1 to 6, the same line kinds
//   ".dpf"           3.22 profile table: stake count, stake lines, curve
//                    count, curve lines
//   ".dcf"           3.22 height table: per stake with a section its name,
//                    the left count and points, the right count and points
//                    (older files: name, left points, an empty line, right
//                    points)
//   ".AddC"          curve lines only, read when a ".dcfx"/".dcx" has none
// Fields are written with one tab between them. A line that holds a tab is
// read by its tabs (empty fields and blanks in a field survive), any other
// line by the column rule; a name that would not read back whole gets a
// trailing tab. Files are written in the encoding the document was read in
// (the legacy code page for a new one, UTF-8 with a mark when it cannot hold
// the text), to a temporary file renamed over the target.
//
// Readers expect a fresh document (NewDocumentLike) and return whether the
// file was there; what they find wrong they collect in ReadFaults, shown once
// when the read is over. Writers raise platform::Failure when the file cannot
// be written.

#include "profile/editor/profile_document.h"

#include "common/a_string_list.h"

namespace profile {

// ---- ".dcfx"
void SaveFileTDTN(ProfileDocument& d, const QString& fileName);
bool LoadFileTDTN(ProfileDocument& d, const QString& fileName, ReadFaults* faults);

// ---- ".dcx1".."dcx6": `Ik` the layout number 1..6; the written name is
// fileName's base + ".dcx" + Ik.
void SaveFileDCXX(ProfileDocument& d, const QString& fileName, int Ik);
bool LoadFileDCXX(ProfileDocument& d, const QString& fileName, int Ik, ReadFaults* faults);

// ---- ".dpf" and ".dcf"
// `Ik` 1: the drawing height `Hdt` and offset 0 are written.
void SaveFileDPF(ProfileDocument& d, const QString& fileName, int Ik = 0);
// The lines SaveFileDPF writes; none when the profile grid is empty (nothing
// is written then).
aStringList DPFFileLines(const ProfileDocument& d, int Ik = 0);
void SaveFileDCF(ProfileDocument& d, const QString& fileName, int decimals = 2);
bool LoadFilePDF(ProfileDocument& d, const QString& fileName, ReadFaults* faults);
bool LoadFileDCF(ProfileDocument& d, const QString& fileName, ReadFaults* faults);
// Opens the pair from either name: the ".dpf", then the ".dcf" beside it.
bool LoadFileTDTNDCF_OLD(ProfileDocument& d, const QString& fileName, ReadFaults* faults);
// 1 when every side's stored distances after its first never decrease.
int GetKieuKC(ProfileDocument& d);
// The prefix followed by the name without its first character ("D", "P12"
// gives "D12"); empty for a name of one character or none.
QString GetTenDinh(const QString& prefix, const QString& name);

// ---- ".dc1".."dc6" (3.22 measured): the sections of the ".dpf" beside them.
// Reads the ".dpf" of the same name first; false (nothing read) when either
// file is missing. Faults carry the re-read code 71.
bool LoadFileDCX(ProfileDocument& d, const QString& fileName, ReadFaults* faults);
// Writes fileName's base + ".dc" + Ik (the ".dpf" is the caller's).
void SaveFileDCX(ProfileDocument& d, const QString& fileName, int Ik);

// ---- Compressed documents of the older version (".dpf", ".dc1".."dc6",
// levelling ".prn"): the first line is the archive signature. Their format is
// not read; they are refused with a message naming the file, never read as text.
bool IsCompressedDocument(const QString& fileName);
QString CompressedDocumentText(const QString& fileName);
// platform::Failure(CompressedDocumentText) for a compressed document.
void RefuseCompressed(const QString& fileName);

// The measured layout number of an extension (".DC3", ".dcx5"), 0 when none.
int LayoutOfExtension(const QString& extension);

} // namespace profile
