// The race definition and the race file.

#include "uConfig.h"

#include "Exception.h"
#include "TextFile.h"
#include "Translate.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uLVLog.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace timing {

namespace {

// Factor between the seconds written in the race file and the days the program counts in: 90 s
// becomes 90 / 86400, about 0.00104 day.
constexpr double SegundosDia = 86400.0;

// Widths of the database columns the race file's texts go to; a longer text is cut to its column. A text kept in no
// column takes the widest of them, a GUID its 32 hexadecimal digits, a number the longest text of a 32-bit integer.
constexpr int AnchoTexto = 100;        // CARRERA.descripcion, EVENTO.nombre, names of meetings and championships
constexpr int AnchoNombre = 50;        // PILOTO.nombre, Nick and Licencia, CLASE.nombre
constexpr int AnchoTransponder = 20;   // PILOTO.transponder
constexpr int AnchoGuid = 32;
constexpr int AnchoNumero = 11;
// 23 characters: two numbers of up to 11 characters and the slash between them.
constexpr int AnchoNumeroCarrera = 2 * AnchoNumero + 1;  // "run/runs"
// Of a value that is not a number, what the conversion error quotes.
constexpr int AnchoCitado = 100;

// The first `ancho` characters, never half a surrogate pair.
QString Recortado(const QString &texto, int ancho)
{
    if (texto.size() <= ancho)
        return texto;
    // Lengths count UTF-16 units. When the last unit kept would be the first half of a pair, one
    // unit fewer is taken: a pair at indexes 49 and 50 cut to 50 leaves 49 units. The test on
    // ancho keeps a width of 0 from indexing before the text.
    return texto.left(ancho > 0 && texto.at(ancho - 1).isHighSurrogate() ? ancho - 1 : ancho);
}

// Joins a line in the form SepararClaveValor takes apart again.
QString ClaveValor(const QString &clave, const QString &valor) { return clave + QStringLiteral(": ") + valor; }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Small parsers

bool SepararClaveValor(const QString &linea, QString &clave, QString &valor)
{
    // The first colon splits the line, so a value may hold colons itself: "description: Final
    // 12:30" gives "description" and "Final 12:30".
    const qsizetype dosPuntos = linea.indexOf(QLatin1Char(':'));
    // Without a colon both outputs keep what they held, so the caller must test the result before
    // using them.
    if (dosPuntos < 0)
        return false;
    clave = linea.left(dosPuntos).trimmed();
    valor = linea.mid(dosPuntos + 1).trimmed();
    return true;
}

namespace {

// The text from `posicion` up to the next separator, which is skipped; the last field runs to the end.
QString SiguienteCampo(const QString &texto, qsizetype &posicion, QChar separador)
{
    // A line with fewer fields than expected is no error: past its end each call gives an empty
    // text, which the number readers turn into their default.
    if (posicion >= texto.size())
        return QString();
    const qsizetype siguiente = texto.indexOf(separador, posicion);
    const qsizetype fin = siguiente < 0 ? texto.size() : siguiente;
    const QString campo = texto.mid(posicion, fin - posicion);
    // One separator is skipped, not a run of them, so two in a row hold an empty field between
    // them: "7  12" read by blanks gives "7", "" and "12". This keeps later fields in their place
    // when one is empty.
    posicion = siguiente < 0 ? texto.size() : siguiente + 1;
    return campo;
}

}  // namespace

// Leaves posicion at the start of the next field, so a caller can stop splitting and take the rest
// whole, as LeerLineaCarrera does for the name.
QString SiguienteCampoEspacio(const QString &texto, qsizetype &posicion)
{
    return SiguienteCampo(texto, posicion, QLatin1Char(' '));
}

QString SiguienteCampoTab(const QString &texto, qsizetype &posicion)
{
    return SiguienteCampo(texto, posicion, QLatin1Char('\t'));
}

// The strict reader: an empty text, a non-number or a value beyond 32 bits throws. Nothing in
// LeerFicheroCarrera catches it, so such a value ends the reading of the file at that line.
int TextoAEntero(QStringView texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok, 10);
    if (!ok)
        throw platform::EConvertError(
            QStringLiteral("'%1' is not a valid integer value")
                .arg(texto.size() > AnchoCitado ? Recortado(texto.toString(), AnchoCitado) + QStringLiteral("...")
                                                : texto.toString()));
    return valor;
}

