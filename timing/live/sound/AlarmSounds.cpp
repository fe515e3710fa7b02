/*
 * Picks the alarm sound that answers a request, finds its file and plays it on the player kept for
 * that alarm. CargarSonidos sets the player volume from the settings, then has CargarSonido
 * resolve and load one file after another. ReproducirAlarma passes the switches to
 * AlarmaResultante and starts the player of the index it gets back, provided that player holds
 * data. The folders for relative names are read while loading, so they must be set before it.
 */
#include "AlarmSounds.h"

#include "Exception.h"
#include "Translate.h"
#include "uFormatW.h"

#include <QDir>
#include <QFileInfo>

namespace timing {

namespace {

// Alarms that fall back to the pass sound (or the unregistered-car sound) when their own switch is off.
bool ConSustituta(int alarma)
{
    switch (alarma) {
    case taTiempoPersonal:
    case taFinPiloto:
    case taMejorVuelta:
    case taPrimerPuesto:
    case taRecordPista:
    case taRecordPersonal:
    case taObjetivoVuelta:
        return true;
    default:
        return false;
    }
}

QString EnCarpeta(const QString &carpeta, const QString &nombre)
{
    // QDir takes an empty path as the current directory, so without this check an unset folder
    // would make the name resolve there.
    if (carpeta.isEmpty())
        return {};
    return QDir(carpeta).filePath(nombre);
}

}  // namespace

std::optional<int> AlarmaResultante(int alarma, bool noRegistrado, bool forzar,
                                    const std::array<bool, NumeroAlarmas> &activas)
{
    if (alarma < 0 || alarma >= NumeroAlarmas)
        return std::nullopt;
    // The swap comes before the switches are read, so a forced pass of an unregistered car also
    // gives the unregistered-car sound.
    if (noRegistrado && alarma == taPasoPorMeta)
        alarma = taCocheNoRegistrado;
    if (forzar || activas[std::size_t(alarma)])
        return alarma;
    if (!ConSustituta(alarma))
        return std::nullopt;
    // The substitute has no substitute of its own, so the recursion stops after one step. With
    // taMejorVuelta off, an unregistered car gets taCocheNoRegistrado if that switch is on,
    // otherwise nothing.
    if (noRegistrado)
        return AlarmaResultante(taCocheNoRegistrado, true, false, activas);
    // A registered car's lap-target alarm is dropped when switched off; only an unregistered car
    // gets a substitute for it.
    if (alarma == taObjetivoVuelta)
        return std::nullopt;
    return AlarmaResultante(taPasoPorMeta, false, false, activas);
}

QString ResolverFicheroSonido(const QString &texto, const QString &carpetaPrograma, const QString &carpetaDatos)
{
    QString nombre = texto.trimmed();
    nombre.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nombre.isEmpty())
        return {};
    // A relative name is tried first against the process's working directory, ahead of both
    // folders. A directory of that name does not count.
    if (QFileInfo(nombre).isFile())
        return nombre;
    // QDir::filePath returns an absolute name unchanged, so the folders below could only test the
    // same path again.
    if (QDir::isAbsolutePath(nombre))
        return {};
    for (const QString &carpeta : {carpetaPrograma, carpetaDatos}) {
        const QString ruta = EnCarpeta(carpeta, nombre);
        if (!ruta.isEmpty() && QFileInfo(ruta).isFile())
            return ruta;
    }
    return {};
}

int VolumenReproductorAlarma(int posicionBarra)
{
    // The position is clamped before the shift: 9000, if within the limits, gives -1000, which is
    // 10 dB of attenuation.
    return qBound(VolumenAlarmaMinimo, posicionBarra, VolumenAlarmaMaximo) - 10000;
}

TSonidosAlarma::TSonidosAlarma(IDispositivoAudio &dispositivo, Registro registro)
    : dispositivo_(dispositivo), registro_(std::move(registro))
{
    // Every slot gets its player here, so the other methods use the pointers without a null check.
    // The device is held by reference and must outlive this object.
    for (auto &r : reproductores_)
        r = std::make_unique<TDSPlay>(dispositivo_);
}

void TSonidosAlarma::CargarSonidos(const TAjustesAlarmas &ajustes)
{
    volumen_ = VolumenReproductorAlarma(ajustes.volumen);
    for (int i = 0; i < NumeroAlarmas; ++i)
        CargarSonido(ajustes, i);
}

