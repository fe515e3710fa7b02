/*
 * Composes the messages sent to viewers and decodes the ones they send back. Composition keeps no
 * state: ProtocoloRemoto builds a MensajeVisor holding a binary form, a line form or both, and
 * Enviar picks the one that matches the connection's mode. Incoming data reaches DoBinaryMessage
 * or DoUtf8Message, which check the code and the fields and only then call the handler set on the
 * server; a handler that is not set is skipped. Data that fails these checks goes to ErrorMensaje,
 * which reports it and aborts the connection, so the parsers return straight after it.
 */
#include "uServidor.h"

#include "Translate.h"
#include "uTrackPath.h"

#include <optional>

namespace timing {

namespace {

// Codes are zero-padded to four uppercase hex digits, so 10 becomes "000A". The binary parser
// relies on this width for the code.
QString CodigoTexto(int codigo) { return QStringLiteral("%1").arg(codigo, 4, 16, QLatin1Char('0')).toUpper(); }

// Copies the code units in the host's byte order, two bytes each and without a terminator, so the
// result does not depend on the lifetime of the text.
QByteArray BytesUtf16(const QString &texto)
{
    return QByteArray(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2);
}

// A null string means "no such form" and leaves that member empty, which Enviar takes as nothing
// to send. An empty but non-null string would still be framed.
MensajeVisor Mensaje(const QString &binario, const QString &linea)
{
    MensajeVisor m;
    if (!binario.isNull())
        m.binario = TKolvarComServer::TramaBinaria(BytesUtf16(binario));
    if (!linea.isNull())
        m.linea = TKolvarComServer::MensajeLinea(linea);
    return m;
}

// The comma depends on the text so far being non-empty, so the first field must not be empty;
// callers put the message code there. Later empty fields keep their comma. Commas inside a field
// are not escaped, which is why free text such as a description or a name goes last.
QString Campos(std::initializer_list<QString> campos)
{
    QString texto;
    for (const QString &c : campos) {
        if (!texto.isEmpty())
            texto += QLatin1Char(',');
        texto += c;
    }
    return texto;
}

QString Lineas(const QStringList &lineas)
{
    QString texto;
    for (const QString &l : lineas) {
        texto += l;
        texto += QStringLiteral("\r\n");
    }
    return texto;
}

// Times are fractions of a day, and a day has 86400000 ms. Adding 0.5 before the truncating cast
// rounds to the nearest millisecond for non-negative times; the callers raise negative results to
// 0.
std::int64_t Milisegundos(double t) { return std::int64_t(t * 86400000.0 + 0.5); }

// A hexadecimal number of exactly these characters; nullopt otherwise.
std::optional<int> Hex(QStringView texto)
{
    if (texto.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int valor = texto.toInt(&ok, 16);
    // toInt accepts a sign, but a field is plain digits, so "+01F" and "-001" are refused here.
    if (!ok || texto.startsWith(u'+') || texto.startsWith(u'-'))
        return std::nullopt;
    return valor;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Fields

QString ProtocoloRemoto::Entero(int valor, const Aviso &aviso)
{
    // Clamping keeps the field at exactly four digits, since a fifth would shift everything the
    // reader takes after it: 70000 goes out as "FFFF" and -1 as "0000".
    const int acotado = std::clamp(valor, 0, 0xFFFF);
    if (acotado != valor && aviso)
        aviso(platform::Translate("Remote service: value %1 sent as %2").arg(valor).arg(acotado));
    return QStringLiteral("%1").arg(acotado, 4, 16, QLatin1Char('0')).toUpper();
}

// The prefix counts UTF-16 code units, not bytes, so "hola" becomes "0004hola" and an empty text
// "0000". Four hex digits cannot express more than 65535, hence the cut.
QString ProtocoloRemoto::Texto(const QString &texto, const Aviso &aviso)
{
    if (texto.size() > 0xFFFF) {
        if (aviso)
            aviso(platform::TranslatePlural("Remote service: text of %1 character cut to 65535",
                                            "Remote service: text of %1 characters cut to 65535", texto.size())
                      .arg(texto.size()));
        return QStringLiteral("FFFF") + texto.left(0xFFFF);
    }
    return QStringLiteral("%1").arg(texto.size(), 4, 16, QLatin1Char('0')).toUpper() + texto;
}

QString ProtocoloRemoto::Doble(double valor) { return DoubleToHex(valor); }

// Minutes wrap at 60 and the hours are dropped. For t = 0.001 the total is 86400 ms, giving
// "01:26.400"; a negative time shows as "00:00.000".
QString ProtocoloRemoto::MinutosSegundos(double t)
{
    const std::int64_t ms = std::max<std::int64_t>(0, Milisegundos(t));
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Hours wrap at 24, so 1.5 days gives "12:00:00.000". Both parts round the same value to
// milliseconds first, so a time that rounds up to a full hour carries into the hour as well.
QString ProtocoloRemoto::HorasMinutosSegundos(double t)
{
    const std::int64_t ms = std::max<std::int64_t>(0, Milisegundos(t));
    return QStringLiteral("%1:").arg(ms / 3600000 % 24, 2, 10, QLatin1Char('0')) + MinutosSegundos(t);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages

MensajeVisor ProtocoloRemoto::Inicio(const QString &descripcion, int flag, const Aviso &aviso)
{
    // Only the binary form is clamped. The line form sends the number as it is, so the two can
    // differ for a flag outside 0..65535.
    return Mensaje(CodigoTexto(MSG_INICIO) + Entero(flag, aviso) + Texto(descripcion, aviso),
                   Campos({CodigoTexto(MSG_INICIO), QString::number(flag), descripcion}));
}

MensajeVisor ProtocoloRemoto::Fin() { return Mensaje(CodigoTexto(MSG_FIN), CodigoTexto(MSG_FIN)); }

MensajeVisor ProtocoloRemoto::Vuelta(const QString &lineaVuelta, const Aviso &aviso)
{
    return Mensaje(CodigoTexto(MSG_VUELTA) + Texto(lineaVuelta, aviso), Campos({CodigoTexto(MSG_VUELTA), lineaVuelta}));
}

// The car block precedes the lap block on the wire, the reverse of the parameter order. Swapping
// them would break the reader, as nothing but position tells the blocks apart.
MensajeVisor ProtocoloRemoto::Estado(const QString &descripcion, const QStringList &vueltas,
                                     const QStringList &coches, const Aviso &aviso)
{
    const QString textoCoches = Lineas(coches);
    const QString textoVueltas = Lineas(vueltas);
    QString binario = CodigoTexto(MSG_ESTADO) + Texto(descripcion, aviso);
    // Block lengths take eight hex digits instead of the four of Texto, so a long list is not cut
    // at 65535 code units. An empty list gives "00000000" and no text.
    binario += QStringLiteral("%1").arg(textoCoches.size(), 8, 16, QLatin1Char('0')).toUpper();
    binario += textoCoches;
    binario += QStringLiteral("%1").arg(textoVueltas.size(), 8, 16, QLatin1Char('0')).toUpper();
    binario += textoVueltas;
    return Mensaje(binario, QString());
}

MensajeVisor ProtocoloRemoto::RespuestaLogon(int resultado, const QString &texto)
{
    return Mensaje(CodigoTexto(MSG_LOGON) + Entero(resultado) + Texto(texto),
                   Campos({CodigoTexto(MSG_LOGON), QString::number(resultado), texto}));
}

MensajeVisor ProtocoloRemoto::Crono(const QString &reloj)
{
    return Mensaje(CodigoTexto(MSG_CRONO) + Texto(reloj), Campos({CodigoTexto(MSG_CRONO), reloj}));
}

MensajeVisor ProtocoloRemoto::TTS(const QString &texto, int entero, const Aviso &aviso)
{
    return Mensaje(CodigoTexto(MSG_TTS) + Entero(entero, aviso) + Texto(texto, aviso),
                   Campos({CodigoTexto(MSG_TTS), QString::number(entero), texto}));
}

MensajeVisor ProtocoloRemoto::Pausa(bool enPausa)
{
    return Mensaje(CodigoTexto(MSG_PAUSA) + Entero(enPausa ? 1 : 0),
                   Campos({CodigoTexto(MSG_PAUSA), QString::number(enPausa ? 1 : 0)}));
}

MensajeVisor ProtocoloRemoto::LimiteConexion()
{
    return Mensaje(CodigoTexto(MSG_LIMITE_CONEXION), CodigoTexto(MSG_LIMITE_CONEXION));
}

// The binary form carries the raw double whatever the type, and the reader needs the type to
// interpret it. In the line form 20.0 with type 1 becomes "20", while 0.5 with type 0 becomes
// "12:00:00.000".
MensajeVisor ProtocoloRemoto::Duracion(int tipo, double valor)
{
    // A line client reads a lap count as a number, a duration as a time.
    const QString linea = tipo == 1 ? QString::number(std::int64_t(valor)) : HorasMinutosSegundos(valor);
    return Mensaje(CodigoTexto(MSG_DURACION) + Entero(tipo) + Doble(valor),
                   Campos({CodigoTexto(MSG_DURACION), QString::number(tipo), linea}));
}

MensajeVisor ProtocoloRemoto::FinCoche(int numero, const Aviso &aviso)
{
    return Mensaje(CodigoTexto(MSG_FIN_COCHE) + Entero(numero, aviso),
                   Campos({CodigoTexto(MSG_FIN_COCHE), QString::number(numero)}));
}

MensajeVisor ProtocoloRemoto::DescartarPrimeraVuelta(bool descartar)
{
    const int flag = descartar ? 1 : 0;
    return Mensaje(CodigoTexto(MSG_DESCARTAR_PRIMERA_VUELTA) + Entero(flag),
                   Campos({CodigoTexto(MSG_DESCARTAR_PRIMERA_VUELTA), QString::number(flag)}));
}

MensajeVisor ProtocoloRemoto::RegistroVuelta(int numero, const QString &transponder, const QString &nombre,
                                             double total, double duracion, const Aviso &aviso)
{
    // Both times have a fixed width, 9 and 12 characters, so the binary form sends them without a
    // length prefix. Changing either format changes the layout of the message.
    const QString textoTotal = MinutosSegundos(total);
    const QString textoDuracion = HorasMinutosSegundos(duracion);
    return Mensaje(CodigoTexto(MSG_REGISTRO_VUELTA) + Entero(numero, aviso) + Texto(transponder, aviso) +
                       textoTotal + textoDuracion + Texto(nombre, aviso),
                   Campos({CodigoTexto(MSG_REGISTRO_VUELTA), QString::number(numero), transponder, textoTotal,
                           textoDuracion, nombre}));
}

MensajeVisor ProtocoloRemoto::ListaPilotos(const QStringList &pilotos)
{
    // The length is taken after the conversion to UTF-8 because it counts bytes: "Ana" and "7"
    // give 5 + 3 = 8, sent as "00000008". It follows the code without a comma and leaves out the
    // two closing zero bytes.
    const QByteArray lista = Lineas(pilotos).toUtf8();
    QByteArray linea = CodigoTexto(MSG_LISTA_PILOTOS).toLatin1();
    linea += QByteArray::number(lista.size(), 16).toUpper().rightJustified(8, '0');
    linea += lista;
    linea.append('\0');
    linea.append('\0');
    MensajeVisor m;
    m.linea = linea;
    return m;
}

// ---------------------------------------------------------------------------------------------------------------
// TServidorKolvar

ProtocoloRemoto::Aviso TServidorKolvar::Avisos() const
{
    // OnAviso is looked up when a notice arrives, so a handler set later still gets it. The
    // function holds a pointer to the server and must not outlive it.
    return [this](const QString &texto) {
        if (OnAviso)
            OnAviso(texto);
    };
}

qint64 TServidorKolvar::Enviar(TConexion *c, const MensajeVisor &m)
{
    if (!c)
        return 0;
    // A message without a form for this mode is dropped silently and returns 0, so callers may
    // send any message to any connection.
    const QByteArray &bytes = c->ModoLinea() ? m.linea : m.binario;
    return bytes.isEmpty() ? 0 : EscribirBytes(c, bytes);
}

// These wrappers compose anew on each call. To send one message to many connections, compose it
// once with ProtocoloRemoto and pass it to Enviar for each.
void TServidorKolvar::EnviarInicio(TConexion *c, const QString &d, int flag) { Enviar(c, ProtocoloRemoto::Inicio(d, flag, Avisos())); }
void TServidorKolvar::EnviarFin(TConexion *c) { Enviar(c, ProtocoloRemoto::Fin()); }
void TServidorKolvar::EnviarVuelta(TConexion *c, const QString &l) { Enviar(c, ProtocoloRemoto::Vuelta(l, Avisos())); }
void TServidorKolvar::EnviarEstado(TConexion *c, const QString &d, const QStringList &v, const QStringList &co)
{
    Enviar(c, ProtocoloRemoto::Estado(d, v, co, Avisos()));
}
void TServidorKolvar::EnviarRespuestaLogon(TConexion *c, int r, const QString &t) { Enviar(c, ProtocoloRemoto::RespuestaLogon(r, t)); }
void TServidorKolvar::EnviarCrono(TConexion *c, const QString &r) { Enviar(c, ProtocoloRemoto::Crono(r)); }
void TServidorKolvar::EnviarTTS(TConexion *c, const QString &t, int e) { Enviar(c, ProtocoloRemoto::TTS(t, e, Avisos())); }
void TServidorKolvar::EnviarPausa(TConexion *c, bool p) { Enviar(c, ProtocoloRemoto::Pausa(p)); }
void TServidorKolvar::EnviarLimiteConexion(TConexion *c) { Enviar(c, ProtocoloRemoto::LimiteConexion()); }
void TServidorKolvar::EnviarDuracion(TConexion *c, int tipo, double v) { Enviar(c, ProtocoloRemoto::Duracion(tipo, v)); }
void TServidorKolvar::EnviarFinCoche(TConexion *c, int n) { Enviar(c, ProtocoloRemoto::FinCoche(n, Avisos())); }
void TServidorKolvar::EnviarDescartarPrimeraVuelta(TConexion *c, bool d) { Enviar(c, ProtocoloRemoto::DescartarPrimeraVuelta(d)); }
void TServidorKolvar::EnviarRegistroVuelta(TConexion *c, int n, const QString &tx, const QString &nombre, double total,
                                           double duracion)
{
    Enviar(c, ProtocoloRemoto::RegistroVuelta(n, tx, nombre, total, duracion, Avisos()));
}
void TServidorKolvar::EnviarListaPilotos(TConexion *c, const QStringList &p) { Enviar(c, ProtocoloRemoto::ListaPilotos(p)); }

void TServidorKolvar::ErrorMensaje(TConexion &c)
{
    if (OnSocketException)
        OnSocketException(ErrorDecodificacion);
    AbortConnection(&c);
}

void TServidorKolvar::DoBinaryMessage(TConexion &c, const QByteArray &payload)
{
    // An odd last byte is ignored by the division.
    const QString texto = QString::fromUtf16(reinterpret_cast<const char16_t *>(payload.constData()),
                                             payload.size() / 2);
    // Hex also accepts fewer than four digits, so the size is tested separately below.
    const std::optional<int> codigo = Hex(QStringView(texto).left(4));
    if (texto.size() < 4 || !codigo)
        return ErrorMensaje(c);
    if (*codigo != MSG_LOGON)
        return;  // the viewer sends nothing else the server reads
    qsizetype pos = 4;
    // Reads one field as Texto writes it and moves pos only on success. With "0003ana" at pos 4, n
    // is 3, the text must have at least 11 units, and pos ends at 11. Both bounds are checked
    // before anything is taken.
    auto campo = [&](QString &valor) {
        if (pos + 4 > texto.size())
            return false;
        const std::optional<int> n = Hex(QStringView(texto).mid(pos, 4));
        if (!n || pos + 4 + *n > texto.size())
            return false;
        valor = texto.mid(pos + 4, *n);
        pos += 4 + *n;
        return true;
    };
    // The order matters, as each call continues where the last one stopped. The user goes only to
    // OnLogon here; the line parser also stores it in the connection.
    QString usr, pwd;
    if (!campo(usr) || !campo(pwd))
        return ErrorMensaje(c);
    if (OnLogon)
        OnLogon(c, usr, pwd);
}

void TServidorKolvar::DoUtf8Message(TConexion &c, const QByteArray &bytes)
{
    const QString linea = QString::fromUtf8(bytes);
    const qsizetype coma = linea.indexOf(QLatin1Char(','));
    // The code ends at the first comma, or is the whole line if there is none. It need not be
    // padded: "A" and "000A" select the same case.
    const std::optional<int> codigo = Hex(QStringView(linea).left(coma < 0 ? linea.size() : coma).trimmed());
    if (!codigo)
        return ErrorMensaje(c);
    const QString resto = coma < 0 ? QString() : linea.mid(coma + 1);
    switch (*codigo) {
    case MSG_LOGON: {
        // The password runs to the end of the line.
        const qsizetype coma2 = resto.indexOf(QLatin1Char(','));
        // After the code, "ana,x,y" gives user "ana" and password "x,y"; without a comma the
        // password is null.
        const QString usr = coma2 < 0 ? resto : resto.left(coma2);
        const QString pwd = coma2 < 0 ? QString() : resto.mid(coma2 + 1);
        // Set before any check of the password, so a user name here does not mean that the logon
        // succeeded.
        c.Usuario = usr;
        if (OnLogon)
            OnLogon(c, usr, pwd);
        break;
    }
    case MSG_REGISTRA_PILOTO: {
        const qsizetype coma2 = resto.indexOf(QLatin1Char(','));
        bool ok = false;
        // The id is decimal, unlike the message code, and anything after a further comma is
        // ignored.
        const int id = (coma2 < 0 ? resto : resto.left(coma2)).trimmed().toInt(&ok, 10);
        if (!ok)
            return ErrorMensaje(c);
        c.IdPiloto = id;
        if (OnRegistraPiloto)
            OnRegistraPiloto(c, id);
        break;
    }
    case MSG_LISTA_PILOTOS:
        if (OnListaPilotos)
            OnListaPilotos(c);
        break;
    // A well-formed but unknown code is ignored and the connection stays open; only an unreadable
    // one aborts it.
    default: break;
    }
}

}  // namespace timing
