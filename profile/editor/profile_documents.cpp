/*
 * Turns a file path into an open plan, runs that plan through a table of readers, and writes a
 * document back under its name or a chosen one. Opening goes from PlanOpen or PlanLoadFileByExt to
 * RunOpenPlan, which fills a separate document and replaces the current one after the reader
 * succeeds. Saving goes through Save, or through SaveAsRequestFor, SaveAsTarget and WriteAs when a
 * name must be picked. In Save the entry RadioGSLTN decides whether FileNameDCF (0) or FileName
 * names the document. The document's list of own files links both halves: reads and writes add to
 * it, and Save asks about targets outside it.
 */
#include "profile/editor/profile_documents.h"

#include "profile/editor/cell_entry.h"
#include "profile/editor/foreign_files.h"
#include "profile/editor/nova_files.h"
#include "profile/editor/overwrite_question.h"
#include "profile/editor/point_file.h"
#include "profile/editor/profile_files.h"
#include "profile/editor/profile_workbooks.h"
#include "profile/editor/vmc_file.h"

#include "platform/core/errors.h"

#include <QFileInfo>

namespace profile {

namespace {

// A directory of that name does not count, so it is never taken for a companion file.
bool exists(const QString& path)
{
    return QFileInfo(path).isFile();
}

QString ext(const QString& path)
{
    // The suffix is what follows the last dot, so "road.dcx3" gives ".DCX3". Callers compare
    // against upper-case literals; a name without a suffix gives an empty string, not a lone ".".
    const QString s = QFileInfo(path).suffix();
    return s.isEmpty() ? QString() : QStringLiteral(".") + s.toUpper();
}

} // namespace

QString BaseOf(const QString& path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // Cuts as many characters as the extension has, dot included: in "a.b/km1.dcf" the name has 7
    // characters with the dot at 3, so 4 go and "a.b/km1" is left. Searching the name alone keeps
    // dots in folder names out of it. A name with no dot, or with its last dot in front, comes
    // back whole.
    return dot <= 0 ? path : path.left(path.size() - (name.size() - dot));
}

std::map<ProfileReader, ReaderFn>& readerTable()
{
    // Built on the first call and shared from then on, so a slot changed by setReader stays
    // changed for later opens. Compressed has no row because RunOpenPlan turns such files away
    // before it looks here.
    static std::map<ProfileReader, ReaderFn> table{
        {ProfileReader::Dcfx, [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileTDTN(d, p, f); }},
        {ProfileReader::Dcx,
         [](ProfileDocument& d, const QString& p, ReadFaults* f) {
             // The layout in the file's own extension wins. When it gives 0, the layout of the
             // fresh document is used, which RunOpenPlan has already set from the plan if that
             // held one.
             const int n = LayoutOfExtension(ext(p));
             return LoadFileDCXX(d, p, n > 0 ? n : d.settings.layoutNumber(), f);
         }},
        {ProfileReader::DpfDcf, [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileTDTNDCF_OLD(d, p, f); }},
        {ProfileReader::Dc, [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileDCX(d, p, f); }},
        {ProfileReader::SoftDesk, [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileSoftDesk(d, p, f); }},
        {ProfileReader::SoftOS, [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileSoftOS(d, p, f); }},
        {ProfileReader::Sdmr,
         [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileSDMR(d, p, BaseOf(p) + QStringLiteral(".prn"), f); }},
        {ProfileReader::LTec,
         [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileLTec(d, p, BaseOf(p) + QStringLiteral(".ltec"), f); }},
        {ProfileReader::Ntd, [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileNTD(d, p, f); }},
        {ProfileReader::Xyz, [](ProfileDocument& d, const QString& p, ReadFaults* f) { return OpenPointFile(d, p, f); }},
        // ".vmc": converted beside it, then its ".ntd" is read
        {ProfileReader::Vmc, [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileVMC(d, p, f); }},
        // Excel workbooks: heights or measured data by the entry the read opens in.
        {ProfileReader::Xls, [](ProfileDocument& d, const QString& p, ReadFaults* f) { return OpenWorkbook(d, p, f); }},
        {ProfileReader::Prn,
         [](ProfileDocument& d, const QString& p, ReadFaults* f) {
             // The extension cannot tell the kinds of ".prn" apart, so the file itself is tested
             // here; one that is no SoftDesk listing ends in the same message as a format without
             // a reader.
             if (IsSoftDeskListing(p))
                 return LoadFileSoftDesk(d, p, f);
             throw platform::Failure(notReadYetText(p));
         }},
    };
    return table;
}

void setReader(ProfileReader reader, ReaderFn fn)
{
    // An empty function removes the row instead of storing it. RunOpenPlan then finds no entry and
    // raises the message for an unread format, rather than calling an empty std::function.
    if (fn)
        readerTable()[reader] = std::move(fn);
    else
        readerTable().erase(reader);
}

QString notReadYetText(const QString& path)
{
    return QStringLiteral("Định dạng của tệp tin \"%1\" chưa đọc được trong phiên bản này.").arg(QFileInfo(path).fileName());
}

OpenPlan PlanLoadFileByExt(const QString& path, const QString& extension)
{
    OpenPlan p;
    p.readPath = path;
    const QString E = extension.toUpper();
    const QString base = BaseOf(path);
    if (E == QLatin1String(".DWG") || E == QLatin1String(".DXF")) {
        // The reader field keeps its default here, so a caller must test drawing, not reader, to
        // recognise such a plan.
        p.drawing = true;
        return p;
    }
    // A final digit marks measured data, as in ".DC3" or ".DCX3". The length test also guards
    // back() on an empty string. An extension shorter than three characters with its dot, or none
    // at all, passes the heights block too and is planned as measured with layout 0.
    const bool digit = E.size() >= 3 && E.back().isDigit();
    if (!digit && E.size() >= 3) {
        p.entry = 0;
        p.heightName = path;
        // A ".dpf" can belong to several formats, so the files beside it decide, in this order:
        // ".prn", then ".ltec", then ".dc1" to ".dc6", and at last the plain pair with ".dcf".
        if (E == QLatin1String(".DPF") && exists(base + QStringLiteral(".prn")))
            p.reader = ProfileReader::Sdmr;
        else if (E == QLatin1String(".DPF") && exists(base + QStringLiteral(".ltec")))
            p.reader = ProfileReader::LTec;
        else if (E == QLatin1String(".DCF"))
            p.reader = ProfileReader::DpfDcf;
        else if (E == QLatin1String(".DPF")) {
            p.reader = ProfileReader::DpfDcf;
            // The lowest number found wins: "road.dpf" with "road.dc2" and "road.dc5" beside it
            // reads "road.dc2" as entry 1, layout 2, and takes "road.dcf" as its height name.
            // Without such a file the plan stays at heights under the ".dpf" name.
            for (int n = 1; n <= 6; ++n)
                if (exists(base + QStringLiteral(".dc%1").arg(n))) {
                    p.reader = ProfileReader::Dc;
                    p.entry = 1;
                    p.layout = n;
                    p.readPath = base + QStringLiteral(".dc%1").arg(n);
                    p.measuredName = p.readPath;
                    p.heightName = base + QStringLiteral(".dcf");
                    break;
                }
        } else if (E == QLatin1String(".NTD"))
            p.reader = ProfileReader::Ntd;
        else if (E == QLatin1String(".DCFX"))
            p.reader = ProfileReader::Dcfx;
        else if (E == QLatin1String(".PRN"))
            p.reader = ProfileReader::Prn;
        else if (E == QLatin1String(".CON")) {
            p.reader = ProfileReader::SoftDesk;
            // The ".con" is not what gets read; its ".prn" is. The height name is a ".dcfx"
            // because Save has no writer for ".con" or ".prn" and would have to ask for a name.
            p.readPath = base + QStringLiteral(".prn");
            p.heightName = base + QStringLiteral(".dcfx");
        } else if (E == QLatin1String(".VMC")) {
            // The document is the ".ntd" the conversion writes beside it.
            p.reader = ProfileReader::Vmc;
            p.heightName = base + QStringLiteral(".ntd");
        } else if (E == QLatin1String(".XLS")) {
            p.reader = ProfileReader::Xls;
            p.heightName = base + QStringLiteral(".dcfx");
        }
        return p;
    }
    p.entry = 1;
    p.layout = digit ? E.back().digitValue() : 0;
    p.measuredName = path;
    // The exact comparison separates ".DC3" from ".DCX3", which end in the same digit. Whatever
    // fails it goes to the Dcx reader, including numbers outside 1 to 6, which RunOpenPlan does
    // not copy into the settings.
    if (p.layout >= 1 && p.layout <= 6 && E == QStringLiteral(".DC%1").arg(p.layout)) {
        p.reader = ProfileReader::Dc;
        p.heightName = base + QStringLiteral(".dcf");
    } else {
        p.reader = ProfileReader::Dcx;
        p.heightName = base + QStringLiteral(".dcfx");
    }
    return p;
}

OpenPlan PlanOpen(const QString& path, int filter)
{
    const QString E = ext(path);
    // The plan by extension is the starting point; filters without a case below keep it as it is,
    // and the others adjust or replace it.
    OpenPlan p = PlanLoadFileByExt(path, E);
    switch (filter) {
    case 2:
        if (E == QLatin1String(".XLS")) {
            p.reader = ProfileReader::Xls;
            p.heightName = BaseOf(path) + QStringLiteral(".dcfx");
        } else if (E == QLatin1String(".DPF") || E == QLatin1String(".DCF")) {
            // No companion files are looked for here.
            p = OpenPlan();
            // With "road.dc2" beside "road.dpf", this filter still opens the heights in entry 0,
            // where the plan by extension would switch to the measured file.
            p.readPath = p.heightName = path;
            p.reader = ProfileReader::DpfDcf;
        }
        break;
    case 3:
        if (E == QLatin1String(".XLS")) {
            p.reader = ProfileReader::Xls;
            // The height name set by the extension plan stays; the measured name is empty, so
            // FileName is left as the reader leaves it.
            p.entry = 1;
        }
        break;
    case 4:
    case 5:
        // Starting from an empty plan drops both names. RunOpenPlan skips empty names, so those
        // the reader leaves in the document stand.
        p = OpenPlan();
        p.readPath = path;
        p.reader = E == QLatin1String(".XLS") ? ProfileReader::Xls : ProfileReader::Prn;
        break;
    case 6:
    case 7:
        p = OpenPlan();
        p.readPath = path;
        p.reader = filter == 6 ? ProfileReader::SoftDesk : ProfileReader::SoftOS;
        // The name chosen here decides the format of the next Save: ".dcfx" is a single file,
        // while ".dpf" makes Save write a ".dcf" as well.
        p.heightName = BaseOf(path) + (filter == 6 ? QStringLiteral(".dcfx") : QStringLiteral(".dpf"));
        break;
    case 8:
        p = OpenPlan();
        p.readPath = path;
        p.drawing = true;
        break;
    case 9:
        p = OpenPlan();
        p.readPath = path;
        p.reader = ProfileReader::Xyz;
        p.entry = 1;
        break;
    default: break;
    }
    return p;
}

bool RunOpenPlan(std::unique_ptr<ProfileDocument>& current, const OpenPlan& plan, ReadFaults* faults)
{
    // An older compressed document is refused whatever its extension promises.
    if (!plan.drawing)
        RefuseCompressed(plan.readPath);
    const auto it = readerTable().find(plan.reader);
    if (it == readerTable().end())
        throw platform::Failure(notReadYetText(plan.readPath));
    // The current document stays untouched until the last step, so a reader that returns false or
    // throws costs nothing but this new object. `current` must not be null.
    auto d = NewDocumentLike(*current);
    d->settings.RadioGSLTN = plan.entry;
    // The combo index counts from 0 and layouts from 1, so layout 3 is stored as 2. Entry and
    // layout are set before the reader runs because the Dcx row may fall back on them.
    if (plan.layout >= 1 && plan.layout <= 6)
        d->settings.sComboBox1 = plan.layout - 1;
    ShowTN(*d);
    if (!it->second(*d, plan.readPath, faults))
        return false;
    // A name in the plan overrides whatever the reader set; an empty one leaves it alone.
    if (!plan.heightName.isEmpty())
        d->FileNameDCF = plan.heightName;
    if (!plan.measuredName.isEmpty())
        d->FileName = plan.measuredName;
    ShowTN(*d);
    MarkRowsRead(*d);
    // Cleared after the names and rows are settled, so a document just read does not count as
    // changed.
    d->Modified = false;
    // What was read is the document's own; so are the companions of a pair.
    d->takeOwnFiles({plan.readPath});
    // Opening "road.dc2" also makes "road.dpf" and "road.dcf" the document's own, so Save does not
    // ask about them. The Sdmr and LTec pairs are left out: the ".dcf" Save would write beside
    // them goes to the overwrite question.
    if (plan.reader == ProfileReader::DpfDcf || plan.reader == ProfileReader::Dc)
        d->takeOwnFiles({BaseOf(plan.readPath) + QStringLiteral(".dpf"), BaseOf(plan.readPath) + QStringLiteral(".dcf")});
    // The ".ntd" a ".vmc" was converted into is the document read.
    if (plan.reader == ProfileReader::Vmc)
        d->takeOwnFiles({plan.heightName});
    // This destroys the old document, so pointers to it no longer hold. Where widgets keep such
    // pointers, RunOpenPlanInto is the one to call.
    current = std::move(d);
    return true;
}

bool RunOpenPlanInto(ProfileDocument& current, const OpenPlan& plan, ReadFaults* faults)
{
    auto d = NewDocumentLike(current);
    // RunOpenPlan makes its fresh document from this temporary one, not from `current`, so the
    // settings are handed over here. The contents are then moved into the existing object, whose
    // address stays the same.
    d->settings = current.settings;
    if (!RunOpenPlan(d, plan, faults))
        return false;
    MoveDocument(current, *d);
    return true;
}

// ---- Save

namespace {
// A stake cell that holds no number where one belongs would be written as it
// stands and refused by the reader: nothing is written, the cell is marked.
void refuseFaultyCells(ProfileDocument& d)
{
    const ProfileCellFault f = FirstProfileCellFault(d.GridTracdoc);
    // Row 0 holds the column titles, so a row of 0 or less means no fault was found.
    if (f.row <= 0)
        return;
    platform::GridModel& g = d.GridTracdoc;
    g.setCellColor(f.col, f.row, platform::kGridRed);
    g.setComment(f.col, f.row, f.message);
    g.setCurrentCell(f.col, f.row);
    // The three texts go into one arg call, so a "%2" typed into a cell is not taken for a
    // placeholder.
    throw platform::Failure(QStringLiteral("Cọc %1, cột \"%2\": %3. Tệp tin chưa được ghi: sửa ô đánh dấu đỏ rồi ghi lại.")
                                .arg(g.cell(kColTen, f.row).trimmed(), g.cell(f.col, 0).trimmed(), f.message));
}
} // namespace

SaveOutcome Save(ProfileDocument& d)
{
    // The files the save writes, each with its writer.
    std::vector<std::pair<QString, std::function<void(const QString&)>>> writes;
    TakeGridRows(d);
    // Runs before the name checks, so a faulty cell stops even a document that would only have
    // been asked for a name.
    refuseFaultyCells(d);
    const auto dpf = [&d](const QString& f) { SaveFileDPF(d, f); };
    const auto dcf = [&d](const QString& f) { SaveFileDCF(d, f); };
    if (d.settings.RadioGSLTN == 0) {
        if (d.unnamedHeights())
            return SaveOutcome::NeedsName;
        const QString E = ext(d.FileNameDCF);
        const QString base = BaseOf(d.FileNameDCF);
        // Either name of the pair leads to both files, the ".dpf" first. The one the document is
        // named after keeps its spelling; the other is built from the base.
        if (E == QLatin1String(".DPF"))
            writes = {{d.FileNameDCF, dpf}, {base + QStringLiteral(".dcf"), dcf}};
        else if (E == QLatin1String(".DCF"))
            writes = {{base + QStringLiteral(".dpf"), dpf}, {d.FileNameDCF, dcf}};
        else if (E == QLatin1String(".DCFX"))
            writes = {{d.FileNameDCF, [&d](const QString& f) { SaveFileTDTN(d, f); }}};
        else if (E == QLatin1String(".NTD"))
            writes = {{d.FileNameDCF, [&d](const QString& f) { SaveToFileNTD(d, f, 2); }}};
        else
            // A name no writer takes (yet) asks for another, never saves nothing.
            return SaveOutcome::NeedsName;
    } else {
        if (d.unnamedMeasured())
            return SaveOutcome::NeedsName;
        const int n = d.settings.layoutNumber();
        // The extension must match the layout in use: "road.dcx3" after a switch to layout 2 fits
        // neither ".DC2" nor ".DCX2", and a new name is asked for instead of writing one layout
        // under another's number.
        if (ext(d.FileName) == QStringLiteral(".DC%1").arg(n))
            writes = {{d.FileName, [&d, n](const QString& f) { SaveFileDCX(d, f, n); }},
                      {BaseOf(d.FileName) + QStringLiteral(".dpf"), dpf}};
        else if (ext(d.FileName) == QStringLiteral(".DCX%1").arg(n))
            writes = {{d.FileName, [&d, n](const QString& f) { SaveFileDCXX(d, f, n); }}};
        else
            return SaveOutcome::NeedsName;
    }
    QStringList others;
    // All targets are checked before anything is written, so declining the question leaves both
    // files of a pair as they were.
    for (const auto& w : writes)
        if (!d.ownFile(w.first))
            others.append(w.first);
    if (!AskOverwriteOnce(others))
        return SaveOutcome::Cancelled;
    for (const auto& [file, write] : writes) {
        write(file);
        // Recorded after each write: if the second file fails, the first already belongs to the
        // document, and Modified has not been cleared.
        d.takeOwnFiles({file});
    }
    // Rows the writers could not take keep the document changed.
    d.Modified = !UnnamedStakeRows(d).isEmpty();
    return SaveOutcome::Written;
}

SaveAsRequest SaveAsRequestFor(const ProfileDocument& d)
{
    SaveAsRequest r;
    const QString name = CurrentDocumentName(d);
    r.fileName = QFileInfo(BaseOf(name)).fileName();
    r.filterIndex = d.IdSave == 1 ? 2 : 1;
    if (d.settings.RadioGSLTN == 1) {
        const int n = d.settings.layoutNumber();
        r.title = d.TNDCF ? QStringLiteral("Ghi tệp trắc dọc trắc ngang") : QStringLiteral("Ghi tệp trắc dọc trắc ngang số liệu đo");
        r.defaultExt = QStringLiteral("*.dcx%1").arg(n);
        // The position of each format in this string is the filter number SaveAsTarget switches
        // on, so the two must change together. One arg call fills both "%1" marks.
        r.filter = QStringLiteral("Định dạng số liệu brelko 2013 (*.dcx%1)|*.dcx%1").arg(n) +
                   QStringLiteral("|Định dạng số liệu brelko 3.22-2011 (*.dc%1)|*.dc%1").arg(n);
        if (d.TNDCF)
            r.filter += QStringLiteral("|Định dạng số liệu brelko 2013 (*.dcfx)|*.dcfx") +
                        QStringLiteral("|Định dạng số liệu brelko 3.22-2011 (*.dpf), (*.dcf)|*.dpf; *.dcf");
    } else {
        r.title = QStringLiteral("Ghi tệp trắc dọc trắc ngang độ cao");
        r.defaultExt = QStringLiteral("*.dcfx");
        r.filter = QStringLiteral("Định dạng số liệu brelko 2013 (*.dcfx)|*.dcfx|Định dạng số liệu brelko 3.22-2011 (*.dpf), "
                                  "(*.dcf)|*.dpf; *.dcf|Định dạng số liệu NOVA (*.ntd)|*.ntd");
    }
    return r;
}

QString SaveAsTarget(const ProfileDocument& d, const QString& chosen, int filter)
{
    const QString base = BaseOf(chosen);
    if (d.settings.RadioGSLTN == 1) {
        const int n = d.settings.layoutNumber();
        switch (filter) {
        case 1: return base + QStringLiteral(".dcx%1").arg(n);
        case 2: return base + QStringLiteral(".dc%1").arg(n);
        // Filters 3 and 4 keep an extension the user typed, so "road.dpf" stays; "road" becomes
        // "road.dcfx" here. Filters 1 and 2 replace it: "road.txt" under filter 1 with layout 2
        // becomes "road.dcx2".
        case 3: return ext(chosen).isEmpty() ? chosen + QStringLiteral(".dcfx") : chosen;
        default: return ext(chosen).isEmpty() ? chosen + QStringLiteral(".dcf") : chosen;
        }
    }
    switch (filter) {
    case 2: return base + QStringLiteral(".dcf");
    case 3: return base + QStringLiteral(".ntd");
    default: return base + QStringLiteral(".dcfx");
    }
}

// Asks nothing about an existing target, so the caller must settle that first.
void WriteAs(ProfileDocument& d, const QString& target)
{
    const QString E = ext(target);
    const QString base = BaseOf(target);
    const int n = d.settings.layoutNumber();
    TakeGridRows(d);
    // Kept outside the try block so that the message naming the faulty cell is not replaced by the
    // general write error.
    refuseFaultyCells(d);
    try {
        if (E == QStringLiteral(".DCX%1").arg(n)) {
            SaveFileDCXX(d, target, n);
            // Measured formats set FileName, height formats FileNameDCF. In each branch the name
            // changes after its writers return, so a failed write leaves the old name.
            d.FileName = target;
        } else if (E == QStringLiteral(".DC%1").arg(n)) {
            SaveFileDCX(d, target, n);
            SaveFileDPF(d, base + QStringLiteral(".dpf"));
            d.FileName = target;
        } else if (E == QLatin1String(".DPF")) {
            SaveFileDPF(d, target);
            SaveFileDCF(d, base + QStringLiteral(".dcf"));
            d.FileNameDCF = target;
        } else if (E == QLatin1String(".DCF")) {
            SaveFileDPF(d, base + QStringLiteral(".dpf"));
            SaveFileDCF(d, target);
            d.FileNameDCF = target;
        } else if (E == QLatin1String(".DCFX")) {
            SaveFileTDTN(d, target);
            d.FileNameDCF = target;
        } else if (E == QLatin1String(".NTD")) {
            SaveToFileNTD(d, target, 2);
            d.FileNameDCF = target;
        } else {
            throw platform::Failure(QStringLiteral("Định dạng của tệp tin \"%1\" chưa ghi được trong phiên bản này.")
                                        .arg(QFileInfo(target).fileName()));
        }
    } catch (const platform::Abort&) {
        throw;
    } catch (const platform::Failure& f) {
        // Recognises the unknown-format error above by its wording, so the phrase must stay the
        // same in both places. Other failures lose their own text to the general message.
        if (f.message().contains(QStringLiteral("chưa ghi được")))
            throw;
        throw platform::Failure(QStringLiteral("Có lỗi trong việc ghi dữ liệu vào tệp tin ") + target);
    }
    // The pair formats write two files; both are the document's now.
    d.takeOwnFiles({target});
    if (E == QLatin1String(".DPF") || E == QLatin1String(".DCF") || E == QStringLiteral(".DC%1").arg(n))
        d.takeOwnFiles({base + QStringLiteral(".dpf"), base + QStringLiteral(".dcf")});
    // One row with data but no stake name is enough to keep the document changed after a
    // successful write.
    d.Modified = !UnnamedStakeRows(d).isEmpty();
}

QString UnwrittenRowsText(const ProfileDocument& d, const QString& file)
{
    const QList<int> rows = UnnamedStakeRows(d);
    if (rows.isEmpty())
        return QString();
    QStringList numbers;
    for (int r : rows)
        numbers.append(QString::number(r));
    // Rows 4 and 7 appear as "4, 7". Passing both texts to one arg call keeps a "%" in the file
    // name from being filled in.
    return QStringLiteral("Dòng %1 có lý trình hoặc độ cao nhưng không có tên cọc, chưa được ghi vào tệp tin %2. "
                          "Nhập tên cọc rồi ghi lại.")
        .arg(numbers.join(QStringLiteral(", ")), QFileInfo(file).fileName());
}

QString SaveQuestionText(const ProfileDocument& d)
{
    if (d.settings.RadioGSLTN == 0)
        return QStringLiteral("Trắc dọc, trắc ngang (độ cao)  có thay đổi, lưu thay đổi vào tệp tin %1?").arg(d.FileNameDCF);
    return QStringLiteral("Trắc dọc, trắc ngang (số liệu đo)  có thay đổi, lưu thay đổi vào tệp tin %1?").arg(d.FileName);
}

QString OverwriteQuestionText(const QString& target)
{
    return QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(target);
}

} // namespace profile