void TSonidosAlarma::CargarSonido(const TAjustesAlarmas &ajustes, int alarma)
{
    const QString componente = QStringLiteral("E") + RaizAlarma(TTipoAlarma(alarma));
    const QString texto = ajustes.alarmas.at(std::size_t(alarma)).Sound.valor;
    try {
        if (registro_)
            registro_(manager::FormatW(QStringLiteral("Cargando sonido %s desde %s"), {componente, texto}), 6);
        // Cleared before the steps that can return or throw, so an alarm with no name or no file
        // found ends up as not loaded.
        cargados_[std::size_t(alarma)] = false;
        TDSPlay &reproductor = *reproductores_[std::size_t(alarma)];
        if (texto.trimmed().isEmpty())
            return;
        const QString fichero = ResolverFicheroSonido(texto, carpetaPrograma_, carpetaDatos_);
        if (fichero.isEmpty()) {
            // The switch and the name stay: a file briefly out of reach is found again at the next load.
            reproductor.Liberar();
            if (registro_)
                registro_(manager::FormatW(platform::Translate("Error cargando sonido desde el archivo \"%s\""),
                                           {texto}),
                          4);
            return;
        }
        // Tells that a file was found, and stays true if the device then refuses it. Playback
        // looks at the player's data size instead.
        cargados_[std::size_t(alarma)] = true;
        try {
            reproductor.CargarFichero(fichero);
            reproductor.AsignarVolumen(volumen_);
        } catch (const std::exception &e) {
            // Without a sound device every load fails the same way: the first says so, the others go to debug.
            const int nivel = errorDispositivoRegistrado_ ? 6 : 4;
            errorDispositivoRegistrado_ = true;
            if (registro_)
                registro_(manager::FormatW(platform::Translate("Error cargando sonido desde el archivo \"%s\""),
                                           {texto}) +
                              QStringLiteral(". ") + platform::ExceptionText(e),
                          nivel);
        }
    } catch (const std::exception &e) {
        if (registro_)
            registro_(manager::FormatW(platform::Translate("Excepción al cargar sonido %s desde %s. %s"),
                                       {componente, texto, platform::ExceptionText(e)}),
                      4);
    }
}

void TSonidosAlarma::LiberarSonido(int alarma, bool liberar)
{
    cargados_.at(std::size_t(alarma)) = false;
    if (liberar)
        reproductores_[std::size_t(alarma)]->Liberar();
}

void TSonidosAlarma::AsignarVolumen(int posicionBarra)
{
    // Kept as well as applied, so that a single CargarSonido later gives its player the same
    // volume.
    volumen_ = VolumenReproductorAlarma(posicionBarra);
    for (auto &r : reproductores_)
        r->AsignarVolumen(volumen_);
}

TDSPlay *TSonidosAlarma::ReproducirAlarma(const TAjustesAlarmas &ajustes, int alarma, bool noRegistrado, bool forzar)
{
    std::array<bool, NumeroAlarmas> activas{};
    for (int i = 0; i < NumeroAlarmas; ++i)
        activas[std::size_t(i)] = ajustes.alarmas[std::size_t(i)].Enabled;
    const std::optional<int> sonido = AlarmaResultante(alarma, noRegistrado, forzar, activas);
    if (!sonido)
        return nullptr;
    TDSPlay &reproductor = *reproductores_[std::size_t(*sonido)];
    // The fallback goes by switches alone: an alarm that is on but has no data stays silent and is
    // not replaced by another.
    if (reproductor.TamanoDatos() <= 0)
        return nullptr;
    reproductor.Reproducir();
    ultima_ = *sonido;
    return &reproductor;
}

// Unlike ReproducirAlarma, this looks only at the alarm's own switch and plays no substitute when
// it is off.
void TSonidosAlarma::ReproducirAlarmaFinPiloto(const TAjustesAlarmas &ajustes)
{
    TDSPlay &reproductor = *reproductores_[taFinPiloto];
    if (ajustes[taFinPiloto].Enabled && reproductor.TamanoDatos() > 0) {
        reproductor.Reproducir();
        ultima_ = taFinPiloto;
    }
}

}  // namespace timing
