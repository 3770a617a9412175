// Random sequences of the registry layer's five procedures over the SQLite store, checked
// against a small in-memory model of what the store should hold. One store file serves the
// whole process; each input works under a key prefix of its own, so inputs never see each
// other's keys and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include <QDir>
#include <QFile>
#include <unistd.h>
#include <QString>

#include "core/settings/regstry.h"
#include "platform/settings/registry_sqlite.h"

using olvenar::RegHandle;
using olvenar::RegStatus;
using olvenar::RegType;
using olvenar::SettingValue;

namespace {

RegistrySqlite &store()
{
    // Under /dev/shm where there is one: every write is synced, which would otherwise make
    // the disk the bottleneck.
    static RegistrySqlite *instance = [] {
        const QString base = QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath();
        const QString dir = base + "/olvenar-fuzz-registry-" + QString::number(::getpid());
        QDir().mkpath(dir);
        QFile::remove(dir + "/settings.sqlite3");
        // Leave nothing behind in the shared folder when the run ends.
        static const QString removeAtExit = dir;
        std::atexit([] { QDir(removeAtExit).removeRecursively(); });
        auto *made = new RegistrySqlite(dir + "/settings.sqlite3");
        if (!made->isOpen())
            std::abort();
        return made;
    }();
    return *instance;
}

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_pos < m_size; }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::string text(std::size_t most)
    {
        const std::size_t length = std::min<std::size_t>(byte() % (most + 1), m_size - m_pos);
        std::string result(reinterpret_cast<const char *>(m_data + m_pos), length);
        m_pos += length;
        return result;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Keys and names differ in letter case on purpose: the store compares them without it.
const char *const kKeys[] = {"A", "a", "B", "A\\C", "a\\c", "B\\C\\D"};
const char *const kNames[] = {"V", "v", "W", "Name"};
const char *const kFolded[] = {"a", "a", "b", "a\\c", "a\\c", "b\\c\\d"};
const char *const kFoldedNames[] = {"v", "v", "w", "name"};

// The decimal integer that a text stores as a 32-bit value: an optional "-" and digits,
// nothing around them, in range.
std::optional<std::int32_t> decimal(const std::string &text)
{
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{1} << 32)
            value = std::int64_t{1} << 32; // out of range either way; keep it from overflowing
    }
    if (text[0] == '-')
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

struct Model
{
    std::set<std::string> keys;                                        // folded paths
    std::map<std::pair<std::string, std::string>, SettingValue> values; // what a read gives

    void createKey(const std::string &folded)
    {
        for (std::size_t end = folded.find('\\');; end = folded.find('\\', end + 1)) {
            keys.insert(folded.substr(0, end));
            if (end == std::string::npos)
                break;
        }
    }
    // PutValue on the key: the status expected and the model updated.
    bool put(const std::string &key, const std::string &name, RegType type,
             const SettingValue &value, bool keyOpen, RegStatus status)
    {
        if (type == olvenar::kRegSz) {
            if (!keyOpen)
                return status != olvenar::kRegSuccess;
            std::string text;
            if (const auto *t = std::get_if<std::string>(&value))
                text = *t;
            else if (const auto *n = std::get_if<std::int32_t>(&value))
                text = std::to_string(*n);
            values[{key, name}] = text;
            return status == olvenar::kRegSuccess;
        }
        if (type == olvenar::kRegDword) {
            std::optional<std::int32_t> number = 0;
            if (const auto *t = std::get_if<std::string>(&value))
                number = decimal(*t);
            else if (const auto *n = std::get_if<std::int32_t>(&value))
                number = *n;
            if (!number)
                return status == olvenar::kRegInvalidParameter;
            if (!keyOpen)
                return status != olvenar::kRegSuccess;
            values[{key, name}] = *number;
            return status == olvenar::kRegSuccess;
        }
        return status == olvenar::kRegSuccess;
    }
    SettingValue read(const std::string &key, const std::string &name) const
    {
        const auto found = values.find({key, name});
        return found == values.end() ? SettingValue{} : found->second;
    }
};

SettingValue settingFrom(Input &in)
{
    switch (in.byte() % 4) {
    case 0:
        return {};
    case 1: {
        std::int32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) << 8 | in.byte());
        return n;
    }
    case 2: // a short decimal text, sometimes not quite one
        return std::to_string(static_cast<std::int8_t>(in.byte())) + in.text(2);
    default:
        return in.text(24);
    }
}

RegType typeFrom(Input &in)
{
    const uint8_t b = in.byte() % 8;
    return b < 4 ? olvenar::kRegSz : b < 7 ? olvenar::kRegDword : RegType{7};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static unsigned inputNumber = 0;
    const std::string prefix = "Fuzz\\In" + std::to_string(++inputNumber) + "\\";
    const std::string foldedPrefix = "fuzz\\in" + std::to_string(inputNumber) + "\\";

    RegistrySqlite &api = store();
    const olvenar::Regstry registry(api);
    Model model;
    Input in(data, size);
    for (int step = 0; step < 48 && in.more(); ++step) {
        const uint8_t op = in.byte();
        const std::size_t k = in.byte() % std::size(kKeys);
        const std::size_t n = in.byte() % std::size(kNames);
        const std::string key = prefix + kKeys[k];
        const std::string folded = foldedPrefix + kFolded[k];
        const std::string name = kNames[n];
        const std::string foldedName = kFoldedNames[n];
        const bool exists = model.keys.count(folded) != 0;

        switch (op % 5) {
        case 0:
            registry.CreateRegKey(key, olvenar::kHkeyCurrentUser);
            model.createKey(folded);
            break;
        case 1: {
            const SettingValue value = settingFrom(in);
            const RegType type = typeFrom(in);
            registry.WriteRegValue(key, name, value, type);
            // WriteRegValue passes no status on: only the store's content tells.
            model.put(folded, foldedName, type, value, exists, olvenar::kRegSuccess);
            break;
        }
        case 2:
            if (registry.ReadRegValue(key, name) != model.read(folded, foldedName))
                std::abort();
            break;
        case 3: {
            const SettingValue value = settingFrom(in);
            const RegType type = typeFrom(in);
            RegHandle handle = 0;
            api.openKey(olvenar::kHkeyCurrentUser, key, 0, olvenar::kRegAccessMask, handle);
            if ((handle != 0) != exists)
                std::abort();
            const RegStatus status = registry.PutValue(handle, name, type, value);
            if (!model.put(folded, foldedName, type, value, exists, status))
                std::abort();
            if (handle != 0)
                api.closeKey(handle);
            break;
        }
        default: {
            RegHandle handle = 0;
            api.openKey(olvenar::kHkeyCurrentUser, key, 0, olvenar::kRegAccessMask, handle);
            SettingValue value = std::string("untouched");
            const RegStatus status = registry.FetchValue(handle, name, value);
            const SettingValue expected = model.read(folded, foldedName);
            if (std::holds_alternative<std::monostate>(expected)) {
                if (status == olvenar::kRegSuccess || value != SettingValue(std::string("untouched")))
                    std::abort();
            } else if (status != olvenar::kRegSuccess || value != expected) {
                std::abort();
            }
            if (handle != 0)
                api.closeKey(handle);
            break;
        }
        }
    }
    return 0;
}
