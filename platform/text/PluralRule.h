#pragma once

#include <QString>

#include <optional>

namespace platform {

// The rule of a catalogue's "Plural-Forms" header: how many forms its plural texts have and which one a number
// takes. The rule is a C expression over n (?:, ||, &&, comparisons, %, parentheses, numbers); a header without one,
// or with anything else in it, gives the Germanic rule (form 0 for 1, form 1 for the rest).
class PluralRule {
public:
    PluralRule() = default;
    static PluralRule FromHeader(const QString &header);

    int Forms() const { return forms_; }
    // The form for n, within 0..Forms()-1.
    int Form(qint64 n) const;

private:
    int forms_ = 2;
    QString expression_;
};

// The value of a plural expression for n; nothing when it is not one (an unknown token, a division by zero, an
// unclosed parenthesis, too deep a nesting).
std::optional<qint64> EvaluatePluralExpression(const QString &expression, qint64 n);

}  // namespace platform
