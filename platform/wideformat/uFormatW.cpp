/*
 * Expands format strings with typed arguments in two passes. PrePass checks the conversions,
 * writes an explicit argument index into each and replaces the floating ones by their finished
 * text; mainPass then expands integers, pointers and strings into a buffer of fixed size. Both
 * passes parse with ConversionReader, find their arguments with resolve and write through
 * appendConversion, which differs only in the sink it is given. formatToString runs both passes
 * again with a larger buffer when the result may have been cut.
 */
#include "uFormatW.h"

#include <QLocale>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

namespace manager {
namespace {

// The most digits an index, width or precision may be written with, leading zeros included: 999999
// passes and 0000001 is refused. A value taken through "*" has no digit run and is not bound by
// this.
constexpr int kMaxDigitRun = 6;
constexpr qsizetype kQuotedConversionLength = 31;
constexpr int kLocalBufferSize = 4096;

// ---------------------------------------------------------------------------------------------------------------
// Errors

[[noreturn]] void throwInvalidSpecifier(QStringView rest)
{
    throw EFormatError(QStringLiteral("Invalid Format Specifier: ") + rest);
}

[[noreturn]] void throwNoArgument(QStringView conversion)
{
    throw EConvertError(QStringLiteral("No argument for format '") + conversion.left(kQuotedConversionLength) +
                        QLatin1Char('\''));
}

[[noreturn]] void throwIncompatible(QStringView conversion)
{
    throw EConvertError(QStringLiteral("Format '") + conversion.left(kQuotedConversionLength) +
                        QStringLiteral("' invalid or incompatible with argument"));
}

// ---------------------------------------------------------------------------------------------------------------
// Output sinks. Both offer append(QStringView), append(QLatin1StringView) and fill(QChar, n).

// The main pass writes into the caller's buffer and never past its limit.
class BoundedOutput {
public:
    // A negative limit counts as 0, so the end never lies before the start and room() is never
    // negative.
    BoundedOutput(QChar *buffer, qsizetype limit) : begin_(buffer), pos_(buffer), end_(buffer + std::max<qsizetype>(limit, 0)) {}

    bool full() const { return pos_ == end_; }
    qsizetype size() const { return pos_ - begin_; }

    void append(QChar c)
    {
        if (pos_ != end_)
            *pos_++ = c;
    }
    void append(QStringView text)
    {
        const qsizetype n = std::min(text.size(), room());
        if (n <= 0)
            return;  // an empty view may have no data at all
        std::memcpy(static_cast<void *>(pos_), text.data(), size_t(n) * sizeof(QChar));
        pos_ += n;
    }
    void append(QLatin1StringView text)
    {
        const qsizetype n = std::min(text.size(), room());
        for (qsizetype i = 0; i < n; ++i)
            pos_[i] = QLatin1Char(text[i]);
        pos_ += n;
    }
    void fill(QChar c, qsizetype count)
    {
        // Cut to the room left before filling, so a width of 999999 costs no more than the rest of
        // the buffer.
        const qsizetype n = std::min(count, room());
        std::fill_n(pos_, n, c);
        pos_ += n;
    }

private:
    qsizetype room() const { return end_ - pos_; }

    QChar *begin_;
    QChar *pos_;
    QChar *end_;
};

// Text that grows on demand; short texts stay on the stack. Appends are inline: the pre-pass writes every
// character of every format through it.
template <qsizetype LocalSize>
class GrowingText {
public:
    GrowingText() = default;
    // Not copyable: data_ may point at the object's own local_, and a copied pointer would still
    // refer to the first object's characters.
    GrowingText(const GrowingText &) = delete;
    GrowingText &operator=(const GrowingText &) = delete;

    // Valid until the next push, which may move the text to another block.
    QStringView view() const { return QStringView(data_, size_); }

    void push(char16_t c)
    {
        if (size_ == capacity_)
            grow(1);
        data_[size_++] = c;
    }
    void push(const char16_t *text, qsizetype count)
    {
        if (capacity_ - size_ < count)
            grow(count);
        std::copy_n(text, count, data_ + size_);
        size_ += count;
    }
    void pushLatin1(const char *text, qsizetype count)
    {
        if (capacity_ - size_ < count)
            grow(count);
        // Through unsigned char, so that where char is signed the byte 0xE9 becomes U+00E9 and not
        // U+FFE9.
        for (qsizetype i = 0; i < count; ++i)
            data_[size_ + i] = static_cast<unsigned char>(text[i]);
        size_ += count;
    }
    void pushRepeated(char16_t c, qsizetype count)
    {
        if (capacity_ - size_ < count)
            grow(count);
        std::fill_n(data_ + size_, count, c);
        size_ += count;
    }

private:
    void grow(qsizetype extra)
    {
        // Doubles, or takes the exact need when that is more: with 1000 of 1024 units used, 3000
        // more give a capacity of 4000, not 2048.
        const qsizetype capacity = std::max(capacity_ * 2, size_ + extra);
        auto heap = std::make_unique_for_overwrite<char16_t[]>(size_t(capacity));
        // Copied before heap_ takes the new block, since data_ may point into the old one, which
        // that assignment frees.
        std::copy_n(data_, size_, heap.get());
        heap_ = std::move(heap);
        data_ = heap_.get();
        capacity_ = capacity;
    }

