/*
 * Converts between what the car dialog shows and what the race keeps: a lap target as text or
 * days, key codes of Qt or Windows, and the car's transponder codes with the one to preselect. It
 * also asks the driver table whether a licence is taken. The functions hold no state between
 * calls, and the pairs of conversions undo each other within their ranges, so a change to one half
 * needs the same change in the other.
 */
#include "CarDialogLogic.h"

#include "SqlQuery.h"
#include "Translate.h"
#include "uCoche.h"
#include "uFormatW.h"
#include "uGlobal.h"

#include <QKeySequence>

#include <cmath>

namespace timing {

namespace {
constexpr int VkF1 = 0x70;
}  // namespace

QString TextoObjetivoVuelta(double objetivo)
{
    // A target of 0.001 days is 86400 ms and reads "01:26.400"; one of 3661000 ms wraps to
    // "01:01.000".
    const std::int64_t ms = TiempoAMs(objetivo);
    return QStringLiteral("%1:%2.%3")
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

double LeerObjetivoVuelta(const QString &texto)
{
    QString t = texto;
    // Filled in before the length is checked, so " 1:26.4  " is read as "01:26.400".
    t.replace(QLatin1Char(' '), QLatin1Char('0'));
    const auto fallo = [&t] {
        return FormatoObjetivoVuelta(manager::FormatW(
            platform::Tr("El formato de tiempo %s no es correcto. Debe usarse MM:ss.mmm"), {t}));
    };
    // The length comes first: it keeps the two index reads inside the text.
    if (t.size() != 9 || t[2] != QLatin1Char(':') || t[5] != QLatin1Char('.'))
        throw fallo();
    bool ok1 = false, ok2 = false, ok3 = false;
    const int minutos = t.mid(0, 2).toInt(&ok1);
    const int segundos = t.mid(3, 2).toInt(&ok2);
    const int ms = t.mid(6, 3).toInt(&ok3);
    // toInt accepts a sign, so "-1" parses and has to be refused by its value; three characters
    // cannot pass 999 ms.
    if (!ok1 || !ok2 || !ok3 || minutos < 0 || segundos < 0 || ms < 0 || minutos > 59 || segundos > 59)
        throw fallo();
    return MsATiempo(std::int64_t(minutos) * 60000 + segundos * 1000 + ms);
}

TranspondersCoche ListaTranspondersCoche(const TCoche &coche)
{
    TranspondersCoche r;
    // A team shows its own transponder, not the member's it carries on the track.
    const QString propio = coche.TransponderPropio();
    for (const TTransponderExtra &t : coche.Transponders) {
        if (r.seleccion < 0 && t.codigo == propio)
            r.seleccion = int(r.codigos.size());
        r.codigos << t.codigo;
    }
    // Also taken when the car has no extra codes, so the selection is a real item of the list on
    // return.
    if (r.seleccion < 0) {
        r.codigos << propio;
        r.seleccion = int(r.codigos.size()) - 1;
    }
    return r;
}

bool LicenciaValida(const QSqlDatabase &db, int idPiloto, const QString &licencia)
{
    if (licencia.isEmpty())
        return true;
    // The driver's own row is left out, or saving him with his licence unchanged would be refused.
    if (idPiloto > 0)
        return platform::SqlInteger(db, QStringLiteral("SELECT Count(*) FROM PILOTO WHERE piloto_id<>:id AND licencia=:l"),
                                    {{QStringLiteral(":id"), idPiloto}, {QStringLiteral(":l"), licencia}}) == 0;
    return platform::SqlInteger(db, QStringLiteral("SELECT Count(*) FROM PILOTO WHERE licencia=:l"),
                                {{QStringLiteral(":l"), licencia}}) == 0;
}

int CodigoTeclaWindows(int teclaQt)
{
    // Both systems number F1 to F24 without gaps, so the distance from F1 carries over: F5 gives
    // 0x70 + 4 = 0x74. Other keys pass through as they are.
    if (teclaQt >= Qt::Key_F1 && teclaQt <= Qt::Key_F24)
        return VkF1 + (teclaQt - Qt::Key_F1);
    return teclaQt;
}

int TeclaQtDeWindows(int codigo)
{
    if (codigo >= VkF1 && codigo < VkF1 + 24)
        return Qt::Key_F1 + (codigo - VkF1);
    return codigo;
}

QString NombreTecla(int codigo)
{
    if (codigo == 0)
        return {};
    return QKeySequence(TeclaQtDeWindows(codigo)).toString(QKeySequence::NativeText);
}

}  // namespace timing
