/*
 * Builds the warning Question for characters an encoding cannot hold: the message comes from
 * unencodableMessage, and the accept button reads 置き換えて followed by the action.
 */
#include "ui/exchange/unencodable_question.h"

#include "ui/messages/encoding_messages.h"

Question unencodableQuestion(const olvenar::Failure &failure, const QString &encoding,
                             const QString &action, const QString &buttonName)
{
    Question question;
    question.text = unencodableMessage(failure, encoding, action);
    question.objectName = QStringLiteral("UnencodableMessage");
    question.acceptText = QStringLiteral("置き換えて") + action;
    question.acceptObjectName = buttonName;
    question.warning = true;
    return question;
}
