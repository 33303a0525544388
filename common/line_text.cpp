#include "common/line_text.h"

#include "common/list_text.h"
#include "platform/core/errors.h"
#include "platform/core/text_lines.h"


void aLineText::SetText(QString text)
{
    text_ = std::move(text);
    starts_.clear();
    characters_ = 0;
    encoding_ = platform::TextEncoding::Legacy;
    current_ = -1;
    one_.clear();
    const QStringView t(text_);
    size_t lines = 0;
    platform::forEachLine(t, [&](int, QStringView) { ++lines; });
    starts_.reserve(lines);
    platform::forEachLine(t, [&](int, QStringView line) {
        starts_.push_back(uint32_t(line.data() - t.data()));
        characters_ += line.size();
    });
}

bool aLineText::LoadFromFile(const QString& FileName)
{
    SetText(QString());
    QString text;
    platform::TextEncoding encoding = platform::TextEncoding::Legacy;
    if (!LoadListText(FileName, &text, &encoding))
        return false;
    if (text.size() > kMaxSize)
        platform::fail(QStringLiteral("Không đọc được tệp: ") + FileName + QStringLiteral(" (quá lớn)"));
    SetText(std::move(text));
    loadedFile_ = FileName;
    encoding_ = encoding;
    return true;
}

void aLineText::checkIndex(int mLine) const
{
    if (mLine < 0 || mLine >= Count())
        platform::fail(QStringLiteral("Chỉ số dòng ngoài danh sách: %1 (danh sách có %2 dòng)")
                           .arg(mLine)
                           .arg(Count()));
}

QStringView aLineText::line(int mLine) const
{
    checkIndex(mLine);
    // A line ends before the break in front of the next line's start (or
    // before the text's final break); a break is CR LF, LF or CR.
    const QStringView t(text_);
    const qsizetype start = starts_[size_t(mLine)];
    qsizetype end = size_t(mLine) + 1 < starts_.size() ? qsizetype(starts_[size_t(mLine) + 1]) : t.size();
    if (end > start && (t[end - 1] == u'\n' || t[end - 1] == u'\r')) {
        --end;
        if (end > start && t[end] == u'\n' && t[end - 1] == u'\r')
            --end;
    }
    return t.sliced(start, end - start);
}

aStringList& aLineText::one(int mLine)
{
    if (mLine != current_) {
        const QStringView l = line(mLine);
        one_.clear();
        one_.append(l.toString());
        one_.lineOffset_ = mLine;
        one_.loadedFile_ = loadedFile_;
        current_ = mLine;
    }
    return one_;
}

bool LoadLoggedFile(aLineText& list, const QString& file)
{
    if (!LogFileToRead(file))
        return false;
    list.LoadFromFile(file);
    return !list.isEmpty();
}