// The lenient reader: whatever TextoAEntero would throw for gives defecto here, and the reading
// goes on.
int TextoAEnteroDef(QStringView texto, int defecto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok, 10);
    return ok ? valor : defecto;
}

// Writes up to three decimals with a point and drops trailing zeros down to minimoDecimales: 300
// with 0 gives "300", 5 with 1 gives "5.0", 12.5 with 1 gives "12.5".
QString NumeroFichero(double valor, int minimoDecimales)
{
    // Rounding to whole thousandths first removes the error left by converting days to seconds:
    // 59.9999999 becomes 60000 and is written as 60, not 59.999.
    const long long milesimas = std::llround(valor * 1000.0);
    // The digits come from the absolute value and the sign is put back at the end. Dividing -500
    // by 1000 gives 0, which would lose the minus of -0.5.
    const long long absoluto = std::llabs(milesimas);
    QString texto = QString::number(absoluto / 1000) + QLatin1Char('.') +
                    QStringLiteral("%1").arg(absoluto % 1000, 3, 10, QLatin1Char('0'));
    qsizetype quitar = 0;
    // The limit keeps the loop within the three decimals, so the zeros of a whole part such as 300
    // are not touched.
    while (quitar < 3 - minimoDecimales && texto.at(texto.size() - 1 - quitar) == QLatin1Char('0'))
        ++quitar;
    texto.chop(quitar);
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return milesimas < 0 ? QLatin1Char('-') + texto : texto;
}

// ---------------------------------------------------------------------------------------------------------------
// Car line

void TCoche::LeerLineaCarrera(const QString &valor, const AjusteCampo &ajustar)
{
    // Fields are split at blanks in a fixed order. "7 12 3456789 27.145 Team One" gives number 7,
    // id 12, transponder 3456789, frequency 27145 and the name "Team One". The 3 and 5 handed to
    // ajustar are the places of the transponder and the name on the line.
    qsizetype p = 0;
    Numero = TextoAEnteroDef(SiguienteCampoEspacio(valor, p), 0);
    IdPiloto = TextoAEnteroDef(SiguienteCampoEspacio(valor, p), 0);
    Transponder = ajustar(SiguienteCampoEspacio(valor, p), 3, AnchoTransponder);
    QString frecuencia = SiguienteCampoEspacio(valor, p);
    // The frequency is kept as an integer without its point, and LineasFicheroCarrera writes it
    // back that way, so both "27.145" and "27145" read as 27145. With a second point the text is
    // no number and gives 0.
    const qsizetype punto = frecuencia.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        frecuencia.remove(punto, 1);
    Frecuencia = TextoAEnteroDef(frecuencia, 0);
    // The name may hold blanks: it runs to the end of the line, as both programs write it.
    SetNombre(ajustar(valor.mid(p).trimmed(), 5, AnchoNombre));
}

// ---------------------------------------------------------------------------------------------------------------
// TConfiguracion

TConfiguracion::TConfiguracion(ServiciosCarrera servicios) : Servicios(std::move(servicios)) {}

// The lists hold plain pointers and their own destructors would leave the cars allocated; Vaciar
// frees them.
TConfiguracion::~TConfiguracion()
{
    Coches.Vaciar();
    CochesTQ.Vaciar();
}

// LeerCoche asks this for each car to know what the id on its line means, so the manager line has
// to come before the car lines.
bool TConfiguracion::EsGestor() const
{
    return manager.compare(Kolgest, Qt::CaseInsensitive) == 0;
}

// The values are matched by place, so they must follow the order of the fields in
// ReglasClasificacion.
ReglasClasificacion TConfiguracion::Reglas() const
{
    return {classification, BestLapCount, BestLapMethod, BestLapConsecutive};
}

// Sets the limit in both units, which must stay in step: 12.5 s gives 12.5 / 86400 day and 12500
// ms. The race file is written from the milliseconds.
void TConfiguracion::SetTiempoMinimoVuelta(double segundos)
{
    min_lap_time = segundos / SegundosDia;
    MinVueltaMs = int(std::llround(segundos * 1000.0));
}

