#pragma once

// What every settings store must do for the registry layer, as one table-driven suite over the
// registry interface. A test program runs it on its store with
//   INSTANTIATE_TEST_SUITE_P(Name, RegistryConformance, ::testing::Values(RegistryMaker{...}),
//                            registryMakerName);
// Include this header from one file per test program only: it defines the tests.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/registry_functions.h"
#include "core/settings/regstry.h"

namespace olvenar_test {

using namespace olvenar;
using namespace std::string_literals;
using namespace std::string_view_literals;

// Makes a new, empty store each time it is called. `narrow` gives a text (UTF-8, as the cases
// write it) in the store's narrow form: unchanged where that is UTF-8, the ANSI code page on
// Windows; the cases pass and expect every text in that form.
struct RegistryMaker
{
    std::string name;
    std::function<std::unique_ptr<RegistryFunctions>()> make;
    std::function<std::string(std::string_view)> narrow = [](std::string_view utf8) {
        return std::string(utf8);
    };
    // Whether a text stored without its NUL reads back with one. The Windows registry keeps
    // text as UTF-16, and its ANSI functions end the text that they convert with a NUL.
    bool textReadsBackWithItsNul = false;
};

inline void PrintTo(const RegistryMaker &maker, std::ostream *out)
{
    *out << maker.name;
}

inline std::string registryMakerName(const ::testing::TestParamInfo<RegistryMaker> &info)
{
    return info.param.name;
}

// A value as the store holds it: type code and bytes.
struct Stored
{
    RegType type = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Stored &) const = default;
};

inline void PrintTo(const Stored &stored, std::ostream *out)
{
    *out << "type " << stored.type << ", " << stored.bytes.size() << " bytes:";
    for (const std::uint8_t byte : stored.bytes)
        *out << ' ' << std::hex << int{byte} << std::dec;
}

