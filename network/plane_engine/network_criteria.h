#pragma once
// The limit sets of the accuracy criteria of plane networks: the values of
// each network class and the logic of the criteria dialog ("Đặt các chỉ tiêu
// lưới mặt bằng") without its widgets. The dialog shows the box texts of a
// NetworkCriteriaModel and calls its two steps.

#include "network/plane_engine/shared_adjustment_data.h"

#include <QString>
#include <array>

namespace plane_engine {

// Network classes (RadioGroupLuoi items).
enum NetworkClass {
    kTraverseGrade1 = 0,   // "Lưới đường chuyền cấp 1"
    kTraverseGrade2 = 1,   // "Lưới đường chuyền cấp 2"
    kTriangulation1 = 2,   // "Lưới giải tích cấp 1"
    kTriangulation2 = 3,   // "Lưới giải tích cấp 2"
    kCadastral = 4,        // "Lưới địa chính - 25/2014/TT-BTNMT"
    kNoCheck = 5,          // "Không kiểm tra"
};
inline constexpr int kNetworkClassCount = 6;
QString NetworkClassText(int networkClass);

// The nine combo boxes, in the order of the table of class values.
enum CriteriaBox {
    kSSTPGOC = 0,          // Mb
    kSSTDcanhyeu = 1,      // MsY
    kSSChieudaimin = 2,    // DsMin
    kSSKhepTDDC = 3,       // Msk
    kChenhgocCD = 4,       // GocCD
    kSSChieudaiMax = 5,    // DsMax
    kSSKhepgoc = 6,        // KhGoc
    kSSKhepTG = 7,         // KhTg
    kSSChieudaiGocMax = 8, // DsGocMax
};
inline constexpr int kCriteriaBoxCount = 9;
// The item text of box `box` for class 0..4.
QString CriteriaItemText(int box, int networkClass);

struct NetworkCriteriaModel {
    int networkClass = kTraverseGrade2;
    std::array<QString, kCriteriaBoxCount> boxText; // the nine combo boxes as shown
    QString pointErrorText = QStringLiteral("0.050"); // SSVTDYeuNhat
    bool boxesEnabled = true;

    // As created: class 1 shown and accepted into `limits`.
    explicit NetworkCriteriaModel(Thongso1& limits);

    // A class chosen: shows its values (the point error box keeps its text)
    // and switches the limit tests on, or disables the boxes and switches the
    // tests off for "Không kiểm tra". Only Check of `limits` changes.
    void ApplyNetworkClass(Thongso1& limits);
    // "Chấp nhận và thoát": reads the ten boxes (disabled ones too) into
    // `limits` and sets MsM, Mpv, Mpv1 from the class. A text that is no
    // number reads as 0.
    void Datthongsogioihan(Thongso1& limits) const;
};

} // namespace plane_engine
