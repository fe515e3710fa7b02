#include "RaceHandOver.h"

#include "Exception.h"
#include "Prompt.h"
#include "RoutineLine.h"
#include "SqlQuery.h"
#include "TextFile.h"
#include "Translate.h"
#include "WaitCursor.h"
#include "uConfig.h"
#include "uKolvar.h"
#include "uListaVueltas.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace timing {

namespace {

using platform::Tr;

}  // namespace

int RaceHandOver::IdCarreraFichero(const QString &fichero)
{
    const QString marca = QStringLiteral("run:");
    for (const QString &linea : TConfiguracion::LeerLineasFichero(fichero)) {
        const qsizetype i = linea.indexOf(marca);
        if (i < 0)
            continue;
        bool ok = false;
        const int id = linea.mid(i + marca.size()).trimmed().toInt(&ok);
        return ok ? id : -1;
    }
    return 1;
}

QString RaceHandOver::FicheroTextosEtapa(const QString &ficheroIni, int final, int heat)
{
    if (ficheroIni.size() < 3)
        return {};
    const QString raiz = ficheroIni.left(ficheroIni.size() - 3);
    if (final > 0)
        return raiz + QStringLiteral("mains.ini");
    if (heat > 0)
        return raiz + QStringLiteral("heats.ini");
    return {};
}

bool RaceHandOver::ConfirmarCarrera(const QString &fichero, bool preguntar)
{
    host_.AsignarFicheroCarrera(fichero);
    host_.ApagarSemaforo();
    if (preguntar && host_.CarreraTieneVueltas(IdCarreraFichero(fichero)) &&
        platform::Prompt(platform::PromptKind::Warning,
                         Tr("Esta carrera ya se ha disputado. Si continua podrá revisar los tiempos o relanzar la "
                            "carrera. ¿Continuar?"),
                         {platform::Button::Yes, platform::Button::No}) != platform::Button::Yes) {
        host_.AsignarFicheroCarrera(QString());
        return false;
    }
    return true;
}

QString RaceHandOver::CargarCarrera(const QString &fichero, bool inscripcion, const QString &ficheroIni, bool avisar)
{
    WaitCursor cursor;
    QString error = LeerDefinicion(fichero, inscripcion, ficheroIni);
    if (error.isEmpty()) {
        try {
            RecargarVueltas();
            host_.RedibujarGrafica();
            return {};
        } catch (const std::exception &e) {
            error = Tr("No se ha podido procesar la información de vueltas. Revise el fichero de configuracion de "
                       "carrera. ") +
                    platform::ExceptionText(e);
        }
    }
    if (avisar)
        platform::ShowError(error);
    return error;
}

QString RaceHandOver::LeerDefinicion(const QString &fichero, bool inscripcion, const QString &ficheroIni)
{
    try {
        // A registration session keeps its laps and cars while the new file is read.
        if (!inscripcion) {
            host_.ReiniciarConfiguracion();
            // The previous run's cars are gone: its leader and figures must not stay on show.
            host_.OlvidarCarreraAnterior();
        }
        host_.Configuracion().LeerFicheroCarrera(fichero, inscripcion);
        host_.MostrarDefinicion();
        CargarTextosEtapa(ficheroIni);
        host_.OrdenarYClasificar();
        AvisarPilotosAjenos();
        return {};
    } catch (const std::exception &e) {
        return Tr("No se ha podido procesar el fichero de configuración. ") + platform::ExceptionText(e);
    }
}

void RaceHandOver::AvisarPilotosAjenos()
{
    const QStringList &ajenos = host_.Configuracion().PilotosAjenos;
    if (ajenos.isEmpty())
        return;
    const QString texto = platform::TrPlural("La base de datos no tiene el piloto de %1 coche de esta carrera (%2): su "
                                             "nombre es el del fichero de carrera y sus vueltas las de su número en el "
                                             "fichero de vueltas.",
                                             "La base de datos no tiene los pilotos de %1 coches de esta carrera (%2): sus "
                                             "nombres son los del fichero de carrera y sus vueltas las de su número en el "
                                             "fichero de vueltas.",
                                             ajenos.size())
                              .arg(ajenos.size())
                              .arg(ajenos.join(QStringLiteral(", ")));
    host_.EscribirLog(texto, 4);
    platform::ShowWarning(texto);
}

void RaceHandOver::CargarTextosEtapa(const QString &ficheroIni)
{
    const TConfiguracion &config = host_.Configuracion();
    const QString etapa = FicheroTextosEtapa(ficheroIni, config.final, config.heat);
    if (!etapa.isEmpty() && QFileInfo::exists(etapa)) {
        host_.CargarTextosDesde(etapa);
        textosEtapa_ = true;
    } else if (textosEtapa_) {
        // The texts of an earlier stage must not stay for a run that has none of its own.
        host_.CargarTextosDesde(ficheroIni);
        textosEtapa_ = false;
    }
}

