#include "core/settings/regstry.h"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace olvenar {

namespace {

std::optional<std::int32_t> settingAsInt32(const SettingValue &value)
{
    if (const auto *number = std::get_if<std::int32_t>(&value))
        return *number;
    const auto *text = std::get_if<std::string>(&value);
    if (!text)
        return 0;
    std::int32_t number = 0;
    const char *end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, number);
    if (text->empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

std::array<std::uint8_t, 4> littleEndianBytes(std::int32_t number)
{
    const auto bits = static_cast<std::uint32_t>(number);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

std::int32_t fromLittleEndianBytes(const std::array<std::uint8_t, 4> &bytes)
{
    const std::uint32_t bits = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8
                               | std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    return static_cast<std::int32_t>(bits);
}

} // namespace

void Regstry::CreateRegKey(const std::string &keyPath, RegRoot root) const
{
    RegHandle handle = 0;
    std::uint32_t disposition = 0;
    m_api.createKey(root, keyPath, kRegOptionNonVolatile, kRegAccessMask, handle, &disposition);
    // Closed whatever the create gave; after a failure that is handle 0, which costs nothing.
    m_api.closeKey(handle);
}

void Regstry::WriteRegValue(const std::string &keyPath, const std::string &valueName,
                            const SettingValue &value, RegType typeCode) const
{
    RegHandle handle = 0;
    m_api.openKey(kHkeyCurrentUser, keyPath, 0, kRegAccessMask, handle);
    // A key that is missing leaves handle 0, on which the store fails: the key is never made
    // here, only by CreateRegKey at start-up.
    PutValue(handle, valueName, typeCode, value);
    m_api.closeKey(handle);
}

SettingValue Regstry::ReadRegValue(const std::string &keyPath, const std::string &valueName) const
{
    RegHandle handle = 0;
    m_api.openKey(kHkeyCurrentUser, keyPath, 0, kRegAccessMask, handle);
    SettingValue value;
    FetchValue(handle, valueName, value);
    if (handle != 0)
        m_api.closeKey(handle);
    return value;
}

RegStatus Regstry::PutValue(RegHandle handle, const std::string &valueName, RegType typeCode,
                            const SettingValue &value) const
{
    if (typeCode == kRegSz) {
        const std::string text = SettingAsText(value);
        // c_str() supplies the one NUL that ends the stored form.
        return m_api.setValue(handle, valueName, typeCode,
                              reinterpret_cast<const std::uint8_t *>(text.c_str()),
                              static_cast<std::uint32_t>(text.size() + 1));
    }
    if (typeCode == kRegDword) {
        const std::optional<std::int32_t> number = settingAsInt32(value);
        if (!number)
            return kRegInvalidParameter;
        const std::array<std::uint8_t, 4> bytes = littleEndianBytes(*number);
        return m_api.setValue(handle, valueName, typeCode, bytes.data(), 4);
    }
    return kRegSuccess;
}

RegStatus Regstry::FetchValue(RegHandle handle, std::string valueName, SettingValue &value) const
{
    RegStatus status = kRegSuccess;
    // Everything that could throw comes before `value` is written, and the writes themselves
    // cannot throw, so an exception leaves `value` as it was.
    try {
        RegType type = 0;
        std::uint32_t size = 0;
        status = m_api.queryValue(handle, valueName, &type, nullptr, &size);
        if (status != kRegSuccess)
            return status;

        if (type == kRegSz) {
            // One byte more than asked for, so that the buffer exists even for no data; the
            // store is told only the size that the first query gave.
            std::vector<std::uint8_t> buffer(std::size_t{size} + 1, 0);
            std::uint32_t got = size;
            status = m_api.queryValue(handle, valueName, &type, buffer.data(), &got);
            if (status != kRegSuccess) {
                value.emplace<std::monostate>();
                return status;
            }
            if (got == 0)
                return status;
            if (got > size)
                got = size;
            std::size_t length = got;
            if (buffer[length - 1] == 0)
                --length;
            std::string text(reinterpret_cast<const char *>(buffer.data()), length);
            value.emplace<std::string>(std::move(text));
            return status;
        }

        if (type == kRegDword) {
            std::array<std::uint8_t, 4> bytes{};
            std::uint32_t got = 4;
            status = m_api.queryValue(handle, valueName, &type, bytes.data(), &got);
            if (status == kRegSuccess)
                value.emplace<std::int32_t>(fromLittleEndianBytes(bytes));
            return status;
        }

        status = kRegUnsupportedType;
    } catch (...) {
        return status;
    }
    return status;
}

std::string SettingAsText(const SettingValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *number = std::get_if<std::int32_t>(&value))
        return std::to_string(*number);
    return {};
}

} // namespace olvenar
