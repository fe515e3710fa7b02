/*
 * Loads, saves and applies the lap-counter settings and carries out the choice of a lap counter.
 * Loading does not touch the families' switches in the model: it collects them in a separate
 * array, which TSeleccionContador later replays as clicks, with SLOT in a step of its own. A click
 * keeps three things in step: the switch in the settings, the shared state (marked node, active
 * type and serial protocol) and the open links. Switching one family on first switches the others
 * off, so the order of those steps matters. The recorder class at the link end notes the calls it
 * receives and opens no device.
 */
#include "uAjustesContadores.h"

#include "IniFile.h"
#include "Paths.h"
#include "Prompt.h"
#include "RoutineLine.h"
#include "Translate.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <utility>

namespace timing {

namespace {

using F = TFamiliaContador;

// The family value is the row index, so the rows must keep the order of TFamiliaContador. A
// protocol of -1 means the family sets no serial protocol. Rows may share a node or a protocol:
// AMB and AMB9200 both use node 11 and protocol 1.
constexpr TDatosFamilia kFamilias[NumeroFamiliasContador] = {
    {"AMB", 7, 1, 11, false, false},
    {"AMB P3 (lan)", 8, 0, 11, true, false},
    {"Parsi Decoder", 12, 8, 12, false, false},
    {"DCD TimeR", 11, 6, 13, false, false},
    {"Ulvo's Lap Counter", 10, 4, 24, false, false},
    {"EZLap Lap Counter", 6, 3, 15, false, false},
    {"Slot", 5, -1, 22, true, false},
    {"Quinx", 3, -1, 16, true, false},
    {"Quinx USB", 2, -1, 16, true, true},
    {"RiCino", 13, 9, 20, false, true},
    {"Qelm Lap Counter", 14, 10, 19, false, false},
    {"Robitronic Lap Counter", 1, 3, 21, false, false},
    {"Kyosho IC Tag", 9, 2, 14, false, false},
    {"Vetra", 4, 5, 17, true, true},
    {"AMB 9200", 15, 1, 11, false, false},
    {"Speed Transponder Counter", 16, 11, 23, false, false},
    {"Mini Race Challenge", 17, 12, 18, false, true},
    {"Kolvar Serial", 18, 13, 25, true, true},
    {"Kolvar LAN", 19, 13, 25, true, true},
    {"CronoNet", 20, -1, 26, true, true},
};

// Load order of the sections read in the lap-counter step (SLOT is read later, ORVID between Parsi and Speed
// Transponder has no box).
constexpr F kOrdenCarga[] = {F::Vetra, F::KolvarLCSerie, F::KolvarLCLan, F::Ricino, F::CronoNet, F::MRC,
                            F::Quinx, F::QuinxUSB, F::AMB, F::AMBLan, F::AMB9200, F::Kyosho, F::Robitronic,
                            F::EZLap, F::Qelm, F::Ulvo, F::DCD, F::Parsi, F::SpeedTx};

// The two families whose page offers USB or RS232; both pass that choice through the same
// ConexionDecoderRobitronic call.
bool EsConexion(F f) { return f == F::Robitronic || f == F::EZLap; }

// Reads the switch into a copy and leaves the model's box as it was. Establecer acts when the box
// differs from the wanted value, so storing the value here would make the later replay skip the
// click that opens the link.
void LeerActivar(const TLectorAjustes &lector, const AjusteBool &caja, TActivacionLeida &leidas, F f)
{
    AjusteBool leida = caja;
    lector.leer(leida);
    leidas[std::size_t(f)] = leida.valor;
}

void Anunciar(const TLectorAjustes &lector, F f)
{
    lector.registrar(QStringLiteral("Opciones: Cargando configuración de ") + QString::fromUtf8(DatosFamilia(f).nombre),
                     6);
}

// A port stored by older installations as "COMn" is kept as the device it names (/dev/ttyS<n-1>).
void LeerPuertoSerie(const TLectorAjustes &lector, AjusteTexto &puerto)
{
    lector.leer(puerto);
    // The whole text must be COM plus digits, in any case and with optional outer spaces. "COM3"
    // becomes /dev/ttyS2, while a device path stays as typed.
    static const QRegularExpression com(QStringLiteral("^\\s*COM\\d+\\s*$"), QRegularExpression::CaseInsensitiveOption);
    if (com.match(puerto.valor).hasMatch())
        puerto = platform::SerialDeviceName(puerto.valor);
}

void LeerPuerto(const TLectorAjustes &lector, TAjustesPuerto &p, TActivacionLeida &leidas, F f)
{
    Anunciar(lector, f);
    LeerPuertoSerie(lector, p.Puerto);
    LeerActivar(lector, p.Activar, leidas, f);
}

void LeerConexion(const TLectorAjustes &lector, TAjustesPuertoConexion &p, TActivacionLeida &leidas, F f)
{
    LeerPuerto(lector, p, leidas, f);
    lector.leer(p.TipoConexion);
    const QString tipo = p.TipoConexion.valor;
    // Brings the type to one exact spelling, so "usb" is kept as "USB". A text that is neither
    // type becomes empty, which EscribirConexion leaves out of the save.
    if (tipo.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0)
        p.TipoConexion = QStringLiteral("USB");
    else if (tipo.compare(QLatin1String("RS232"), Qt::CaseInsensitive) == 0)
        p.TipoConexion = QStringLiteral("RS232");
    else
        p.TipoConexion = QString();
}

}  // namespace

const TDatosFamilia &DatosFamilia(TFamiliaContador f) { return kFamilias[std::size_t(f)]; }

// The const overload holds the one switch over the families. Casting const away is valid because
// this overload runs on a non-const object.
AjusteBool &TAjustesContadores::Activar(TFamiliaContador f)
{
    return const_cast<AjusteBool &>(std::as_const(*this).Activar(f));
}

const AjusteBool &TAjustesContadores::Activar(TFamiliaContador f) const
{
    switch (f) {
    case F::AMB: return AMB.Activar;
    case F::AMBLan: return AMBP3.Activar;
    case F::Parsi: return Parsi.Activar;
    case F::DCD: return DCD.Activar;
    case F::Ulvo: return Ulvo.Activar;
    case F::EZLap: return EZLap.Activar;
    case F::Slot: return Slot.Activar;
    case F::Quinx: return Quinx.Activar;
    case F::QuinxUSB: return QuinxUSB.Activar;
    case F::Ricino: return Ricino.Activar;
    case F::Qelm: return Qelm.Activar;
    case F::Robitronic: return Robitronic.Activar;
    case F::Kyosho: return Kyosho.Activar;
    case F::Vetra: return Vetra.Activar;
    case F::AMB9200: return AMB9200.Activar;
    case F::SpeedTx: return SpeedTx.Activar;
    case F::MRC: return MRC.Activar;
    case F::KolvarLCSerie: return KolvarLCSerie.Activar;
    case F::KolvarLCLan: return KolvarLCLan.Activar;
    case F::CronoNet: return CronoNet.Activar;
    }
    // Reached by a value that no case names; the function still has to return a valid reference.
    return AMB.Activar;
}

// Joins the trimmed page fields that say where a family connects: a port alone, a port with its
// connection type, or a server and port as "server:port". Quinx has no such field and gives an
// empty text.
QString TAjustesContadores::Enlace(TFamiliaContador f) const
{
    const auto texto = [](const AjusteTexto &a) { return a.valor.trimmed(); };
    switch (f) {
    case F::AMB: return texto(AMB.Puerto);
    case F::AMBLan: return texto(AMBP3.Host) + QLatin1Char(' ') + QString::number(AMBP3.DecoderDetection.valor);
    case F::Vetra: return texto(Vetra.Comm);
    case F::MRC: return texto(MRC.Puerto);
    case F::Slot: return texto(Slot.Puerto);
    case F::KolvarLCLan: return texto(KolvarLCLan.Servidor) + QLatin1Char(':') + texto(KolvarLCLan.Puerto);
    case F::CronoNet:
        return texto(CronoNet.Puerto) + QLatin1Char(' ') + texto(CronoNet.ImpinjServer) + QLatin1Char(':') +
               texto(CronoNet.ImpinjPort);
    case F::Robitronic: return texto(Robitronic.Puerto) + QLatin1Char(' ') + texto(Robitronic.TipoConexion);
    case F::EZLap: return texto(EZLap.Puerto) + QLatin1Char(' ') + texto(EZLap.TipoConexion);
    case F::Parsi: return texto(Parsi.Puerto);
    case F::DCD: return texto(DCD.Puerto);
    case F::Ulvo: return texto(Ulvo.Puerto);
    case F::QuinxUSB: return texto(QuinxUSB.Puerto);
    case F::Ricino: return texto(Ricino.Puerto);
    case F::Qelm: return texto(Qelm.Puerto);
    case F::Kyosho: return texto(Kyosho.Puerto);
    case F::AMB9200: return texto(AMB9200.Puerto);
    case F::SpeedTx: return texto(SpeedTx.Puerto);
    case F::KolvarLCSerie: return texto(KolvarLCSerie.Puerto);
    case F::Quinx: break;
    }
    return {};
}

// A text of digits alone is a port number and gets the COM prefix: "3" gives "COM3", and "03" does
// too because the number conversion drops the zero. Other texts come back unchanged.
QString TAjustesContadores::PuertoVetra() const
{
    const QString texto = Vetra.Comm.valor;
    // The empty test is needed because all_of is true for an empty range. The explicit bounds keep
    // out digits of other scripts, which QChar::isDigit would accept.
    const bool numero = !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    return numero ? QStringLiteral("COM%1").arg(texto.toLongLong()) : texto;
}

// Compares names exactly, which works after a load because CargarSlot stores a name from the list.
// A name outside the list gives 0.
int TAjustesContadores::DireccionPuertoSlot() const
{
    for (const TPuertoParalelo &p : PuertosParalelos)
        if (Slot.Puerto.valor == QLatin1String(p.nombre))
            return p.direccion;
    return 0;
}

// A pause text that is not a whole number counts as 1.
int TAjustesContadores::PausaSlot() const { return EnteroDeTexto(Slot.PausaMuestras.valor).value_or(1); }

// ---------------------------------------------------------------------------------------------------------------

QString CifrarSecreto(const QString &clave)
{
    // An empty password is stored as an empty text, without the marker.
    if (clave.isEmpty())
        return {};
    // The marker in front lets DescifrarSecreto tell a converted text from one stored as plain
    // text.
    return MarcaSecreto + CifrarTexto(clave.toUtf8(), ScrambleStartKey);
}

QString DescifrarSecreto(const QString &almacenado)
{
    // A text without the marker is taken as the password itself; the next save writes it in the
    // marked form.
    if (!almacenado.startsWith(MarcaSecreto))
        return almacenado;
    const QString hex = almacenado.mid(MarcaSecreto.size());
    // Each byte takes two hex digits, so an odd length cannot be converted. The 0x80 limit comes
    // first because isxdigit is undefined for values beyond unsigned char. A text that fails
    // either test is returned whole, marker included.
    const bool valido = hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](QChar c) {
        return c.unicode() < 0x80 && std::isxdigit(c.unicode());
    });
    return valido ? QString::fromUtf8(DescifrarTexto(hex, ScrambleStartKey)) : almacenado;
}

