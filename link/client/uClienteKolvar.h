#pragma once

// The viewer's client of the timing program: the link of KolvarComClient whose payloads become typed events, and
// the logon request. Payloads are UTF-16LE text: a 4-hex-digit code, then fields; 4-hex fields are unsigned in
// either letter case, each text is preceded by its length in code units, and a length past the payload gives the
// text up to its end. A code or length that is not hexadecimal ends the handling of that message (reported through
// OnSocketException); codes the viewer does not take are ignored.
//
// The logon goes in clear over plain TCP: it keeps viewers of another timing program out, it is no protection on
// an open network. No password is ever written to a log.

#include "KolvarComClient.h"

#include <QStringList>

namespace manager {

class TClienteKolvar : public TKolvarComClient {
    Q_OBJECT
public:
    using TKolvarComClient::TKolvarComClient;

    // A lap line.
    std::function<void(const QString &v)> OnVuelta;
    // The full state: the description, the car lines (number TAB order TAB name) and the lap lines. The lists live
    // as long as the call.
    std::function<void(const QString &carrera, const QStringList &c, const QStringList &l)> OnEstado;
    // A session starts; `clasificacion` 0 by laps, other values by best lap.
    std::function<void(const QString &carrera, int clasificacion)> OnInicio;
    std::function<void()> OnFin;
    // Milliseconds since the race started, as decimal text. Not read without a handler.
    std::function<void(const QString &crono)> OnCrono;
    // The answer to the logon: 1 and "OK", or 0 and "ERROR" (the server then closes the connection).
    std::function<void(int resultado, const QString &msg)> OnLogon;
    std::function<void(const QString &texto, bool purga)> OnTTS;
    std::function<void(bool OnOff)> OnPausa;
    // The server has too many clients and closes this one.
    std::function<void()> OnLimiteConexion;
    std::function<void(int coche)> OnFinCoche;
    // `tipo` 0: `duracion` in days; 1: a number of laps.
    std::function<void(int tipo, double duracion)> OnDuracion;
    std::function<void(bool descartar)> OnDescartarPrimeraVuelta;
    // A car's first detection of the session (MSG_REGISTRO_VUELTA), with the car's whole name (empty when the
    // message has none); its other fields are not read.
    std::function<void(int coche, const QString &nombre)> OnRegistroVuelta;

    // Sends the logon as one frame; the answer arrives as OnLogon. Names and passwords longer than 65535 characters
    // are cut to fit their fields.
    void EnviarLogon(const QString &user, const QString &password);
    // The logon payload: "0005", the user's length and name, the password's length and password (lower-case hex).
    static QString TextoLogon(const QString &user, const QString &password);

    // Decodes one payload into its event, as the link does for each frame. Throws platform::EConvertError when a
    // code or length is not hexadecimal.
    void Decodificar(const QByteArray &payload);

protected:
    void DoData(TConexion &conexion, const QByteArray &datos) override;
};

}  // namespace manager