// Gives these fields their value for a file that has no line for them. Fields not set here, such
// as description, race and run, keep what they held until a line changes them. Coches and CochesTQ
// are not emptied either: the cars read are added to those already there.
void TConfiguracion::ReiniciarLectura()
{
    manager = Kolvar;
    ModoDuracion = 0;
    training_duration = 0;
    heat = 0;
    final = 0;
    training_mode = 0;
    StaggeredMaxTimeStart = 0;
    auto_start = false;
    BestLapCount = 1;
    BestLapMethod = 0;
    BestLapConsecutive = false;
    registration = false;
    contadorCoches_ = 0;
    cochesLeidos_.clear();
    stopGoLeidos_.clear();
    PilotosAjenos.clear();
}

QStringList TConfiguracion::LeerLineasFichero(const QString &fichero)
{
    return platform::LoadTextLines(fichero, nullptr, MaxBytesFichero);
}

void TConfiguracion::LeerFicheroCarrera(const QString &fichero, bool mantenerParametros)
{
    if (fichero.isEmpty())
        return;
    // The file is read before anything changes: a file that cannot be read leaves the definition as it was.
    const QStringList lineas = LeerLineasFichero(fichero);
    // This first pass just counts, so a file with too many cars is refused before the definition
    // is reset or any driver is looked up or stored.
    QString clave, valor;
    int coches = 0, entradasTQ = 0;
    for (const QString &linea : lineas)
        if (SepararClaveValor(linea, clave, valor)) {
            const QString nombre = clave.toLower();
            coches += nombre == QLatin1String("car");
            entradasTQ += nombre == QLatin1String("tq");
        }
    // The car and tq lines fill separate lists, each held to the limit on its own, so the larger
    // count decides. Exactly MaxCoches is still accepted.
    if (std::max(coches, entradasTQ) > MaxCoches)
        throw platform::Exception(platform::Translate("El fichero de carrera tiene %1 coches y el programa admite %2 "
                                                      "como máximo.")
                                      .arg(std::max(coches, entradasTQ))
                                      .arg(MaxCoches));
    ReiniciarLectura();
    ficheroLeido_ = fichero;
    lineaLeida_ = 0;
    {
        // The inner block bounds the life of lote: it covers the driver lookups and stores of all
        // the lines and ends at the brace, also when a line throws.
        const LoteDePilotos lote(Servicios.pilotos);
        for (const QString &linea : lineas) {
            // Lines without a colon are counted too, so the number Ajustar logs is the line's
            // place in the list read.
            ++lineaLeida_;
            if (SepararClaveValor(linea, clave, valor))
                LeerLinea(clave.toLower(), valor, mantenerParametros);
        }
    }
    ficheroLeido_.clear();
    lineaLeida_ = 0;
    // Both steps wait for the whole file: StopGo lines name cars by their place among the car
    // lines, and tq entries are matched by driver id, which LeerCoche may have changed.
    AsignarStopGo();
    MarcarCochesTQ();
}

