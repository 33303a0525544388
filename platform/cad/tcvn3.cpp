#include "tcvn3.h"

#include <QHash>

namespace platform::cad {
namespace {

// Bytes 0xA0..0xFF. 0xB0..0xB4 are left as they are.
const char16_t kHigh[96] = {
    0x00A0, 0x0102, 0x00C2, 0x00CA, 0x00D4, 0x01A0, 0x01AF, 0x0110,
    0x0103, 0x00E2, 0x00EA, 0x00F4, 0x01A1, 0x01B0, 0x0111, 0x1EB0,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00E0, 0x1EA3, 0x00E3,
    0x00E1, 0x1EA1, 0x1EB2, 0x1EB1, 0x1EB3, 0x1EB5, 0x1EAF, 0x1EB4,
    0x1EAE, 0x1EA6, 0x1EA8, 0x1EAA, 0x1EA4, 0x1EC0, 0x1EB7, 0x1EA7,
    0x1EA9, 0x1EAB, 0x1EA5, 0x1EAD, 0x00E8, 0x1EC2, 0x1EBB, 0x1EBD,
    0x00E9, 0x1EB9, 0x1EC1, 0x1EC3, 0x1EC5, 0x1EBF, 0x1EC7, 0x00EC,
    0x1EC9, 0x1EC4, 0x1EBE, 0x1ED2, 0x0129, 0x00ED, 0x1ECB, 0x00F2,
    0x1ED4, 0x1ECF, 0x00F5, 0x00F3, 0x1ECD, 0x1ED3, 0x1ED5, 0x1ED7,
    0x1ED1, 0x1ED9, 0x1EDD, 0x1EDF, 0x1EE1, 0x1EDB, 0x1EE3, 0x00F9,
    0x1ED6, 0x1EE7, 0x0169, 0x00FA, 0x1EE5, 0x1EEB, 0x1EED, 0x1EEF,
    0x1EE9, 0x1EF1, 0x1EF3, 0x1EF7, 0x1EF9, 0x00FD, 0x1EF5, 0x1ED0,
};

const QHash<char16_t, char16_t>& reverseTable()
{
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        for (int i = 0; i < 96; ++i) {
            const char16_t u = kHigh[i];
            if (u >= 0x100 || (u >= 0xA0 && u != char16_t(0xA0 + i)))
                t.insert(u, char16_t(0xA0 + i));
        }
        // Capitals the code lacks take their lower-case code.
        for (int i = 0; i < 96; ++i) {
            const QChar lower(kHigh[i]);
            if (!lower.isLower())
                continue;
            const char16_t upper = lower.toUpper().unicode();
            if (upper != lower.unicode() && !t.contains(upper))
                t.insert(upper, char16_t(0xA0 + i));
        }
        return t;
    }();
    return table;
}

} // namespace

QString tcvn3ToUnicode(const QString& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (QChar c : bytes) {
        const char16_t u = c.unicode();
        out.append(u >= 0xA0 && u <= 0xFF ? QChar(kHigh[u - 0xA0]) : c);
    }
    return out;
}

QString unicodeToTcvn3(const QString& text, bool* lossless)
{
    bool ok = true;
    QString out;
    const QString nfc = text.normalized(QString::NormalizationForm_C);
    out.reserve(nfc.size());
    const auto& rev = reverseTable();
    for (QChar c : nfc) {
        const char16_t u = c.unicode();
        auto it = rev.constFind(u);
        if (it != rev.constEnd())
            out.append(QChar(*it));
        else if (u < 0x80)
            out.append(c);
        else {
            out.append(QLatin1Char('?'));
            ok = false;
        }
    }
    if (lossless)
        *lossless = ok;
    return out;
}

bool isTcvn3Font(const QString& fontName)
{
    QString n = fontName.trimmed();
    while (n.startsWith(QLatin1Char('.')))
        n.remove(0, 1);
    // "VNI-..." fonts are another code altogether.
    return n.startsWith(QLatin1String("vn"), Qt::CaseInsensitive)
        && !n.startsWith(QLatin1String("vni"), Qt::CaseInsensitive);
}

bool isTcvn3UpperFont(const QString& fontName)
{
    if (!isTcvn3Font(fontName))
        return false;
    QString n = fontName.trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        n.truncate(dot);
    return n.endsWith(QLatin1Char('H')) || n.endsWith(QLatin1Char('h'));
}

QString displayTextForFont(const QString& text, const QString& fontName)
{
    if (!isTcvn3Font(fontName))
        return text;
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return text;  // already Unicode: nothing to decode
    const QString u = tcvn3ToUnicode(text);
    return isTcvn3UpperFont(fontName) ? u.toUpper() : u;
}

} // namespace platform::cad
