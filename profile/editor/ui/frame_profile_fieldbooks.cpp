// The profile page's cross-section field books: the measured-data exports
// ".dc1"/".dc2" and the check sheets "TD.xle"/"TN.xle", with the TN sheet
// offered to the spreadsheet program.
#include "profile/editor/ui/frame_profile_section.h"

#include "ui_frame_profile_section.h"

#include "profile/editor/field_books.h"
#include "profile/editor/overwrite_question.h"

#include "common/grid_cells.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"

#include <QFileInfo>

using namespace profile;

namespace {

const QString kReplaceMeasuredText = QStringLiteral(
    "Tài liệu đang có số liệu đo trắc ngang khác với số liệu chuyển từ bảng độ cao.\n"
    "Có: thay số liệu đo của tài liệu bằng số liệu chuyển đổi.\n"
    "Không: chỉ ghi tệp tin, giữ nguyên số liệu đo của tài liệu.\n"
    "Hủy: không ghi gì.");

// The check sheets of kind 3, 4 or 5 beside the height document, then the TN
// sheet offered to the spreadsheet program.
void writeCheckSheets(TFrameProfileSection& f, int Id)
{
    ProfileDocument& d = f.document();
    if (d.unnamedHeights())
        return;
    const QString T = TNSheetName(d.FileNameDCF);
    if (!f.SaveDCFtoDCx(d.FileNameDCF, Id))
        return;
    if (platform::askQuestion(kCaption, QStringLiteral("Quá trình ghi đã kết thúc, mở Excel để xem tệp tin %1").arg(T),
                              platform::DialogButtons::YesNoCancel) != platform::DialogAnswer::Yes)
        return;
    const SpreadsheetProgram p = GetExcelPath();
    if (p.program.isEmpty() || !QFileInfo(T).isFile())
        return;
    // An absolute path, so the sheet's name is never taken for an option.
    if (!platform::startProgram(p.program, p.arguments + QStringList{QFileInfo(T).absoluteFilePath()}))
        platform::showMessage(kCaption, QStringLiteral("Không mở được tệp tin: ") + T, platform::DialogIcon::Error);
}

} // namespace

bool TFrameProfileSection::SaveDCFtoDCx(const QString& fName, int Id)
{
    if (GridIsEmpty(doc_->GridTracdoc))
        return false;
    FieldBookOptions o;
    if (MeasuredDataWouldBeReplaced(*doc_, Id)) {
        switch (platform::askQuestion(kCaption, kReplaceMeasuredText, platform::DialogButtons::YesNoCancel)) {
        case platform::DialogAnswer::Yes: break;
        case platform::DialogAnswer::No: o.keepMeasured = true; break;
        default: return false;
        }
    }
    // The measured document becomes the file written, unless it keeps its own rows.
    if ((Id == 1 || Id == 2) && !o.keepMeasured)
        doc_->FileName = FieldBookTargets(fName, Id)[0];
    bool written = false;
    try {
        written = profile::SaveDCFtoDCx(*doc_, fName, Id, o);
    } catch (const platform::Failure& failure) {
        // The page shows the stake the fault is in.
        refresh();
        platform::showMessage(kCaption, failure.message(), platform::DialogIcon::Error);
        return false;
    } catch (...) {
        refresh();
        throw;
    }
    refresh();
    return written;
}

void TFrameProfileSection::SaveTDTNtoDCx(int Id)
{
    if (GridIsEmpty(doc_->GridTracdoc))
        return;
    QString target;
    if (!doc_->unnamedHeights()) {
        target = FieldBookTargets(doc_->FileNameDCF, Id)[0];
    } else if (Id == 1) {
        return;
    } else if (!doc_->unnamedMeasured()) {
        target = doc_->FileName;
    } else {
        // Nothing is named yet: the file goes where the user says, not into
        // the program's working folder.
        target = askSaveName(QStringLiteral("Xuất sang định dạng số liệu trắc ngang đo (*.DC2)"), QStringLiteral("*.dc2"),
                             QStringLiteral("Định dạng số liệu trắc ngang đo (*.dc2)|*.dc2"));
        if (target.isEmpty())
            return;
    }
    // A measured file may hold a survey's own field data: one question for
    // the pair, whichever of them is there.
    if (!AskOverwriteOnce(FieldBookTargets(target, Id)))
        return;
    SaveDCFtoDCx(target, Id);
}

void TFrameProfileSection::SaveTDTNtoDC1KT()
{
    writeCheckSheets(*this, 3);
}

void TFrameProfileSection::SaveTDTNtoDC2KT()
{
    writeCheckSheets(*this, ui_->sCheckBox4->isChecked() ? 5 : 4);
}