// The key arrives in lower case, so names here must be lower case: "StartInterval" as written
// matches "startinterval". An unknown key is ignored. With mantenerParametros the lines for
// classification, lemans, duration and training_duration are skipped. Values read with
// TextoAEntero end the whole read when they are no number; the others fall back to a default.
void TConfiguracion::LeerLinea(const QString &clave, const QString &valor, bool mantenerParametros)
{
    if (clave == QLatin1String("description")) description = Ajustar(valor, AnchoTexto, clave);
    else if (clave == QLatin1String("manager")) manager = Ajustar(valor, AnchoTexto, clave);
    else if (clave == QLatin1String("race")) race = TextoAEntero(valor);
    else if (clave == QLatin1String("run")) run = TextoAEntero(valor);
    else if (clave == QLatin1String("final")) final = TextoAEntero(valor);
    else if (clave == QLatin1String("heat")) heat = TextoAEntero(valor);
    else if (clave == QLatin1String("leg")) leg = TextoAEntero(valor);
    else if (clave == QLatin1String("startinterval")) StartInterval = TextoAEntero(valor);
    else if (clave == QLatin1String("classification")) {
        if (!mantenerParametros)
            classification = TextoAEntero(valor);
    } else if (clave == QLatin1String("timetofinish")) TimeToFinish = TextoAFloatDef(valor, 0) / SegundosDia;
    else if (clave == QLatin1String("lemans")) {
        if (!mantenerParametros)
            lemans = valor != QLatin1String("0");
    } else if (clave == QLatin1String("registration")) registration = TextoAEntero(valor) == 1;
    else if (clave == QLatin1String("duration")) {
        if (!mantenerParametros)
            LeerDuracion(valor);
    } else if (clave == QLatin1String("min_lap_time")) SetTiempoMinimoVuelta(TextoAFloatDef(valor, 0));
    else if (clave == QLatin1String("training_mode")) training_mode = TextoAEnteroDef(valor, 0);
    else if (clave == QLatin1String("training_duration")) {
        if (!mantenerParametros)
            training_duration = TextoAFloatDef(valor, 0) / SegundosDia;
    } else if (clave == QLatin1String("auto_start")) auto_start = TextoAEnteroDef(valor, 0) != 0;
    else if (clave == QLatin1String("staggeredmaxtimestart"))
        StaggeredMaxTimeStart = TextoAFloatDef(valor, 0) / SegundosDia;
    else if (clave == QLatin1String("bestlapcount")) BestLapCount = TextoAEnteroDef(valor, 1);
    else if (clave == QLatin1String("bestlapmethod")) BestLapMethod = TextoAEnteroDef(valor, 0);
    else if (clave == QLatin1String("bestlapconsecutive")) BestLapConsecutive = valor == QLatin1String("1");
    else if (clave == QLatin1String("cars")) {
        // The announced number serves just to reserve room, and the clamp keeps a negative or huge
        // one from reaching reserve. The cars themselves come from the car lines.
        Coches.reserve(std::clamp(TextoAEntero(valor), 0, MaxCoches));
        contadorCoches_ = 0;
    } else if (clave == QLatin1String("car")) LeerCoche(valor);
    else if (clave == QLatin1String("racename")) raceName = Ajustar(valor, AnchoTexto, clave);
    else if (clave == QLatin1String("eventname")) eventName = Ajustar(valor, AnchoTexto, clave);
    else if (clave == QLatin1String("championshipname")) championshipName = Ajustar(valor, AnchoTexto, clave);
    else if (clave == QLatin1String("heatname")) heatName = Ajustar(valor, AnchoTexto, clave);
    else if (clave == QLatin1String("classname")) className = Ajustar(valor, AnchoNombre, clave);
    else if (clave == QLatin1String("classid")) classId = TextoAEnteroDef(valor, 0);
    else if (clave == QLatin1String("championshipguid")) championshipGuid = Ajustar(valor, AnchoGuid, clave);
    else if (clave == QLatin1String("eventoguid")) eventoGuid = Ajustar(valor, AnchoGuid, clave);
    else if (clave == QLatin1String("raceguid")) raceGuid = Ajustar(valor, AnchoGuid, clave);
    else if (clave == QLatin1String("racenum")) raceNum = Ajustar(valor, AnchoNumeroCarrera, clave);
    else if (clave == QLatin1String("tqcount")) {
        // Raised to the number of cars read so far: "tqcount: 3" after 10 cars gives 10.
        tqCount = std::max<int>(TextoAEntero(valor), int(Coches.size()));
        CochesTQ.reserve(std::clamp(tqCount, 0, MaxCoches));
    } else if (clave == QLatin1String("tq")) LeerLineaTQ(valor);
    else if (clave == QLatin1String("stopgo")) LeerStopGo(valor);
}

