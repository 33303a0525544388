// The 3.22 measured document: the section measurements ".dc1" to ".dc6"
// beside the profile table ".dpf" of the same name.
#include "profile/editor/file_lines.h"
#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"

#include "platform/core/errors.h"

#include <QFile>
#include <QFileInfo>

namespace profile {

using namespace detail;
using platform::GridModel;

namespace {

// The measured grid columns of a layout: the third field's column (vertical
// angle or target height), instrument height, description, code.
struct DcColumns {
    // -1 stands for a column the layout does not have; the defaults serve layouts 1, 2 and 5.
    int third = -1, instrument = -1, desc = 3, code = 4;
};

DcColumns dcColumns(int Ik)
{
    switch (Ik) {
    case 3:
    case 6: return {3, 4, 5, 6};
    case 4: return {-1, 3, 4, 5};
    default: return {};
    }
}

bool withInstrument(int Ik) { return Ik == 3 || Ik == 4 || Ik == 6; }

// Reads the lines of one measured file into the document. run() sorts the lines and calls name(),
// switchRight() and point(), which share the state of the current stake block. The document and
// the lines are held by reference and must outlive the reader. Bad input is noted as a fault and
// reading goes on.
struct DcReader {
    DcReader(ProfileDocument& doc, const aLineText& l, ReadFaults* f, int layout)
        : d(doc), lines(l), faults(f), Ik(layout), mc(dcColumns(layout))
    {
    }
    ProfileDocument& d;
    const aLineText& lines;
    ReadFaults* faults;
    int Ik;
    DcColumns mc;
    int nextColumns = -1;      // fields of the line after the one read
    StakeMatcher matcher;
    SectionRows blockRows;
    // Index into ListTDTN of the block's stake; while it is negative, points reach the measured
    // grids but no stake.
    int stake = -1;
    bool left = true;
    int nl = 0, nr = 0, switches = 0;
    // blockInstrument is the height line under the stake name, for the first left point; pending
    // is a height given after a "/" mark, for the next point of the same side.
    QString blockInstrument, pending;

    void fault(const QString& m, int i)
    {
        if (faults)
            faults->add(m, i);
    }

    // Starts a new block. All the block's state is reset here, so no count, side or instrument
    // height of the stake before leaks into this one.
    void name(const QString& text, int i)
    {
        left = true;
        nl = nr = switches = 0;
        blockInstrument.clear();
        pending.clear();
        blockRows.restart();
        stake = matcher.match(d, text, i, faults);
    }

    void switchRight(int i)
    {
        // A block has one change of side. A second one suggests that the next stake's name is
        // missing, so it is reported, and the points that follow are still added to the right
        // side.
        if (++switches > 1)
            fault(QStringLiteral("* Chưa nhập tên cọc hoặc tên cọc nhập thành 2 cột, kiểm tra từ dòng thứ: %1 lên phía trên").arg(i + 1), i);
        left = false;
    }