void RaceHandOver::RecargarVueltas()
{
    TConfiguracion &config = host_.Configuracion();
    const QString listado = host_.NombreBase().isEmpty() ? QString() : host_.NombreBase() + QStringLiteral(".dat");
    const bool enBaseDatos = host_.CarreraTieneVueltas(config.run);
    const bool hayListado = !listado.isEmpty() && QFileInfo::exists(listado);
    if (!enBaseDatos && !hayListado)
        return;

    host_.EscribirLog(Tr("Preparando presentación de datos"), 1);
    host_.LeerFechasCarrera(config.run);
    host_.PrepararRejillaVueltas();
    host_.EscribirLog(Tr("Cargando información de vueltas..."), 1);
    // The database holds only the laps of cars with a registered driver: when the race has any other car, its
    // laps are only in the lap listing. So are those of a race handed over from another computer (this database
    // did not know some of its drivers): the run's rows here, if any, are another race's.
    bool sinPiloto = !config.PilotosAjenos.isEmpty();
    for (const TCoche *c : config.Coches)
        sinPiloto = sinPiloto || c->IdPiloto <= 0;
    TListaVueltas &vueltas = host_.Vueltas();
    if (hayListado && (!enBaseDatos || sinPiloto)) {
        vueltas.CargarListado(listado, config);
    } else {
        vueltas.CargarBD(config);
        // Without a lap file those cars' laps are nowhere: a race that stopped before its end left none.
        vueltas.SinRecuperar = config.PilotosAjenos;
        for (const TCoche *c : config.Coches)
            if (c->IdPiloto <= 0 && !vueltas.SinRecuperar.contains(c->Nombre))
                vueltas.SinRecuperar << c->Nombre;
    }
    for (const TVueltaCorredor *v : vueltas)
        host_.AgregarVueltaRejilla(*v);
    host_.CargarResultadosCarrera(config);
    const QStringList lineasListado = hayListado ? TListaVueltas::LeerLineasListado(listado) : QStringList();
    TListaVueltas::CifrasFinalesListado(lineasListado, config.Coches);
    host_.MostrarRejillaVueltas();
    host_.EscribirLog(Tr("Actualizando información de clasificación"), 1);
    host_.OrdenarYClasificar();
    MostrarEstadoCargado(TListaVueltas::RelojFinalListado(lineasListado));
}

void RaceHandOver::MostrarEstadoCargado(double relojFinal)
{
    TConfiguracion &config = host_.Configuracion();
    int vueltasLider = 0;
    TCoche *rapido = nullptr;
    TCoche *primero = nullptr;
    for (TCoche *c : config.Coches) {
        vueltasLider = std::max(vueltasLider, c->NumVueltas());
        if (!c->Finalizado && c->TiempoMejor > 0 && (!rapido || c->TiempoMejor < rapido->TiempoMejor))
            rapido = c;
        if (!primero && c->Posicion == 1)
            primero = c;
        if (config.classification == 1 && config.BestLapCount > 1)
            host_.CalcularVueltasRapidas(*c);
    }
    host_.RefrescarEquipos();
    host_.MostrarVueltasLider(vueltasLider);
    if (rapido)
        host_.MostrarVueltaRapida(*rapido);
    if (primero)
        host_.MostrarPrimero(*primero);
    // The clock as the race ended, when its lap file recorded it: a car's totals count from its own start, which
    // in a staggered start is later than the clock's. Otherwise the latest total (laps read from the database
    // come car by car, not in the order they were counted).
    const TListaVueltas &vueltas = host_.Vueltas();
    double reloj = relojFinal;
    for (const TVueltaCorredor *v : vueltas)
        reloj = std::max(reloj, v->TiempoTotal);
    if (vueltas.Count() > 0)
        host_.MostrarReloj(reloj);
}

std::optional<CarreraInterrumpida> RaceHandOver::BuscarCarreraInterrumpida(const DataFolderLock::Titular &anterior,
                                                                          const QSqlDatabase &db)
{
    if (anterior.carrera.isEmpty() || !DataFolderLock::Desaparecido(anterior))
        return std::nullopt;
    const platform::SqlBindings run{{QStringLiteral(":carrera"), anterior.run}};
    CarreraInterrumpida c{anterior.carrera, anterior.run, anterior.descripcion, 0};
    // The row that keeps a car's laps added by hand is no lap.
    c.vueltas = int(platform::SqlInteger(
        db, QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=:carrera AND vuelta<>:ajuste"),
        {{QStringLiteral(":carrera"), anterior.run}, {QStringLiteral(":ajuste"), NumeroFilaAjuste}}));
    // The end of a session dates the run's end; a run started anew after it has a later start.
    const bool terminada =
        platform::SqlInteger(db, QStringLiteral("SELECT COUNT(*) FROM CARRERA WHERE carrera_id=:carrera AND "
                                                "fecha_fin>0 AND (fecha IS NULL OR fecha<=fecha_fin)"),
                             run) > 0;
    if (c.vueltas == 0 || terminada)
        return std::nullopt;
    if (c.descripcion.isEmpty())
        c.descripcion = QFileInfo(c.fichero).completeBaseName();
    return c;
}

void RaceHandOver::BtnAbrirCarreraClick(const QString &ficheroIni)
{
    if (host_.CarreraIniciada()) {
        platform::ShowError(Tr("Debe detener antes la carrera"));
        return;
    }
    if (host_.HayCoches() && platform::Prompt(platform::PromptKind::Warning,
                                              Tr("Se perderá toda la información actual. ¿Continuar?"),
                                              {platform::Button::Yes, platform::Button::No}) != platform::Button::Yes)
        return;
    const QString base = host_.NombreBase();
    // The folder the program was started from says nothing of where races are kept.
    const QString carpeta = base.isEmpty() ? CarpetaDatos : QFileInfo(base).absolutePath();
    const QString fichero = host_.ElegirFicheroCarrera(carpeta);
    if (fichero.isEmpty() || !ConfirmarCarrera(fichero, true))
        return;
    host_.LimpiarEntrenamiento();
    // A refusal was shown to the operator.
    const QString error = CargarCarrera(fichero, false, ficheroIni);
    if (!error.isEmpty()) {
        host_.EscribirLog(platform::RoutineLine("BtnAbrirCarreraClick", error), 4);
        return;
    }
    host_.CargarLog(host_.NombreBase() + QStringLiteral(".log"));
    host_.LimpiarDatosSinGuardar();
}

}  // namespace timing