// ---------------------------------------------------------------------------------------------------------------

void CargarContadores(const TLectorAjustes &lector, TAjustesContadores &c, TActivacionLeida &leidas)
{
    // Clears the array first because SLOT is not read here: its entry stays false until CargarSlot
    // fills it.
    leidas.fill(false);
    Anunciar(lector, F::Vetra);
    lector.leer(c.Vetra.Comm);
    LeerActivar(lector, c.Vetra.Activar, leidas, F::Vetra);
    lector.leerTodos(c.Vetra.UsarCrono, c.Vetra.AlertaPuente, c.Vetra.AutoReset);

    LeerPuerto(lector, c.KolvarLCSerie, leidas, F::KolvarLCSerie);

    Anunciar(lector, F::KolvarLCLan);
    lector.leerTodos(c.KolvarLCLan.Puerto, c.KolvarLCLan.Servidor);
    LeerActivar(lector, c.KolvarLCLan.Activar, leidas, F::KolvarLCLan);

    LeerPuerto(lector, c.Ricino, leidas, F::Ricino);

    Anunciar(lector, F::CronoNet);
    lector.leerTodos(c.CronoNet.Puerto, c.CronoNet.ImpinjServer, c.CronoNet.ImpinjPort, c.CronoNet.ImpinjUsr,
                     c.CronoNet.ImpinjPwd);
    // From here on the model holds the readable password; GuardarContadores converts it again on
    // the way out.
    c.CronoNet.ImpinjPwd = DescifrarSecreto(c.CronoNet.ImpinjPwd.valor);
    LeerActivar(lector, c.CronoNet.Activar, leidas, F::CronoNet);
    lector.leer(c.CronoNet.ClientesPermitidos);

    Anunciar(lector, F::MRC);
    LeerPuertoSerie(lector, c.MRC.Puerto);
    lector.leer(c.MRC.Semaforo);
    LeerActivar(lector, c.MRC.Activar, leidas, F::MRC);
    lector.leer(c.MRC.LightsStartDelay);

    Anunciar(lector, F::Quinx);
    LeerActivar(lector, c.Quinx.Activar, leidas, F::Quinx);
    lector.leerTodos(c.Quinx.MostrarAlarmas, c.Quinx.MostrarErrores);

    LeerPuerto(lector, c.QuinxUSB, leidas, F::QuinxUSB);

    Anunciar(lector, F::AMB);
    LeerPuertoSerie(lector, c.AMB.Puerto);
    lector.leerTodos(c.AMB.MinHit, c.AMB.AvisoHit, c.AMB.AvisoNoise, c.AMB.AvisoStrength);
    LeerActivar(lector, c.AMB.Activar, leidas, F::AMB);

    Anunciar(lector, F::AMBLan);
    lector.leerTodos(c.AMBP3.Host, c.AMBP3.DecoderDetection, c.AMBP3.ResendControl);
    LeerActivar(lector, c.AMBP3.Activar, leidas, F::AMBLan);

    LeerPuerto(lector, c.AMB9200, leidas, F::AMB9200);
    LeerPuerto(lector, c.Kyosho, leidas, F::Kyosho);
    LeerConexion(lector, c.Robitronic, leidas, F::Robitronic);
    LeerConexion(lector, c.EZLap, leidas, F::EZLap);

    Anunciar(lector, F::Qelm);
    LeerActivar(lector, c.Qelm.Activar, leidas, F::Qelm);
    LeerPuertoSerie(lector, c.Qelm.Puerto);

    LeerPuerto(lector, c.Ulvo, leidas, F::Ulvo);
    LeerPuerto(lector, c.DCD, leidas, F::DCD);
    LeerPuerto(lector, c.Parsi, leidas, F::Parsi);

    // ORVID is not a TFamiliaContador and has no entry in the array, so its switch goes straight
    // into the model. AplicarLeidas compares it with OrvidActivo to see what has to change.
    lector.leerTodos(c.Orvid.Activar, c.Orvid.Setup);

    Anunciar(lector, F::SpeedTx);
    LeerActivar(lector, c.SpeedTx.Activar, leidas, F::SpeedTx);
    lector.leer(c.SpeedTx.Puerto);
}