// Cuts a text to its width and logs the cut, with the file and line being read; a text that fits
// passes silently. A campo above 0 also names the place of the field on its line, for car and tq
// lines that hold several.
QString TConfiguracion::Ajustar(const QString &texto, int ancho, const QString &clave, int campo) const
{
    if (texto.size() <= ancho)
        return texto;
    // The texts go to a single arg call, which fills all the places at once. Chained calls would
    // take a "%2" inside the file name for a place to fill.
    const QString linea = QString::number(lineaLeida_), largo = QString::number(texto.size()),
                  maximo = QString::number(ancho);
    Log(campo > 0 ? platform::Translate("Fichero de carrera %1, línea %2: el campo %3 de %4 tiene %5 caracteres; se "
                                        "toman los %6 primeros.")
                        .arg(ficheroLeido_, linea, QString::number(campo), clave, largo, maximo)
                  : platform::Translate("Fichero de carrera %1, línea %2: el valor de %3 tiene %4 caracteres; se toman "
                                        "los %5 primeros.")
                        .arg(ficheroLeido_, linea, clave, largo, maximo),
        4);
    return Recortado(texto, ancho);
}

// "3 2" gives the third car line a count of 2. The pair is kept until the end of the file, since
// that car may not have been read yet. Pairs with a zero, negative or unreadable number are
// dropped.
void TConfiguracion::LeerStopGo(const QString &valor)
{
    qsizetype p = 0;
    const int linea = TextoAEnteroDef(SiguienteCampoEspacio(valor, p), 0);
    const int cuenta = TextoAEnteroDef(SiguienteCampoEspacio(valor, p).trimmed(), 0);
    if (linea > 0 && cuenta > 0)
        stopGoLeidos_.append({linea, cuenta});
}

// Places count from 1, so place 3 is cochesLeidos_[2]; LeerStopGo has already dropped places below
// 1. cochesLeidos_ is used because Coches may hold cars from before this file. If two lines name
// the same car, the later one stands.
void TConfiguracion::AsignarStopGo()
{
    // A line that names no car of the file gives nothing to anyone.
    for (const auto &[linea, cuenta] : stopGoLeidos_)
        if (linea <= cochesLeidos_.size())
            cochesLeidos_[linea - 1]->ContadorStopGo = cuenta;
    // cochesLeidos_ holds borrowed pointers; emptying it here keeps them from outliving the cars.
    stopGoLeidos_.clear();
    cochesLeidos_.clear();
}

// "20 laps" sets mode 1 and 20 laps; "300" sets mode 0 and 300 / 86400 day. The figure of the mode
// not chosen stays as it was, so ModoDuracion must be read first to know which one counts.
void TConfiguracion::LeerDuracion(const QString &valor)
{
    const qsizetype laps = valor.indexOf(QLatin1String("laps"));
    if (laps >= 0) {
        // A text such as "x laps" throws here, before ModoDuracion changes.
        VueltasDuracion = TextoAEntero(valor.left(laps).trimmed());
        ModoDuracion = 1;
    } else {
        // Seconds; decimals are accepted so that a duration written with its milliseconds reads back exactly.
        duration = TextoAFloatDef(valor, 0) / SegundosDia;
        ModoDuracion = 0;
    }
}

namespace {

// The driver the database has under a car line's id is the line's own: its name (the line's first word) or one
// of its transponders agree. Another database (a race handed to another computer) may give that id to someone
// else, or to nobody.
bool MismoPiloto(DriverDirectory &pilotos, const TCoche &linea)
{
    // The stored driver is loaded into a temporary car, so the comparison leaves the line's car
    // untouched.
    TCoche guardado;
    pilotos.CargarPiloto(guardado, linea.IdPiloto);
    if (guardado.IdPiloto == 0)
        return false;
    // With no name on the line there is nothing to contradict the id, so it is accepted.
    if (linea.Nombre.isEmpty())
        return true;
    const QString palabra = guardado.Nombre.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (palabra.compare(linea.Nombre, Qt::CaseInsensitive) == 0)
        return true;
    // An empty code and "0" both stand for no transponder and must not match, or two drivers
    // without one would pass for the same.
    const QString tx = linea.Transponder;
    return !tx.isEmpty() && tx != QLatin1String("0") &&
           (guardado.Transponder == tx || guardado.CodigosTransponders().contains(tx));
}

}  // namespace

