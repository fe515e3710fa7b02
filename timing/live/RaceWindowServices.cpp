/*
 * Builds today's practice folder, such as Entrenamientos/yyyy/Mar/05 in English; the month follows
 * the default locale, and no slash is added at the end.
 */
#include "RaceWindowServices.h"

#include "uKolvar.h"

#include <QLocale>

namespace timing {

QString IControlCarrera::CarpetaEntrenamientos() const
{
    const QDate hoy = QDate::currentDate();
    return CarpetaAplicacion + QStringLiteral("Entrenamientos/") + hoy.toString(QStringLiteral("yyyy")) +
           QLatin1Char('/') + QLocale().monthName(hoy.month(), QLocale::ShortFormat) + QLatin1Char('/') +
           hoy.toString(QStringLiteral("dd"));
}

}  // namespace timing
