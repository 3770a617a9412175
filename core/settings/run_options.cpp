#include "core/settings/run_options.h"

#include <cstdint>
#include <string>
#include <variant>

namespace olvenar {

bool ReadQuoteParameters(const Regstry &registry)
{
    const SettingValue value =
        registry.ReadRegValue(std::string(kRunOptionsKey), std::string(kQuoteParametersValue));
    const std::int32_t *number = std::get_if<std::int32_t>(&value);
    return number != nullptr && *number != 0;
}

void StoreQuoteParameters(const Regstry &registry, bool on)
{
    registry.CreateRegKey(std::string(kRunOptionsKey), kHkeyCurrentUser);
    registry.WriteRegValue(std::string(kRunOptionsKey), std::string(kQuoteParametersValue),
                           SettingValue(std::int32_t(on ? 1 : 0)), kRegDword);
}

} // namespace olvenar
