// The registry layer on a small store kept in memory, so that the layer's rules are checked
// without any platform: the shared suite of store behaviour, and the fetch's error trap.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <new>

#include "support/registry_suite.h"

namespace {

using namespace olvenar;
using olvenar_test::RegistryConformance;
using olvenar_test::RegistryMaker;

// Keys and values in maps; names compare without regard to (ASCII) letter case, as in a
// registry. Enough store for the layer's tests, nothing more.
class MemoryRegistry : public RegistryFunctions
{
public:
    // Only the current-user root is served. Every prefix of the path that ends at a backslash is
    // created, so "A\\B" creates "a" and then "a\\b". The disposition is decided before creation,
    // and the new key is then opened with a fresh handle.
    RegStatus createKey(RegRoot root, const std::string &path, std::uint32_t, std::uint32_t,
                        RegHandle &handle, std::uint32_t *disposition) override
    {
        // The handle is zeroed first so that a failed call leaves no handle behind.
        handle = 0;
        if (root != kHkeyCurrentUser)
            return kRegInvalidHandle;
        const bool existed = m_keys.count(folded(path)) != 0;
        // When find returns npos, substr(0, npos) is the whole path; that last key is created and
        // the loop ends.
        for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
            m_keys[folded(path.substr(0, end))];
            if (end == std::string::npos)
                break;
        }
        if (disposition)
            *disposition = existed ? kRegOpenedExistingKey : kRegCreatedNewKey;
        return open(path, handle);
    }
    RegStatus openKey(RegRoot root, const std::string &path, std::uint32_t, std::uint32_t,
                      RegHandle &handle) override
    {
        handle = 0;
        return root == kHkeyCurrentUser ? open(path, handle) : kRegInvalidHandle;
    }
    RegStatus setValue(RegHandle handle, const std::string &name, RegType type,
                       const std::uint8_t *data, std::uint32_t size) override
    {
        Values *values = valuesOf(handle);
        if (!values)
            return kRegInvalidHandle;
        (*values)[folded(name)] = {type, std::vector<std::uint8_t>(data, data + size)};
        return kRegSuccess;
    }
    RegStatus queryValue(RegHandle handle, const std::string &name, RegType *type,
                         std::uint8_t *data, std::uint32_t *size) override
    {
        Values *values = valuesOf(handle);
        if (!values)
            return kRegInvalidHandle;
        const auto found = values->find(folded(name));
        if (found == values->end())
            return kRegNotFound;
        const auto &[storedType, bytes] = found->second;
        const auto storedSize = static_cast<std::uint32_t>(bytes.size());
        if (type)
            *type = storedType;
        // With a buffer smaller than the value, only the needed size is reported, with
        // kRegMoreData and nothing copied. A null data pointer asks only for the type and the
        // size.
        if (data && *size < storedSize) {
            *size = storedSize;
            return kRegMoreData;
        }
        // A value of zero bytes copies nothing.
        if (data && storedSize != 0)
            std::memcpy(data, bytes.data(), storedSize);
        if (size)
            *size = storedSize;
        return kRegSuccess;
    }
    RegStatus closeKey(RegHandle handle) override
    {
        // Closing forgets the handle, so a second close of the same handle reports an invalid
        // handle.
        return m_open.erase(handle) != 0 ? kRegSuccess : kRegInvalidHandle;
    }

private:
    using Values = std::map<std::string, std::pair<RegType, std::vector<std::uint8_t>>>;

    static std::string folded(std::string name)
    {
        for (char &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }
    RegStatus open(const std::string &path, RegHandle &handle)
    {
        if (m_keys.count(folded(path)) == 0)
            return kRegNotFound;
        // Handles count up from 1 and are never reused, so 0 always means no key.
        handle = ++m_lastHandle;
        m_open[handle] = folded(path);
        return kRegSuccess;
    }
    Values *valuesOf(RegHandle handle)
    {
        const auto found = m_open.find(handle);
        return found == m_open.end() ? nullptr : &m_keys[found->second];
    }

    // Values of each key, keyed by the lower-cased key path.
    std::map<std::string, Values> m_keys;
    // Open handles and the lower-cased path each one stands for.
    std::map<RegHandle, std::string> m_open;
    RegHandle m_lastHandle = 0;
};

// Runs the shared RegistryConformance suite against this store under the name "InMemory".
INSTANTIATE_TEST_SUITE_P(InMemory, RegistryConformance,
                         ::testing::Values(RegistryMaker{
                             "InMemory", [] { return std::make_unique<MemoryRegistry>(); }}),
                         olvenar_test::registryMakerName);

// A store that runs out of memory at a chosen query: the fetch must end with the status it had
// then (0, after a first query that succeeded), keep the value as it was and throw nothing.
class StoreOutOfMemory : public MemoryRegistry
{
public:
    // Queries are counted from 1; the default of 0 is never reached, so such a store never fails.
    int failingQuery = 0;

    RegStatus queryValue(RegHandle handle, const std::string &name, RegType *type,
                         std::uint8_t *data, std::uint32_t *size) override
    {
        // The counter rises on every call, including the sizing query, so 2 fails the second query
        // of a fetch.
        if (++m_queries == failingQuery)
            throw std::bad_alloc();
        return MemoryRegistry::queryValue(handle, name, type, data, size);
    }

private:
    int m_queries = 0;
};

TEST(FetchValue, EndsAtAnErrorWithTheStatusOfThatMomentAndTheValueAsItWas)
{
    struct Case
    {
        RegType type;
        std::vector<std::uint8_t> bytes;
        int failingQuery;
    };
    // One case fails at the very first query; the others fail after a first query that succeeded,
    // for text and for an integer alike.
    const std::vector<Case> cases = {
        {kRegSz, {'a', 0}, 1},
        {kRegSz, {'a', 0}, 2},
        {kRegDword, {1, 0, 0, 0}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << ", query " << c.failingQuery);
        StoreOutOfMemory store;
        RegHandle handle = 0;
        ASSERT_EQ(store.createKey(kHkeyCurrentUser, "K", 0, kRegAccessMask, handle, nullptr), 0);
        ASSERT_EQ(store.setValue(handle, "V", c.type, c.bytes.data(),
                                 static_cast<std::uint32_t>(c.bytes.size())),
                  kRegSuccess);
        store.failingQuery = c.failingQuery;
        // The value starts as the integer 7, unlike either stored value, so any change to it
        // shows.
        SettingValue value = std::int32_t{7};
        EXPECT_EQ(Regstry(store).FetchValue(handle, "V", value), kRegSuccess);
        EXPECT_EQ(value, SettingValue{std::int32_t{7}});
    }
}

} // namespace
