#include "RaceParameters.h"

#include "uConfig.h"
#include "uGlobal.h"
#include "uIdiomas.h"
#include "uListaVueltas.h"

#include <QFileInfo>
#include <cmath>

namespace timing {

namespace {

int EnteroODefecto(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The word of the speech language when it has one, else the shared word.
QString Palabra(const QString &idioma, SharedText compartido)
{
    return idioma.isEmpty() ? Text(compartido) : idioma;
}

}  // namespace

double RaceParameters::DuracionEditores(const QString &horas, const QString &minutos, const QString &segundos)
{
    return EnteroODefecto(horas) / 24.0 + EnteroODefecto(minutos) / 1440.0 + EnteroODefecto(segundos) / 86400.0;
}

THorasMinutosSegundos RaceParameters::PartesDuracion(double duracion)
{
    const std::int64_t s = TiempoAMs(duracion) / 1000;
    return {int(s / 3600), int(s / 60 % 60), int(s % 60)};
}

bool RaceParameters::NuevasVueltasLider(int vueltas)
{
    if (vueltas <= VueltasLider)
        return false;
    VueltasLider = vueltas;
    return true;
}

QString RaceParameters::TextoVueltasLider() const
{
    if (TipoDuracion == 1 && !PracticaPorPiloto)
        return QStringLiteral("%1 / %2").arg(VueltasLider).arg(VueltasCarrera);
    QString texto = QString::number(VueltasLider);
    if (VueltasLider > 999)
        texto += QLatin1Char(' ');
    return texto;
}

TTamanosVueltas RaceParameters::TamanosVueltas(int vueltasCarrera)
{
    if (vueltasCarrera < 100 || vueltasCarrera == SinLimiteVueltas)
        return {25, 50};
    if (vueltasCarrera < 1000)
        return {20, 35};
    return {15, 25};
}

bool RaceParameters::LeerTiempoParaTerminar(const QString &texto)
{
    try {
        TiempoParaTerminar = TextoAFloat(texto.trimmed()) / 86400.0;
        return true;
    } catch (const std::exception &) {
        TiempoParaTerminar = 0;
        return false;
    }
}

void RaceParameters::AjustarFormatoTiempos(double tiempoMinimoVuelta, bool carreraLarga)
{
    if (carreraLarga) {
        FormatoVuelta = FormatoHora;
        FormatoVueltaVacio = SinTiempoLargo;
        return;
    }
    FormatoVuelta = timing::FormatoVuelta();
    FormatoVueltaVacio = SinTiempoVuelta();
    if (tiempoMinimoVuelta < 50.0 / 86400) {
        FormatoVuelta.remove(0, 4);
        FormatoVueltaVacio.remove(0, 4);
    }
}

bool RaceParameters::AsignarFicheroCarrera(const QString &ruta)
{
    if (ruta.isEmpty()) {
        FicheroCarreraBase.clear();
        return false;
    }
    const QFileInfo info(ruta);
    const QString base =
        info.suffix().isEmpty() ? ruta : ruta.left(ruta.size() - info.suffix().size() - 1);
    const bool cambia = base != FicheroCarreraBase;
    FicheroCarreraBase = base;
    return cambia;
}

bool RaceParameters::EsVueltaClasificatoria(const TVueltaCorredor *vuelta, const TConfiguracion &config) const
{
    if (!vuelta || !vuelta->Coche)
        return false;
    const TCoche &coche = *vuelta->Coche;
    if (vuelta->NumeroVuelta == coche.VueltaMejor)
        return true;
    if (ModoClasificacion != 1)
        return false;
    const int n = config.BestLapCount;
    if (coche.Vueltas <= n)
        return true;
    if (n > 1 && !config.BestLapConsecutive) {
        if (coche.MejoresVueltas.size() < n)
            return true;
        return coche.MejoresVueltas[n - 1]->TiempoVuelta >= vuelta->TiempoVuelta;
    }
    if (n > 1)
        return coche.MejoresVueltas.contains(const_cast<TVueltaCorredor *>(vuelta));
    return false;
}

QString RaceParameters::TextoDuracion(const THorasMinutosSegundos &p, const TTTSlanguage *idioma)
{
    QString texto;
    auto parte = [&texto](int valor, const QString &singular, const QString &plural, bool blanco) {
        if (valor == 0)
            return;
        if (blanco)
            texto += QLatin1Char(' ');
        texto += QString::number(valor) + QLatin1Char(' ') + (valor == 1 ? singular : plural);
    };
    const TTTSlanguage vacio;
    const TTTSlanguage &i = idioma ? *idioma : vacio;
    parte(p.horas, Palabra(i.hora, SharedText::Hour), Palabra(i.horas, SharedText::Hours), false);
    parte(p.minutos, Palabra(i.minuto, SharedText::Minute), Palabra(i.minutos, SharedText::Minutes), true);
    parte(p.segundos, Palabra(i.segundo, SharedText::Second), Palabra(i.segundos, SharedText::Seconds), true);
    return texto + QLatin1Char('.');
}

}  // namespace timing