void CargarSlot(const TLectorAjustes &lector, TAjustesContadores &c, TActivacionLeida &leidas)
{
    TAjustesSlot &s = c.Slot;
    lector.leerTodos(s.Puerto, s.ModoSPP, s.ModoECP, s.PausaMuestras, s.ActivarSG);
    LeerActivar(lector, s.Activar, leidas, F::Slot);
    // The lists select the entry that matches, else their first entry (pause: entry 1).
    const QString puerto = s.Puerto.valor.toUpper();
    // The first entry goes in beforehand and a match replaces it. The file's text was put in upper
    // case above, so a name typed in lower case still matches.
    s.Puerto = QString::fromLatin1(PuertosParalelos.front().nombre);
    for (const TPuertoParalelo &p : PuertosParalelos)
        if (puerto == QLatin1String(p.nombre))
            s.Puerto = puerto;
    // Entries count from 0, so the fallback is the second one of the list.
    if (!EntradasPausaSlot.contains(s.PausaMuestras.valor))
        s.PausaMuestras = EntradasPausaSlot.at(1);
}

// Vetra has its own save step; GuardarContadores does not write these keys.
void GuardarVetra(TEscritorAjustes &escritor, const TAjustesContadores &c)
{
    const TAjustesVetra &v = c.Vetra;
    escritor.escribirTodos(v.Comm, v.AlertaPuente, v.Activar, v.UsarCrono, v.AutoReset);
}