    char16_t local_[LocalSize];
    std::unique_ptr<char16_t[]> heap_;
    char16_t *data_ = local_;
    qsizetype size_ = 0;
    qsizetype capacity_ = LocalSize;
};

// The rewritten format of the pre-pass.
class RewriteBuffer {
public:
    QStringView view() const { return text_.view(); }

    void append(QChar c) { text_.push(c.unicode()); }
    void append(QStringView text) { text_.push(reinterpret_cast<const char16_t *>(text.utf16()), text.size()); }
    void append(QLatin1StringView text) { text_.pushLatin1(text.data(), text.size()); }
    void fill(QChar c, qsizetype count) { text_.pushRepeated(c.unicode(), count); }
    void appendNumber(qint64 value)
    {
        // The longest 64-bit value takes 20 characters, its sign included.
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        text_.pushLatin1(digits, r.ptr - digits);
    }

private:
    GrowingText<1024> text_;
};

// A floating result placed into the rewritten format: a "%" in it (a currency sign, say) must stay literal.
class EscapingSink {
public:
    explicit EscapingSink(RewriteBuffer &out) : out_(out) {}

    void append(QStringView text)
    {
        for (QChar c : text) {
            out_.append(c);
            // mainPass reads "%%" as one literal "%", which undoes the doubling.
            if (c == u'%')
                out_.append(c);
        }
    }
    void append(QLatin1StringView text)
    {
        for (char c : text) {
            const QChar wide = QLatin1Char(c);
            append(QStringView(&wide, 1));
        }
    }
    // Not escaped: the padding passed here is made of blanks.
    void fill(QChar c, qsizetype count) { out_.fill(c, count); }

private:
    RewriteBuffer &out_;
};

// ---------------------------------------------------------------------------------------------------------------
// Parsing: "%" [index ":"] ["-"] [width] ["." precision] type

// Position of the next "%" at or after `from`, or the text's size. Literal runs are short: a plain loop beats a
// library call here.
qsizetype nextPercent(QStringView text, qsizetype from)
{
    const char16_t *begin = text.utf16();
    return std::find(begin + from, begin + text.size(), u'%') - begin;
}

// One numeric part of a conversion: absent, written in digits, or a "*" whose value is read from
// the arguments later by takeStar.
struct Field {
    enum class Kind : std::uint8_t { None, Number, Star };
    Kind kind;
    std::int32_t value;   // saturated at INT_MAX
    std::int32_t digits;  // length of the digit run

    bool isStar() const { return kind == Kind::Star; }
};

// The parts of one conversion, as offsets into the format it was parsed from; text() and body()
// must be given that same format. "%2:-8.3f" at the start of a format has start 0, bodyStart 3 and
// end 8, so its body is "-8.3f".
struct Conversion {
    qsizetype start;      // the "%"
    qsizetype bodyStart;  // first character after the index part
    qsizetype end;        // one past the type letter
    Field index, width, precision;
    bool left;
    bool complete;        // false when the format ended inside the conversion
    char16_t type;

    int stars() const { return int(width.isStar()) + int(precision.isStar()); }
    int longestDigitRun() const { return std::max({index.digits, width.digits, precision.digits}); }
    QStringView text(QStringView format) const { return format.sliced(start, end - start); }
    QStringView body(QStringView format) const { return format.sliced(bodyStart, end - bodyStart); }
};

// Reads one conversion. It runs twice for every conversion of every line, so it works on raw characters and keeps
// its state in registers.
class ConversionReader {
public:
    // `start` must be the position of a "%"; reading begins right after it.
    ConversionReader(QStringView format, qsizetype start)
        : begin_(format.utf16()), p_(begin_ + start + 1), end_(begin_ + format.size()) {}

    Conversion read()
    {
        Conversion c;
        c.start = position() - 1;
        c.bodyStart = position();
        c.index = none();
        // A leading number may be the index or the width, and only a ":" after it tells which:
        // "%5:d" takes argument 5, "%5d" has width 5.
        Field first = field();
        if (first.kind != Field::Kind::None && at(u':')) {
            c.index = first;
            ++p_;
            c.bodyStart = position();
            first = none();
        }
        c.left = false;
        // Nothing read yet, or only the index: a "-" and the width may follow. A number already
        // taken as the width allows no "-" after it, so in "%5-d" the "-" lands in the type letter
        // and the pre-pass refuses it.
        if (first.kind == Field::Kind::None) {
            c.left = at(u'-');
            p_ += c.left;
            first = field();
        }
        c.width = first;
        c.precision = none();
        if (at(u'.')) {
            ++p_;
            c.precision = field();
            if (c.precision.kind == Field::Kind::None)
                c.precision.kind = Field::Kind::Number;  // "%.s": a precision of 0
        }
        // With the format used up there is no type letter: type is 0 and end is the format's size.
        c.complete = p_ != end_;
        c.type = c.complete ? *p_ : 0;
        c.end = position() + c.complete;
        return c;
    }

private:
    static Field none() { return {Field::Kind::None, 0, 0}; }
    bool at(char16_t c) const { return p_ != end_ && *p_ == c; }
    qsizetype position() const { return p_ - begin_; }

