#pragma once
// What the profile page needs of the profile and cross-section drawing: its
// settings values (with their defaults until the drawing's settings form
// sets them), the parameters the page fills before a drawing run, and the
// drawing runs themselves behind one installable interface. Until the
// drawing is installed the page draws nothing and says so.

#include <QString>

namespace profile {
class ProfileDocument;
}

namespace profile_drawing {

// The controls of the settings form "Đặt thông số trắc dọc trắc ngang" that
// the profile page reads, with the form's defaults.
struct DrawingSettings {
    bool CBoxTimPC = false;   // "Thêm điểm tim phân kỳ"
    bool CBoxChenTimPC = true; // "Chèn ký hiệu tim tại tim phân kỳ"
    bool CheckBox5 = false;   // "Tính tổng chiều dài trắc dọc, trắc ngang và cống"
    bool sCheckBox2 = false;  // "Không tính cọc đầu tiên trùng với cọc cuối đoạn trước"
    QString Edit5 = QStringLiteral("2"); // decimals "Bản vẽ và kết quả tính toán"
    double Edit6 = 7.5;
    bool CheckBox2 = true;    // "Chèn thuỷ văn trên trắc dọc"
    bool CheckBox1 = false;   // " Save file dịch tim khi chạy"
    bool CheckBox3 = false;   // "Thể hiện đường cũ trên trắc ngang"
    bool CheckBox10 = false;  // "Tạo file yếu tố đường cong khi chạy trắc dọc"
    int RadioGroup1 = 2;      // labels: 0 both languages, 1 English, 2 Vietnamese
    bool sCheckBox3 = true;   // "Ghi định dạng NOVA giữ nguyên lý trình"
    bool CheckBox6 = false;   // "Ghi file bảng trắc dọc cho NOVA"
    bool CheckBox15 = false;  // "Vẽ thước cao độ đầu trắc dọc "
    bool CheckBox12 = false;  // "Vẽ lưới khoảng cách:"
    QString Edit7 = QStringLiteral("10"); // spacing of the distance grid, mm
    bool CheckBox11 = true;   // "Vẽ ghi chú trắc dọc "
    bool CheckBox14 = true;   // "Vẽ ghi chú trắc ngang"
    bool CheckBox16 = false;  // "Tách TN thành 2 phần; điểm ghép nối cách tim:"
    int KCGN = 0;
    QString ComboBox1 = QStringLiteral("DauV.dwg"); // "Khối đầu trắc dọc:"
    bool CheckBox13 = false;  // "Thể hiện đầu trắc ngang"
    QString ComboBox2 = QStringLiteral("DauTNV.dwg"); // "Khối đầu trắc ngang:"
    bool CheckBoxCLCD = false; // "Thể hiện thêm cự ly cộng dồn "
    bool CheckBox17 = false;  // "Sắp xếp trắc ngang trên 1 cột"
    bool CheckBoxTDCTN = false; // "Vẽ thước độ cao trắc ngang"
    bool CheckBox20 = false;  // "Đặt lý trình tại tim bằng 0"
    bool sCheckBox1 = false;  // " Ghi số liệu các cọc chỉ vẽ trắc ngang"
    // Written by the page too (its "Xếp khung" box unticks them).
    bool CBoxMssCD = false;   // "Cố định mức so sánh trắc dọc"
    bool CBoxMssCDTN = false; // "Cố định mức so sánh trắc ngang"
    bool CheckBox4 = false;   // "Vẽ trắc dọc cống khi vẽ trắc ngang"
};
DrawingSettings& TSTDTN();

// Program-wide values of the drawing (metres unless said otherwise).
extern int SoThapPhanTDTN;             // decimals of section values
extern double TimPKOffset;             // divergent centre: < 0 left, > 0 right, 0 none
extern double ProfileScaleH;           // horizontal scale denominator of the profile
extern double ProfilePaperLength;      // mm
extern double ProfileUsableLength;     // mm, paper length − 56
extern double ProfileCutLength;        // real length of one cut sheet
extern double SectionDrawWidth;        // drawn width of one side of a section
extern double SectionExtrapolationRange;

// The parameters Taothongso fills before each drawing run.
struct ProfileDrawingParameters {
    double scaleProfileH = 1000, scaleProfileV = 100, scaleSectionH = 200, scaleSectionV = 200;
    int sectionRows = 3;
    double rowSpacing = 0, columnSpacing = 380, sectionWidth = 35, frameHeight = 280, profileHeight = 250;
    double extrapolationRange = 0, extrapolationDistance = 6.25, interpolationLimit = 6.25;
    double paperLength = 390, realLength = 334;
    int decimals = 2;
    double secondReal = 7.5;
    bool hydrology = false, saveShifted = false, oldLine = false, curveFile = false;
    int languageCode = 0;          // Vietnamese, the form's default
    double languageLength = 334;
    int fixed16 = 78;
    int profileKind = 0;         // 0 one profile, 1 cut by paper length
    bool frames = false;         // "Xếp khung, chiều cao:"
    bool interpolate = false;
};
ProfileDrawingParameters& DrawingParameters();

// The drawing runs. Installed by the drawing when it is there.
class ProfileDrawingRuns {
public:
    virtual ~ProfileDrawingRuns() = default;
    virtual void DrawLongitudinalProfile(profile::ProfileDocument& d) = 0;
    virtual void DrawCrossSections(profile::ProfileDocument& d) = 0;
    virtual void WriteLengthSummary(const QString& sectionFile) = 0;
};
ProfileDrawingRuns* installedRuns();
ProfileDrawingRuns* installRuns(ProfileDrawingRuns* runs);
// Why "Vẽ TDTN" cannot draw while no drawing is installed.
QString unavailableText();

} // namespace profile_drawing