namespace {

void EscribirPuerto(TEscritorAjustes &escritor, const TAjustesPuerto &p) { escritor.escribirTodos(p.Activar, p.Puerto); }

void EscribirConexion(TEscritorAjustes &escritor, const TAjustesPuertoConexion &p)
{
    EscribirPuerto(escritor, p);
    // LeerConexion leaves the type empty when the file holds neither USB nor RS232; the stored key
    // is then not overwritten with an empty text.
    if (!p.TipoConexion.valor.isEmpty())
        escritor.escribir(p.TipoConexion);
}

}  // namespace

void GuardarContadores(TEscritorAjustes &escritor, const TAjustesContadores &c)
{
    EscribirPuerto(escritor, c.Ricino);
    const TAjustesCronoNet &cn = c.CronoNet;
    escritor.escribirTodos(cn.Puerto, cn.ImpinjServer, cn.ImpinjPort, cn.ImpinjUsr);
    // Bypasses the writer's usual call because the text to store differs from the value in the
    // model.
    escritor.ini().writeString(cn.ImpinjPwd.seccion, cn.ImpinjPwd.clave, CifrarSecreto(cn.ImpinjPwd.valor));
    escritor.escribirTodos(cn.Activar, cn.ClientesPermitidos);
    EscribirPuerto(escritor, c.KolvarLCSerie);
    escritor.escribirTodos(c.KolvarLCLan.Puerto, c.KolvarLCLan.Servidor, c.KolvarLCLan.Activar);
    escritor.escribirTodos(c.MRC.Activar, c.MRC.Puerto, c.MRC.Semaforo);
    escritor.escribirTodos(c.Quinx.Activar, c.Quinx.MostrarAlarmas, c.Quinx.MostrarErrores);
    EscribirPuerto(escritor, c.QuinxUSB);
    escritor.escribirTodos(c.AMB.Activar, c.AMB.Puerto, c.AMB.MinHit, c.AMB.AvisoHit, c.AMB.AvisoNoise,
                           c.AMB.AvisoStrength);
    EscribirPuerto(escritor, c.AMB9200);
    escritor.escribirTodos(c.AMBP3.Activar, c.AMBP3.Host, c.AMBP3.ResendControl, c.AMBP3.DecoderDetection);
    EscribirPuerto(escritor, c.Kyosho);
    EscribirConexion(escritor, c.Robitronic);
    EscribirConexion(escritor, c.EZLap);
    // These pages consist of a switch and a port, so one loop covers them.
    for (const TAjustesPuerto *p : {&c.Qelm, &c.Ulvo, &c.DCD, &c.Parsi, &c.SpeedTx})
        EscribirPuerto(escritor, *p);
    const TAjustesSlot &s = c.Slot;
    escritor.escribirTodos(s.Activar, s.Puerto, s.PausaMuestras, s.ModoSPP, s.ModoECP, s.ActivarSG);
}