    void point(const QStringList& f, int i)
    {
        // Counted up before use, so a side's points start at row 1, the row from which SaveFileDCX
        // reads them back.
        const int n = left ? ++nl : ++nr;
        GridModel& g = left ? d.TNTCGrid : d.TNPCGrid;
        ensureRow(g, n);
        // The row is made whole, then put into the grid and its stake once.
        CellRow row(g.columnCount());
        // Drops a value whose column is -1 or past the grid's width, so the code below need not
        // ask which columns the layout has.
        auto set = [&row](int c, const QString& v) {
            if (c >= 0 && c < row.size())
                row[c] = v;
        };
        set(0, blockRows.rowNumber(n));
        set(1, f.value(0));
        set(2, f.value(1));
        const bool two = withInstrument(Ik);
        // A reading that is not a number is reported only; its text is already in the row and is
        // kept as typed.
        if (!IsNumber(f.value(0)))
            fault(two ? QStringLiteral("* Kiểm tra, khoảng cách không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ%1 %2")
                            .arg(left ? QStringLiteral(":") : QStringLiteral(" :"))
                            .arg(i + 1)
                      : QStringLiteral("* Kiểm tra, khoảng cách không phải số hoặc tên cọc nhập 2 cột, dòng thứ: %1").arg(i + 1),
                  i);
        if (!IsNumber(f.value(1)))
            fault(two ? QStringLiteral("* Kiểm tra, chênh cao không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: %1").arg(i + 1)
                      : QStringLiteral("* Kiểm tra, chênh cao không phải số hoặc tên cọc nhập 2 cột, dòng thứ: %1").arg(i + 1),
                  i);
        const QStringView line = lines.line(i);
        if (!two) {
            if (f.size() > 2) {
                QString text = fieldsTail(line, 2);
                // The last mark in the text decides, so a slash inside a description survives.
                // "A/B *" has "*" at 4 and "/" at 1: the code becomes 1, and once the mark and its
                // blank are cut the description is "A/B".
                const int at = int(std::max(text.lastIndexOf(QLatin1Char('*')), text.lastIndexOf(QLatin1Char('/'))));
                if (at >= 0) {
                    set(mc.code, text[at] == QLatin1Char('*') ? QStringLiteral("1") : QStringLiteral("2"));
                    text.remove(at, 1);
                    // The writer puts one blank before a closing mark.
                    if (at == text.size() && text.endsWith(QLatin1Char(' ')))
                        text.chop(1);
                }
                set(mc.desc, text);
            }
        } else {
            // A side starts afresh: a height left pending by the last left point does not pass to
            // the first right point.
            if (n == 1) {
                pending.clear();
                if (left)
                    set(mc.instrument, blockInstrument);
            }
            if (!pending.isEmpty()) {
                set(mc.instrument, pending);
                pending.clear();
            }
            QString remark;
            bool haveRemark = false;
            if (f.size() > 2) {
                const QString third = f[2].trimmed();
                bool ok = false;
                const double v = NumberOf(third, &ok);
                if (ok && !third.isEmpty()) {
                    if (v == 1 || v == 2)
                        set(mc.desc, third);
                    else if (mc.third >= 0)
                        set(mc.third, f[2]);
                    if (f.size() > 3) {
                        remark = fieldsTail(line, 3).trimmed();
                        haveRemark = true;
                    }
                } else {
                    // With no number in the third field the remark starts there, so a line that
                    // leaves the third value out still keeps its description.
                    remark = fieldsTail(line, 2).trimmed();
                    haveRemark = true;
                }
            }
            if (haveRemark) {
                // Here the first mark decides, unlike in the layouts without instrument height,
                // because text after a slash is the next height. "tree / 1.25" gives description
                // "tree", code 2 and pending 1.25.
                const int slash = int(remark.indexOf(QLatin1Char('/'))), star = int(remark.indexOf(QLatin1Char('*')));
                if (slash >= 0 && (star < 0 || slash < star)) {
                    set(mc.code, QStringLiteral("2"));
                    set(mc.desc, remark.left(slash).trimmed());
                    pending = remark.mid(slash + 1).trimmed();
                } else if (star >= 0) {
                    set(mc.code, QStringLiteral("1"));
                    QString t = remark;
                    t.remove(star, 1);
                    set(mc.desc, t.trimmed());
                } else {
                    set(mc.desc, remark);
                }
            }
        }
        blockRows.put(left, n, row);
        if (stake < 0)
            return;
        TTDTN& s = d.ListTDTN[size_t(stake)];
        StoreRow(left ? s.LITC : s.LIPC, n, row);
        // The first left point marks the stake; the first right point does so only when CheckTN is
        // still unset, as when the left side is empty.
        if ((left && n == 1) || (!left && n == 1 && !s.CheckTN))
            MarkCrossSection(d, stake);
    }

