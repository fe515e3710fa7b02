/*
 * Loads, saves and applies the sound alarms and the end-of-race alarm. The constructor derives
 * each alarm's two keys from a stem table, after which loading and saving walk the same array in
 * code order. The two end-of-race values are read by a step of their own and reach the race
 * clock's variables when the apply step converts them to whole seconds.
 */
#include "uAjustesAlarmas.h"

#include "Exception.h"
#include "Translate.h"
#include "uFormatW.h"

namespace timing {

QString RaizAlarma(TTipoAlarma alarma)
{
    // The alarm code is the index, so the stems must keep the order of TTipoAlarma: taSemaforo is
    // 8 and finds "Semaforo". The stem is also part of the stored key names.
    static const char *const raices[NumeroAlarmas] = {
        "ErrorLectura", "PasoPorMeta",  "TiempoPersonal", "FinPiloto",         "MejorVuelta",
        "InicioCarrera", "FinCarrera",  "PrimerPuesto",   "Semaforo",          "SalidaLanzada",
        "AlertaPuenteVetra", "RecordPista", "RecordPersonal", "CocheNoRegistrado", "TiempoTerminado",
        "ObjetivoVuelta", "LecturaDebil",
    };
    return QString::fromLatin1(raices[alarma]);
}

TAjustesAlarmas::TAjustesAlarmas()
{
    for (int i = 0; i < NumeroAlarmas; ++i) {
        const QString raiz = RaizAlarma(TTipoAlarma(i));
        // This one alarm starts switched on with a sound; the rest default to off with an empty
        // sound.
        const bool noRegistrado = raiz.compare(QStringLiteral("CocheNoRegistrado"), Qt::CaseInsensitive) == 0;
        alarmas[i] = {{"ALARMAS", raiz + QStringLiteral("Enabled"), noRegistrado},
                      {"ALARMAS", raiz + QStringLiteral("Sound"),
                       noRegistrado ? QString::fromLatin1(SonidoAlarmaPorDefecto) : QString()}};
    }
}

void CargarAlarmas(const TLectorAjustes &lector, TAjustesAlarmas &a)
{
    lector.leer(a.volumen);
    for (int i = 0; i < NumeroAlarmas; ++i) {
        TAjusteAlarma &alarma = a.alarmas[i];
        try {
            lector.leerTodos(alarma.Enabled, alarma.Sound);
            // Older files hold Windows paths ("resources\\alarma.wav"): shown and kept with "/".
            alarma.Sound = QString(alarma.Sound.valor).replace(QLatin1Char('\\'), QLatin1Char('/'));
        } catch (const std::exception &e) {
            lector.registrar(
                manager::FormatW(platform::Translate("Opciones. Error cargando fichero de sonido %s desde \"%s\". %s"),
                                 {RaizAlarma(TTipoAlarma(i)), alarma.Sound.defecto, platform::ExceptionText(e)}),
                4);
        }
    }
}

void CargarAlarmaFin(const TLectorAjustes &lector, TAjustesAlarmas &a)
{
    lector.leerTodos(a.SegundosAlarmaFin, a.FrecuenciaAlarmaFin);
}

void GuardarAlarmas(TEscritorAjustes &escritor, const TAjustesAlarmas &a)
{
    escritor.escribir(a.volumen);
    for (const TAjusteAlarma &alarma : a.alarmas)
        escritor.escribirTodos(alarma.Enabled, alarma.Sound);
}

void AplicarAlarmas(const TAjustesAlarmas &a, const RegistroAjustes &registro)
{
    // The casts cut a fraction off instead of rounding: 7.9 becomes 7.
    SegundosAlarmaFin = int(ValorNumero(a.SegundosAlarmaFin, registro));
    FrecuenciaAlarmaFin = int(ValorNumero(a.FrecuenciaAlarmaFin, registro));
}

}  // namespace timing