void AplicarContadores(const TAjustesContadores &c, const RegistroAjustes &registro)
{
    // Minutes to a fraction of a day: 3 / 1440 is about 0.00208.
    AlertaPuenteVetra = ValorNumero(c.Vetra.AlertaPuente, registro) / 1440.0;
    // A text that is not a whole number leaves MinimoHitAMB at the value applied before, and that
    // value goes into the log line.
    if (const std::optional<int> hit = EnteroDeTexto(c.AMB.MinHit.valor))
        MinimoHitAMB = *hit;
    else if (registro)
        registro(QStringLiteral("Opciones: valor no válido para AMB/MinHit (\"%1\"); se mantiene %2")
                     .arg(c.AMB.MinHit.valor)
                     .arg(MinimoHitAMB),
                 4);
}

// ---------------------------------------------------------------------------------------------------------------

bool TEstadoContadores::Marcado(int nodo) const
{
    const int i = nodo - PrimerNodoContador;
    // The range test runs before the array access, so a node that belongs to no lap counter reads
    // as unmarked.
    return i >= 0 && i < NumeroNodosContador && marcas[std::size_t(i)];
}

void TEstadoContadores::Marcar(int nodo, bool on)
{
    const int i = nodo - PrimerNodoContador;
    // A node outside the lap-counter range is ignored.
    if (i >= 0 && i < NumeroNodosContador)
        marcas[std::size_t(i)] = on;
}

