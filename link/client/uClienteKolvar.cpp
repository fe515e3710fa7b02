/*
 * Translates between the link's raw payloads and typed events. The base class delivers each frame
 * to DoData, which has Decodificar turn it into text, read the code and then the fields through a
 * Campos cursor, and call the matching callback. The cursor only moves forward, so the reads in
 * each case must keep the order of the fields on the wire. A conversion error leaves Decodificar
 * and is caught by the base class's delivery loop, which reports it and goes on with the next
 * frame.
 */
#include "uClienteKolvar.h"

#include "Exception.h"
#include "MensajesVisor.h"
#include "TextConversion.h"
#include "uTrackPath.h"

namespace manager {

namespace {

// The fields of one payload, read in order from its start.
class Campos {
public:
    // Keeps a view, not a copy: the text must outlive this object and the views it returns.
    explicit Campos(QStringView texto) : texto_(texto) {}

    // `digitos` hexadecimal digits, unsigned; fewer left, or any other character, is a conversion error.
    quint32 Hex(int digitos)
    {
        const QStringView campo = Tomar(digitos);
        // Tomar shortens at the end of the text, so a number cut in half is caught here instead of
        // being read as a smaller one.
        if (campo.size() < digitos)
            throw platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(campo));
        return quint32(timing::StrictHex(campo.toString(), digitos * 4));
    }
    // `n` code units, or what is left.
    QStringView Texto(quint64 n) { return Tomar(n); }
    // Code units not read yet.
    qsizetype Quedan() const { return std::max<qsizetype>(0, texto_.size() - pos_); }

private:
    // Takes up to n units and moves on by what it took: with 10 units, position 6 and n = 8 it
    // returns 4 and stops at 10. The comparison is unsigned 64-bit, so a huge announced length
    // cannot turn negative before it is cut.
    QStringView Tomar(quint64 n)
    {
        const qsizetype inicio = std::min(pos_, texto_.size());
        const qsizetype cuantos = qsizetype(std::min<quint64>(n, quint64(texto_.size() - inicio)));
        pos_ = inicio + cuantos;
        return texto_.sliced(inicio, cuantos);
    }

    QStringView texto_;
    qsizetype pos_ = 0;
};

// One item per line; a line ends with CR LF, LF or CR, and a line end at the very end adds no empty item.
QStringList Lineas(QStringView texto)
{
    // "a CR LF LF b" gives "a", an empty item and "b"; an empty text gives an empty list.
    QStringList lineas;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && texto[j] != u'\r' && texto[j] != u'\n')
            ++j;
        lineas << texto.sliced(i, j - i).toString();
        // CR and a following LF are skipped in the same pass, so the pair ends one line, not two.
        if (j < n && texto[j] == u'\r')
            ++j;
        if (j < n && texto[j] == u'\n')
            ++j;
        i = j;
    }
    return lineas;
}

// Pads to four digits but does not cut: 65535 gives "ffff", 65536 would give five digits and shift
// every field after it. Callers keep the value within 0xFFFF.
QString Hex4(qsizetype valor) { return QStringLiteral("%1").arg(valor, 4, 16, QLatin1Char('0')); }

}  // namespace

// User "ab" and password "c" give "0005" "0002" "ab" "0001" "c", joined without separators.
QString TClienteKolvar::TextoLogon(const QString &user, const QString &password)
{
    const QString u = user.left(0xFFFF);
    const QString p = password.left(0xFFFF);
    return Hex4(timing::MSG_LOGON) + Hex4(u.size()) + u + Hex4(p.size()) + p;
}

void TClienteKolvar::EnviarLogon(const QString &user, const QString &password)
{
    // The result of SendText is dropped: without an established connection nothing goes out, so
    // call this from OnConnect on.
    SendText(TextoLogon(user, password));
}

// Replaces the base version without calling it, so OnData does not fire for this class.
void TClienteKolvar::DoData(TConexion &, const QByteArray &datos) { Decodificar(datos); }

