/*
 * Keeps one pair for the last pick and one for the last recall, each replacing only its own pair;
 * scriptOf checks the pick first, so when both pairs hold the same command, the picked script
 * wins.
 */
#include "ui/window/command_script.h"

void CommandScript::filledByPick(const QString &command, const QString &script)
{
    m_pickedCommand = command;
    m_pickedScript = script;
}

void CommandScript::filledByRecall(const QString &command, const QString &script)
{
    m_recalledCommand = command;
    m_recalledScript = script;
}

QString CommandScript::scriptOf(const QString &command) const
{
    if (!m_pickedScript.isEmpty() && command == m_pickedCommand)
        return m_pickedScript;
    if (!m_recalledScript.isEmpty() && command == m_recalledCommand)
        return m_recalledScript;
    return QString();
}
