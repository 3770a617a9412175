#include "core/settings/run_options.h"

#include <cstdint>
#include <optional>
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

namespace {

std::optional<std::int32_t> readNumber(const Regstry &registry, std::string_view name)
{
    const SettingValue value =
        registry.ReadRegValue(std::string(kRunOptionsKey), std::string(name));
    if (const std::int32_t *number = std::get_if<std::int32_t>(&value))
        return *number;
    return std::nullopt;
}

} // namespace

ExchangeFormat ReadExchangeFormat(const Regstry &registry)
{
    ExchangeFormat format;
    if (const auto number = readNumber(registry, kExchangeEncodingValue))
        format.encoding = ExchangeEncodingOf(*number).value_or(format.encoding);
    if (const auto number = readNumber(registry, kExchangeLineEndsValue))
        format.lineEnds = LineEndsOf(*number).value_or(format.lineEnds);
    return format;
}

void StoreExchangeFormat(const Regstry &registry, const ExchangeFormat &format)
{
    registry.CreateRegKey(std::string(kRunOptionsKey), kHkeyCurrentUser);
    registry.WriteRegValue(std::string(kRunOptionsKey), std::string(kExchangeEncodingValue),
                           SettingValue(static_cast<std::int32_t>(format.encoding)), kRegDword);
    registry.WriteRegValue(std::string(kRunOptionsKey), std::string(kExchangeLineEndsValue),
                           SettingValue(static_cast<std::int32_t>(format.lineEnds)), kRegDword);
}

} // namespace olvenar