// Builds a car from its line and completes it from the driver directory, if there is one. The id
// on the line is a driver's, except in a manager's file, where it is a registration's. Coches
// takes ownership of the car; cochesLeidos_ just remembers it for AsignarStopGo.
void TConfiguracion::LeerCoche(const QString &valor)
{
    auto *coche = new TCoche;
    coche->LeerLineaCarrera(valor, [this](const QString &texto, int campo, int ancho) {
        return Ajustar(texto, ancho, QStringLiteral("car"), campo);
    });
    Coches.append(coche);
    cochesLeidos_.append(coche);
    // Taken after the append, so the first car gets 1.
    coche->PosicionSalida = int(Coches.size());
    DriverDirectory *pilotos = Servicios.pilotos;
    if (!EsGestor()) {
        coche->Dorsal = coche->PosicionSalida;
        if (pilotos && coche->IdPiloto > 0 && !MismoPiloto(*pilotos, *coche)) {
            // Not this database's driver: the car is the line's, looked up by its transponder or stored new.
            PilotosAjenos << coche->Nombre;
            // An id of 0 sends the car through the search by transponder and, failing that, the
            // store as a new driver.
            coche->IdPiloto = 0;
        }
        // A negative id passes by the load, the search and the store alike, so the car keeps what
        // its line says.
        if (pilotos && coche->IdPiloto >= 0)
            pilotos->CargarPiloto(*coche, coche->IdPiloto);
        // An empty code names no driver: looking it up would match every driver without a transponder.
        if (pilotos && coche->IdPiloto == 0 && !coche->Transponder.isEmpty())
            pilotos->BuscarPilotoTransponder(Coches, *coche, coche->Transponder);
        // Still 0 after the search: the driver is stored as new.
        if (pilotos && coche->IdPiloto == 0)
            pilotos->GuardarPiloto(*coche);
    } else if (pilotos) {
        // Copied first because the call works on the car and may change its IdPiloto, while the
        // test below needs both the id the line gave and the one the car ended with.
        const int inscripcion = coche->IdPiloto;
        pilotos->CargarPilotoInscripcion(*coche, inscripcion);
        if (inscripcion > 0 && coche->IdPiloto == 0)
            PilotosAjenos << coche->Nombre;
    }
    // Lap lines, viewers and the lap file tell cars apart by this number.
    if (coche->Dorsal <= 0)
        coche->Dorsal = coche->Numero > 0 ? coche->Numero : coche->PosicionSalida;
    coche->AsignarTecla();
    ++contadorCoches_;
}

// Fields are split at tabs, in the order they are read here; the number at the end of each Ajustar
// call is the field's place. A line whose lap count is 0, missing or unreadable adds nothing.
void TConfiguracion::LeerLineaTQ(const QString &valor)
{
    qsizetype p = 0;
    // Owned here until the release below, so the early return and a throwing conversion both free
    // it.
    auto entrada = std::make_unique<TCoche>();
    const QString tq = QStringLiteral("tq");
    entrada->SetNombre(Ajustar(SiguienteCampoTab(valor, p), AnchoNombre, tq, 1));
    entrada->Vueltas = TextoAEnteroDef(SiguienteCampoTab(valor, p), 0);
    if (entrada->Vueltas == 0)
        return;
    entrada->TotalTiempo = TextoATiempo(SiguienteCampoTab(valor, p));
    entrada->TiempoMejor = TextoATiempo(SiguienteCampoTab(valor, p));
    entrada->IdPiloto = TextoAEnteroDef(SiguienteCampoTab(valor, p), 0);
    entrada->SetNick(Ajustar(SiguienteCampoTab(valor, p), AnchoNombre, tq, 6));
    entrada->Numero = TextoAEnteroDef(SiguienteCampoTab(valor, p), 0);
    entrada->Dorsal = TextoAEnteroDef(SiguienteCampoTab(valor, p), 0);
    entrada->Licencia = Ajustar(SiguienteCampoTab(valor, p), AnchoNombre, tq, 9);
    entrada->MarcaTQ = Ajustar(SiguienteCampoTab(valor, p), AnchoNumero, tq, 10);
    entrada->Marca = entrada->MarcaTQ;
    // A finished result is its own estimate, so the estimated figures start equal to the real
    // ones.
    entrada->VueltasEstimadas = entrada->Vueltas;
    entrada->TiempoEstimado = entrada->TotalTiempo;
    // The entry starts as a finished result with no start time; MarcarCochesTQ changes both if its
    // driver takes part in this race.
    entrada->Finalizado = true;
    entrada->HoraSalida = 0;
    entrada->Nombre = entrada->Nick.isEmpty() ? entrada->NombrePiloto : entrada->Nick;
    CochesTQ.append(entrada.release());
    // Positions follow the order of the tq lines, from 1.
    CochesTQ.last()->Posicion = int(CochesTQ.size());
}