// ---------------------------------------------------------------------------------------------------------------

void TInterfacesContadorRegistro::anotar(const QString &llamada)
{
    // The call is kept in the list even when no log function is set.
    llamadas << llamada;
    if (registro_)
        registro_(platform::RoutineLine("Cuentavueltas", llamada), 6);
}

bool TInterfacesContadorRegistro::Abrir(TFamiliaContador familia)
{
    // Opening succeeds every time here, so with the recorder a family is not switched off for a
    // failed opening.
    abiertos_[std::size_t(familia)] = true;
    anotar(QStringLiteral("Abrir ") + QString::fromUtf8(DatosFamilia(familia).nombre));
    return true;
}

void TInterfacesContadorRegistro::Cerrar(TFamiliaContador familia)
{
    abiertos_[std::size_t(familia)] = false;
    anotar(QStringLiteral("Cerrar ") + QString::fromUtf8(DatosFamilia(familia).nombre));
}

bool TInterfacesContadorRegistro::Abierto(TFamiliaContador familia) const { return abiertos_[std::size_t(familia)]; }

void TInterfacesContadorRegistro::ConexionDecoderRobitronic(int tipo)
{
    anotar(QStringLiteral("Conexion Robitronic %1").arg(tipo));
}

void TInterfacesContadorRegistro::DesarmarDecoderRobitronic() { anotar(QStringLiteral("Desarmar Robitronic")); }

void TInterfacesContadorRegistro::ControlReenvioAMBP3(bool activo)
{
    anotar(QStringLiteral("Reenvio AMB P3 %1").arg(activo ? 1 : 0));
}

void TInterfacesContadorRegistro::ConfigurarOrvid(bool activo, const QString &puerto)
{
    anotar(QStringLiteral("Orvid %1 %2").arg(activo ? 1 : 0).arg(puerto));
}

void TInterfacesContadorRegistro::AplicarControlCarriles() { anotar(QStringLiteral("Control carriles")); }

// ---------------------------------------------------------------------------------------------------------------

std::optional<TFamiliaContador> TSeleccionContador::Activa() const
{
    // Returns the first switched-on family in enum order, or nothing when all boxes are off.
    for (int i = 0; i < NumeroFamiliasContador; ++i)
        if (valores_.Activar(F(i)).valor)
            return F(i);
    return std::nullopt;
}

void TSeleccionContador::Click(TFamiliaContador f, bool marcada)
{
    // The box is set before the work starts because activar may clear it again, for instance when
    // the port is missing.
    valores_.Activar(f) = marcada;
    if (marcada)
        activar(f);
    else
        desactivar(f);
}

void TSeleccionContador::Establecer(TFamiliaContador f, bool marcada)
{
    // Does nothing when the box already has the wanted value, so a link in use is not closed and
    // opened again.
    if (valores_.Activar(f).valor != marcada)
        Click(f, marcada);
}

bool TSeleccionContador::abrir(TFamiliaContador f) { return interfaces_.Abrir(f); }

