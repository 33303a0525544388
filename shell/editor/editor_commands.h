#pragma once
// The main window's commands on the report editor in front. Each takes the
// frame the window passes (ActiveEditorFrame) and does nothing when it is
// null or hidden, so the window can call it unconditionally; those that have
// a drawing or grid fallback return true when the editor handled them.

#include <QList>
#include <QString>
#include <QStringList>

class TFrameEditors;

namespace editor_commands {

// Set and visible.
bool editorInFront(const TFrameEditors* frame);

// ---- shared edit commands (editor first; false: try the drawing, then the grid)
bool FineE(TFrameEditors* frame);
bool ReplaceE(TFrameEditors* frame);
bool CopyE(TFrameEditors* frame);
bool CutE(TFrameEditors* frame);
bool PasteE(TFrameEditors* frame);
bool UnDoE(TFrameEditors* frame);
bool RedoE(TFrameEditors* frame);

// ---- table actions ("Chèn cột", "Chèn dòng", "Xóa cột", "Xóa dòng", "Xóa bảng", "Chọn cột", "Chọn dòng")
void InsertColumnExecute(TFrameEditors* frame);
void InsertLineExecute(TFrameEditors* frame, bool ctrlHeld = false);
void DeleteColumnExecute(TFrameEditors* frame);
void DeleteLineExecute(TFrameEditors* frame);
void DeleteTableExecute(TFrameEditors* frame);
void SelectColumnExecute(TFrameEditors* frame);
void SelectLineExecute(TFrameEditors* frame);
void MergeCellExecute(TFrameEditors* frame);
void SplitCellExecute(TFrameEditors* frame);
// "Viền ngoài", "Viền trong", "Viền dưới", "Viền trên", "Viền trái", "Viền phải", "Viền tất cả", "Không viền"
enum class Border { Outer, Inner, Bottom, Top, Left, Right, AllOn, AllOff };
void BorderExecute(TFrameEditors* frame, Border border);

// ---- case: "CHỮ HOA" on, "chữ thường" (upper-case display off)
void Uppercase1Execute(TFrameEditors* frame);
void SubUppercase1Execute(TFrameEditors* frame);

// ---- pages
void PriorpageExecute(TFrameEditors* frame);
void NextPageExecute(TFrameEditors* frame);
// Enter in a page box or OK in the go-to-page window: shows page n when the
// trimmed text is a whole number from 1 to the page count; the editor takes
// the focus in every case. True when the page was shown.
bool GoToPageText(TFrameEditors* frame, const QString& text);

// ---- zoom slider (positions 0..100, 50 is 100 %)
// p = 50: 100; p = 0: 10; 1..49: round(1.8 p) + 10; 51..100: 18 p − 800.
int zoomForSliderPosition(int position);
struct SliderZoom {
    int zoom = 100;       // what the editor shows
    int position = 50;    // where the slider ends (49 snaps back to 50 at 100 %)
};
// Applies the slider to the editor (nothing without one) and says what the
// status bar and the slider show.
SliderZoom sTrackBar3Change(TFrameEditors* frame, int position);

// ---- font size buttons ("Tăng chữ", "Giảm chữ"), s = the size box truncated
int growFontSize(int s);
int shrinkFontSize(int s);
// Reads the size box (a number with "."; a bad text throws platform::Failure),
// sets the new size in the editor and gives the text for the box.
QString GrowFontExecute(TFrameEditors* frame, const QString& sizeBoxText);
QString ShrinkFontExecute(TFrameEditors* frame, const QString& sizeBoxText);
// Enter in the size box: the size as typed (strict, "." decimal separator).
void FontSizeExecute(TFrameEditors* frame, const QString& sizeBoxText);

// ---- calculator ("Máy tính")
// The program named by the setting "Calculator" (section "brelko" of brelko.ini).
QString calculatorProgram();
// Starts it without waiting; says so when none is configured, and shows
// "Khởi động máy tính lỗi!" when it cannot start. True when it started.
bool Calculate(const QString& program = calculatorProgram());

// ---- printing
// A printer to print on is always there: the PDF printer counts as one.
bool printerInstalled();
// The page-range text split by the column rule: runs of letters, digits and
// % * + - . / = ? _ are the items; anything else separates them.
QStringList pageRangeItems(const QString& text);
// The pages a range text names, in order: an item of one number is that
// page, an item a-b (or a/b, a_b, a+b, a=b) every page from a to b; an item
// with b < a, three parts, or anything not a whole number gives nothing.
// "1, 3; 5-7" gives 1 3 5 6 7; "7-5" gives nothing.
QList<int> GetPages(const QString& text);

enum class PrintStyle { AllPages, CurrentPage, ChosenPages };   // "In tất cả các trang", "In trang hiện thời", "In phần tùy chỉnh"
// The pages the File page's print button prints, in order.
QList<int> panelPageSequence(PrintStyle style, bool collate, int copies, const QString& rangeText,
                             int pageCount, int currentPage);
// Prints that sequence on the program's printer.
bool printFromPanel(TFrameEditors* frame, PrintStyle style, bool collate, int copies, const QString& rangeText);

} // namespace editor_commands
