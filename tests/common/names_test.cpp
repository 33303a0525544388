/*
 * Checks the helpers for point names, file names, Vietnamese text, picture sizes, folders and
 * UTF-16 line files. Most tests compare results with tables written out by hand, while the two on
 * Vietnamese letters build the whole alphabet and compare with the output of iconv and Python,
 * which must be installed. The file tests work in temporary folders, and the picture test reads
 * fixtures. What a helper does on failure differs from one to the next (false, -1, zero sizes, no
 * change or a thrown Failure), and the tests pin this down.
 */
#include "common/a_string_list.h"
#include "common/names.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Names, PointNamesStepUpAndDown)
{
    struct Case {
        QString name, next;
    };
    // Stepping up keeps leading zeros, but a number that gains a digit takes the place of one:
    // "A009" gives "A010". "P009999" is the exception, losing both zeros. The number may stand
    // inside the name, as in "TC-12A"; a name without one comes back trimmed.
    const Case next[] = {{"P9", "P10"},        {"P09", "P10"},         {"A009", "A010"},   {"P00001", "P00002"},
                         {"12", "13"},         {"TC-12A", "TC-13A"},   {"K 5 b", "K 6b"},  {"P9999", "P10000"},
                         {"P009999", "P10000"}, {"CP", "CP"},           {" CP ", "CP"},
                         // Runs too long for a number still step, as text.
                         {"GPS12345678901", "GPS12345678902"}, {"X99999999999", "X100000000000"}};
    for (const Case& c : next)
        EXPECT_EQ(NextPointName(c.name), c.next) << c.name.toStdString();
    // Here the field next holds the name expected before. A lost digit is not made up with a zero:
    // "P010" gives "P09", not "P009". At zero the name stays as it is.
    const Case prev[] = {{"P10", "P9"},   {"P010", "P09"}, {"P0100", "P099"}, {"P1000", "P999"},
                         {"P11", "P10"},  {"P002", "P001"}, {"P00", "P00"},   {" P0 ", "P0"},
                         {"GPS12345678900", "GPS12345678899"}};
    for (const Case& c : prev)
        EXPECT_EQ(PrevPointName(c.name), c.next) << c.name.toStdString();
    EXPECT_EQ(PointNameNumber(u"P012B"), 12);
    // -9999 stands for "no usable number": either there are no digits, or their value does not fit
    // a 32-bit integer, although such names can still be stepped.
    EXPECT_EQ(PointNameNumber(u"CP"), -9999);
    EXPECT_EQ(PointNameNumber(u"P12345678901"), -9999);
}

