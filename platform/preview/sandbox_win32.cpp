#include "platform/preview/sandbox.h"

// Windows has no sandbox that a program of the user's can make this way: previews do not run.
const SandboxCheck &checkSandbox()
{
    static const SandboxCheck none{SandboxCheck::Lack::NotOnThisSystem, QString()};
    return none;
}

Confinement previewConfinement(const QString &, std::int64_t, std::int64_t)
{
    return {};
}
