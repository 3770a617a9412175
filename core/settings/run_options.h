#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/settings/regstry.h"
#include "core/text/exchange_format.h"

namespace olvenar {

// The tool's choices that the user makes once and keeps, about runs and about the window: one
// 32-bit integer value each under a key of their own beside the remembered folders, in the
// current user's settings store.

inline constexpr std::string_view kRunOptionsKey = "Quendrell\\Tarnwhisk\\Options";

// One option as a number: nothing when it is missing, unreadable or a text. Storing makes the
// key first; a store that fails leaves the earlier value, silently.
std::optional<std::int32_t> ReadOptionNumber(const Regstry &registry, std::string_view name);
void StoreOptionNumber(const Regstry &registry, std::string_view name, std::int32_t number);
// One option as a switch: on for any number but 0, off otherwise; stored as 1 or 0.
bool ReadOptionSwitch(const Regstry &registry, std::string_view name);
void StoreOptionSwitch(const Regstry &registry, std::string_view name, bool on);

// "表示" → "ウィンドウに合わせて広げる", and the size of the window that the user chose while it
// is on (the client area's, in pixels).
inline constexpr std::string_view kGrowWithWindowValue = "GrowWithWindow";
inline constexpr std::string_view kWindowWidthValue = "WindowWidth";
inline constexpr std::string_view kWindowHeightValue = "WindowHeight";
// "表示" → "Tab で画面の順に移動".
inline constexpr std::string_view kTabInScreenOrderValue = "TabInScreenOrder";
// "自動実行": previews of the command as it is typed.
inline constexpr std::string_view kAutoRunValue = "AutoRun";

// Whether each non-empty parameter goes to the interpreter quoted as one word. Off unless
// the user turned it on: parameters are split at spaces otherwise, and the interpreter's
// special characters in them keep their meaning.
inline constexpr std::string_view kQuoteParametersValue = "QuoteParameters";

// On when the stored value is an integer other than 0; a value that is missing, unreadable or
// a text reads as off.
bool ReadQuoteParameters(const Regstry &registry);

// Stores 1 or 0, making the key first; a store that fails leaves the earlier value, silently.
void StoreQuoteParameters(const Regstry &registry, bool on);

// The exchange files' encoding and line ends, as two numbers (ExchangeEncoding, LineEnds).
// A value that is missing or names nothing reads as the platform's own convention.
inline constexpr std::string_view kExchangeEncodingValue = "ExchangeEncoding";
inline constexpr std::string_view kExchangeLineEndsValue = "ExchangeLineEnds";

ExchangeFormat ReadExchangeFormat(const Regstry &registry);
void StoreExchangeFormat(const Regstry &registry, const ExchangeFormat &format);

} // namespace olvenar
