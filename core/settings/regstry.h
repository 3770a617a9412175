#pragma once

#include <string>

#include "core/settings/registry_functions.h"

namespace olvenar {

// The only code of the tool that reads or writes the settings store. Two layers:
//  - key-level procedures (CreateRegKey, WriteRegValue, ReadRegValue) take a key path, open
//    the key, do one whole job and close it again. They pass no status on: a failed read gives
//    an empty value, a failed write leaves the store as it was. Code outside calls only these.
//  - value-level procedures (PutValue, FetchValue) work on a key that is already open, know
//    the two value types (text and 32-bit integer) and report a status.
// Nothing is kept between calls: the object only says which store the calls go to. It never
// shows a message and never throws.
class Regstry
{
public:
    explicit Regstry(RegistryFunctions &api) : m_api(api) {}

    // Makes sure that the key exists, with every missing key on its path. Failure leaves the
    // key missing, silently.
    void CreateRegKey(const std::string &keyPath, RegRoot root) const;

    // Stores one value under an existing key of the current user; never creates the key. Note
    // the order: value, then type code.
    void WriteRegValue(const std::string &keyPath, const std::string &valueName,
                       const SettingValue &value, RegType typeCode) const;

    // The value stored under a key of the current user, or empty when the key or the value
    // cannot be read.
    SettingValue ReadRegValue(const std::string &keyPath, const std::string &valueName) const;

    // Stores `value` under `typeCode` (type code, then value):
    //  - kRegSz: the value as text (empty gives "", an integer its decimal form) and one NUL;
    //    the size counts the bytes, the NUL included.
    //  - kRegDword: the value as a signed 32-bit integer, 4 bytes, least significant first.
    //    Empty counts as 0. A text counts only when it is a decimal integer in range (an
    //    optional "-" and digits, nothing around them); any other text stores nothing and gives
    //    kRegInvalidParameter. The tool itself never stores a text this way.
    //  - any other code: stores nothing and gives 0.
    RegStatus PutValue(RegHandle handle, const std::string &valueName, RegType typeCode,
                       const SettingValue &value) const;

    // Fetches the named value into `value`, which is written only when a value is delivered:
    //  - a query that fails ends the fetch with its status, `value` untouched, except that a
    //    text whose data cannot be read after its size was becomes empty;
    //  - a text value with no data at all gives 0 and leaves `value` untouched;
    //  - a value of any type but text or 32-bit integer gives kRegUnsupportedType, untouched;
    //  - an exception inside (no memory for the buffer) ends the fetch with the status of
    //    that moment and `value` as it was then.
    // The text is the data without the one NUL that ends it; data with no final NUL is taken
    // whole.
    RegStatus FetchValue(RegHandle handle, std::string valueName, SettingValue &value) const;

private:
    RegistryFunctions &m_api;
};

// A setting value as text: a text as it is, an integer in its decimal form, nothing as the
// empty text.
std::string SettingAsText(const SettingValue &value);

} // namespace olvenar
