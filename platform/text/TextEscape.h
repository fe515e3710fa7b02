#pragma once

#include <QString>

namespace timing {

// The text as the inside of a JSON string: quote, backslash and control characters escaped.
QString EscaparJSON(const QString &texto);
// The text as HTML element content or attribute value: &, <, >, " and ' escaped.
QString EscaparHTML(const QString &texto);

}  // namespace timing