void TSeleccionContador::desactivar(TFamiliaContador f)
{
    const TDatosFamilia &d = DatosFamilia(f);
    // Clears the active type whichever family goes off, so activar has to set its own type after
    // the others are closed.
    estado_.TipoContadorActivo = 0;
    estado_.Marcar(d.nodo, false);
    interfaces_.Cerrar(f);
    // CronoNet has protocol -1 in the table but clears the active protocol as well; the other
    // families with -1 leave it alone.
    if (d.protocolo >= 0 || f == F::CronoNet)
        estado_.ProtocoloSerieActivo = 0;
}

void TSeleccionContador::desactivarOtros(TFamiliaContador f)
{
    // Click with false leads to desactivar, which does not come back here, so the loop cannot
    // recurse.
    for (int i = 0; i < NumeroFamiliasContador; ++i)
        if (F(i) != f && valores_.Activar(F(i)).valor)
            Click(F(i), false);
    // ORVID is outside the family list, so the loop above misses it and it is switched off by
    // hand.
    if (estado_.OrvidActivo) {
        estado_.OrvidActivo = false;
        interfaces_.ConfigurarOrvid(false, valores_.Orvid.Setup);
    }
    interfaces_.DesarmarDecoderRobitronic();
}

void TSeleccionContador::activar(TFamiliaContador f)
{
    const TDatosFamilia &d = DatosFamilia(f);
    AjusteBool &caja = valores_.Activar(f);
    // A family that cannot work with what its page holds is not switched on.
    switch (f) {
    // The checks return before desactivarOtros runs, so a refused choice leaves the counter in use
    // running and clears just its own box.
    case F::KolvarLCSerie:
        if (valores_.KolvarLCSerie.Puerto.valor.trimmed().isEmpty()) {
            caja = false;
            return;
        }
        break;
    case F::KolvarLCLan:
        if (valores_.KolvarLCLan.Puerto.valor.trimmed().isEmpty() ||
            valores_.KolvarLCLan.Servidor.valor.trimmed().isEmpty()) {
            caja = false;
            return;
        }
        break;
    case F::CronoNet:
        // An empty port is filled in here instead of refusing the family.
        if (valores_.CronoNet.Puerto.valor.trimmed().isEmpty())
            valores_.CronoNet.Puerto = QStringLiteral("2008");
        break;
    case F::Slot:
        if (!valores_.Slot.ModoSPP.valor && !valores_.Slot.ModoECP.valor) {
            platform::ShowWarning(platform::Translate("Debe seleccionar el modo de funcionamiento del puerto paralelo"));
            caja = false;
            return;
        }
        break;
    default:
        break;
    }

    if (f == F::AMBLan)
        estado_.ProtocoloSerieActivo = 0;
    if (f == F::Quinx)
        abrir(f);  // this detector opens before the others close; its result only shows in its lights
    desactivarOtros(f);
    // Must follow desactivarOtros because families can share a node. Going from AMB to AMB9200,
    // closing AMB clears node 11 and this line marks it again.
    estado_.Marcar(d.nodo, true);
    estado_.TipoContadorActivo = d.tipo;
    // Quinx was opened above, and a QuinxUSB link that is already open is kept.
    if (d.abreAlActivar && f != F::Quinx && !(f == F::QuinxUSB && interfaces_.Abierto(f))) {
        // A failed opening counts when the table asks for the check: QuinxUSB is switched off
        // again, while AMBLan stays on without a link. The families closed before are not switched
        // back on.
        if (!abrir(f) && d.compruebaApertura) {
            Click(f, false);
            return;
        }
    }
    // Comes after the others are closed, since closing a serial family resets the protocol to 0.
    if (d.protocolo >= 0)
        estado_.ProtocoloSerieActivo = std::uint8_t(d.protocolo);
    // desactivarOtros has just disarmed this decoder, so its connection must be set after that
    // call.
    if (EsConexion(f))
        interfaces_.ConexionDecoderRobitronic(f == F::Robitronic ? valores_.Robitronic.usb() : valores_.EZLap.usb());
    if (f == F::Slot)
        interfaces_.AplicarControlCarriles();
}

