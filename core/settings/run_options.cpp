/*
 * Reads and stores the tool's options as 32-bit integers under one key, and builds switches and
 * the exchange format on that number layer. A read never fails: a missing, unreadable or text
 * value comes back as nothing, and the caller chooses the default. A store always creates the key
 * first, because WriteRegValue never creates one.
 */
#include "core/settings/run_options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace olvenar {

std::optional<std::int32_t> ReadOptionNumber(const Regstry &registry, std::string_view name)
{
    const SettingValue value =
        registry.ReadRegValue(std::string(kRunOptionsKey), std::string(name));
    // Only a stored integer counts; a text, even "1", or an empty value reads as nothing.
    if (const std::int32_t *number = std::get_if<std::int32_t>(&value))
        return *number;
    return std::nullopt;
}

void StoreOptionNumber(const Regstry &registry, std::string_view name, std::int32_t number)
{
    registry.CreateRegKey(std::string(kRunOptionsKey), kHkeyCurrentUser);
    registry.WriteRegValue(std::string(kRunOptionsKey), std::string(name), SettingValue(number),
                           kRegDword);
}

bool ReadOptionSwitch(const Regstry &registry, std::string_view name)
{
    // A missing value reads as 0, which is off, while 2 or -1 read as on.
    return ReadOptionNumber(registry, name).value_or(0) != 0;
}

void StoreOptionSwitch(const Regstry &registry, std::string_view name, bool on)
{
    StoreOptionNumber(registry, name, on ? 1 : 0);
}

bool ReadQuoteParameters(const Regstry &registry)
{
    return ReadOptionSwitch(registry, kQuoteParametersValue);
}

void StoreQuoteParameters(const Regstry &registry, bool on)
{
    StoreOptionSwitch(registry, kQuoteParametersValue, on);
}

ExchangeFormat ReadExchangeFormat(const Regstry &registry)
{
    ExchangeFormat format;
    // Each half is checked on its own. A stored encoding of 9 names nothing, so the encoding keeps
    // its platform default, while a valid line-ends value still applies.
    if (const auto number = ReadOptionNumber(registry, kExchangeEncodingValue))
        format.encoding = ExchangeEncodingOf(*number).value_or(format.encoding);
    if (const auto number = ReadOptionNumber(registry, kExchangeLineEndsValue))
        format.lineEnds = LineEndsOf(*number).value_or(format.lineEnds);
    return format;
}

void StoreExchangeFormat(const Regstry &registry, const ExchangeFormat &format)
{
    // The enum's underlying numbers are stored as they are, so Shift-JIS is stored as 2 and CRLF
    // as 1.
    StoreOptionNumber(registry, kExchangeEncodingValue, static_cast<std::int32_t>(format.encoding));
    StoreOptionNumber(registry, kExchangeLineEndsValue, static_cast<std::int32_t>(format.lineEnds));
}

} // namespace olvenar
