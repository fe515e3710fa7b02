#pragma once

// The viewer protocol over the link of KolvarCom: each server message composed once for both framings (UTF-16LE
// with 4-hex-digit fields in binary mode, comma-separated UTF-8 text in line mode), and the client messages
// decoded into events.

#include "KolvarCom.h"
#include "MensajesVisor.h"

#include <QStringList>

namespace timing {

// One server message in the bytes each framing sends; an empty form is not sent in that mode.
struct MensajeVisor {
    QByteArray binario;  // the whole frame: 8 hex digits and the UTF-16LE payload
    QByteArray linea;    // UTF-8 text and two zero bytes
};

// Composition of the server messages. Integers of binary fields are clamped to 0..65535 and texts to 65535 code
// units; `aviso` hears about each value that had to be cut.
class ProtocoloRemoto {
public:
    using Aviso = std::function<void(const QString &texto)>;

    static MensajeVisor Inicio(const QString &descripcion, int flag, const Aviso &aviso = {});
    static MensajeVisor Fin();
    static MensajeVisor Vuelta(const QString &lineaVuelta, const Aviso &aviso = {});
    // Binary connections only. The lines are joined, each ended by CR LF.
    static MensajeVisor Estado(const QString &descripcion, const QStringList &vueltas, const QStringList &coches,
                               const Aviso &aviso = {});
    static MensajeVisor RespuestaLogon(int resultado, const QString &texto);
    static MensajeVisor Crono(const QString &reloj);
    static MensajeVisor TTS(const QString &texto, int entero, const Aviso &aviso = {});
    static MensajeVisor Pausa(bool enPausa);
    static MensajeVisor LimiteConexion();
    // Type 0: a duration in days; type 1: a lap count.
    static MensajeVisor Duracion(int tipo, double valor);
    static MensajeVisor FinCoche(int numero, const Aviso &aviso = {});
    static MensajeVisor DescartarPrimeraVuelta(bool descartar);
    static MensajeVisor RegistroVuelta(int numero, const QString &transponder, const QString &nombre, double total,
                                       double duracion, const Aviso &aviso = {});
    // Line connections only: two lines per driver (name, id), each ended by CR LF.
    static MensajeVisor ListaPilotos(const QStringList &pilotos);

    // Field encodings of the binary payload.
    static QString Entero(int valor, const Aviso &aviso = {});
    static QString Texto(const QString &texto, const Aviso &aviso = {});
    static QString Doble(double valor);
    // "nn:ss.zzz" and "hh:nn:ss.zzz" of a time in days.
    static QString MinutosSegundos(double t);
    static QString HorasMinutosSegundos(double t);
};

class TServidorKolvar : public TKolvarComServer {
    Q_OBJECT
public:
    using TKolvarComServer::TKolvarComServer;

    static inline const QString ErrorDecodificacion =
        QStringLiteral("Error decoding tcp/ip message from Miradex. Client will be disconnected");

    // Client messages. A line client's logon user and registered driver are stored in its connection first.
    std::function<void(TConexion &conexion, const QString &usr, const QString &pwd)> OnLogon;
    std::function<void(TConexion &conexion, int pilotoId)> OnRegistraPiloto;
    std::function<void(TConexion &conexion)> OnListaPilotos;

    // Sends the message in the connection's framing; nothing when it has no form for that framing.
    qint64 Enviar(TConexion *conexion, const MensajeVisor &mensaje);

    void EnviarInicio(TConexion *c, const QString &descripcion, int flag);
    void EnviarFin(TConexion *c);
    void EnviarVuelta(TConexion *c, const QString &lineaVuelta);
    void EnviarEstado(TConexion *c, const QString &descripcion, const QStringList &vueltas, const QStringList &coches);
    void EnviarRespuestaLogon(TConexion *c, int resultado, const QString &texto);
    void EnviarCrono(TConexion *c, const QString &reloj);
    void EnviarTTS(TConexion *c, const QString &texto, int entero);
    void EnviarPausa(TConexion *c, bool enPausa);
    void EnviarLimiteConexion(TConexion *c);
    void EnviarDuracion(TConexion *c, int tipo, double valor);
    void EnviarFinCoche(TConexion *c, int numero);
    void EnviarDescartarPrimeraVuelta(TConexion *c, bool descartar);
    void EnviarRegistroVuelta(TConexion *c, int numero, const QString &transponder, const QString &nombre,
                              double total, double duracion);
    void EnviarListaPilotos(TConexion *c, const QStringList &pilotos);

    ProtocoloRemoto::Aviso Avisos() const;

protected:
    void DoBinaryMessage(TConexion &conexion, const QByteArray &payload) override;
    void DoUtf8Message(TConexion &conexion, const QByteArray &linea) override;

private:
    void ErrorMensaje(TConexion &conexion);
};

}  // namespace timing
