#pragma once

// The logon that the viewer sends to the timing program: "miradex.ini", section CONEXION, keys Usuario and
// Password (the timing program's default viewer pair until changed). The password is kept scrambled behind "{kvs}"
// as the timing program keeps its secrets; a value without the mark is read as typed and stored scrambled from
// then on. The logon goes in clear over the network: it keeps other timing programs' viewers apart, it is no
// protection on an open network.

#include <QString>

namespace viewer {

struct AjustesConexion {
    static inline const QString Seccion = QStringLiteral("CONEXION");
    static inline const QString Marca = QStringLiteral("{kvs}");
    QString Usuario = QStringLiteral("Dravu");
    QString Password = QStringLiteral("tamvilo");

    // Reads the pair; missing keys are written with the defaults and a clear password is written scrambled.
    static AjustesConexion Cargar(const QString &ficheroMiradex);
    // Writes the pair, the password scrambled.
    void Guardar(const QString &ficheroMiradex) const;
    static QString Cifrar(const QString &clave);
    // A text without the mark, or whose scrambled part does not read, is returned as it stands.
    static QString Descifrar(const QString &almacenado);
};

}  // namespace viewer
