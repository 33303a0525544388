/*
 * Looks for existing targets on disk and turns the user's single answer into go or stop.
 */
#include "profile/editor/overwrite_question.h"

#include "profile/editor/profile_document.h"
#include "profile/editor/profile_documents.h"

#include "platform/core/dialogs.h"

#include <QFileInfo>

namespace profile {

bool AskOverwriteOnce(const QStringList& targets)
{
    // Returning at the first existing file makes one Yes cover later ones too; No and Cancel both
    // give false.
    for (const QString& t : targets)
        if (QFileInfo::exists(t))
            return platform::askQuestion(kCaption, OverwriteQuestionText(t), platform::DialogButtons::YesNoCancel) ==
                   platform::DialogAnswer::Yes;
    return true;
}

} // namespace profile