TEST(Names, FileNamePieces)
{
    struct Case {
        QString got, expected;
    };
    // StripFileExt cuts at the last dot even inside a folder name, while StripPathExt, PathExt and
    // ReplaceFileExt look at the file name alone. ReplaceFileExt takes the new extension with or
    // without its dot, and treats ".hidden" as a name without an extension, so it appends. Both
    // kinds of slash separate folders.
    const Case cases[] = {
        {StripFileExt(u"C:\\a.b\\file"), "C:\\a"}, // plain text: cut at the last dot wherever it is
        {StripFileExt(u".x"), ""},
        {StripFileExt(u"abc"), "abc"},
        {ExtractBaseName(u"C:\\Data\\file.tar.gz"), "file.tar"},
        {ExtractBaseName(u"C:\\Data.old\\file"), "file"},
        {ExtractBaseName(u"/home/u/Data.old/file"), "file"},
        {ExtractBaseName(u"file"), "file"},
        {ExtractBaseName(u"   "), ""},
        {TextAfterLastDot(u"a.b.txt"), ".txt"},
        {TextAfterLastDot(u"abc"), ""},
        {TextBeforeFirstDot(u"a.b.txt"), "a"},
        {FileNameOfPath(u"C:\\x\\y.mb"), "y.mb"},
        {FileNameOfPath(u"/x/y.mb"), "y.mb"},
        // Side and result files: only the file name's extension is replaced.
        {ReplaceFileExt(u"C:\\ban.ve\\khung", u".64"), "C:\\ban.ve\\khung.64"},
        {ReplaceFileExt(u"/data/ban.ve/khung.dwg", u".64"), "/data/ban.ve/khung.64"},
        {ReplaceFileExt(u"/data/luoi.mb", u"ini"), "/data/luoi.ini"},
        {ReplaceFileExt(u"/data/a.b/.hidden", u".x"), "/data/a.b/.hidden.x"},
        {StripPathExt(u"/data/a.b/c"), "/data/a.b/c"},
        {StripPathExt(u"/data/a.b/c.tar.gz"), "/data/a.b/c.tar"},
        {PathExt(u"C:\\a.b\\file"), ""},
        {PathExt(u"x.DXF"), ".DXF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Names, TextHelpers)
{
    EXPECT_EQ(DecimalPlaces(u"12.345"), 3);
    EXPECT_EQ(DecimalPlaces(u"12."), 0);
    EXPECT_EQ(DecimalPlaces(u"12"), 0);
    // The text is trimmed before it is padded, and cut when it is too long, so the result has
    // exactly the width asked for.
    EXPECT_EQ(PadToWidth(u" ab ", 4), "ab  ");
    EXPECT_EQ(PadToWidth(u"abcdef", 3), "abc");
    EXPECT_EQ(PadToWidth(u"abc", 0), "");
    EXPECT_EQ(ZeroPad4(7), "0007");
    EXPECT_EQ(ZeroPad4(12345), "12345");
    // Only a to z change; the accented letters stay small.
    EXPECT_EQ(AsciiUpper(u"điểm abc"), QString::fromUtf8("đIểM ABC"));
    EXPECT_TRUE(CharInString(QChar('b'), u"abc"));
    EXPECT_FALSE(CharInString(QChar('z'), u"abc"));

    EXPECT_EQ(StripCData(u"<![CDATA[P12]]>"), "P12");
    EXPECT_EQ(StripCData(u"![CDATA[P12]]"), "P12");
    EXPECT_EQ(StripCData(u"<![CDATA[Point 12]]>"), "Point 12"); // blanks inside are kept
    // Without the closing brackets the text is returned whole, opening marker included.
    EXPECT_EQ(StripCData(u"<![CDATA[P12"), "<![CDATA[P12");
    EXPECT_EQ(StripCData(u"P12"), "P12");

    EXPECT_EQ(RemoveVietnameseMarks(u" Điểm Ỏ "), "Diem O");
    // Only Vietnamese letters are folded; accents of other languages stay.
    EXPECT_EQ(RemoveVietnameseMarks(u"Äñ ờ"), "Äñ o");
    EXPECT_EQ(RemoveVietnameseMarks(QString::fromUtf16(u"Mo\u0302\u0301c")), "Moc"); // decomposed, as from windows-1258
    EXPECT_EQ(UnicodeToTcvn3(u"á"), QString(QChar(184)));
    // Á shares the code of á, so the case of a toned capital is lost, whereas Ă has a code of its
    // own.
    EXPECT_EQ(UnicodeToTcvn3(u"Á"), QString(QChar(184)));
    EXPECT_EQ(UnicodeToTcvn3(u"Ă"), QString(QChar(161)));
    EXPECT_EQ(UnicodeToTcvn3(u"A"), "A");
}

namespace {

// Builds 12 vowels × 6 tones × 2 cases, which is 144 letters, and adds đ and Đ by hand, since
// Unicode does not decompose them into a base and a mark.
QStringList vietnameseLetters()
{
    QStringList out;
    const QString bases = QString::fromUtf8("aăâeêioôơuưy");
    const char16_t tones[] = {0, 0x0300, 0x0301, 0x0309, 0x0303, 0x0323};
    for (QChar b : bases)
        for (char16_t t : tones) {
            QString s(b);
            // The first tone is 0, meaning none; appending it would put a null character into the
            // text.
            if (t)
                s += QChar(t);
            // Composed form makes each letter a single character, the form the code comparison in
            // Tcvn3AgreesWithIconv needs.
            out << s.normalized(QString::NormalizationForm_C);
            out << s.toUpper().normalized(QString::NormalizationForm_C);
        }
    out << QString::fromUtf8("đ") << QString::fromUtf8("Đ");
    return out;
}

// Feeds input to a program and returns what it prints. A program that cannot be started gives
// empty output, not an error, so callers must check the size of the result.
QByteArray run(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    // Tells the program that its input has ended; the Python script reads to the end and would
    // otherwise wait until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

} // namespace

TEST(Names, Tcvn3AgreesWithIconv)
{
    // glibc's TCVN5712-1 has the same codes for the small letters and the
    // toneless capitals; toned capitals take the small letter's code here.
    int compared = 0;
    for (const QString& letter : vietnameseLetters()) {
        // Á qualifies: á decomposes into two characters. Ă does too by that measure, so the
        // toneless capitals with a mark are excluded by name. Đ does not, as đ stays one
        // character.
        const bool tonedCapital = letter != letter.toLower() && letter.toLower().normalized(QString::NormalizationForm_D).size() > 1
            && !QString::fromUtf8("ĂÂÊÔƠƯ").contains(letter);
        if (tonedCapital) {
            EXPECT_EQ(UnicodeToTcvn3(letter), UnicodeToTcvn3(letter.toLower())) << letter.toStdString();
            continue;
        }
        const QByteArray code = run("iconv", {"-f", "UTF-8", "-t", "TCVN5712-1"}, letter.toUtf8());
        ASSERT_EQ(code.size(), 1) << letter.toStdString();
        // The byte goes through uint8_t first: where char is signed, a code above 127 would
        // otherwise be widened to a wrong 16-bit value.
        EXPECT_EQ(UnicodeToTcvn3(letter), QString(QChar(char16_t(uint8_t(code[0]))))) << letter.toStdString();
        ++compared;
    }
    // Guards against the loop skipping too much: of the 146 letters, the 60 toned capitals (12
    // vowels × 5 tones) are not sent to iconv.
    EXPECT_EQ(compared, 72 + 12 + 2); // small letters, toneless capitals, đ and Đ
}

TEST(Names, VietnameseFoldingAgreesWithPython)
{
    const QStringList letters = vietnameseLetters();
    // All letters go through one Python run, separated by blanks, and come back one to a line in
    // the same order. The script replaces đ and Đ itself because removing combining marks does not
    // change them.
    const QByteArray folded = run("/usr/bin/python3",
                                  {"-c", "import sys,unicodedata\n"
                                         "for l in sys.stdin.read().split():\n"
                                         "  d=''.join(c for c in unicodedata.normalize('NFD',l) if not unicodedata.combining(c))\n"
                                         "  print(d.replace('đ','d').replace('Đ','D'))"},
                                  letters.join(' ').toUtf8());
    const QStringList expected = QString::fromUtf8(folded).split('\n', Qt::SkipEmptyParts);
    // Must stop the test here, since the loop indexes expected by the position in letters.
    ASSERT_EQ(expected.size(), letters.size());
    for (int i = 0; i < letters.size(); ++i)
        EXPECT_EQ(RemoveVietnameseMarks(letters[i]), expected[i]) << letters[i].toStdString();
}

TEST(Names, PictureSizes)
{
    uint16_t w = 0, h = 0;
    struct Case {
        const char* file;
        bool ok;
    };
    for (const Case& c : {Case{"picture.bmp", true}, Case{"picture.jpg", true}, Case{"picture_progressive.jpeg", true},
                          Case{"picture_restart.jpg", true}, Case{"picture_core.bmp", false}, Case{"picture.png", false}}) {
        SCOPED_TRACE(c.file);
        // Cleared for each picture, so that sizes left from the one before cannot pass for a fresh
        // result.
        w = h = 0;
        EXPECT_EQ(GetImageSize(testing_support::fixture(QStringLiteral("common/") + c.file), &w, &h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, 37);
            EXPECT_EQ(h, 23);
        }
    }
    // The kind follows from the extension in any letter case: 1 for bmp, 2 for jpeg, 0 for others.
    EXPECT_EQ(ImageKindOfFile("a.JpEg"), 2);
    EXPECT_EQ(ImageKindOfFile("a.bmp"), 1);
    EXPECT_EQ(ImageKindOfFile("a.png"), 0);
    EXPECT_FALSE(GetImageSize("/no/such.bmp", &w, &h));

    w = h = 0;
    EXPECT_TRUE(GetPngSize(testing_support::fixture("common/picture.png"), &w, &h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    w = h = 5;
    EXPECT_FALSE(GetPngSize("/no/such.png", &w, &h)); // no failure, sizes untouched
    EXPECT_FALSE(GetPngSize(testing_support::fixture("common/picture.gif"), &w, &h));
    EXPECT_EQ(w, 5);
    GetGifSize(testing_support::fixture("common/picture.gif"), &w, &h);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    // Unlike GetPngSize, a missing file overwrites the sizes with 0, here the 37 and 23 left by
    // the call before.
    GetGifSize("/no/such.gif", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(Names, FilesAndFolders)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("b/c");
    QDir(dir.path()).mkpath(".hidden");
    for (const char* f : {"x.txt", "y.TXT", "z.dat", "b/c/deep.txt", "b/mid.txt", ".hidden/no.txt"})
        ASSERT_TRUE(platform::writeFileAtomically(dir.filePath(f), "12345"));
    QStringList found;
    FindFilesRecursive(found, dir.path(), "*.txt");
    const QString root = dir.path() + "/";
    // A folder's own files come before those of its subfolders, the mask ignores letter case, and
    // the hidden folder is not entered.
    EXPECT_EQ(found, QStringList({root + "x.txt", root + "y.TXT", root + "b/mid.txt", root + "b/c/deep.txt"}));
    // "*.*" lists every file, as on Windows: those without an extension too.
    ASSERT_TRUE(platform::writeFileAtomically(dir.filePath("b/README"), "1"));
    QStringList all;
    FindFilesRecursive(all, dir.filePath("b"), "*.*");
    EXPECT_EQ(all, QStringList({root + "b/mid.txt", root + "b/README", root + "b/c/deep.txt"}));

    EXPECT_EQ(FileSizeByName(dir.filePath("x.txt")), 5);
    EXPECT_EQ(FileSizeByName(dir.filePath("*.dat")), 5);
    // A folder counts as size 0, which keeps it apart from -1 for a name that matches nothing.
    EXPECT_EQ(FileSizeByName(dir.filePath("b")), 0);
    EXPECT_EQ(FileSizeByName(dir.filePath("none.*")), -1);

    // A missing folder is not reported as empty.
    EXPECT_FALSE(IsFolderEmpty(dir.filePath("missing")));
    EXPECT_FALSE(IsFolderEmpty(dir.path()));
    QDir(dir.path()).mkdir("empty");
    EXPECT_TRUE(IsFolderEmpty(dir.filePath("empty")));

    EXPECT_TRUE(DeleteFolderSilently(dir.filePath("b")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("b")));
    EXPECT_TRUE(DeleteFolderSilently(dir.filePath("x.txt")));
    EXPECT_FALSE(DeleteFolderSilently(dir.filePath("missing")));
    // Never the root, the home folder or a folder above it.
    EXPECT_FALSE(DeleteFolderSilently(""));
    EXPECT_FALSE(DeleteFolderSilently("/"));
    // The real home folder is passed here, so DeleteFolderSilently must still refuse it before
    // this test is run after a change.
    EXPECT_FALSE(DeleteFolderSilently(QDir::homePath()));
    EXPECT_TRUE(QFileInfo::exists(QDir::homePath()));
}

TEST(Names, Utf16LineFiles)
{
    QTemporaryDir dir;
    aStringList list;
    list << "head" << "Điểm 1" << "Điểm 2" << "Điểm 3";
    const QString path = dir.filePath("tail.txt");
    // The number is the index of the first line to write: of four lines, 3 leaves one and 1 leaves
    // three. Starting at 0 writes nothing either.
    SaveTailLinesUnicode(list, 3, path); // leaves a single line: nothing written
    EXPECT_FALSE(QFile::exists(path));
    SaveTailLinesUnicode(list, 0, path);
    EXPECT_FALSE(QFile::exists(path));
    SaveTailLinesUnicode(list, 1, path);
    QByteArray bytes;
    ASSERT_TRUE(platform::readFile(path, &bytes));
    // The byte order mark of little-endian UTF-16; AppendUnicodeFile must not let it into the
    // first line it reads.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));

    aStringList back;
    back << "first";
    AppendUnicodeFile(back, path);
    EXPECT_EQ(QStringList(back), QStringList({"first", "Điểm 1", "Điểm 2", "Điểm 3"}));
    // A missing file adds nothing and does not throw, whereas saving into a missing folder does.
    AppendUnicodeFile(back, dir.filePath("missing.txt"));
    EXPECT_EQ(back.Count(), 4);
    EXPECT_THROW(SaveTailLinesUnicode(list, 1, dir.filePath("no/dir.txt")), platform::Failure);
}