// Links each tq entry to the car of the same driver in this race. Entries without a registered
// driver are passed over, because an id of 0 would pair them with some other unregistered car.
void TConfiguracion::MarcarCochesTQ()
{
    for (TCoche *entrada : CochesTQ) {
        if (entrada->IdPiloto <= 0)
            continue;
        TCoche *coche = Coches.BuscarPorPiloto(entrada->IdPiloto);
        if (!coche)
            continue;
        coche->EnTQ = true;
        entrada->Finalizado = false;
        // The entry borrows the car's row without owning it, so it must be let go through
        // SoltarFilaTQ or SoltarFilasTQ before the row is freed.
        entrada->ItemLista = coche->ItemLista;
        // A start time of 0 means not started, so the entry takes its total as a start time other
        // than 0.
        entrada->HoraSalida = entrada->TotalTiempo;
    }
}

// Adds an entry copied from a car of the race; CochesTQ owns it. It does not follow the car's
// later changes, and a second call for the same car adds a second entry, so the caller should look
// at EnTQ first.
void TConfiguracion::AgregarATQ(TCoche *coche)
{
    auto *entrada = new TCoche;
    entrada->IdPiloto = coche->IdPiloto;
    entrada->SetNombre(coche->NombrePiloto);
    entrada->Nombre = coche->Nombre;
    entrada->Dorsal = coche->Dorsal;
    entrada->Numero = coche->Numero;
    entrada->Licencia = coche->Licencia;
    entrada->HoraSalida = coche->HoraSalida;
    entrada->TiempoMejor = coche->TiempoMejor;
    entrada->ItemLista = coche->ItemLista;
    entrada->MarcaTQ = coche->MarcaTQ;
    entrada->Marca = coche->Marca;
    // The car's estimated laps and time become the entry's result, so a car still running is
    // entered with its forecast.
    entrada->Vueltas = coche->VueltasEstimadas;
    entrada->TotalTiempo = coche->TiempoEstimado;
    entrada->Finalizado = false;
    coche->EnTQ = true;
    CochesTQ.append(entrada);
}

// To be called before a row is freed. The loop does not stop at the first match, since several
// entries may point at the same row.
void TConfiguracion::SoltarFilaTQ(const TFilaCoche *fila)
{
    for (TCoche *entrada : CochesTQ)
        if (entrada->ItemLista == fila)
            entrada->ItemLista = nullptr;
}

// The same for all the entries at once, for when the whole list of rows goes.
void TConfiguracion::SoltarFilasTQ()
{
    for (TCoche *entrada : CochesTQ)
        entrada->ItemLista = nullptr;
}

