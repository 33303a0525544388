#pragma once
// The two report languages and the texts of a report in both of them.
//
// A report keeps its texts in one table: every entry holds the English and
// the Vietnamese form side by side, as plain UTF-8 (RTF control words such
// as \tab where a form needs them, but never an escaped letter), and the
// writers pick the form of the report's language. The letters are escaped
// once, when the line is added to the document (ReportDocument::Add).

#include <QString>

namespace platform::report {

enum class ReportLanguage { Vietnamese = 0, English = 1 };

// The language switch of a page: item 1 English, any other item Vietnamese.
inline ReportLanguage reportLanguageFromItem(int item)
{
    return item == 1 ? ReportLanguage::English : ReportLanguage::Vietnamese;
}

// One text of a report in both languages.
struct ReportText {
    const char16_t* english;
    const char16_t* vietnamese;

    QString in(ReportLanguage language) const
    {
        return QString::fromUtf16(language == ReportLanguage::English ? english : vietnamese);
    }
};

// The English or the Vietnamese text by the language.
inline const QString& pick(ReportLanguage language, const QString& english, const QString& vietnamese)
{
    return language == ReportLanguage::English ? english : vietnamese;
}

} // namespace platform::report