inline Stored storedForm(RegType type, std::string_view bytes)
{
    return {type, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// Lets the calls through to a store and writes down each one, so that a test sees which
// operations a procedure made and on which handles. Handles are named in order of appearance
// ("h1", "h2") and 0 stays "0"; arguments are shown only where they differ from the ones that
// every create and open must pass (the current user's root, no options, access 0x3F).
class RecordingRegistry : public RegistryFunctions
{
public:
    explicit RecordingRegistry(RegistryFunctions &inner) : m_inner(inner) {}

    std::vector<std::string> calls;

    RegStatus createKey(RegRoot root, const std::string &path, std::uint32_t options,
                        std::uint32_t access, RegHandle &handle,
                        std::uint32_t *disposition) override
    {
        const RegStatus status =
            m_inner.createKey(root, path, options, access, handle, disposition);
        calls.push_back("create" + unusual(root, options, access) + "->" + label(handle));
        return status;
    }
    RegStatus openKey(RegRoot root, const std::string &path, std::uint32_t options,
                      std::uint32_t access, RegHandle &handle) override
    {
        const RegStatus status = m_inner.openKey(root, path, options, access, handle);
        calls.push_back("open" + unusual(root, options, access) + "->" + label(handle));
        return status;
    }
    RegStatus setValue(RegHandle handle, const std::string &name, RegType type,
                       const std::uint8_t *data, std::uint32_t size) override
    {
        calls.push_back("set(" + label(handle) + ")");
        return m_inner.setValue(handle, name, type, data, size);
    }
    RegStatus queryValue(RegHandle handle, const std::string &name, RegType *type,
                         std::uint8_t *data, std::uint32_t *size) override
    {
        calls.push_back("query(" + label(handle) + ")");
        return m_inner.queryValue(handle, name, type, data, size);
    }
    RegStatus closeKey(RegHandle handle) override
    {
        calls.push_back("close(" + label(handle) + ")");
        return m_inner.closeKey(handle);
    }

private:
    std::string label(RegHandle handle)
    {
        if (handle == 0)
            return "0";
        const auto known = m_labels.find(handle);
        if (known != m_labels.end())
            return known->second;
        return m_labels[handle] = "h" + std::to_string(m_labels.size() + 1);
    }
    static std::string unusual(RegRoot root, std::uint32_t options, std::uint32_t access)
    {
        if (root == kHkeyCurrentUser && options == kRegOptionNonVolatile
            && access == kRegAccessMask)
            return {};
        return "[root " + std::to_string(root) + " options " + std::to_string(options)
               + " access " + std::to_string(access) + "]";
    }

    RegistryFunctions &m_inner;
    std::map<RegHandle, std::string> m_labels;
};

// Reads and writes a store directly, below the layer, to set up cases and to see what landed.
class StoreProbe
{
public:
    explicit StoreProbe(RegistryFunctions &store) : m_store(store) {}

    bool createKey(const std::string &path)
    {
        RegHandle handle = 0;
        const RegStatus status =
            m_store.createKey(kHkeyCurrentUser, path, 0, kRegAccessMask, handle, nullptr);
        m_store.closeKey(handle);
        return status == kRegSuccess && handle != 0;
    }
    bool keyExists(const std::string &path)
    {
        RegHandle handle = 0;
        const RegStatus status = m_store.openKey(kHkeyCurrentUser, path, 0, kRegAccessMask, handle);
        if (handle != 0)
            m_store.closeKey(handle);
        return status == kRegSuccess && handle != 0;
    }
    bool put(const std::string &path, const std::string &name, const Stored &stored)
    {
        RegHandle handle = 0;
        m_store.openKey(kHkeyCurrentUser, path, 0, kRegAccessMask, handle);
        const RegStatus status = m_store.setValue(handle, name, stored.type, stored.bytes.data(),
                                                  static_cast<std::uint32_t>(stored.bytes.size()));
        m_store.closeKey(handle);
        return status == kRegSuccess;
    }
    // What the store holds under the key and name, or nothing.
    std::optional<Stored> get(const std::string &path, const std::string &name)
    {
        RegHandle handle = 0;
        m_store.openKey(kHkeyCurrentUser, path, 0, kRegAccessMask, handle);
        std::optional<Stored> result;
        Stored stored;
        std::uint32_t size = 0;
        if (m_store.queryValue(handle, name, &stored.type, nullptr, &size) == kRegSuccess) {
            stored.bytes.assign(std::size_t{size} + 1, 0);
            if (m_store.queryValue(handle, name, &stored.type, stored.bytes.data(), &size)
                == kRegSuccess) {
                stored.bytes.resize(size);
                result = stored;
            }
        }
        m_store.closeKey(handle);
        return result;
    }

private:
    RegistryFunctions &m_store;
};

enum class Outcome { Success, Failure, UnsupportedType };

inline Outcome outcomeOf(RegStatus status)
{
    if (status == kRegSuccess)
        return Outcome::Success;
    return status == kRegUnsupportedType ? Outcome::UnsupportedType : Outcome::Failure;
}

inline void PrintTo(Outcome outcome, std::ostream *out)
{
    *out << (outcome == Outcome::Success   ? "status 0"
             : outcome == Outcome::Failure ? "a failure status"
                                           : "status -1");
}

// A case's text in the store's narrow form, as the store reads it back; integers and raw bytes
// stay as they are.
inline SettingValue narrowed(const RegistryMaker &maker, const SettingValue &value)
{
    const auto *text = std::get_if<std::string>(&value);
    return text ? SettingValue(maker.narrow(*text)) : value;
}

inline std::optional<Stored> narrowed(const RegistryMaker &maker,
                                      const std::optional<Stored> &stored)
{
    if (!stored || stored->type != kRegSz)
        return stored;
    std::string bytes = maker.narrow(std::string(stored->bytes.begin(), stored->bytes.end()));
    if (maker.textReadsBackWithItsNul && !bytes.empty() && bytes.back() != '\0')
        bytes += '\0';
    return storedForm(kRegSz, bytes);
}

class RegistryConformance : public ::testing::TestWithParam<RegistryMaker>
{
};

inline const std::string kKey = "Quendrell\\Tarnwhisk\\InDir";
inline const std::string kOtherKey = "Quendrell\\Tarnwhisk\\BatchDir";
inline const std::string kName = "StringValue";

// One value through the value-level procedures. `before` is what the store already holds (put
// there directly, to reach forms that the tool never writes), `put` what PutValue then stores.
// A fetch starts from a value that says "untouched"; `fetched` empty means it must stay so.
// ReadRegValue must give what the fetch delivered, or empty when it delivered nothing.
struct ValueCase
{
    const char *name;
    std::optional<Stored> before;
    std::optional<std::pair<RegType, SettingValue>> put;
    Outcome putOutcome;
    std::optional<Stored> stored;
    Outcome fetchOutcome;
    std::optional<SettingValue> fetched;
};

TEST_P(RegistryConformance, ValuesAreStoredAndFetchedInTheirStoredForm)
{
    const SettingValue untouched = "untouched"s;
    const SettingValue nothing;
    const Stored oldText = storedForm(kRegSz, "old\0"sv);
    const std::int32_t mixedBytes = -0x12345678; // 0xEDCBA988
    // Each row: name; held before; PutValue(type, value) -> outcome; held after;
    // FetchValue -> outcome, value.
    // clang-format off
    const std::vector<ValueCase> cases = {
        {"EmptyTextIsOneNulByte", {}, {{kRegSz, ""s}}, Outcome::Success,
         storedForm(kRegSz, "\0"sv), Outcome::Success, ""s},
        {"TwoByteCharactersCountTwicePlusTheNul", {}, {{kRegSz, "äöü"s}}, Outcome::Success,
         storedForm(kRegSz, "\xC3\xA4\xC3\xB6\xC3\xBC\0"sv), Outcome::Success, "äöü"s},
        {"FolderWithJapaneseNameComesBackUnchanged", {}, {{kRegSz, "/home/花子/開く 1"s}},
         Outcome::Success, storedForm(kRegSz, "/home/花子/開く 1\0"sv), Outcome::Success,
         "/home/花子/開く 1"s},
        {"IntegerAsTextIsItsDecimalForm", {}, {{kRegSz, std::int32_t{-42}}}, Outcome::Success,
         storedForm(kRegSz, "-42\0"sv), Outcome::Success, "-42"s},
        {"NothingAsTextIsTheEmptyText", {}, {{kRegSz, nothing}}, Outcome::Success,
         storedForm(kRegSz, "\0"sv), Outcome::Success, ""s},
        {"IntegerIsFourBytesLeastSignificantFirst", {}, {{kRegDword, mixedBytes}},
         Outcome::Success, storedForm(kRegDword, "\x88\xA9\xCB\xED"sv), Outcome::Success,
         mixedBytes},
        {"NothingAsIntegerIsZero", {}, {{kRegDword, nothing}}, Outcome::Success,
         storedForm(kRegDword, "\0\0\0\0"sv), Outcome::Success, std::int32_t{0}},
        {"DecimalTextAsIntegerIsItsNumber", {}, {{kRegDword, "123"s}}, Outcome::Success,
         storedForm(kRegDword, "\x7B\0\0\0"sv), Outcome::Success, std::int32_t{123}},
        {"OtherTextAsIntegerStoresNothing", oldText, {{kRegDword, "12 apples"s}},
         Outcome::Failure, oldText, Outcome::Success, "old"s},
        {"NewTextReplacesTheOld", oldText, {{kRegSz, "new"s}}, Outcome::Success,
         storedForm(kRegSz, "new\0"sv), Outcome::Success, "new"s},
        {"TypeCode3StoresNothing", {}, {{3, "abc"s}}, Outcome::Success, {}, Outcome::Failure, {}},
        {"TypeCode2StoresNothing", oldText, {{2, "abc"s}}, Outcome::Success, oldText,
         Outcome::Success, "old"s},
        {"TypeCode0StoresNothing", {}, {{0, "abc"s}}, Outcome::Success, {}, Outcome::Failure, {}},
        {"MissingValueIsNotFetched", {}, {}, Outcome::Success, {}, Outcome::Failure, {}},
        {"RawBytesAreNotFetched", storedForm(3, "\x01\x02\x03"sv), {}, Outcome::Success,
         storedForm(3, "\x01\x02\x03"sv), Outcome::UnsupportedType, {}},
        {"TextWithNoDataIsNotFetched", storedForm(kRegSz, ""sv), {}, Outcome::Success,
         storedForm(kRegSz, ""sv), Outcome::Success, {}},
        {"TextWithoutItsNulIsTakenWhole", storedForm(kRegSz, "abc"sv), {}, Outcome::Success,
         storedForm(kRegSz, "abc"sv), Outcome::Success, "abc"s},
        {"IntegerOfMoreThanFourBytesIsNotFetched", storedForm(kRegDword, "12345678"sv), {},
         Outcome::Success, storedForm(kRegDword, "12345678"sv), Outcome::Failure, {}},
    };
    // clang-format on

    const RegistryMaker &maker = GetParam();

    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<RegistryFunctions> store = maker.make();
        ASSERT_TRUE(store);
        StoreProbe probe(*store);
        const Regstry regstry(*store);
        ASSERT_TRUE(probe.createKey(kKey));
        if (c.before) {
            ASSERT_TRUE(probe.put(kKey, kName, *narrowed(maker, c.before)));
        }

        RegHandle handle = 0;
        ASSERT_EQ(store->openKey(kHkeyCurrentUser, kKey, 0, kRegAccessMask, handle), kRegSuccess);
        if (c.put) {
            EXPECT_EQ(outcomeOf(regstry.PutValue(handle, kName, c.put->first,
                                                 narrowed(maker, c.put->second))),
                      c.putOutcome);
        }
        SettingValue value = untouched;
        EXPECT_EQ(outcomeOf(regstry.FetchValue(handle, kName, value)), c.fetchOutcome);
        EXPECT_EQ(value, narrowed(maker, c.fetched.value_or(untouched)));
        store->closeKey(handle);

        EXPECT_EQ(probe.get(kKey, kName), narrowed(maker, c.stored));
        EXPECT_EQ(regstry.ReadRegValue(kKey, kName), narrowed(maker, c.fetched.value_or(nothing)));
    }
}

enum class Procedure { Create, Write, Read };

// One key-level procedure on a store that holds `keysBefore`, each with "StringValue" = "kept".
// `calls` are the operations it must make, `read` what ReadRegValue gives, and afterwards the
// store must hold the keys of `keysAfter`, not those of `keysAbsent`, and `valueAfter` under
// `checkKey`.
struct KeyCase
{
    const char *name;
    std::vector<std::string> keysBefore;
    Procedure procedure;
    std::string path;
    std::string valueName;
    std::vector<std::string> calls;
    SettingValue read;
    std::vector<std::string> keysAfter;
    std::vector<std::string> keysAbsent;
    std::string checkKey;
    std::optional<Stored> valueAfter;
};

TEST_P(RegistryConformance, KeyLevelProceduresOpenUseAndCloseTheirKey)
{
    const std::string folder = "/home/花子/filters";
    const Stored kept = storedForm(kRegSz, "kept\0"sv);
    const Stored written = storedForm(kRegSz, "/home/花子/filters\0"sv);
    // clang-format off
    const std::vector<KeyCase> cases = {
        {"ReadFromAMissingKeyGivesEmptyAndClosesNothing", {}, Procedure::Read, kKey, kName,
         {"open->0", "query(0)"}, {}, {}, {kKey}, kKey, {}},
        {"ReadGivesTheStoredText", {kKey}, Procedure::Read, kKey, kName,
         {"open->h1", "query(h1)", "query(h1)", "close(h1)"}, "kept"s, {kKey}, {}, kKey, kept},
        {"ReadOfAMissingValueGivesEmpty", {kKey}, Procedure::Read, kKey, "Other",
         {"open->h1", "query(h1)", "close(h1)"}, {}, {kKey}, {}, kKey, kept},
        {"WriteToAMissingKeyStoresNothingAndCreatesNoKey", {}, Procedure::Write, kOtherKey, kName,
         {"open->0", "set(0)", "close(0)"}, {}, {}, {kOtherKey, "Quendrell"}, kOtherKey, {}},
        {"WriteReplacesTheValue", {kOtherKey}, Procedure::Write, kOtherKey, kName,
         {"open->h1", "set(h1)", "close(h1)"}, {}, {kOtherKey}, {}, kOtherKey, written},
        {"NamesIgnoreLetterCase", {kKey}, Procedure::Write, "QUENDRELL\\tarnwhisk\\indir",
         "stringVALUE", {"open->h1", "set(h1)", "close(h1)"}, {}, {kKey}, {}, kKey, written},
        {"CreateKeepsTheValuesOfAnExistingKey", {kKey}, Procedure::Create, kKey, {},
         {"create->h1", "close(h1)"}, {}, {kKey}, {}, kKey, kept},
        {"CreateMakesTheKeysMissingBelowTheFirst", {"Quendrell"}, Procedure::Create, kKey, {},
         {"create->h1", "close(h1)"}, {}, {"Quendrell\\Tarnwhisk", kKey}, {kOtherKey},
         "Quendrell", kept},
        {"CreateOnAnEmptyStoreMakesTheWholePath", {}, Procedure::Create, kOtherKey, {},
         {"create->h1", "close(h1)"}, {}, {"Quendrell", "Quendrell\\Tarnwhisk", kOtherKey},
         {kKey}, kOtherKey, {}},
    };
    // clang-format on

    const RegistryMaker &maker = GetParam();
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<RegistryFunctions> store = maker.make();
        ASSERT_TRUE(store);
        StoreProbe probe(*store);
        for (const std::string &key : c.keysBefore) {
            ASSERT_TRUE(probe.createKey(key));
            ASSERT_TRUE(probe.put(key, kName, kept));
        }

        RecordingRegistry recording(*store);
        const Regstry regstry(recording);
        SettingValue read;
        switch (c.procedure) {
        case Procedure::Create:
            regstry.CreateRegKey(c.path, kHkeyCurrentUser);
            break;
        case Procedure::Write:
            regstry.WriteRegValue(c.path, c.valueName, maker.narrow(folder), kRegSz);
            break;
        case Procedure::Read:
            read = regstry.ReadRegValue(c.path, c.valueName);
            break;
        }

        EXPECT_EQ(recording.calls, c.calls);
        EXPECT_EQ(read, c.read);
        for (const std::string &key : c.keysAfter) {
            EXPECT_TRUE(probe.keyExists(key)) << key;
        }
        for (const std::string &key : c.keysAbsent) {
            EXPECT_FALSE(probe.keyExists(key)) << key;
        }
        EXPECT_EQ(probe.get(c.checkKey, kName), narrowed(maker, c.valueAfter));
    }
}

} // namespace olvenar_test
