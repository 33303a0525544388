#pragma once
// Point names, file names and small text helpers. Stateless; none shows a
// message. Path helpers take "/" and "\" alike as folder separators; "." is
// the only extension mark. A digit is "0" to "9".

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

class aStringList;

// ---- Point names.

// The first run of digits increased by one, keeping its width ("P09" ->
// "P10", "A009" -> "A010", "TC-12A" -> "TC-13A", "K 5 b" -> "K 6b"); from
// 10000 on without leading zeros. A name without digits comes back trimmed.
QString NextPointName(QStringView name);
// Decreased by one ("P010" -> "P09", "P0100" -> "P099", "P1000" -> "P999").
// A run of value 0 has no predecessor: the name comes back trimmed, unchanged.
QString PrevPointName(QStringView name);
// The value of the first run of digits; -9999 without digits, or when the run
// does not fit 32 bits.
int PointNameNumber(QStringView name);

// ---- File-name pieces (plain text).

// Before the first "."; the whole text without one.
QString TextBeforeFirstDot(QStringView text);
// From the last "." on ("a.b.txt" -> ".txt"); empty without one.
QString TextAfterLastDot(QStringView text);
// Before the last "." wherever it stands, also inside a folder name (for
// plain texts; use ReplaceFileExt for paths). Empty when the "." is first.
QString StripFileExt(QStringView text);
// The file name without folder and last extension ("C:\Data\file.tar.gz" ->
// "file.tar", "C:\Data.old\file" -> "file"); blank text gives empty text.
QString ExtractBaseName(QStringView path);
// After the last "\" or "/"; the whole text without one.
QString FileNameOfPath(QStringView path);

// ---- Paths of result and side files. Only the file-name part's extension
// is touched; a "." in a folder name is never cut at.

// The path without the extension of its file name ("C:\ban.ve\khung" stays).
QString StripPathExt(QStringView path);
// The path with its file name's extension replaced by `ext` (".64", "ini";
// the dot is added when missing); an empty `ext` removes it.
QString ReplaceFileExt(QStringView path, QStringView ext);
// The extension of the file name, dot included, or empty.
QString PathExt(QStringView path);

// ---- Files and folders.

// Size of the first entry that matches `fileName` (wildcards in the name part
// allowed; a folder gives 0); -1 when nothing matches.
int64_t FileSizeByName(const QString& fileName);
// Appends the full names of the files matching `mask` in `folder` and its
// subfolders (a folder's own files first, depth first; folders whose name
// begins with "." are passed over). Case-insensitive wildcards.
void FindFilesRecursive(QStringList& list, const QString& folder, const QString& mask);
// Deletes a folder with its content, or a file. Refuses an empty path, the
// root, the home folder and its parents; false when refused or not all could
// be deleted.
bool DeleteFolderSilently(const QString& path);
// True when the folder exists and holds nothing.
bool IsFolderEmpty(const QString& folder);

// ---- Picture sizes (for overlay pictures written into map files).

// 1 for ".BMP", 2 for ".JPG" or ".JPEG", 0 otherwise (any letter case).
int ImageKindOfFile(const QString& fileName);
// True when the size of a .bmp, .jpg or .jpeg file was read. A bitmap with
// the 12-byte core header gives false.
bool GetImageSize(const QString& fileName, uint16_t* width, uint16_t* height);
// PNG: the low halves of the header's width and height. A file that cannot be
// read or is no PNG leaves both unchanged and gives false.
bool GetPngSize(const QString& fileName, uint16_t* width, uint16_t* height);
// GIF: the size of the first image; 0 and 0 when none is found.
void GetGifSize(const QString& fileName, uint16_t* width, uint16_t* height);

// ---- Line files in UTF-16.

// Appends the lines of a UTF-16 LE file; a missing file changes nothing.
void AppendUnicodeFile(aStringList& list, const QString& fileName);
// Writes lines fromLine to the end as UTF-16 LE with byte-order mark, only
// when 0 < fromLine < Count - 1. A write failure raises platform::Failure.
void SaveTailLinesUnicode(const aStringList& list, int fromLine, const QString& fileName);

// ---- Texts.

// The content of '<![CDATA[...]]>' or '![CDATA[...]]' (blanks inside kept);
// any other text unchanged.
QString StripCData(QStringView text);
// Trimmed, with every Vietnamese letter replaced by its plain Latin letter
// (" Điểm Ỏ " -> "Diem O"); other accented letters stay.
QString RemoveVietnameseMarks(QStringView text);
// Every Vietnamese letter replaced by its TCVN3 (VN3) code, 161..254; a
// capital with a tone mark takes the code of its small letter.
QString UnicodeToTcvn3(QStringView text);
bool CharInString(QChar ch, QStringView text);
// "0007"; 1000 and above in full.
QString ZeroPad4(int n);
// Trimmed text padded with blanks, or cut, to `width`; empty for width <= 0.
QString PadToWidth(QStringView text, int width);
// Characters after the last "."; 0 without one.
int DecimalPlaces(QStringView text);
// a..z to A..Z; every other character unchanged.
QString AsciiUpper(QStringView text);
