/*
 * Keeps the viewer's logon in an ini file, the password stored as the mark followed by hexadecimal
 * text. Cifrar and Descifrar are the two directions of that form. Guardar writes the pair, while
 * Cargar reads it and then fills in whatever the file lacks.
 */
#include "AjustesConexion.h"

#include "IniFile.h"
#include "ManagerGlobal.h"

#include <cctype>

namespace viewer {

QString AjustesConexion::Cifrar(const QString &clave)
{
    return Marca + manager::CifrarTexto(clave.toUtf8(), manager::ClaveCifradoGestor);
}

QString AjustesConexion::Descifrar(const QString &almacenado)
{
    if (!almacenado.startsWith(Marca))
        return almacenado;
    const QString hex = almacenado.mid(Marca.size());
    // Only an even count of ASCII hex digits reaches DescifrarTexto; "{kvs}abc" has three, so it
    // comes back whole, mark included. The 0x80 test goes first because isxdigit takes only values
    // that fit an unsigned char.
    const bool valido = hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](QChar c) {
        return c.unicode() < 0x80 && std::isxdigit(c.unicode());
    });
    return valido ? QString::fromUtf8(manager::DescifrarTexto(hex, manager::ClaveCifradoGestor)) : almacenado;
}

void AjustesConexion::Guardar(const QString &ficheroMiradex) const
{
    platform::IniFile ini(ficheroMiradex);
    platform::IniFile::Batch lote(ini);
    ini.writeString(Seccion, QStringLiteral("Usuario"), Usuario);
    ini.writeString(Seccion, QStringLiteral("Password"), Cifrar(Password));
}

AjustesConexion AjustesConexion::Cargar(const QString &ficheroMiradex)
{
    AjustesConexion a;
    platform::IniFile ini(ficheroMiradex);
    const QString usuario = QStringLiteral("Usuario");
    const QString password = QStringLiteral("Password");
    a.Usuario = ini.readString(Seccion, usuario, a.Usuario);
    // A missing key reads as the scrambled default, so Descifrar treats both cases alike.
    const QString almacenado = ini.readString(Seccion, password, Cifrar(a.Password));
    a.Password = Descifrar(almacenado);
    try {
        platform::IniFile::Batch lote(ini);
        if (!ini.valueExists(Seccion, usuario))
            ini.writeString(Seccion, usuario, a.Usuario);
        if (!ini.valueExists(Seccion, password) || !almacenado.startsWith(Marca))
            ini.writeString(Seccion, password, Cifrar(a.Password));
    } catch (const std::exception &) {
        // A settings file that cannot be written still gives the pair.
    }
    return a;
}

}  // namespace viewer
