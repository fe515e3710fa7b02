/*
 * Reads the plural rule out of a catalogue header and picks the plural form for a number.
 * FromHeader extracts the form count and the expression and keeps them only after a trial
 * evaluation; Form then evaluates the stored text anew on each call. Evaluator has one method per
 * precedence level, from Conditional down to Primary, all moving the shared position at_ through
 * the text. A fault clears ok_, which stops the operator loops and makes Run give nothing.
 */
#include "PluralRule.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Recursive descent over the expression, evaluating as it goes; any fault leaves ok false.
class Evaluator {
public:
    Evaluator(const QString &text, qint64 n) : text_(text), n_(n) {}

    std::optional<qint64> Run()
    {
        const qint64 v = Conditional();
        Skip();
        // The levels return ordinary numbers even after a fault, so ok_ decides. Text left over is
        // a fault too: "n 2" stops after "n".
        if (!ok_ || at_ != text_.size())
            return std::nullopt;
        return v;
    }

private:
    static constexpr int MaxDepth = 32;

    void Skip()
    {
        while (at_ < text_.size() && text_[at_].isSpace())
            ++at_;
    }
    bool Take(QLatin1StringView token)
    {
        Skip();
        if (!QStringView(text_).mid(at_).startsWith(token))
            return false;
        at_ += token.size();
        return true;
    }
    // Takes a one-character operator that is not the start of a longer one (< but not <=, | never alone).
    bool TakeAlone(QChar c, QChar notFollowedBy)
    {
        Skip();
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        if (at_ + 1 < text_.size() && text_[at_ + 1] == notFollowedBy)
            return false;
        ++at_;
        return true;
    }

    qint64 Conditional()
    {
        // Parentheses and both branches of "?:" come back through here, so this one count bounds
        // the recursion. The outermost call uses one level, which leaves room for 31 nested
        // parentheses.
        if (++depth_ > MaxDepth) {
            ok_ = false;
            return 0;
        }
        const qint64 condition = Or();
        qint64 v = condition;
        if (ok_ && Take(QLatin1StringView("?"))) {
            // Both branches are evaluated whatever the condition, because evaluating is also what
            // moves at_ past their text.
            const qint64 yes = Conditional();
            if (!Take(QLatin1StringView(":")))
                ok_ = false;
            const qint64 no = Conditional();
            v = condition ? yes : no;
        }
        --depth_;
        return v;
    }
    qint64 Or()
    {
        qint64 v = And();
        while (ok_ && Take(QLatin1StringView("||"))) {
            // Read into a variable first: in "v || And()" a true v would skip the call and leave
            // the right operand unread. And() does the same for "&&".
            const qint64 r = And();
            v = v || r;
        }
        return v;
    }
    qint64 And()
    {
        qint64 v = Equality();
        while (ok_ && Take(QLatin1StringView("&&"))) {
            const qint64 r = Equality();
            v = v && r;
        }
        return v;
    }
    qint64 Equality()
    {
        qint64 v = Relation();
        while (ok_) {
            // Chains group from the left as in C: "3 == 3 == 1" compares 1 with 1 and gives 1.
            if (Take(QLatin1StringView("==")))
                v = v == Relation();
            else if (Take(QLatin1StringView("!=")))
                v = v != Relation();
            else
                break;
        }
        return v;
    }
    qint64 Relation()
    {
        qint64 v = Remainder();
        while (ok_) {
            if (Take(QLatin1StringView("<=")))
                v = v <= Remainder();
            else if (Take(QLatin1StringView(">=")))
                v = v >= Remainder();
            else if (TakeAlone(QLatin1Char('<'), QLatin1Char('=')))
                v = v < Remainder();
            else if (TakeAlone(QLatin1Char('>'), QLatin1Char('=')))
                v = v > Remainder();
            else
                break;
        }
        return v;
    }
    qint64 Remainder()
    {
        qint64 v = Primary();
        while (ok_ && Take(QLatin1StringView("%"))) {
            const qint64 d = Primary();
            if (d == 0) {
                ok_ = false;
                return 0;
            }
            // Literals have no sign, but a negative n can make the divisor -1. The remainder is
            // then 0, and computing it for the smallest qint64 would overflow.
            v = d == -1 ? 0 : v % d;
        }
        return v;
    }
    qint64 Primary()
    {
        Skip();
        if (at_ >= text_.size()) {
            ok_ = false;
            return 0;
        }
        const QChar c = text_[at_];
        if (c == QLatin1Char('n')) {
            ++at_;
            return n_;
        }
        if (c.isDigit()) {
            qint64 v = 0;
            while (at_ < text_.size() && text_[at_].isDigit()) {
                v = v * 10 + text_[at_].digitValue();
                // Checked after each digit, so v is at most 10^12 before the next multiplication
                // and cannot overflow.
                if (v > 1'000'000'000'000LL) {
                    ok_ = false;
                    return 0;
                }
                ++at_;
            }
            return v;
        }
        if (c == QLatin1Char('(')) {
            ++at_;
            const qint64 v = Conditional();
            if (!Take(QLatin1StringView(")")))
                ok_ = false;
            return v;
        }
        ok_ = false;
        return 0;
    }

    // Held by reference, so the text must outlive the evaluator.
    const QString &text_;
    const qint64 n_;
    qsizetype at_ = 0;
    int depth_ = 0;
    bool ok_ = true;
};

}  // namespace

std::optional<qint64> EvaluatePluralExpression(const QString &expression, qint64 n)
{
    return Evaluator(expression, n).Run();
}

PluralRule PluralRule::FromHeader(const QString &header)
{
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*Plural-Forms\s*:\s*nplurals\s*=\s*(\d{1,2})\s*;\s*plural\s*=([^;\n]*);?\s*$)"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    PluralRule rule;
    const QRegularExpressionMatch m = line.match(header);
    const int forms = m.hasMatch() ? m.captured(1).toInt() : 0;
    // A rule is kept only when it evaluates, within its forms, for a small number.
    if (forms >= 1) {
        const QString expression = m.captured(2).trimmed();
        const std::optional<qint64> probe = EvaluatePluralExpression(expression, 1);
        // The trial covers n = 1 only, so Form checks the range again for its own number. A
        // refused rule leaves the default of two forms and an empty expression.
        if (probe && *probe >= 0 && *probe < forms) {
            rule.forms_ = forms;
            rule.expression_ = expression;
        }
    }
    return rule;
}

int PluralRule::Form(qint64 n) const
{
    if (!expression_.isEmpty()) {
        // With "n%10==1 && n%100!=11 ? 0 : 1", 21 gives 1 && 1 and so form 0, while 11 gives 1 &&
        // 0 and so form 1.
        const std::optional<qint64> form = EvaluatePluralExpression(expression_, n);
        if (form && *form >= 0 && *form < forms_)
            return int(*form);
    }
    // Reached without an expression or when it gives no usable form for n. The test for a single
    // form keeps the result below forms_.
    return forms_ == 1 ? 0 : n != 1 ? 1 : 0;
}

}  // namespace platform