void TClienteKolvar::Decodificar(const QByteArray &payload)
{
    // Two bytes make one code unit; an odd last byte is ignored.
    const QString texto =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(payload.constData()), payload.size() / 2);
    Campos f(texto);
    // An empty frame has no code and ends here with the conversion error.
    const quint32 codigo = f.Hex(4);
    switch (codigo) {
    case timing::MSG_INICIO: {
        // Fields are read before the handler is looked at, here and in the other cases with fields
        // except MSG_CRONO. A malformed message is thus reported even when no one listens, and no
        // handler gets half a message.
        const int clasificacion = int(f.Hex(4));
        const QString carrera = f.Texto(f.Hex(4)).toString();
        if (OnInicio)
            OnInicio(carrera, clasificacion);
        break;
    }
    case timing::MSG_FIN:
        if (OnFin)
            OnFin();
        break;
    case timing::MSG_VUELTA: {
        const QString v = f.Texto(f.Hex(4)).toString();
        if (OnVuelta)
            OnVuelta(v);
        break;
    }
    case timing::MSG_ESTADO: {
        const QString carrera = f.Texto(f.Hex(4)).toString();
        // The two lists have 8-digit lengths, unlike the other texts: four digits would end at
        // 65535 code units.
        const QStringList coches = Lineas(f.Texto(f.Hex(8)));
        const QStringList vueltas = Lineas(f.Texto(f.Hex(8)));
        if (OnEstado)
            OnEstado(carrera, coches, vueltas);
        break;
    }
    case timing::MSG_LOGON: {
        const int resultado = int(f.Hex(4));
        const QString msg = f.Texto(f.Hex(4)).toString();
        if (OnLogon)
            OnLogon(resultado, msg);
        break;
    }
    case timing::MSG_CRONO:
        if (OnCrono) {
            const QString crono = f.Texto(f.Hex(4)).toString();
            OnCrono(crono);
        }
        break;
    case timing::MSG_TTS: {
        // Any value other than 0 counts as true, as in the other yes/no fields.
        const bool purga = f.Hex(4) != 0;
        const QString tts = f.Texto(f.Hex(4)).toString();
        if (OnTTS)
            OnTTS(tts, purga);
        break;
    }
    case timing::MSG_PAUSA: {
        const bool pausa = f.Hex(4) != 0;
        if (OnPausa)
            OnPausa(pausa);
        break;
    }
    case timing::MSG_LIMITE_CONEXION:
        if (OnLimiteConexion)
            OnLimiteConexion();
        break;
    case timing::MSG_DURACION: {
        const int tipo = int(f.Hex(4));
        // A fixed field of 16 hexadecimal digits, the 8 bytes of a double, with no length before
        // it.
        const double duracion = timing::HexToDouble(f.Texto(16).toString());
        if (OnDuracion)
            OnDuracion(tipo, duracion);
        break;
    }
    case timing::MSG_FIN_COCHE: {
        const int coche = int(f.Hex(4));
        if (OnFinCoche)
            OnFinCoche(coche);
        break;
    }
    case timing::MSG_DESCARTAR_PRIMERA_VUELTA: {
        const bool descartar = f.Hex(4) != 0;
        if (OnDescartarPrimeraVuelta)
            OnDescartarPrimeraVuelta(descartar);
        break;
    }
    case timing::MSG_REGISTRO_VUELTA: {
        const int coche = int(f.Hex(4));
        // The name follows the transponder and the two times, which have no length: 9 and 12 code units. A message
        // cut short names no one.
        QString nombre;
        // Hex would throw at the end of the text; asking Quedan first lets a short message through
        // with an empty name, and the event still fires. A length that is present but not
        // hexadecimal still throws.
        if (f.Quedan() >= 4) {
            // Read only to move the cursor past the transponder; the next line skips the 21 units
            // of the two times.
            f.Texto(f.Hex(4));
            f.Texto(9 + 12);
            if (f.Quedan() >= 4)
                nombre = f.Texto(f.Hex(4)).toString();
        }
        if (OnRegistroVuelta)
            OnRegistroVuelta(coche, nombre);
        break;
    }
    default:
        // Line-mode messages and codes of newer servers.
        break;
    }
}

}  // namespace manager