void TSeleccionContador::Conectar(TFamiliaContador f, bool siempreAbrir)
{
    // Without siempreAbrir the call works as a toggle: an open link is closed and the family's box
    // stays on.
    if (!siempreAbrir && interfaces_.Abierto(f)) {
        interfaces_.Cerrar(f);
        return;
    }
    // The box is tested too, so a failed opening of a family that is already off does not run the
    // switch-off steps.
    if (!abrir(f) && DatosFamilia(f).compruebaApertura && valores_.Activar(f).valor)
        Click(f, false);
}

void TSeleccionContador::Reabrir(TFamiliaContador f)
{
    if (!valores_.Activar(f).valor)
        return;
    // Closes an open link first, then passes true so that Conectar opens it and does not act as a
    // toggle.
    if (interfaces_.Abierto(f))
        interfaces_.Cerrar(f);
    Conectar(f, true);
}

void TSeleccionContador::CambiarConexion(TFamiliaContador f, bool usb)
{
    if (!EsConexion(f))
        return;
    TAjustesPuertoConexion &p = f == F::Robitronic ? valores_.Robitronic : valores_.EZLap;
    p.TipoConexion = usb ? QStringLiteral("USB") : QStringLiteral("RS232");
    // The link is closed and not reopened here; the decoder is just told the new type, 1 for USB
    // and 0 for RS232.
    interfaces_.Cerrar(f);
    interfaces_.ConexionDecoderRobitronic(usb ? 1 : 0);
}

void TSeleccionContador::aplicarLeida(TFamiliaContador f, bool on)
{
    // Quinx is not switched on from the file: a stored switch shows the warning and the box is set
    // to off.
    if (f == F::Quinx) {
        if (on)
            platform::ShowWarning(QStringLiteral("Quinx LPT lapcounter not supported on this version"));
        Establecer(f, false);
        return;
    }
    Establecer(f, on);
    // activar may have refused the family or failed to open it, and then nothing below applies.
    if (!valores_.Activar(f).valor)
        return;
    if (EsConexion(f)) {
        TAjustesPuertoConexion &p = f == F::Robitronic ? valores_.Robitronic : valores_.EZLap;
        // An empty type, left by LeerConexion for an unknown text, becomes RS232 once the family
        // is on.
        if (!p.usb())
            p.TipoConexion = QStringLiteral("RS232");
    }
    if (f == F::AMBLan)
        interfaces_.ControlReenvioAMBP3(valores_.AMBP3.ResendControl);
    // Set again because Establecer skips the click when the box was already on, while closing
    // another family during the same replay may have cleared the type or a shared node.
    estado_.TipoContadorActivo = DatosFamilia(f).tipo;
    estado_.Marcar(DatosFamilia(f).nodo, true);
}

// Each family switched on closes those before it, so the last one wins: with Vetra and AMB both on
// in the file, Vetra is opened first and AMB ends up active.
void TSeleccionContador::AplicarLeidas(const TActivacionLeida &leidas)
{
    for (F f : kOrdenCarga) {
        if (f == F::SpeedTx) {
            // ORVID sits between Parsi and Speed Transponder in the file's order.
            const bool orvid = valores_.Orvid.Activar.valor;
            // The call is also needed when ORVID goes from on to off, so that its link is told.
            if (orvid || estado_.OrvidActivo)
                interfaces_.ConfigurarOrvid(orvid, valores_.Orvid.Setup);
            estado_.OrvidActivo = orvid;
            if (orvid) {
                // ORVID has no row in the table, so its protocol is set by hand and the type stays
                // 0. If SpeedTx is on as well, its activation right after this switches ORVID off.
                estado_.ProtocoloSerieActivo = ProtocoloOrvid;
                estado_.TipoContadorActivo = 0;
            }
        }
        aplicarLeida(f, leidas[std::size_t(f)]);
    }
}

// Needs CargarSlot to have filled the SLOT entry. When that entry is on and a port mode is chosen,
// SLOT replaces the family that AplicarLeidas left active.
void TSeleccionContador::AplicarSlotLeido(const TActivacionLeida &leidas)
{
    aplicarLeida(F::Slot, leidas[std::size_t(F::Slot)]);
}

}  // namespace timing
