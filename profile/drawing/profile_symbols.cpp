// The description symbols and notes the profile run draws above the ground
// points.

#include "profile/drawing/profile_symbols.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_sheet.h"

#include "common/column_rules.h"
#include "common/names.h"
#include "platform/cad/document.h"

#include <QDir>

#include <cmath>

namespace profile_drawing {

namespace {

// Only the letters a to z are raised: "Ngã" stays "NGã".
QString upperAscii(QString s)
{
    // ASCII small letters lie 32 above their capitals, so subtracting 32 is enough. Accented
    // letters stay as they are, which means a code word matches only when it is written without
    // accents.
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return s;
}

constexpr double kHalfPi = 1.5707963267948966;

} // namespace

QString PrepareDescription(const QString& desc)
{
    // Without a star the text comes back untrimmed; DrawDescriptionSymbols trims it before the
    // call.
    if (!desc.contains(QLatin1Char('*')))
        return desc;
    QString s = desc;
    s.replace(QLatin1Char('*'), QLatin1Char(' '));
    return s.trimmed();
}

// A "%C" anywhere in the text wins over the word codes: "%c D100" gives family "cong" and rest
// "D100". Otherwise the first two words decide, and fewer than two words name nothing.
std::optional<DescriptionSymbol> DescriptionCode(const QString& d)
{
    for (int j = 0; j + 1 < d.size(); ++j)
        if (d[j] == QLatin1Char('%') && (d[j + 1] == QLatin1Char('C') || d[j + 1] == QLatin1Char('c')))
            return DescriptionSymbol{QStringLiteral("cong"), d.mid(j + 2).trimmed()};
    const int words = ColumnCount(d);
    if (words < 2)
        return std::nullopt;
    const QString w1 = upperAscii(GetStrColumn(d, 1)), w2 = upperAscii(GetStrColumn(d, 2));
    QString family;
    if (w1 == QLatin1String("CONG") && w2 == QLatin1String("TRON"))
        family = QStringLiteral("cong");
    if (w1 == QLatin1String("CONG") && w2 == QLatin1String("HOP"))
        family = QStringLiteral("cong1");
    if (w1 == QLatin1String("DUONG") && w2 == QLatin1String("GIAO"))
        family = QStringLiteral("Duonggiao");
    if (w1 == QLatin1String("NGA") && (w2 == QLatin1String("3") || w2 == QLatin1String("BA")))
        family = QStringLiteral("Nutgiao3");
    if (w1 == QLatin1String("NGA") && (w2 == QLatin1String("4") || w2 == QLatin1String("TU")))
        family = QStringLiteral("Nutgiao4");
    if ((w1 == QLatin1String("GIAO") || w1 == QLatin1String("DUONG")) && w2 == QLatin1String("DIEN"))
        family = QStringLiteral("Giaodien");
    if (family.isEmpty())
        return std::nullopt;
    // The rest starts at the third word, so "Cong tron D100" gives "cong" with "D100", and a bare
    // "Cong tron" gives an empty rest.
    return DescriptionSymbol{family, words >= 3 ? GetStrColumnToEnd(d, 3).trimmed() : QString()};
}

QString SymbolFileName(const QString& family, const QString& stakeName)
{
    // Only the length counts; an empty name also takes the "a" file.
    const int n = int(stakeName.size());
    const QString suffix = n <= 2 ? QStringLiteral("a") : n <= 4 ? QStringLiteral("b") : QString();
    return family + suffix + QStringLiteral(".dwg");
}

QString SymbolStakeText(const QString& stakeName)
{
    const int n = int(stakeName.size());
    return n == 1 || n == 3 || n == 5 ? QLatin1Char(' ') + stakeName : stakeName;
}

QString SymbolChainageText(double lt, int decimals)
{
    // Rounded before it is split (999.999 m is "Km 1+0.00", not "Km 0+1000.00");
    // a negative chainage signed once.
    decimals = std::clamp(decimals, 0, 12);
    const double scale = std::pow(10.0, decimals);
    // With 2 decimals 1250.5 becomes 125050 / 100, then splits into km 1 and m 250.5.
    double a = std::round(std::fabs(lt) * scale) / scale;
    if (!std::isfinite(a))
        a = 0;
    const double km = std::trunc(a / 1000);
    const double m = a - km * 1000;
    // The sign is tested on the rounded value, so -0.001 with 2 decimals reads "Km 0+0.00" without
    // a minus.
    return QStringLiteral("Km ") + (lt < 0 && a > 0 ? QStringLiteral("-") : QString()) + QString::number(km, 'f', 0) +
           QLatin1Char('+') + QStringLiteral("%1").arg(m, 2, 'f', decimals);
}

// Needs `canvas` set and the paper places of the sheet already computed, because it reads X,
// LabelX and the ground points for stakes 1 to n.
void ProfileDrawing::DrawDescriptionSymbols(double tl2)
{
    Canvas& c = *canvas;
    c.SetCurLayerByName(QStringLiteral("Despd"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("Text11"));
    const int dec = drawingValues().DrawingDecimals;
    // 4.5 m in millimetres over the scale: 45 mm on paper at 1:100. `tl2` must not be zero.
    const double lift = 4500 / tl2;
    platform::cad::CadDocument& doc = c.document();
    for (int i = 1; i <= s.n; ++i) {
        const double y = GroundPointAtStake(i).Y;
        const QString desc = s.descs[size_t(i)].trimmed();
        if (desc.isEmpty())
            continue;
        const QString prepared = PrepareDescription(desc);
        const QString& name = s.names[size_t(i)];
        if (const std::optional<DescriptionSymbol> sym = DescriptionCode(prepared)) {
            const QString file = SymbolFileName(sym->family, name);
            const int block = c.AddBlockFile(QDir(runHost().supportFolder).filePath(file));
            if (block < 0)
                continue;   // a missing symbol file draws nothing for the stake
            using platform::cad::CadDocument;
            // The three texts go into the block's attribute defaults before the insertion is
            // added, since AddInsBlock takes no texts of its own. The order matters: stakes with
            // the same family and name length ask for the same file.
            CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, QStringLiteral("KT")), sym->rest);
            CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, QStringLiteral("LT")),
                                        SymbolChainageText(s.chainages[size_t(i)], dec));
            CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, QStringLiteral("TC")), SymbolStakeText(name));
            c.AddInsBlock(block, s.X[size_t(i)], y + lift, 0, 1, 0);
        } else if (TSTDTN().CheckBox11) {
            // The note stands at the label place, which may differ from the stake's X where the
            // symbol is inserted.
            c.AddText2(prepared.trimmed(), s.LabelX[size_t(i)], y + lift, 0, 1, drawingValues().ProfileTextSize, 1,
                       kHalfPi, 0);
        }
    }
}

} // namespace profile_drawing
