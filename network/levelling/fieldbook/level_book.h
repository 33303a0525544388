#pragma once
// The levelling field book: for every section, the set-ups a crew would
// have made (sight lengths, wires, the readings on both staffs) drawn
// within the dialog's limits and closed so that the set-up means add up
// exactly to the section's height difference.
//
// Book units: 1 mm on the mm page, 0.01 mm on the 0.01 mm page. Sight
// lengths are decimetres while a section is simulated; wires millimetres
// on both pages. Section lengths and height differences are metres. Set-up
// arrays are 1-based, entry 0 unused.

#include "network/levelling/fieldbook/book_random.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fieldbook {

// The settings of the page in front of the dialog, as Docthongso reads them.
struct LevelBookSettings {
    int page = 0;          // 0 mm, 1 0.01 mm
    bool shortBook = false; // "Kiểu sổ đo" item 1
    bool twoFace = true;    // "Hai mặt"
    int Caomia = 3;         // staff length (m)
    int ChenhS = 5, ChenhTS = 10; // m
    int Kcmiamay = 100, Kcmiamay1 = 5; // m
    int Kdendo = 3;         // book units
    int Hsmia1 = 4575, Hsmia2 = 4475; // book units
    int Caotiangam = 200, Caotiangam1 = 100; // book units
    bool bySetups = false;  // weighting by set-ups (else by length)
};

// The mm page's defaults, and the 0.01 mm page's (in book units).
LevelBookSettings mmPageDefaults();
LevelBookSettings hundredthPageDefaults();

struct LevelSection {
    QString from, to;
    double dH = 0;     // m
    double length = 0; // m
    int setups = 0;    // by set-ups
};

// One simulated section.
struct SectionSetups {
    int n = 0;
    bool tooShort = false; // the set-ups do not fit the length
    bool failed = false;   // readings could not be brought onto the staff
    int H = 0;             // book units
    int B = 0, F = 0;      // back and fore totals (dm)
    std::vector<int> dh, dhc, dhp, b, f, MB, MF, RB, RF, KB, KF, oB, oF, uB, uF;
    // Short book: the sight lengths in centimetres.
    std::vector<int> kcs, kct;
    int sumDh() const;
};

// The number of set-ups of a section by length (Kmax, staff in metres).
int setupsByLength(double L, double dH, int Kmax, int Caomia, int* nA = nullptr, int* nB = nullptr);

// The state of one generation: the constant of the staff left on the last
// point and that point's name. A new generation starts from a fresh one.
struct LevelBookState {
    int kn = 0;
    QString lastEnd;
    bool first = true;
};

SectionSetups Xaydungdoan(const LevelSection& section, const LevelBookSettings& s, LevelBookState& state,
                          BookRandom& random);

// The decimals of a column of height differences: the most digits after
// the first "." in the first 20 data rows; 0 when none has one.
int Getsaudauphay(const QStringList& cells);

// The up/down buttons of the 0.01 mm page's tolerance boxes: the text read
// as a number, 0.1 added (up) or taken when above 0 (down), written with
// one decimal; a text that is no number stays.
QString spinTenth(const QString& text, bool up);

} // namespace fieldbook