    // A one-column line is a stake name, except the instrument-height line
    // right after a name (layouts 3, 4 and 6), which must be a number. So a
    // block whose left side is empty, or which has no instrument height, is
    // still its own stake and never feeds its points to the one before.
    void run()
    {
        const int n = lines.Count();
        // Each line is split once, when it is read; only the next line's
        // number of fields is looked at ahead. No field past the third is
        // read (a point's remark is the line's own tail), so the fields past
        // the reading limit are counted, not made.
        const auto fieldsOf = [&](int i) { return OwnFieldsFirst(lines.line(i), kReadFields + 1); };
        QStringList f, ahead = n > 0 ? fieldsOf(0) : QStringList();
        enum class Kind { None, Name, Instrument, Point } last = Kind::None;
        for (int i = 0; i < n; ++i) {
            f = std::move(ahead);
            ahead = i + 1 < n ? fieldsOf(i + 1) : QStringList();
            // -1 after the last line matches neither test below, so a closing blank line changes
            // no side and a closing number is taken as a name.
            nextColumns = i + 1 < n ? int(ahead.size()) : -1;
            const int c = int(f.size());
            if (c == 0) {
                // Between points, or right after the name of a stake with
                // no left points: the right side follows.
                if (nextColumns >= 2 && (last == Kind::Point || (left && last != Kind::None)))
                    switchRight(i);
                // A blank line leaves `last` as it was, so of several blank lines in a row only
                // the one right before a point changes the side.
                continue;
            }
            if (c == 1) {
                const int next = nextColumns;
                // After the name "C5", the line "1.45" is a height if a point or a blank line
                // follows; if another one-column line follows, "1.45" is itself a name.
                if (withInstrument(Ik) && last == Kind::Name && IsNumber(f[0]) && (next >= 2 || next == 0)) {
                    blockInstrument = f[0].trimmed();
                    last = Kind::Instrument;
                    continue;
                }
                name(f[0], i);
                last = Kind::Name;
                continue;
            }
            point(f, i);
            last = Kind::Point;
        }
        // (the last line's fields go before the grids take the rows)
        f = QStringList();
        blockRows.finish(d, d.TNTCGrid, d.TNPCGrid, ShowTNCC);
    }
};

QString baseOf(const QString& path) { return BaseOf(path); }

// The point line of stored row r of a side (empty when the row is not written).
QString pointLine(const StoredRows& rows, size_t r, int Ik, const DcColumns& mc)
{
    const CellRow& row = rows[r];
    const QString dist = CellOf(row, 1), second = CellOf(row, 2);
    // Both readings must be present, since a missing one would shift the fields the reader takes
    // by position.
    if (dist.trimmed().isEmpty() || second.trimmed().isEmpty() || row.size() <= 3)
        return QString();
    const QString code = CellOf(row, mc.code).trimmed();
    const QString desc = CellOf(row, mc.desc);
    // The height written after a slash is that of the following row, which is where point() puts
    // it back. The last row has no following one, so code 2 adds nothing to its line.
    auto nextInstrument = [&]() {
        return qsizetype(r) + 1 < rows.size() ? std::optional<QString>(rows.cell(qsizetype(r) + 1, mc.instrument)) : std::nullopt;
    };
    QString line = dist + QLatin1Char('\t') + second + QLatin1Char('\t');
    if (Ik == 3 || Ik == 6)
        line += CellOf(row, mc.third) + QLatin1Char('\t');
    line += desc;
    if (!withInstrument(Ik)) {
        if (code == QLatin1String("1"))
            line += QStringLiteral(" *");
        else if (code == QLatin1String("2"))
            line += QStringLiteral(" /");
    } else if (code == QLatin1String("1")) {
        line += Ik == 4 ? QStringLiteral(" *") : QStringLiteral("\t*");
    } else if (code == QLatin1String("2")) {
        if (const auto ih = nextInstrument())
            line += QStringLiteral("\t/\t") + *ih;
    }
    // Trimming also drops the tabs left by empty closing fields: distance 5 and second value 0.3
    // without a description give just those two fields.
    return line.trimmed();
}

} // namespace

// ---- Compressed documents

bool IsCompressedDocument(const QString& fileName)
{
    QFile f(fileName);
    // A file that cannot be opened counts as not compressed, which leaves the failure to the
    // reading that follows.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) // eight bytes: no 16 KB buffer for them
        return false;
    const QByteArray head = f.read(8);
    // The literal is in two parts because "A" is a hex digit and would otherwise be taken into the
    // \x14 escape.
    static const QByteArray signature("a\\\x04\x05\x14" "A");
    if (!head.startsWith(signature))
        return false;
    // The signature must be the whole first line, so a text file that merely begins with the same
    // characters is not refused.
    return head.size() == signature.size() || head[signature.size()] == '\r' || head[signature.size()] == '\n';
}

QString CompressedDocumentText(const QString& fileName)
{
    return QStringLiteral("Tệp tin \"%1\" là tài liệu nén của phiên bản cũ. Phiên bản này không đọc được tài liệu nén, "
                          "hãy mở tệp tin đó trong phiên bản cũ và ghi lại ở dạng văn bản.")
        .arg(QFileInfo(fileName).fileName());
}

void RefuseCompressed(const QString& fileName)
{
    if (IsCompressedDocument(fileName))
        throw platform::Failure(CompressedDocumentText(fileName));
}

// ---- ".dc1" to ".dc6"

bool LoadFileDCX(ProfileDocument& d, const QString& fileName, ReadFaults* faults)
{
    const QString base = baseOf(fileName);
    const QString profileFile = base + QStringLiteral(".dpf");
    if (!QFileInfo(profileFile).isFile() || !QFileInfo(fileName).isFile())
        return false;
    // Both files are checked before the document is touched, so a refusal leaves it unchanged.
    RefuseCompressed(fileName);
    RefuseCompressed(profileFile);
    const int k = LayoutOfExtension(QStringLiteral(".") + QFileInfo(fileName).suffix());
    d.IdSave = 1;
    LoadFilePDF(d, profileFile, faults);
    // The setting counts from 0, so ".dc3" stores 2. It is set after the profile is loaded so that
    // the opened file's extension has the last word.
    if (k >= 1)
        d.settings.sComboBox1 = k - 1;
    d.FileName = base + QStringLiteral(".dc%1").arg(k >= 1 ? k : d.settings.layoutNumber());
    if (k >= 1) {
        // The grids get their layout's columns before reading, because point() sizes each row by
        // the grid's column count.
        ShowTNCC(d, d.TNTCGrid);
        ShowTNCC(d, d.TNPCGrid);
        aLineText lines;
        try {
            loadLines(d, fileName, lines);
            ReadFaults local;
            ReadFaults* f = faults ? faults : &local;
            // The profile may already have added faults to the same list, so only a rise from here
            // on ties the report to the measured file.
            const int before = f->count;
            DcReader reader(d, lines, f, k);
            reader.matcher.setWindow(d);
            reader.run();
            if (f->count > before) {
                f->IdEr = 71;
                f->fileName = fileName;
            }
        } catch (const platform::Abort&) {
            // Must stand before the general handler, which replaces other exceptions with a
            // Failure naming the file.
            throw;
        } catch (const std::exception&) {
            throw platform::Failure((withInstrument(k) ? QStringLiteral("Có lỗi trong khi mở tệp tin: \"%1\"")
                                                       : QStringLiteral("* Có lỗi trong khi mở tệp tin: \"%1\""))
                                        .arg(fileName));
        }
    }
    LoadGrid(d);
    d.settings.RadioGSLTN = 1;
    // Cleared after the steps that fill the document, so that opening a file does not count as an
    // edit.
    d.Modified = false;
    return true;
}

void SaveFileDCX(ProfileDocument& d, const QString& fileName, int Ik)
{
    // A layout out of range is moved to the nearest one: 0 is saved as ".dc1" and 9 as ".dc6".
    Ik = std::clamp(Ik, 1, 6);
    const QString target = baseOf(fileName) + QStringLiteral(".dc%1").arg(Ik);
    const DcColumns mc = dcColumns(Ik);
    WrittenLines lines;
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        if (!s.CheckTN)
            continue;
        lines.Add(NameField(s.Ten));
        bool first = true;
        for (const StoredRows* rows : {&s.LITC, &s.LIPC}) {
            const bool left = rows == &s.LITC;
            // Written even when the left side has no points: without the blank line the reader
            // would take the right points for left ones.
            if (!left)
                lines.Add(QString());
            for (qsizetype r = 1; r < rows->size(); ++r) {
                const QString line = pointLine(*rows, r, Ik, mc);
                if (line.isEmpty())
                    continue;
                // The height comes from the first left row actually written, which need not be row
                // 1, and must directly follow the name to be read back as a height.
                if (left && first && withInstrument(Ik)) {
                    const QString ih = rows->cell(r, mc.instrument).trimmed();
                    if (!ih.isEmpty())
                        lines.Add(ih);
                }
                first = false;
                lines.Add(line);
            }
        }
    }
    try {
        lines.save(d, target);
    } catch (const platform::Failure&) {
        throw platform::Failure(QStringLiteral("Có lỗi trong khi ghi tệp tin: \"%1\"").arg(target));
    }
    LoadGrid(d);
}

} // namespace profile