    Field field()
    {
        if (at(u'*')) {
            ++p_;
            return {Field::Kind::Star, 0, 0};
        }
        const char16_t *first = p_;
        std::int64_t value = 0;
        // The value stops at INT_MAX while the digits go on being counted, so a very long run
        // cannot overflow and still shows its length to the pre-pass.
        for (; p_ != end_ && *p_ >= u'0' && *p_ <= u'9'; ++p_)
            value = std::min<std::int64_t>(value * 10 + (*p_ - u'0'), INT_MAX);
        if (p_ == first)
            return none();
        return {Field::Kind::Number, std::int32_t(value), std::int32_t(std::min<qsizetype>(p_ - first, INT_MAX))};
    }

    const char16_t *begin_;
    const char16_t *p_;
    const char16_t *end_;
};

Conversion parseConversion(QStringView format, qsizetype start)
{
    return ConversionReader(format, start).read();
}

// ASCII letters only, which is enough for type letters; "%D" and "%d" are the same conversion.
char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool isFloatingType(char16_t type)
{
    switch (lower(type)) {
    case u'e': case u'f': case u'g': case u'n': case u'm':
        return true;
    default:
        return false;
    }
}

bool isKnownType(char16_t type)
{
    switch (lower(type)) {
    case u'd': case u'u': case u'x': case u'p': case u's':
        return true;
    default:
        return isFloatingType(type);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Arguments

// "*" takes the argument at the current index: a 32-bit integer, anything else (or nothing) counts as 0.
qint64 takeStar(std::span<const FormatArg> args, qint64 &index)
{
    // The index moves on even when the argument is missing or of another kind, so that the
    // arguments after it keep their places.
    const qint64 at = index++;
    if (at >= 0 && at < qint64(args.size()) && args[size_t(at)].kind() == FormatArg::Kind::Integer)
        return args[size_t(at)].integer();
    return 0;
}

// What a conversion works with once its stars are read. arg points into the caller's arguments and
// is null when the index lies outside them; it must be tested before appendConversion, which
// dereferences it.
struct Resolved {
    qint64 width = 0;
    qint64 precision = -1;  // -1: none
    const FormatArg *arg = nullptr;
};

// Width and precision from digits or "*", then the argument the type letter takes; index advances past all of them.
Resolved resolve(const Conversion &c, std::span<const FormatArg> args, qint64 &index)
{
    Resolved r;
    // The order is width, precision, value: "%*.*f" with 8, 2 and 3.14159 gives width 8, precision
    // 2 and the third argument as the value.
    r.width = c.width.isStar() ? takeStar(args, index) : c.width.value;
    if (c.precision.kind != Field::Kind::None) {
        r.precision = c.precision.isStar() ? takeStar(args, index) : c.precision.value;
        // Reached through "*" only, as written digits have no sign: a negative argument means no
        // precision.
        if (r.precision < 0)
            r.precision = -1;
    }
    const qint64 at = index++;
    if (at >= 0 && at < qint64(args.size()))
        r.arg = &args[size_t(at)];
    return r;
}

// ---------------------------------------------------------------------------------------------------------------
// Padding

template <typename Sink, typename Text>
void appendPadded(Sink &out, Text text, qint64 width, bool left)
{
    // The width is a minimum: "42" in width 6 gets four blanks, and a longer text is written
    // whole. A negative width from "*" gives no padding and does not turn to left alignment.
    const qint64 pad = width - text.size();
    if (pad > 0 && !left)
        out.fill(u' ', pad);
    out.append(text);
    if (pad > 0 && left)
        out.fill(u' ', pad);
}

// ---------------------------------------------------------------------------------------------------------------
// Integers

// Digits of one integer conversion, sign and zero padding included.
class IntegerText {
public:
    IntegerText(std::uint64_t magnitude, bool negative, int base, qint64 precision)
    {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // Digits are written from the buffer's end towards its start, the order in which division
        // yields them. The loop runs at least once, so 0 gives "0".
        char *p = end();
        do {
            *--p = kDigits[magnitude % unsigned(base)];
            magnitude /= unsigned(base);
        } while (magnitude != 0);
        // A precision above 16 is ignored for integers.
        if (precision >= 0 && precision <= 16)
            while (end() - p < precision)
                *--p = '0';
        // Put in after the zeros and not counted in the precision: -5 with precision 3 gives
        // "-005".
        if (negative)
            *--p = '-';
        begin_ = p;
    }
    QLatin1StringView view() const { return QLatin1StringView(begin_, buffer_ + sizeof buffer_); }

private:
    char *end() { return buffer_ + sizeof buffer_; }

    // Twenty digits are the most a 64-bit value needs, and zero padding stops at 16, so sign and
    // digits fit. begin_ points into this array: an IntegerText must not be copied, and the
    // functions below return it built in place.
    char buffer_[40];
    const char *begin_ = nullptr;
};

bool isInteger(const FormatArg &arg)
{
    return arg.kind() == FormatArg::Kind::Integer || arg.kind() == FormatArg::Kind::Int64;
}

// A negative 32-bit value prints as its unsigned 32-bit value in u and x.
std::uint64_t unsignedValue(const FormatArg &arg)
{
    // The cast drops the sign extension: a 32-bit -1 shows as FFFFFFFF in x, while a 64-bit -1
    // shows FFFFFFFFFFFFFFFF.
    if (arg.kind() == FormatArg::Kind::Integer)
        return static_cast<std::uint32_t>(arg.integer());
    return static_cast<std::uint64_t>(arg.integer());
}

IntegerText integerText(char16_t type, const FormatArg &arg, qint64 precision)
{
    switch (type) {
    case u'd': {
        const qint64 v = arg.integer();
        // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and
        // negating it as signed would overflow.
        const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        return IntegerText(magnitude, v < 0, 10, precision);
    }
    case u'u':
        return IntegerText(unsignedValue(arg), false, 10, precision);
    default:
        return IntegerText(unsignedValue(arg), false, 16, precision);
    }
}

// A pointer shows all its digits (16 on 64-bit systems).
IntegerText pointerText(const FormatArg &arg)
{
    // The 16 digits of a 64-bit pointer are just the highest precision that IntegerText still
    // honours.
    return IntegerText(static_cast<std::uint64_t>(arg.integer()), false, 16, qint64(sizeof(void *) * 2));
}

// ---------------------------------------------------------------------------------------------------------------
// Strings

// At most `count` UTF-16 units, without splitting a surrogate pair.
QStringView leftUnits(QStringView text, qint64 count)
{
    // A negative count stands for no precision and leaves the text whole.
    if (count < 0 || count >= text.size())
        return text;
    // The unit before the cut would be the first half of a pair, so the cut moves back by one: a
    // letter followed by an emoji (three units) cut to 2 gives the letter alone.
    if (count > 0 && text[count - 1].isHighSurrogate())
        --count;
    return text.first(count);
}

bool isAscii(const std::string &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Narrow text is widened as UTF-8; plain ASCII is written straight, without a temporary string.
template <typename Sink>
void appendNarrow(Sink &out, const std::string &bytes, const Resolved &r, bool left)
{
    if (isAscii(bytes)) {
        // In ASCII one byte is one character, so the precision can cut the bytes directly.
        QLatin1StringView text(bytes.data(), qsizetype(bytes.size()));
        if (r.precision >= 0 && r.precision < text.size())
            text = text.first(r.precision);
        appendPadded(out, text, r.width, left);
        return;
    }
    // Widened before it is cut: the precision counts UTF-16 units, not bytes, so a two-byte "é"
    // counts as one.
    const QString wide = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    appendPadded(out, leftUnits(wide, r.precision), r.width, left);
}

// ---------------------------------------------------------------------------------------------------------------
// Floating point: ASCII digits with the default locale's separators

struct NumberSymbols {
    QString decimal;
    QString group;
};

// The default locale can change at run time (tests do); its symbols are looked up again only when it does.
const NumberSymbols &numberSymbols()
{
    // One copy per thread, so no lock is needed. Both start from the C locale, so the symbols
    // match `cached` before the first comparison. The reference returned is read at once by the
    // callers, as a later call on the thread may change what it refers to.
    thread_local QLocale cached = QLocale::c();
    thread_local NumberSymbols symbols{cached.decimalPoint(), cached.groupSeparator()};
    const QLocale current;
    if (current != cached) {
        cached = current;
        symbols = {current.decimalPoint(), current.groupSeparator()};
    }
    return symbols;
}

// True when `value` lies exactly halfway between two numbers of `decimals` decimals (negative: tens, hundreds...).
bool isExactTie(double value, int decimals)
{
    if (value == 0 || !std::isfinite(value))
        return false;
    int exponent = 0;
    // frexp gives a fraction from 0.5 up to 1; times 2^53 it is a whole number without loss, as a
    // double has 53 significant bits. Lowering the exponent by 53 keeps the value the same.
    std::uint64_t mantissa = std::uint64_t(std::ldexp(std::frexp(std::fabs(value), &exponent), 53));
    exponent -= 53;
    // With the factors of two removed, a tie shows in the exponent alone when decimals is 0 or
    // more: value x 10^decimals x 2 must be an odd whole number, which needs the exponent
    // -(decimals + 1). 12.125 is 97 x 2^-3, a tie for 2 decimals; 12.25 is 49 x 2^-2 and is none.
    while ((mantissa & 1) == 0) {
        mantissa >>= 1;
        ++exponent;
    }
    // value = mantissa * 2^exponent with an odd mantissa.
    if (decimals >= 0)
        return exponent == -(decimals + 1);
    // Here half a unit is 5^tens x 2^(tens - 1), so the exponent must be tens - 1 and the mantissa
    // a multiple of 5^tens. 250 rounded to hundreds is 125 x 2^1, and 125 is divisible by 25: a
    // tie. Above 22 the power of five exceeds any 53-bit mantissa, so no tie is possible.
    const int tens = -decimals;
    if (exponent + 1 != tens || tens > 22)
        return false;
    std::uint64_t power = 1;
    for (int i = 0; i < tens; ++i)
        power *= 5;
    return mantissa % power == 0;
}

// Halves round away from zero, as people expect of 12.125 shown with 2 decimals, where the standard conversions
// round to even. Moving one step away from zero does it whenever that step is finer than the rounding unit.
double breakTie(double value, int decimals)
{
    if (!isExactTie(value, decimals))
        return value;
    // 12.125 becomes about 12.125000000000002, which is no longer a tie, and the conversion gives
    // 12.13 instead of 12.12.
    const double moved = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    // For a very large value the next double may lie half a unit away or more; moving there would
    // change the digits themselves, so the value stays.
    return std::fabs(moved - value) < std::pow(10.0, -decimals) / 2 ? moved : value;
}

// Digits of a value in scientific form: d1.d2d3... x 10^exponent.
struct ScientificDigits {
    bool negative = false;
    // Not ended by a zero: count says how many are valid. floatPrecision lets at most 18 through.
    char digits[24] = {};
    int count = 0;
    int exponent = 0;
};

ScientificDigits scientificDigits(double value, int significant)
{
    char buffer[64];
    auto convert = [&](double v) {
        return std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, significant - 1).ptr;
    };
    // The first conversion finds the exponent, which tells at which decimal the last significant
    // digit stands. 1250 with 2 digits has exponent 3, so the place is 2 - 1 - 3 = -2, the
    // hundreds; it is a tie there, and the second conversion gives 1.3 instead of 1.2.
    char *end = convert(value);
    const char *e = std::find(buffer, end, 'e');
    int exponent = 0;
    // from_chars takes a "-" but no "+", so a plus sign is stepped over.
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);
    const double rounded = breakTie(value, significant - 1 - exponent);
    if (rounded != value) {
        end = convert(rounded);
        e = std::find(buffer, end, 'e');
        std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);
    }
    ScientificDigits d;
    d.exponent = exponent;
    for (const char *p = buffer; p != e; ++p) {
        if (*p == '-')
            d.negative = true;
        else if (*p != '.')
            d.digits[d.count++] = *p;
    }
    // Zero shows no sign, even when it is stored as negative zero.
    if (std::all_of(d.digits, d.digits + d.count, [](char c) { return c == '0'; }))
        d.negative = false;
    return d;
}

// Text of one floating conversion, before padding.
class FloatText {
public:
    QStringView view() const { return text_.view(); }

