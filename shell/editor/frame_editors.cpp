#include "frame_editors.h"

#include "platform/core/file_io.h"

#include <QTextEdit>
#include <QVBoxLayout>

TFrameEditors::TFrameEditors(QWidget* parent) : QFrame(parent), editor_(new QTextEdit(this))
{
    setObjectName(QStringLiteral("FrameEditors"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
}

bool TFrameEditors::OPenFileName(const QString& fileName)
{
    platform::DecodedText text;
    if (!platform::readTextFile(fileName, &text))
        return false;
    editor_->setPlainText(text.text);
    FileName = fileName;
    return true;
}
