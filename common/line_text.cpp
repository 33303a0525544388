#include "common/line_text.h"

#include "common/list_text.h"
#include "platform/core/errors.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>

bool aLineText::LoadFromFile(const QString& FileName)
{
    text_.clear();
    starts_.clear();
    current_ = -1;
    one_.clear();
    QString text;
    if (!LoadListText(FileName, &text))
        return false;
    if (text.size() > qsizetype(UINT32_MAX))
        platform::fail(QStringLiteral("Không đọc được tệp: ") + FileName + QStringLiteral(" (quá lớn)"));
    size_t lines = 0;
    platform::forEachLine(text, [&](int, QStringView) { ++lines; });
    starts_.reserve(lines);
    platform::forEachLine(text, [&](int, QStringView l) { starts_.push_back(uint32_t(l.data() - text.constData())); });
    text_ = std::move(text);
    loadedFile_ = FileName;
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
    const qsizetype start = starts_[size_t(mLine)];
    qsizetype end = start;
    while (end < text_.size() && text_[end] != u'\n' && text_[end] != u'\r')
        ++end;
    return QStringView(text_).sliced(start, end - start);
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
    if (!QFileInfo::exists(file))
        return false;
    SetLogFileName(file);
    list.LoadFromFile(file);
    return !list.isEmpty();
}