    void append(char c) { text_.push(static_cast<unsigned char>(c)); }
    void append(const char *begin, const char *end) { text_.pushLatin1(begin, end - begin); }
    void append(QLatin1StringView text) { text_.pushLatin1(text.data(), text.size()); }
    void append(const QString &text) { text_.push(reinterpret_cast<const char16_t *>(text.utf16()), text.size()); }
    void appendExponent(int exponent)
    {
        append('E');
        append(exponent < 0 ? '-' : '+');
        char digits[8];
        const auto r = std::to_chars(digits, digits + sizeof digits, std::abs(exponent));
        // At least three digits: an exponent of 3 is written "E+003".
        for (ptrdiff_t n = r.ptr - digits; n < 3; ++n)
            append('0');
        append(digits, r.ptr);
    }

private:
    GrowingText<128> text_;
};

bool specialValue(FloatText &out, double value)
{
    if (std::isnan(value))
        out.append(QLatin1StringView("NAN"));
    else if (std::isinf(value))
        out.append(QLatin1StringView(value < 0 ? "-INF" : "INF"));
    else
        return false;
    return true;
}

void fixed(FloatText &out, double value, int decimals, bool grouped)
{
    // The largest double has 309 integer digits; with a sign, a point and 18 decimals that makes
    // 329 characters.
    char buffer[400];
    const char *end =
        std::to_chars(buffer, buffer + sizeof buffer, breakTie(value, decimals), std::chars_format::fixed, decimals).ptr;
    const char *p = buffer;
    // A negative value that rounds to zero loses its sign: -0.001 with 2 decimals is "0.00", not
    // "-0.00".
    const bool zero = std::all_of(p, end, [](char c) { return c == '-' || c == '.' || c == '0'; });
    if (*p == '-') {
        if (!zero)
            out.append('-');
        ++p;
    }
    const char *point = std::find(p, end, '.');
    const NumberSymbols &symbols = numberSymbols();
    for (const char *d = p; d != point; ++d) {
        // A separator goes before each digit that has a multiple of three digits from itself to
        // the point: 1234567 gets one before the 2 and one before the 5. The test against p keeps
        // 123456 from starting with one.
        if (grouped && d != p && (point - d) % 3 == 0)
            out.append(symbols.group);
        out.append(*d);
    }
    if (point != end) {
        out.append(symbols.decimal);
        out.append(point + 1, end);
    }
}

void appendScientific(FloatText &out, const ScientificDigits &d)
{
    if (d.negative)
        out.append('-');
    out.append(d.digits[0]);
    if (d.count > 1) {
        out.append(numberSymbols().decimal);
        out.append(d.digits + 1, d.digits + d.count);
    }
    out.appendExponent(d.exponent);
}

void scientific(FloatText &out, double value, int significant)
{
    appendScientific(out, scientificDigits(value, significant));
}

// Fixed form while the value has at most `significant` integer digits and is not below 0.0001, else scientific;
// trailing zeros dropped either way.
void general(FloatText &out, double value, int significant)
{
    if (value == 0) {
        out.append('0');
        return;
    }
    ScientificDigits d = scientificDigits(value, significant);
    // The zeros dropped here may be integer digits: 1500 is left with "15" and exponent 3, and the
    // loop over the integer digits below puts the two zeros back.
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    // The exponent is the one after rounding: 999.9 with 3 digits has become 1.00 x 10^3, so it no
    // longer fits in three integer digits and shows as "1E+003".
    if (d.exponent < -4 || d.exponent >= significant) {
        appendScientific(out, d);
        return;
    }
    if (d.negative)
        out.append('-');
    const int integerDigits = d.exponent + 1;
    if (integerDigits <= 0) {
        out.append('0');
        out.append(numberSymbols().decimal);
        // The zeros between the point and the first digit: 0.00025 has exponent -4, so
        // integerDigits is -3 and three zeros come before "25".
        for (int i = integerDigits; i < 0; ++i)
            out.append('0');
        out.append(d.digits, d.digits + d.count);
        return;
    }
    for (int i = 0; i < integerDigits; ++i)
        out.append(i < d.count ? d.digits[i] : '0');
    if (d.count > integerDigits) {
        out.append(numberSymbols().decimal);
        out.append(d.digits + integerDigits, d.digits + d.count);
    }
}

// Money in the default locale's currency format, group separators shown (Qt rounds halves away from zero too).
void money(FloatText &out, double value, qint64 precision)
{
    QLocale locale;
    // Done on a local copy: the default locale may carry options such as leaving out group
    // separators, and it keeps them.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    out.append(locale.toCurrencyString(value, locale.currencySymbol(), int(precision)));
}

// Precision 0 to 18 is honoured; none or above 18 takes the type's default (-1 for money: the locale's own).
int floatPrecision(char16_t type, qint64 precision)
{
    if (precision >= 0 && precision <= 18)
        return int(precision);
    switch (type) {
    case u'e': case u'g': return 15;
    case u'm': return -1;
    default: return 2;
    }
}

void floatingText(FloatText &out, char16_t type, double value, qint64 requestedPrecision)
{
    // Must come before the digit routines: scientificDigits looks for the "e" of the exponent,
    // which the converted text of an infinity or a NaN does not have. The precision has no effect
    // on these words, but the width still pads them.
    if (specialValue(out, value))
        return;
    const int precision = floatPrecision(type, requestedPrecision);
    switch (type) {
    // In e and g the precision counts significant digits, not decimals, and there is at least one:
    // "%.3e" of 1234.5 gives 1.23 and E+003, with the locale's decimal separator.
    case u'e': scientific(out, value, std::max(precision, 1)); break;
    case u'g': general(out, value, std::max(precision, 1)); break;
    case u'n': fixed(out, value, precision, true); break;
    case u'm': money(out, value, precision); break;
    default: fixed(out, value, precision, false); break;
    }
}

bool isFloating(const FormatArg &arg)
{
    return arg.kind() == FormatArg::Kind::Extended || arg.kind() == FormatArg::Kind::Currency;
}

// ---------------------------------------------------------------------------------------------------------------
// One conversion

template <typename Sink>
void appendString(Sink &out, const FormatArg &arg, const Resolved &r, QStringView conversion, bool left)
{
    switch (arg.kind()) {
    case FormatArg::Kind::WideChar: {
        // The precision is not applied to a wide character, only the width.
        const QChar c(char16_t(arg.integer()));
        appendPadded(out, QStringView(&c, 1), r.width, left);
        break;
    }
    case FormatArg::Kind::Char:
        appendNarrow(out, std::string(1, char(arg.integer())), r, left);
        break;
    case FormatArg::Kind::ShortString:
    case FormatArg::Kind::PChar:
    case FormatArg::Kind::AnsiString:
        appendNarrow(out, arg.bytes(), r, left);
        break;
    case FormatArg::Kind::PWideChar:
    case FormatArg::Kind::WideString:
        appendPadded(out, leftUnits(arg.text(), r.precision), r.width, left);
        break;
    case FormatArg::Kind::Variant: {
        const QVariant &v = arg.variant();
        // An invalid or null variant counts as an empty text, which the width still pads.
        const QString text = (v.isValid() && !v.isNull()) ? v.toString() : QString();
        appendPadded(out, leftUnits(text, r.precision), r.width, left);
        break;
    }
    // Integers, floating values and pointers are not turned into text by "s"; they raise the
    // error.
    default:
        throwIncompatible(conversion);
    }
}

template <typename Sink>
void appendConversion(Sink &out, const Conversion &c, const Resolved &r, QStringView conversion)
{
    // r.arg must not be null here; both passes test it first. No kind is converted into another:
    // an integer given to "%f" raises the error, and so does a floating value given to "%d".
    const FormatArg &arg = *r.arg;
    const char16_t type = lower(c.type);
    switch (type) {
    case u'd': case u'u': case u'x':
        if (!isInteger(arg))
            throwIncompatible(conversion);
        appendPadded(out, integerText(type, arg, r.precision).view(), r.width, c.left);
        break;
    case u'p':
        if (arg.kind() != FormatArg::Kind::Pointer)
            throwIncompatible(conversion);
        appendPadded(out, pointerText(arg).view(), r.width, c.left);
        break;
    case u's':
        appendString(out, arg, r, conversion, c.left);
        break;
    case u'e': case u'f': case u'g': case u'n': case u'm': {
        if (!isFloating(arg))
            throwIncompatible(conversion);
        FloatText text;
        floatingText(text, type, arg.floating(), r.precision);
        // The width is reckoned before the pre-pass sink doubles any "%", so the padding is right
        // once mainPass has reduced them again.
        appendPadded(out, text.view(), r.width, c.left);
        break;
    }
    default:
        throwIncompatible(conversion);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pre-pass: every conversion gets an explicit index; floating conversions are replaced by their text.

class PrePass {
public:
    PrePass(QStringView format, std::span<const FormatArg> args, RewriteBuffer &out)
        : format_(format), args_(args), out_(out) {}

    void run()
    {
        // With 7, "ab" and 3.14159, "%d %s %.2f" becomes "%0:d %1:s 3.14" where the decimal
        // separator is a point.
        qsizetype pos = 0;
        while (pos < format_.size()) {
            const qsizetype percent = nextPercent(format_, pos);
            if (percent == format_.size()) {
                out_.append(format_.sliced(pos));
                return;
            }
            out_.append(format_.sliced(pos, percent - pos));
            pos = percent + 1;
            // "%" at the end, "% " and "%%" are not conversions here.
            if (pos == format_.size() || format_[pos] == u' ' || format_[pos] == u'%') {
                // "%%" stays doubled for mainPass to reduce. A lone "%" at the end is copied too,
                // and mainPass stops there without writing it.
                out_.append(format_.sliced(percent, std::min<qsizetype>(2, format_.size() - percent)));
                pos = std::min(pos + 1, format_.size());
                continue;
            }
            const Conversion c = parseConversion(format_, percent);
            // The length of the digits is checked even when the format ends inside the conversion;
            // an unknown type can be told only when there is a type letter. The error quotes the
            // format from the "%" to its end.
            if (c.longestDigitRun() > kMaxDigitRun || (c.complete && !isKnownType(c.type)))
                throwInvalidSpecifier(format_.sliced(percent));
            if (!c.complete)
                return;  // the main pass would end here without output
            rewrite(c);
            pos = c.end;
        }
    }

private:
    // Without an explicit index a conversion follows the highest index assigned so far.
    qint64 firstIndex(const Conversion &c)
    {
        if (c.index.kind == Field::Kind::Number)
            return c.index.value;
        qint64 next = highest_ + 1;
        if (!c.index.isStar())
            return next;
        // The "*" of an index takes an argument itself, and that argument's value is the index:
        // "%*:d" with 2 as its first argument becomes "%2:d", and the next conversion without an
        // index takes argument 3.
        highest_ = std::max(highest_, next);
        const qint64 index = takeStar(args_, next);
        if (index < 0)
            throwNoArgument(c.text(format_));
        return index;
    }

    void rewrite(const Conversion &c)
    {
        const qint64 first = firstIndex(c);
        // Stars take the arguments before the value, so they count too. Going back to a lower
        // index does not lower the mark: "%0:s %s %0:s %s" takes the arguments 0, 1, 0 and 2.
        highest_ = std::max(highest_, first + c.stars());
        // The body is copied with its stars unread; mainPass reads them from the arguments,
        // starting at the index written here.
        if (!isFloatingType(c.type)) {
            out_.append(u'%');
            out_.appendNumber(first);
            out_.append(u':');
            out_.append(c.body(format_));
            return;
        }
        replaceFloating(c, first);
    }

    void replaceFloating(const Conversion &c, qint64 first)
    {
        RewriteBuffer indexed;  // the conversion as its error messages quote it
        indexed.append(u'%');
        indexed.appendNumber(first);
        indexed.append(u':');
        indexed.append(c.body(format_));
        // A copy for resolve to advance; rewrite has already counted the arguments used in
        // highest_.
        qint64 index = first;
        const Resolved r = resolve(c, args_, index);
        if (!r.arg)
            throwNoArgument(indexed.view());
        EscapingSink sink(out_);
        appendConversion(sink, c, r, indexed.view());
    }

    QStringView format_;
    std::span<const FormatArg> args_;
    RewriteBuffer &out_;
    qint64 highest_ = -1;
};

// ---------------------------------------------------------------------------------------------------------------
// Main pass

qsizetype mainPass(QStringView format, std::span<const FormatArg> args, BoundedOutput &out)
{
    qint64 index = 0;
    qsizetype pos = 0;
    // A full buffer ends the loop, and the size returned is then the limit itself, which
    // formatToString takes as a sign that text may be missing. Conversions after that point are
    // not expanded, so their argument errors do not show in this run.
    while (pos < format.size() && !out.full()) {
        const qsizetype percent = nextPercent(format, pos);
        if (percent == format.size()) {
            out.append(format.sliced(pos));
            break;
        }
        out.append(format.sliced(pos, percent - pos));
        if (percent + 1 < format.size() && format[percent + 1] == u'%') {
            out.append(QChar(u'%'));
            pos = percent + 2;
            continue;
        }
        const Conversion c = parseConversion(format, percent);
        // The format ended inside a conversion: what was written before it is the result.
        if (!c.complete)
            break;
        if (c.index.kind == Field::Kind::Number)
            index = c.index.value;
        else if (c.index.isStar())
            index = takeStar(args, index);
        const Resolved r = resolve(c, args, index);
        if (!r.arg)
            throwNoArgument(c.text(format));
        appendConversion(out, c, r, c.text(format));
        pos = c.end;
    }
    return out.size();
}

qsizetype formatInto(QChar *buffer, qsizetype limit, QStringView format, std::span<const FormatArg> args)
{
    // Both passes run on every call, so a retry with a larger buffer starts again from the
    // original format.
    RewriteBuffer rewritten;
    PrePass(format, args, rewritten).run();
    BoundedOutput out(buffer, limit);
    return mainPass(rewritten.view(), args, out);
}

// A local buffer serves nearly every call; longer results are formatted again into a doubled buffer until they
// fit, so no result is ever cut.
void formatToString(QString &result, QStringView format, std::span<const FormatArg> args)
{
    qsizetype size = format.size();
    // A format of 3072 units or more goes straight to the heap, as its result would probably not
    // fit in the 4096 here.
    if (size < kLocalBufferSize - kLocalBufferSize / 4) {
        char16_t local[kLocalBufferSize];
        QChar *buffer = reinterpret_cast<QChar *>(local);
        const qsizetype length = formatInto(buffer, kLocalBufferSize - 1, format, args);
        // A length equal to the limit may be a cut text, so it does not count as fitting.
        if (length < kLocalBufferSize - 1) {
            result = QString(buffer, length);
            return;
        }
        size = kLocalBufferSize;
    }
    // Not straight into `result`: the caller may pass the same string as format and result.
    QString text;
    qsizetype length = 0;
    // The size is doubled before each try: after the local buffer the first one has 8192 units.
    // The loop ends once at least one unit of the limit is left over, which proves that nothing
    // was cut.
    do {
        size *= 2;
        text.resize(size);
        length = formatInto(text.data(), size - 1, format, args);
    } while (length >= size - 1);
    text.resize(length);
    result = std::move(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

QString ReplaceFloatingArguments(const QString &format, const FormatArgs &args)
{
    // The result is still a format: its remaining conversions carry indexes into the same
    // arguments, and a literal "%" is still doubled.
    RewriteBuffer rewritten;
    PrePass(format, args, rewritten).run();
    return rewritten.view().toString();
}

int WideFormatBuf(QChar *buffer, int bufferLength, const QChar *format, int formatLength, const FormatArgs &args)
{
    // Returns the number of characters written. No terminating zero is added, and text beyond
    // bufferLength is dropped without an error. A negative formatLength counts as an empty format.
    return int(formatInto(buffer, bufferLength, QStringView(format, std::max(formatLength, 0)), args));
}

void WideFmtStr(QString &result, const QString &format, const FormatArgs &args)
{
    formatToString(result, format, args);
}

QString WideFormat(const QString &format, const FormatArgs &args)
{
    QString result;
    formatToString(result, format, args);
    return result;
}

QString FormatW(const QString &format, const FormatArgs &args)
{
    return WideFormat(format, args);
}

QString FormatW(const QString &format, std::initializer_list<FormatArg> args)
{
    QString result;
    // A view over the list itself, which lives until this call returns; the arguments are not
    // copied.
    formatToString(result, format, std::span<const FormatArg>(args.begin(), args.size()));
    return result;
}

QString TrimW(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Drops the blank and the control characters below it; a no-break space (160) stays. In a text
    // of nothing else, first reaches last and the result is empty.
    while (first < last && text[first].unicode() < 33)
        ++first;
    while (last > first && text[last - 1].unicode() < 33)
        --last;
    if (first == 0 && last == text.size())
        return text;
    return text.sliced(first, last - first);
}

}  // namespace manager