// Gives the lines LeerLinea reads back. The manager line goes first because the reader needs it
// before the car lines. A manager's race gives an empty list.
QStringList TConfiguracion::LineasFicheroCarrera() const
{
    if (EsGestor())
        return {};
    QStringList lineas;
    lineas << ClaveValor(QStringLiteral("manager"), Kolvar);
    lineas << ClaveValor(QStringLiteral("run"), QString::number(run));
    lineas << ClaveValor(QStringLiteral("description"), description);
    lineas << ClaveValor(QStringLiteral("lemans"), lemans ? QStringLiteral("1") : QStringLiteral("0"));
    // Times keep their milliseconds and a point, whatever the locale: they must read back exactly.
    lineas << ClaveValor(QStringLiteral("duration"),
                         ModoDuracion == 0 ? NumeroFichero(duration * SegundosDia, 0)
                                           : QString::number(VueltasDuracion) + QStringLiteral(" laps"));
    // Written from the whole milliseconds, with at least one decimal: 12500 gives "12.5" and 5000
    // gives "5.0".
    lineas << ClaveValor(QStringLiteral("min_lap_time"), NumeroFichero(MinVueltaMs / 1000.0, 1));
    lineas << ClaveValor(QStringLiteral("classification"), QString::number(classification));
    lineas << ClaveValor(QStringLiteral("StartInterval"), QString::number(StartInterval));
    lineas << ClaveValor(QStringLiteral("TimeToFinish"), NumeroFichero(TimeToFinish * SegundosDia, 1));
    lineas << ClaveValor(QStringLiteral("cars"), QString::number(Coches.size()));
    // In start order, whatever order the classification left the list in: reading the file back gives each car its
    // grid position and its number (the lap file's figures find their car by it) from its line's place.
    QList<const TCoche *> enSalida(Coches.begin(), Coches.end());
    // A car without a start position goes last, and the stable sort keeps such cars in list order:
    // positions 2, 0, 1 are written as 1, 2, 0.
    const auto puesto = [](const TCoche *c) { return c->PosicionSalida > 0 ? c->PosicionSalida : INT_MAX; };
    std::stable_sort(enSalida.begin(), enSalida.end(),
                     [&puesto](const TCoche *a, const TCoche *b) { return puesto(a) < puesto(b); });
    // Blanks separate the fields, so an empty transponder still leaves its blank and the frequency
    // stays in fourth place. The name goes last because it may hold blanks. TransponderPropio
    // keeps a team car from being stored with its current member's code.
    for (const TCoche *c : enSalida)
        lineas << QStringLiteral("car: ") + QString::number(c->Numero) + QLatin1Char(' ') +
                      QString::number(c->IdPiloto) + QLatin1Char(' ') + c->TransponderPropio() + QLatin1Char(' ') +
                      QString::number(c->Frecuencia) + QLatin1Char(' ') + c->Nombre + QLatin1Char(' ');
    // The place written is that of the car line just output, not PosicionSalida, which may have
    // gaps: with positions 1, 2 and 5, the last car is 3. AsignarStopGo finds it by that place.
    for (qsizetype i = 0; i < enSalida.size(); ++i)
        if (enSalida[i]->ContadorStopGo > 0)
            lineas << ClaveValor(QStringLiteral("StopGo"),
                                 QStringLiteral("%1 %2").arg(i + 1).arg(enSalida[i]->ContadorStopGo));
    return lineas;
}

void TConfiguracion::GuardarFicheroCarrera(const QString &fichero) const
{
    // Without this test the empty list of a manager's race would be saved over the file.
    if (EsGestor())
        return;
    platform::SaveUnicodeLines(fichero, LineasFicheroCarrera());
}

TCoche *TConfiguracion::BuscarCoche(int idPiloto) const
{
    return Coches.BuscarPorPiloto(idPiloto);
}

// Cars without a registration hold 0, so asking for 0 gives the first of those rather than null.
TCoche *TConfiguracion::BuscarCochePorInscripcion(int idInscripcion) const
{
    for (TCoche *c : Coches)
        if (c->IdInscripcion == idInscripcion)
            return c;
    return nullptr;
}

// Mode 0 orders by laps and time, mode 1 by best lap; another value leaves the list as it is. The
// sorts are stable, so cars that compare equal keep their order and do not swap places between
// refreshes.
void TConfiguracion::OrdenarCoches(int modo)
{
    if (modo == 0)
        std::stable_sort(Coches.begin(), Coches.end(),
                         [](const TCoche *a, const TCoche *b) { return CompararCoches(a, b) < 0; });
    else if (modo == 1)
        std::stable_sort(Coches.begin(), Coches.end(),
                         [](const TCoche *a, const TCoche *b) { return CompararCochesMejorVuelta(a, b) < 0; });
}

void TConfiguracion::ReiniciarCoches(bool mostrarEstado, double referenciaSalida)
{
    for (TCoche *c : Coches) {
        c->Reiniciar(referenciaSalida);
        // Done after Reiniciar so that the icon comes from the car's state after the restart. Cars
        // without a row are passed over.
        if (mostrarEstado && c->ItemLista)
            c->ItemLista->SetImageIndex(IconoEstado(c->Estado));
    }
}

// Takes the car out of the list without freeing it: the caller becomes responsible for it, since
// the destructor no longer reaches it. An entry for the same driver in CochesTQ stays.
void TConfiguracion::QuitarCoche(TCoche *coche)
{
    Coches.removeAll(coche);
}

}  // namespace timing
