#pragma once

#include "Exception.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace manager {

// One tagged argument of FormatW, as the class library's open arrays carry them.
class FormatArg {
public:
    enum class Kind {
        Integer,     // 32-bit signed
        Boolean,
        Char,        // narrow character
        Extended,    // floating point
        ShortString,
        Pointer,
        PChar,       // narrow C string
        Object,
        Class,
        WideChar,
        PWideChar,   // wide C string
        AnsiString,  // narrow string
        Currency,
        Variant,
        Interface,
        WideString,
        Int64,
    };

    FormatArg(bool v) : kind_(Kind::Boolean), int_(v) {}
    FormatArg(char v) : kind_(Kind::Char), int_(static_cast<unsigned char>(v)) {}
    FormatArg(QChar v) : kind_(Kind::WideChar), int_(v.unicode()) {}
    FormatArg(char16_t v) : kind_(Kind::WideChar), int_(v) {}
    FormatArg(double v) : kind_(Kind::Extended), float_(v) {}
    FormatArg(float v) : kind_(Kind::Extended), float_(v) {}
    FormatArg(const QString &v) : kind_(Kind::WideString), text_(v) {}
    FormatArg(const char *v) : kind_(Kind::PChar), bytes_(v ? v : "") {}
    FormatArg(const std::string &v) : kind_(Kind::AnsiString), bytes_(v) {}
    FormatArg(const char16_t *v) : kind_(Kind::PWideChar), text_(v ? QString::fromUtf16(v) : QString()) {}
    FormatArg(const void *v) : kind_(Kind::Pointer), int_(reinterpret_cast<std::uintptr_t>(v)) {}
    FormatArg(const QVariant &v) : kind_(Kind::Variant), variant_(v) {}

    // Integers: up to 32 bits are Integer, wider ones Int64.
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                               !std::is_same_v<T, char> && !std::is_same_v<T, char16_t>, int> = 0>
    FormatArg(T v)
        : kind_(sizeof(T) <= 4 ? Kind::Integer : Kind::Int64),
          int_(sizeof(T) <= 4 ? static_cast<std::int64_t>(static_cast<std::int32_t>(v))
                              : static_cast<std::int64_t>(v)) {}

    static FormatArg currency(double v) { FormatArg a(v); a.kind_ = Kind::Currency; return a; }
    static FormatArg shortString(const std::string &v) { FormatArg a(v); a.kind_ = Kind::ShortString; return a; }
    static FormatArg object(const void *v) { FormatArg a(v); a.kind_ = Kind::Object; return a; }
    static FormatArg classRef(const void *v) { FormatArg a(v); a.kind_ = Kind::Class; return a; }
    static FormatArg interfaceRef(const void *v) { FormatArg a(v); a.kind_ = Kind::Interface; return a; }

    Kind kind() const { return kind_; }
    std::int64_t integer() const { return int_; }        // Integer, Int64, Boolean, Char, WideChar, Pointer...
    double floating() const { return float_; }           // Extended, Currency
    const QString &text() const { return text_; }        // WideString, PWideChar
    const std::string &bytes() const { return bytes_; }  // PChar, AnsiString, ShortString
    const QVariant &variant() const
    {
        static const QVariant none;
        return variant_ ? *variant_ : none;
    }

private:
    Kind kind_;
    std::int64_t int_ = 0;
    double float_ = 0;
    QString text_;
    std::string bytes_;
    // A QVariant is built and destroyed out of line; only variant arguments pay for one (every log line builds
    // a list of arguments).
    std::optional<QVariant> variant_;
};

using FormatArgs = std::vector<FormatArg>;

// "Invalid Format Specifier: %s": an error of the general kind raised by the pre-pass.
class EFormatError : public platform::Exception {
public:
    using Exception::Exception;
};

// "No argument for format '%s'" and "Format '%s' invalid or incompatible with argument".
using EConvertError = platform::EConvertError;

// The wide-string format routine: FormatW("%s has %d laps", {name, laps}).
QString FormatW(const QString &format, const FormatArgs &args);
// The same for a braced list, without copying it into a vector first (every log line comes this way).
QString FormatW(const QString &format, std::initializer_list<FormatArg> args);
QString WideFormat(const QString &format, const FormatArgs &args);
void WideFmtStr(QString &result, const QString &format, const FormatArgs &args);
int WideFormatBuf(QChar *buffer, int bufferLength, const QChar *format, int formatLength, const FormatArgs &args);
QString ReplaceFloatingArguments(const QString &format, const FormatArgs &args);

// The text without leading and trailing characters below code 33.
QString TrimW(const QString &text);

}  // namespace manager
