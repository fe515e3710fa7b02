#pragma once

// Codes of the viewer link's messages: the first 4 hex digits of every payload.

namespace timing {

enum CodigoMensaje {
    MSG_INICIO = 0x01,
    MSG_FIN = 0x02,
    MSG_VUELTA = 0x03,
    MSG_ESTADO = 0x04,
    MSG_LOGON = 0x05,
    MSG_CRONO = 0x06,
    MSG_TTS = 0x07,
    MSG_PAUSA = 0x08,
    MSG_LIMITE_CONEXION = 0x09,
    MSG_DURACION = 0x0A,
    MSG_FIN_COCHE = 0x10,
    MSG_DESCARTAR_PRIMERA_VUELTA = 0x11,
    MSG_REGISTRO_VUELTA = 0x12,
    MSG_REGISTRA_PILOTO = 0x13,
    MSG_LISTA_PILOTOS = 0x14,
};

}  // namespace timing
